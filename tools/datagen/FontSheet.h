#pragma once

#include <cstdint>
#include <vector>

class Image;
struct AssetEntry;
class AssetWriter;

// The bitmap fonts of the overlay text, by the entry's variant.
enum FontId { Font1, Font2, FontB, FontA };

struct FontDesc {
    const char* name;
    int cellWidth;
    int cellHeight;
    // Power-of-two sides with room for every cell.
    int sheetWidth;
    int sheetHeight;
    // Sheet pixels per font pixel, and where the glyph starts inside its cell.
    int pixelSize;
    int originX;
    int originY;
    // 5 x 7 glyphs, else the 5 x 5 form.
    bool tall;
    // Every font pixel also covers the one to its right.
    bool bold;
    // Glyph colour at the top and at the bottom of the glyph.
    std::uint32_t topColor;
    std::uint32_t bottomColor;
};

// One font's sheet: cells row by row from the top left, cell i holding the code of byte i
// of the character map (codes 32 to 126). The colour picture draws the glyphs in colour on
// black; the alpha picture is white where a glyph is, black elsewhere.
class FontSheet {
public:
    static const FontDesc& font(FontId id);
    static int fontCount();

    explicit FontSheet(const FontDesc& desc) : desc(desc) {}

    int columns() const { return desc.sheetWidth / desc.cellWidth; }
    int cellCount() const { return columns() * (desc.sheetHeight / desc.cellHeight); }
    std::vector<unsigned char> characterMap() const;
    // Whether sheet pixel (x, y) of a cell belongs to the glyph of code.
    bool inkAt(int code, int x, int y) const;

    void drawColor(Image& image) const;
    void drawAlpha(Image& image) const;

private:
    template <typename Shade>
    void draw(Image& image, Shade shade) const;

    FontDesc desc;
};

bool writeFontPicture(const AssetEntry& entry, AssetWriter& out);
bool writeFontAlphaPicture(const AssetEntry& entry, AssetWriter& out);
bool writeFontMap(const AssetEntry& entry, AssetWriter& out);
