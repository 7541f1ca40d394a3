#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

class MeshContainer;
class Renderer;

// A three-dimensional font: a scene whose nodes are the glyphs, each named after its
// character ("A" to "Z", "_0" to "_9", "_AUF" and "_ZU" for the brackets, "_COMMA",
// "_POINT", "_FRAGEZEICHEN", "_AUSRUFEZEICHEN", "_PLUS", "_MINUS"). The caller places each
// character with world matrix 0 and advances between them; a glyph is drawn there with its
// node's rotation and scale, never its node's position.
class Font3D : public Object {
public:
    explicit Font3D(Renderer* renderer);
    ~Font3D() override;

    // The scene of that name from the scene manager, linked (which builds its displays).
    void load(const String& name);

    // One character at the current world matrix 0, which is the same afterwards. A blank
    // draws nothing and asks nothing of the renderer. A character without a glyph in the
    // font is reported by the scene's lookup (a fatal error) and draws nothing.
    void render(char c);

    // The node name of a character's glyph; empty for characters the font has none for
    // (lower case included).
    static String glyphName(char c);

    MeshContainer* getFont() const { return font.get(); }

private:
    Renderer* renderer;
    SmartPtr<MeshContainer> font;
};
