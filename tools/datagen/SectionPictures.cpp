#include "tools/datagen/SectionPictures.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

namespace {

constexpr int jpegQuality = 92;

void drawPictureFrame(Image& image)
{
    constexpr int side = SectionPictureLayout::frameSide;
    constexpr int rim = SectionPictureLayout::frameRim;
    image.allocate(side, side);
    PicturePainter paint(image);
    const std::uint32_t gold = PicturePainter::rgb(235, 190, 100);
    const std::uint32_t pale = PicturePainter::rgb(255, 235, 170);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.getPixels()[y * side + x] = ((x + y) / 8) % 2 == 0 ? gold : pale;
    paint.fillRect(0, 0, side, rim, SectionPictureLayout::frameRimColor);
    paint.fillRect(0, side - rim, side, rim, SectionPictureLayout::frameRimColor);
    paint.fillRect(0, 0, rim, side, SectionPictureLayout::frameRimColor);
    paint.fillRect(side - rim, 0, rim, side, SectionPictureLayout::frameRimColor);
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
    return out.writePicture(image, jpegQuality);
}
