/*
 * Paints texture pictures by looking up a painter for the entry's variant, then writes the Image
 * through the AssetWriter as a quality-92 JPEG. Variants outside the painter table return false
 * and write nothing.
 */
#include "tools/datagen/TexturePictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

namespace {

constexpr int kJpegQuality = 92;

void drawBackground(Image& image)
{
    image.allocate(256, 256);
    PicturePainter paint(image);
    paint.verticalGradient(PicturePainter::rgb(10, 40, 60), PicturePainter::rgb(4, 12, 24));
    paint.rings(128.0, 128.0, 24.0, PicturePainter::rgb(40, 110, 130), 0.25);
    paint.noise(0x4C6F6164u, 3);
}

void drawBar(Image& image)
{
    image.allocate(256, 256);
    PicturePainter(image).horizontalGradient(PicturePainter::rgb(230, 120, 30), PicturePainter::rgb(250, 220, 90));
}

void drawBarFade(Image& image)
{
    image.allocate(256, 256);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(0, 0, 0));
    const int w = image.getWidth();
    for (int i = 0; i < w; ++i) {
        // Grey runs linearly from kLeftGrey at column 0 to kRightGrey at column w - 1 (255 here),
        // with integer division after the multiply. Rows outside the band keep the black fill.
        const int grey = LoadingBarBand::kLeftGrey + (LoadingBarBand::kRightGrey - LoadingBarBand::kLeftGrey) * i / (w - 1);
        paint.fillRect(i, LoadingBarBand::kTop, 1, LoadingBarBand::kBottom - LoadingBarBand::kTop, PicturePainter::rgb(grey, grey, grey));
    }
}

void drawChecker(Image& image)
{
    image.allocate(128, 128);
    PicturePainter(image).checker(16, PicturePainter::rgb(200, 200, 190), PicturePainter::rgb(60, 80, 120));
}

} // namespace

bool writeTexturePicture(const AssetEntry& entry, AssetWriter& out)
{
    // The entry's variant indexes this table directly, so the order here decides which picture
    // each variant gets.
    static void (*const painters[])(Image&) = {drawBackground, drawBar, drawBarFade, drawChecker};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}
