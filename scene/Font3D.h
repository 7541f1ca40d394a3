#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

class MeshContainer;
class OneMesh;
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
    // draws nothing and asks nothing of the renderer; nor does a character the font has no
    // glyph for (its user is told by canDraw beforehand).
    void render(char c);
    // Whether render draws c: a blank, or a character whose glyph the font holds. True while
    // no font is loaded (its loading reported that).
    bool canDraw(char c) const;

    // The node name of a character's glyph; empty for characters the font has none for
    // (lower case included).
    static String glyphName(char c);

    MeshContainer* getFont() const { return font.get(); }

private:
    // The glyph's node, quietly empty when the font has none.
    SmartPtr<OneMesh> glyph(char c) const;

    Renderer* renderer;
    SmartPtr<MeshContainer> font;
};
