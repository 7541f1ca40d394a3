#include "tools/datagen/BenchEffectAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/TileNoise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSide = 256;
constexpr int kJpegQuality = 92;

int level(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

std::uint32_t hashOf(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = seed ^ (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

void drawTerrainGradient(Image& image)
{
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double d = (x + y) / (2.0 * (kSide - 1));
            const double r = 0.15 + 0.8 * d;
            const double g = 0.3 + 0.5 * std::sin(M_PI * d);
            const double b = 0.9 - 0.7 * d;
            image.getPixels()[y * kSide + x] = PicturePainter::rgb(level(r), level(g), level(b));
        }
}

void drawThornSphereMap(Image& image)
{
    image.allocate(kSide, kSide);
    PicturePainter(image).fill(PicturePainter::rgb(0, 0, 0));
    const double centre = (kSide - 1) * 0.5;
    const double radius = kSide * 0.5 - 1.0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = (x - centre) / radius;
            const double dy = (y - centre) / radius;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.0)
                continue;
            const double ring = std::pow(0.5 + 0.5 * std::cos(r * 7.0 * M_PI), 3.0);
            const double gx = dx + 0.3, gy = dy + 0.35;
            const double glint = std::exp(-(gx * gx + gy * gy) * 10.0);
            const double edge = 1.0 - 0.6 * r * r;
            // The glint keeps red low: the bench draws the plant again for its glow, which
            // adds it some two and a half times over, and a white glint made white leaves.
            const double red = (0.05 + 0.1 * ring) * edge + 0.15 * glint;
            const double green = (0.15 + 0.6 * ring) * edge + glint;
            const double blue = (0.3 + 0.65 * ring) * edge + glint;
            image.getPixels()[y * kSide + x] = PicturePainter::rgb(level(red), level(green), level(blue));
        }
}

// Fine specks, one pixel each, on a picture four times the others' side: the fur shells lay
// it at 120 world units a repeat, so a speck is about a tenth of a unit across against the
// half unit the shells stand out, and seen from near the coat shows strands, not blots. The
// blue, which the shells take as their alpha, stays high in every speck; no channel reaches
// the clipped level (the shells stand over the bench's light sky at the silhouette).
void drawFurSpecks(Image& image)
{
    const int side = kFurSide;
    image.allocate(side, side);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(0, 0, 0));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t h = hashOf(std::uint32_t(x), std::uint32_t(y), 0x66757221u);
            if ((h & 0xFFu) >= 24u)
                continue;
            const double light = 0.7 + 0.25 * double((h >> 8) % 101u) / 100.0;
            image.getPixels()[y * side + x] = PicturePainter::rgb(level(light), level(light * 0.94), level(light * 0.9));
        }
}

void drawSkyClouds(Image& image)
{
    // A dusk sky: the bulging spheres are lit far past white and multiply it as it stands, and
    // the glow adds them again some two and a half times; a daylight sky made white blobs of
    // them.
    image.allocate(kSide, kSide);
    const TileNoise clouds(0x736B7921u, 6);
    const std::uint32_t top = PicturePainter::rgb(12, 30, 92);
    const std::uint32_t horizon = PicturePainter::rgb(56, 88, 136);
    const std::uint32_t cloud = PicturePainter::rgb(100, 104, 116);
    for (int y = 0; y < kSide; ++y) {
        const std::uint32_t sky = PicturePainter::mix(top, horizon, double(y) / (kSide - 1));
        for (int x = 0; x < kSide; ++x) {
            const double n = clouds.fractal(double(x) / kSide, double(y) / kSide, 4);
            const double cover = std::clamp((n - 0.5) * 3.0, 0.0, 0.85);
            image.getPixels()[y * kSide + x] = PicturePainter::mix(sky, cloud, cover);
        }
    }
}

void drawPortrait(Image& image, int index)
{
    image.allocate(PortraitLayout::kWidth, PortraitLayout::kHeight);
    PicturePainter paint(image);
    paint.fill(PortraitLayout::kFields[index]);
    const int code = 'A' + index;
    const int s = PortraitLayout::kScale;
    const int left = (PortraitLayout::kWidth - PixelFont::kWidth * s) / 2;
    const int top = (PortraitLayout::kHeight - PixelFont::kTallHeight * s) / 2;
    for (int y = 0; y < PixelFont::kTallHeight; ++y)
        for (int x = 0; x < PixelFont::kWidth; ++x)
            if (PixelFont::tallPixel(code, x, y))
                paint.fillRect(left + x * s, top + y * s, s, s, PortraitLayout::kLetter);
}

} // namespace

bool writeBenchEffectPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    switch (entry.variant) {
    case TerrainGradient: drawTerrainGradient(image); break;
    case ThornSphereMap: drawThornSphereMap(image); break;
    case FurSpecks: drawFurSpecks(image); break;
    case SkyClouds: drawSkyClouds(image); break;
    case PortraitA:
    case PortraitB:
    case PortraitC: drawPortrait(image, entry.variant - PortraitA); break;
    default: return false;
    }
    return out.writePicture(image, kJpegQuality);
}
