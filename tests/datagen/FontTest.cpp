/*
 * Checks the built font pictures and their character maps for every font the sheet describes, and
 * the pixel font they are drawn from. Fonts is parameterised by font index over 0 to fontCount() -
 * 1, and each instance is named after its font. Its tests load the colour picture, its "Alpha"
 * companion and the .rlc map, whose byte i names the code drawn in cell i, cells counted row by
 * row across the sheet. The PixelFont tests compare glyphs directly: tall glyphs are 5 by 7 and
 * short ones 5 by 5.
 */
#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"
#include "core/wFile.h"
#include "tools/datagen/FontSheet.h"
#include "tools/datagen/PixelFont.h"

#include <algorithm>

namespace {

bool isPowerOfTwo(int v)
{
    // v & (v - 1) clears the lowest set bit, so it is zero only for a single bit: 64 & 63 = 0, but
    // 96 & 95 = 64; v > 0 rules out zero and negatives.
    return v > 0 && (v & (v - 1)) == 0;
}

std::string readMap(const std::string& path)
{
    wFile file(path.c_str(), false);
    // A file that does not open gives an empty map, and the guard below keeps &bytes[0] from being
    // taken on an empty string.
    std::string bytes(file.isOpen() ? file.size() : 0, '\0');
    if (!bytes.empty())
        file.read(&bytes[0], static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Mean of one channel (shift 24 alpha, 0 blue) over a cell.
double cellMean(const Image& image, int column, int row, int w, int h, int shift)
{
    // The cell spans columns column*w up to (column+1)*w and the same for rows: with 32-pixel
    // cells, column 2 and row 1 cover x 64 to 95 and y 32 to 63, and the sum is divided by 1024.
    double sum = 0;
    for (int y = row * h; y < (row + 1) * h; ++y)
        for (int x = column * w; x < (column + 1) * w; ++x)
            sum += (image.getPixels()[y * image.getWidth() + x] >> shift) & 0xFF;
    return sum / (w * h);
}

// The ink extent a proportional bitmap font measures in a cell: a pixel is ink when the
// mean of its red, green and blue exceeds 50. Returns the width in pixels (0: no ink).
int inkWidth(const Image& image, int x0, int y0, int w, int h)
{
    auto inkColumn = [&](int x) {
        for (int y = y0; y < y0 + h; ++y) {
            const std::uint32_t p = image.getPixels()[y * image.getWidth() + x];
            if ((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 > 50)
                return true;
        }
        return false;
    };
    // The first inked column from the cell's left edge; with none the cell has no ink and the
    // width is 0.
    int left = -1;
    for (int x = x0; x < x0 + w && left < 0; ++x)
        if (inkColumn(x))
            left = x;
    if (left < 0)
        return 0;
    // The scan from the right starts one column short of the cell's last, so that last column is
    // never counted; ink from x0+3 to x0+22 gives 20.
    int right = x0 + w - 2;
    while (right > left && !inkColumn(right))
        --right;
    return right - left + 1;
}

class Fonts : public DataSetFixture, public ::testing::WithParamInterface<int> {
protected:
    // The test parameter is the font's index, cast to its FontId.
    const FontDesc& font() const { return FontSheet::font(static_cast<FontId>(GetParam())); }
};

} // namespace

TEST_P(Fonts, PicturesHavePowerOfTwoSidesAndTheMapFitsTheirCells)
{
    const FontDesc& f = font();
    const std::string alphaName = std::string(f.name) + "Alpha";
    SmartPtr<Image> color = loadImage(f.name, nullptr);
    SmartPtr<Image> alpha = loadImage(alphaName.c_str(), nullptr);
    // The streamed message reads boxes()[0] only when the assertion fails, which means at least
    // one box exists.
    ASSERT_TRUE(capture.boxes().empty()) << capture.boxes()[0].text;
    EXPECT_TRUE(isPowerOfTwo(color->getWidth()) && isPowerOfTwo(color->getHeight()));
    EXPECT_EQ(alpha->getWidth(), color->getWidth());
    EXPECT_EQ(alpha->getHeight(), color->getHeight());

    const std::string map = readMap(builtPath("misc", f.name, "rlc"));
    // Integer division counts whole cells: a 256 by 128 sheet of 32 by 32 cells has 8 columns, 4
    // rows and 32 cells.
    const int cells = (color->getWidth() / f.cellWidth) * (color->getHeight() / f.cellHeight);
    // The map may leave cells unused but may not name more codes than there are cells.
    EXPECT_LE(static_cast<int>(map.size()), cells);
    // Codes 32 to 126, each once.
    for (int code = 32; code <= 126; ++code)
        EXPECT_EQ(std::count(map.begin(), map.end(), static_cast<char>(code)), 1) << "code " << code;
}

TEST_P(Fonts, EveryCharacterHasInkAndTheSpaceHasNone)
{
    const FontDesc& f = font();
    SmartPtr<Image> color = loadImage(f.name, nullptr);
    SmartPtr<Image> alpha = loadImage((std::string(f.name) + "Alpha").c_str(), nullptr);
    const std::string map = readMap(builtPath("misc", f.name, "rlc"));
    const int columns = color->getWidth() / f.cellWidth;
    for (int i = 0; i < static_cast<int>(map.size()); ++i) {
        const int code = static_cast<unsigned char>(map[i]);
        SCOPED_TRACE(code);
        // Cell index to grid position: with 8 columns, byte 10 is column 2, row 1.
        const int column = i % columns;
        const int row = i / columns;
        // Coverage is read from the alpha picture's blue channel, averaged over the cell.
        const double coverage = cellMean(*alpha, column, row, f.cellWidth, f.cellHeight, 0);
        // The space must stay nearly blank; it gets no ink check.
        if (code == ' ') {
            EXPECT_LT(coverage, 4.0);
            continue;
        }
        EXPECT_GT(coverage, 8.0) << "the alpha picture shows the glyph";
        const int width = inkWidth(*color, column * f.cellWidth, row * f.cellHeight, f.cellWidth, f.cellHeight);
        EXPECT_GT(width, 0);
        if (code == 'A' && f.cellWidth == 32) {
            // Five font pixels of four sheet pixels, one more in the bold font.
            EXPECT_NEAR(width, f.bold ? 24 : 20, 2);
        }
    }
}

TEST_P(Fonts, TheLetterAIsDefined)
{
    const std::string map = readMap(builtPath("misc", font().name, "rlc"));
    EXPECT_NE(map.find('A'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EveryFont, Fonts, ::testing::Range(0, FontSheet::fontCount()),
                         [](const auto& info) { return std::string(FontSheet::font(static_cast<FontId>(info.param)).name); });

TEST(PixelFontTest, ShortGlyphsKeepTheBarsOfTheTallOnes)
{
    // "E": bars at the top, the middle and the bottom, the stem between; "=": two thin bars
    // on rows that a plain choice of five rows would drop.
    const struct {
        char code;
        const char* tall[7];
        const char* shortForm[5];
    } cases[] = {
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, {"#####", "#....", "####.", "#....", "#####"}},
        {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}, {".....", "#####", ".....", "#####", "....."}},
    };
    // Every pixel of each case's tall and short grid is compared, so both a missing bar and a
    // stray pixel fail.
    for (const auto& c : cases) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelFont::tallPixel(c.code, x, y), c.tall[y][x] == '#') << c.code << " " << x << "," << y;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelFont::shortPixel(c.code, x, y), c.shortForm[y][x] == '#') << c.code << " " << x << "," << y;
    }
    // Code 127 lies past the printable range and columns 5 and -1 lie outside the 5-wide glyph;
    // each gives no pixel.
    EXPECT_FALSE(PixelFont::tallPixel(127, 2, 2));
    EXPECT_FALSE(PixelFont::tallPixel('E', 5, 0));
    EXPECT_FALSE(PixelFont::tallPixel('E', -1, 0));
}

TEST(PixelFontTest, EveryPrintableCodeButTheSpaceHasAGlyphOfItsOwn)
{
    std::vector<std::string> shapes;
    for (int code = PixelFont::kFirstCode; code <= PixelFont::kLastCode; ++code) {
        std::string shape;
        std::string shortShape;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                shape += PixelFont::tallPixel(code, x, y) ? '#' : '.';
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                shortShape += PixelFont::shortPixel(code, x, y) ? '#' : '.';
        // Only the space may be blank, in either form.
        EXPECT_EQ(shape.find('#') == std::string::npos, code == ' ') << "code " << code;
        EXPECT_EQ(shortShape.find('#') == std::string::npos, code == ' ') << "short code " << code;
        // Only the tall shapes go into the duplicate check below.
        shapes.push_back(shape);
    }
    // After sorting, two equal shapes sit next to each other, so adjacent_find finds any shared
    // glyph.
    std::sort(shapes.begin(), shapes.end());
    EXPECT_EQ(std::adjacent_find(shapes.begin(), shapes.end()), shapes.end()) << "two codes share a glyph";
}
