/*
 * The logo and end screen write a word in the pixel font, centred by wordLayout. The fade glow is
 * a grey square, light in the middle and dark at the rim. writeProductionPicture chooses the
 * painter by the entry's variant and saves the image as a JPEG at quality 92. Any other variant
 * writes nothing and returns false.
 */
#include "tools/datagen/ProductionPictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kJpegQuality = 92;

// A word in the pixel font at dot pixels a dot, centred, one dot between letters; each
// letter's colour from colorOf(letter index).
template <class ColorOf>
void drawWord(PicturePainter& paint, const char* word, int side, int dot, ColorOf colorOf)
{
    // Letter i starts i * 6 dots right of at.left: five glyph columns plus one spacing column.
    // Each lit font pixel becomes a dot x dot square.
    const WordLayout at = wordLayout(word, side, dot);
    for (int i = 0; word[i]; ++i)
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x)
                if (PixelFont::tallPixel(word[i], x, y))
                    paint.fillRect(at.left + (i * (PixelFont::kWidth + 1) + x) * dot, at.top + y * dot, dot, dot,
                                   colorOf(i));
}

void drawLogo(Image& image)
{
    constexpr int kSide = ProductionPictureLayout::kSide;
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(0, 0, 0));
    const char* const word = "QUILLNEST";
    // last is the final letter's index, 8 for "QUILLNEST", so the first letter gets the yellow at
    // t = 0 and the last the red-orange at t = 1.
    const int last = int(std::strlen(word)) - 1;
    drawWord(paint, word, kSide, ProductionPictureLayout::kLogoDot, [&](int i) {
        return PicturePainter::mix(PicturePainter::rgb(255, 210, 90), PicturePainter::rgb(255, 120, 60), double(i) / last);
    });
}

void drawEndScreen(Image& image)
{
    constexpr int kSide = ProductionPictureLayout::kSide;
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    paint.fill(ProductionPictureLayout::kEndScreenColor);
    drawWord(paint, "END", kSide, ProductionPictureLayout::kEndDot, [](int) { return PicturePainter::rgb(30, 0, 40); });
}

void drawFadeGlow(Image& image)
{
    constexpr int kSide = ProductionPictureLayout::kFadeGlowSide;
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Distance to the nearer edge as the square rim sees it: 0 at the rim, 1 in the middle.
            const double dx = std::fabs((x + 0.5) / kSide * 2.0 - 1.0);
            const double dy = std::fabs((y + 0.5) / kSide * 2.0 - 1.0);
            const double inside = 1.0 - std::max(dx, dy);
            // The sine ease reaches 1 once inside is 0.4 (0.4 * 2.5 = 1). The central 60% of each
            // side is therefore a flat 160, falling to 30 at the rim.
            const double soft = std::sin(std::min(1.0, inside * 2.5) * M_PI / 2.0);
            const int level = int(std::lround(30.0 + (160.0 - 30.0) * soft));
            image.getPixels()[y * kSide + x] = PicturePainter::rgb(level, level, level);
        }
}

} // namespace

WordLayout wordLayout(const char* word, int side, int dot)
{
    const int letters = int(std::strlen(word));
    // One spacing column goes between letters but none after the last. Example: 3 letters at dot 4
    // give (18 - 1) * 4 = 68 pixels. Integer halving puts any odd leftover pixel to the right or
    // below.
    const int width = (letters * (PixelFont::kWidth + 1) - 1) * dot;
    return WordLayout{(side - width) / 2, (side - PixelFont::kTallHeight * dot) / 2, dot};
}

bool writeProductionPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    switch (entry.variant) {
    case LogoPicture:
        drawLogo(image);
        break;
    case EndScreenPicture:
        drawEndScreen(image);
        break;
    case FadeGlowPicture:
        drawFadeGlow(image);
        break;
    default:
        return false;
    }
    return out.writePicture(image, kJpegQuality);
}
