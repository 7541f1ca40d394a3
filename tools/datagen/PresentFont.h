#pragma once

#include <string>
#include <vector>

struct AssetEntry;
class AssetWriter;

// The 3D font of the presentation ("presentFont"): one Transform per glyph, named as
// the font looks glyphs up ("A" to "Z", "_0" to "_9", "_AUF", "_ZU", "_COMMA", "_POINT",
// "_FRAGEZEICHEN", "_AUSRUFEZEICHEN", "_PLUS", "_MINUS"), each made of the built-in 5 x 7
// pixel font's lit pixels as blocks: one block per horizontal run of a row, presentPixel file
// units per pixel, one unit deep. A glyph's cell spans x 0..5 and y 0..7 pixels (its baseline
// at y 0) and z -0.5..0.5 around its node; the nodes stand in a row, glyph i at x = 6 (i + 1), so that
// every glyph node lies away from the origin. The material glows on its own (emissive).
struct PresentGlyph {
    char character;
    const char* name;
};
const std::vector<PresentGlyph>& presentGlyphs();

// Pixel size in file units, and the cell's depth. A cell is 0.3 engine units wide: the
// presentation advances 0.34 (of its sign's scale) from one character to the next.
constexpr float kPresentPixel = 0.6f;
constexpr float kPresentDepth = 1.0f;
constexpr float kPresentSpacing = 6.0f;

std::string presentFontText();

bool writePresentFont(const AssetEntry& entry, AssetWriter& out);
