#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/Effect.h"
#include "effects/Effect13Char.h"
#include "effects/Effect13CharDefiner.h"
#include "scene/passes/ScreenPass.h"

class Matrix;

// Lines of text over the picture from bitmap fonts. Each font is a texture of equal cells
// (colour picture "NAME", alpha picture "NAMEAlpha") with a character map "NAME.rlc" in the
// misc folder naming the code of each cell. Text is laid out in screen fractions; each
// character becomes a textured, coloured quad in its font's mesh, drawn in screen space,
// alpha-blended, without depth writes, in the frame's pass and the layers' pass.
//
// Each frame the owner calls clearText, then drawText once per line; render draws the result.
class Effect13 : public Effect {
public:
    // Codes of the character table: every 8-bit code.
    enum { CODE_COUNT = 256 };

    explicit Effect13(Renderer* renderer);
    ~Effect13() override;

    // Font set 0: "FONT1" then "FONT2" in 32 x 32 cells, proportional as given. Set 1:
    // "FONTB32x32", any other set "FONTA32x32", 5 x 5 cells, whole cells. time 0, spacing
    // 0.0625.
    void init(bool proportional, int fontSet);
    // Loads one font: its texture and, from its character map, the table entries of the codes
    // it lists (a code listed by an earlier font is taken over). A missing map is a fatal
    // error and the font defines no characters.
    void addTextureAndRelocAndCharSize(const String& name, int cellWidth, int cellHeight);

    // Empties every font's mesh.
    void clearText();
    // One line: x and y are screen fractions from the left and top edges of the cell's top
    // left, size the cell height as a fraction of the screen height (cells are 3/4 as wide).
    // Each glyph's visible left edge lies (previous width + spacing) cell widths right of the
    // previous one's; a code no font lists advances like "A" and draws nothing.
    void drawText(float x, float y, const String& text, const Color& color, float size);
    // One character quad: the unit cell placed by placement; nothing for a space or a code no
    // font lists.
    void drawChar(const Matrix& placement, int code, const Color& color);

    // Passes 1 and 16, while running.
    void render(EngineObject* requester, int pass) override;

    const Effect13Char& getChar(int code) const { return characters[code & 0xFF]; }

    // The fonts in loading order.
    Array<SmartPtr<Effect13CharDefiner>> fonts;
    // Indexed by the 8-bit code, shared by all fonts.
    Array<Effect13Char> characters;
    bool proportional = false;
    // Added to every advance, in cell widths.
    float spacing = 0.0f;

private:
    ScreenPass screen;
};
