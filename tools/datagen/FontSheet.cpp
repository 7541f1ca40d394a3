/*
 * Draws the bitmap font sheets of the overlay text and their character maps. The font table is
 * indexed by FontId, and each write function takes its font from the entry's variant. A FontSheet
 * lays the printable codes into a grid of cells, row by row. Each glyph pixel comes from
 * PixelFont, scaled by pixelSize and offset by the origin. The colour sheet shades each glyph from
 * its top colour to its bottom colour, while the alpha sheet paints the same pixels white. The map
 * file lists the codes in cell order.
 */
#include "tools/datagen/FontSheet.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"

namespace {

// The fonts keep the names the overlay text asks for; the 5-pixel ones are called "32x32" all
// the same.
const FontDesc fonts[] = {
    {"FONT1", 32, 32, 512, 256, 4, 2, 2, true, false, 0xFFFFFFFFu, 0xFFFFE0A0u},
    {"FONT2", 32, 32, 512, 256, 4, 2, 2, true, true, 0xFFE0FFFFu, 0xFF80D0FFu},
    {"FONTB32x32", 5, 5, 64, 64, 1, 0, 0, false, false, 0xFFFFF0C0u, 0xFFFFC060u},
    {"FONTA32x32", 5, 5, 64, 64, 1, 0, 0, false, false, 0xFFE0FFE0u, 0xFFA0F0FFu},
};

// Fine detail in small sheets: keep the JPEG close to the drawn pixels.
constexpr int kJpegQuality = 95;

} // namespace

const FontDesc& FontSheet::font(FontId id)
{
    // The variant is cast straight to FontId and used as the index, so the table's order must
    // follow the FontId enumerators.
    return fonts[id];
}

int FontSheet::fontCount()
{
    return static_cast<int>(sizeof fonts / sizeof fonts[0]);
}

std::vector<unsigned char> FontSheet::characterMap() const
{
    std::vector<unsigned char> codes;
    // Codes run out first or cells do: FONT1 has 512/32 = 16 columns and 256/32 = 8 rows, 128
    // cells, and FONTB has 12 x 12 = 144, so both hold all 95 codes.
    for (int code = PixelFont::kFirstCode; code <= PixelFont::kLastCode && static_cast<int>(codes.size()) < cellCount(); ++code)
        codes.push_back(static_cast<unsigned char>(code));
    return codes;
}

bool FontSheet::inkAt(int code, int x, int y) const
{
    const int fx = x - desc.originX;
    const int fy = y - desc.originY;
    if (fx < 0 || fy < 0)
        return false;
    // Integer division maps sheet pixels to font pixels: with pixelSize 4, fx 9 falls in font
    // column 2.
    const int col = fx / desc.pixelSize;
    const int row = fy / desc.pixelSize;
    auto pixel = [&](int c) { return desc.tall ? PixelFont::tallPixel(code, c, row) : PixelFont::shortPixel(code, c, row); };
    // In bold, a pixel is also inked when its left neighbour is, widening every stroke by one font
    // pixel to the right.
    return pixel(col) || (desc.bold && pixel(col - 1));
}

template <typename Shade>
void FontSheet::draw(Image& image, Shade shade) const
{
    image.allocate(desc.sheetWidth, desc.sheetHeight);
    // The sheet starts black; only inked pixels are overwritten.
    PicturePainter(image).fill(0xFF000000u);
    const std::vector<unsigned char> codes = characterMap();
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
        // Cell i sits at column i % columns and row i / columns: with 16 columns, i = 17 lands at
        // (32, 32).
        const int cellX = (i % columns()) * desc.cellWidth;
        const int cellY = (i / columns()) * desc.cellHeight;
        for (int y = 0; y < desc.cellHeight; ++y)
            for (int x = 0; x < desc.cellWidth; ++x)
                if (inkAt(codes[i], x, y))
                    image.getPixels()[(cellY + y) * desc.sheetWidth + cellX + x] = shade(y);
    }
}

void FontSheet::drawColor(Image& image) const
{
    // The glyph height is in sheet pixels, so the gradient spans the glyph itself and not the
    // whole cell.
    const int glyphHeight = (desc.tall ? PixelFont::kTallHeight : PixelFont::kShortHeight) * desc.pixelSize;
    draw(image, [&](int y) {
        // t runs from 0 on the glyph's first row to 1 on its last; the guard avoids dividing by
        // zero for a one-pixel glyph.
        const double t = glyphHeight > 1 ? double(y - desc.originY) / (glyphHeight - 1) : 0.0;
        return PicturePainter::mix(desc.topColor, desc.bottomColor, t);
    });
}

void FontSheet::drawAlpha(Image& image) const
{
    draw(image, [](int) { return 0xFFFFFFFFu; });
}

bool writeFontPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    FontSheet(FontSheet::font(static_cast<FontId>(entry.variant))).drawColor(image);
    return out.writePicture(image, kJpegQuality);
}

bool writeFontAlphaPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    FontSheet(FontSheet::font(static_cast<FontId>(entry.variant))).drawAlpha(image);
    return out.writePicture(image, kJpegQuality);
}

bool writeFontMap(const AssetEntry& entry, AssetWriter& out)
{
    // The bytes are the same list the sheets are drawn from, so byte i names the character in cell
    // i.
    const std::vector<unsigned char> codes = FontSheet(FontSheet::font(static_cast<FontId>(entry.variant))).characterMap();
    return out.writeBytes(codes.data(), codes.size());
}
