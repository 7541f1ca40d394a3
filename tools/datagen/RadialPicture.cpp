/*
 * Paints one radial profile from a caller's table into a square picture and writes it as a JPEG at
 * quality 92.
 */
#include "tools/datagen/RadialPicture.h"

#include "core/Image.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"

namespace {

constexpr int kJpegQuality = 92;

} // namespace

bool writeRadialPicture(const RadialProfile* profiles, int count, int variant, int side, AssetWriter& out,
                        std::uint32_t tint)
{
    // The index is checked before anything is allocated, so a bad variant writes nothing.
    if (variant < 0 || variant >= count)
        return false;
    Image image;
    image.allocate(side, side);
    PicturePainter(image).radialTint(profiles[variant], tint);
    return out.writePicture(image, kJpegQuality);
}
