/*
 * Paints section pictures into an Image, chosen by the entry's variant, and hands them to the
 * AssetWriter as quality-92 JPEGs. Only the picture-frame variant is drawn; any other variant
 * returns false and writes nothing.
 */
#include "tools/datagen/SectionPictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

namespace {

constexpr int kJpegQuality = 92;

void drawPictureFrame(Image& image)
{
    constexpr int kSide = SectionPictureLayout::kFrameSide;
    constexpr int kRim = SectionPictureLayout::kFrameRim;
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    const std::uint32_t gold = PicturePainter::rgb(235, 190, 100);
    const std::uint32_t pale = PicturePainter::rgb(255, 235, 170);
    // (x + y) / 8 steps once every 8 pixels along the diagonal, so gold and pale alternate in
    // diagonal bands; e.g. (3, 4) gives 0, gold, and (5, 4) gives 1, pale.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.getPixels()[y * kSide + x] = ((x + y) / 8) % 2 == 0 ? gold : pale;
    // The rim strips come after the stripes so they cover them at all four edges, each kRim pixels
    // thick.
    paint.fillRect(0, 0, kSide, kRim, SectionPictureLayout::kFrameRimColor);
    paint.fillRect(0, kSide - kRim, kSide, kRim, SectionPictureLayout::kFrameRimColor);
    paint.fillRect(0, 0, kRim, kSide, SectionPictureLayout::kFrameRimColor);
    paint.fillRect(kSide - kRim, 0, kRim, kSide, SectionPictureLayout::kFrameRimColor);
}

} // namespace

bool writeSectionPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    switch (entry.variant) {
    case PictureFramePicture:
        drawPictureFrame(image);
        break;
    default:
        return false;
    }
    return out.writePicture(image, kJpegQuality);
}
