/*
 * Paints the overlay layers' pictures and writes the lyric lines' scene text.
 * writeOverlayLayerPicture picks a painter by the entry's variant, paints a fresh Image and hands
 * it to the writer as a JPEG at quality 92; an unknown variant returns false and writes nothing.
 * lyricSceneText builds a VRML scene in which a Transform holds the line's text as pixel-font
 * blocks, and a one-shot timer drives a position interpolator whose output is routed into that
 * Transform's translation.
 */
#include "tools/datagen/OverlayLayerAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelBlocks.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/VrmlWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Sections: the photo and its maps - the outline and grain pictures - the lyric scenes.

namespace {

constexpr int kJpegQuality = 92;
constexpr double kPi = 3.14159265358979323846;

// A fixed sequence of pseudo-random numbers, the same on every run.
class Sequence {
public:
    explicit Sequence(std::uint32_t seed) : state(seed) {}
    // 0 .. n - 1
    int below(int n)
    {
        // A linear congruential step that wraps modulo 2^32 through unsigned overflow; the low 8
        // bits are dropped before the remainder, and n must be positive or the remainder divides
        // by zero.
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    }

private:
    std::uint32_t state;
};

// --- the photo and its maps ------------------------------------------------------------------

void drawPhoto(Image& image)
{
    constexpr int kSide = 256;
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    paint.verticalGradient(PicturePainter::rgb(40, 70, 160), PicturePainter::rgb(120, 200, 220));
    std::uint32_t* pixels = image.getPixels();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The sun is a disc of radius 34 centred at (180, 70), well to the right of the house,
            // so the roof and wall never cover it.
            const double sx = x - 180.0, sy = y - 70.0;
            if (sx * sx + sy * sy < 34.0 * 34.0)
                pixels[y * kSide + x] = PicturePainter::rgb(250, 170, 40); // the sun
            // A pointed roof over a wall, standing on the hill.
            const bool roof = y >= 100 && y < 140 && std::abs(x - 80) <= (y - 100);
            const bool wall = y >= 140 && y < 190 && x >= 48 && x < 112;
            if (roof)
                pixels[y * kSide + x] = PicturePainter::rgb(200, 50, 120);
            else if (wall)
                pixels[y * kSide + x] = PicturePainter::rgb(235, 225, 200);
        }
    // The hill is painted last, over rows 190..255, and the wall ends at row 190, so the house
    // stands on it.
    paint.fillRect(0, 190, kSide, kSide - 190, PicturePainter::rgb(60, 150, 60)); // the hill
}

void drawPhotoAlpha(Image& image)
{
    constexpr int kSide = 256;
    constexpr double kRim = 24.0;
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The distance to the nearest border is 0 on the outermost rows and columns. A
            // smoothstep over the first 24 pixels follows: edge 12 gives t = 0.5 and level 128,
            // and from edge 24 inward the level is 255.
            const double edge = std::min({x, y, kSide - 1 - x, kSide - 1 - y});
            const double t = std::min(1.0, edge / kRim);
            const int level = int(std::lround(255.0 * t * t * (3.0 - 2.0 * t)));
            image.getPixels()[y * kSide + x] = PicturePainter::rgb(level, level, level);
        }
}

void drawNormalMap(Image& image)
{
    constexpr int kSide = 512;
    constexpr double kPeriod = 64.0;
    // Slope of the relief at its steepest: about 35 degrees.
    constexpr double kStrength = 0.7;
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The period of 64 pixels fits 8 times into 512, so the relief tiles.
            const double a = 2.0 * kPi * x / kPeriod, b = 2.0 * kPi * y / kPeriod;
            // Height sin a sin b: its slopes, each at most 1.
            const double dx = std::cos(a) * std::sin(b), dy = std::sin(a) * std::cos(b);
            // The normal of the height kStrength sin a sin b is (-kStrength dx, -kStrength dy, 1)
            // before normalising. At x = y = 0 both slopes are 0, and the pixel is stored as (128,
            // 128, 0).
            double nx = -kStrength * dx, ny = -kStrength * dy, nz = 1.0;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length, ny /= length, nz /= length;
            // Facing the viewer: z negative.
            auto byte = [](double c) { return int(std::lround((c * 0.5 + 0.5) * 255.0)); };
            image.getPixels()[y * kSide + x] = PicturePainter::rgb(byte(nx), byte(ny), byte(-nz));
        }
}

// --- the outline and grain pictures -----------------------------------------------------------

void drawOutlineColor(Image& image)
{
    image.allocate(64, 64);
    PicturePainter(image).fill(PicturePainter::rgb(0, 0, 0));
}

void drawOutlineAlpha(Image& image)
{
    constexpr int kSide = 64;
    image.allocate(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The period is 16 pixels, four times across 64, so the weave tiles; levels run
            // 197..237.
            const double weave = std::sin(2.0 * kPi * x / 16.0) * std::sin(2.0 * kPi * y / 16.0);
            const int level = int(std::lround(217.0 + 20.0 * weave));
            image.getPixels()[y * kSide + x] = PicturePainter::rgb(level, level, level);
        }
}

void drawGrain(Image& image)
{
    image.allocate(128, 128);
    PicturePainter(image).fill(PicturePainter::rgb(250, 246, 236));
}

void drawGrainAlpha(Image& image)
{
    constexpr int kSide = 128, kCell = 4;
    image.allocate(kSide, kSide);
    Sequence random(0x5EED1A55u);
    for (int cy = 0; cy < kSide; cy += kCell)
        for (int cx = 0; cx < kSide; cx += kCell) {
            // below(240) gives 0..239, so each 4 x 4 cell gets one level in 8..247, drawn in row
            // order from the fixed seed.
            const int level = 8 + random.below(240);
            PicturePainter(image).fillRect(cx, cy, kCell, kCell, PicturePainter::rgb(level, level, level));
        }
}

// --- the lyric scenes -------------------------------------------------------------------------

VrmlMeshDesc textMesh(const std::string& text, bool textured)
{
    using L = LyricSceneLayout;
    VrmlMeshDesc mesh;
    const int advance = PixelFont::kWidth + 1;
    // For n characters the width is n * advance - 1 font pixels, dropping the trailing gap, so
    // left = -width / 2 centres the text on x = 0; bottom centres it in y the same way.
    const float width = float(int(text.size()) * advance - 1) * L::kPixel;
    const float left = -0.5f * width;
    const float bottom = -0.5f * float(PixelFont::kTallHeight) * L::kPixel;
    for (std::size_t i = 0; i < text.size(); ++i)
        PixelBlocks::addGlyph(mesh, text[i], left + float(int(i) * advance) * L::kPixel, bottom, L::kPixel, -L::kHalfDepth,
                              L::kHalfDepth);
    if (textured) {
        // The grain repeats every sixteen font pixels: its cells stay apart on the screen, so
        // the dissolve eats the letters cell by cell rather than all at once.
        for (const VrmlVec3& p : mesh.points)
            mesh.texPoints.push_back(VrmlVec2{p.x / (16.0f * L::kPixel), p.y / (16.0f * L::kPixel)});
        // Each point gets exactly one texture point, so the texture triangles can reuse the
        // geometry's indices.
        mesh.texTriangles = mesh.triangles;
    }
    return mesh;
}

} // namespace

std::string lyricText(int variant)
{
    if (variant <= 0)
        return "TEST LINE";
    const int strophe = (variant - 1) / 8 + 1, line = (variant - 1) % 8 + 1;
    return "LINE " + std::to_string(strophe) + " " + std::to_string(line);
}

std::string lyricSceneText(int variant)
{
    using L = LyricSceneLayout;
    // Only variant 0 gets the grain; a negative variant shares its text but stays plain.
    const bool textured = variant == 0;
    VrmlWriter vrml;
    vrml.comment("Stand-in lyric line: " + lyricText(variant) + ", sliding up into place once.");
    VrmlMaterialDesc paint;
    paint.diffuseColor = {1.0f, 0.95f, 0.8f};
    paint.emissiveColor = {1.0f, 0.95f, 0.8f};
    paint.ambientIntensity = 1.0f;
    vrml.beginNode("Transform", "Line");
    // The node starts at its rest position until the timer runs.
    vrml.field("translation", VrmlVec3{0.0f, L::kRestY, L::kFileZ});
    vrml.beginChildren();
    vrml.beginNode("Shape");
    vrml.beginNodeField("appearance", "Appearance");
    vrml.material(paint, "LinePaint");
    if (textured)
        vrml.imageTexture("lyricgrain+lyricgrainAlpha.jpg");
    vrml.endNode();
    vrml.indexedFaceSet(textMesh(lyricText(variant), textured), "LINE-FACES");
    vrml.endNode();
    vrml.endChildren();
    vrml.endNode();

    vrml.timeSensor("LineTimer", L::kSlideSeconds, false);
    const VrmlVec3 start{0.0f, L::kRestY - L::kRise, L::kFileZ};
    // With the keys 0, 0.5 and 1, the line covers 80% of its rise in the first half of the slide:
    // y goes from -1.8 to -1.32, then eases to -1.2.
    const VrmlVec3 near{0.0f, L::kRestY - 0.2f * L::kRise, L::kFileZ};
    const VrmlVec3 rest{0.0f, L::kRestY, L::kFileZ};
    vrml.positionInterpolator("LineSlide", {0.0f, 0.5f, 1.0f}, {start, near, rest});
    // These routes name the timer, the interpolator and the Transform by the DEF names given
    // above, so renaming one means changing its route too.
    vrml.route("LineTimer.fraction_changed", "LineSlide.set_fraction");
    vrml.route("LineSlide.value_changed", "Line.set_translation");
    return vrml.text();
}

bool writeOverlayLayerPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    // The cases follow the OverlayLayerPicture enum, whose values are the variants.
    switch (entry.variant) {
    case PhotoPicture:
        drawPhoto(image);
        break;
    case PhotoAlphaPicture:
        drawPhotoAlpha(image);
        break;
    case NormalMapPicture:
        drawNormalMap(image);
        break;
    case OutlineColorPicture:
        drawOutlineColor(image);
        break;
    case OutlineAlphaPicture:
        drawOutlineAlpha(image);
        break;
    case GrainPicture:
        drawGrain(image);
        break;
    case GrainAlphaPicture:
        drawGrainAlpha(image);
        break;
    default:
        return false;
    }
    return out.writePicture(image, kJpegQuality);
}

bool writeLyricScene(const AssetEntry& entry, AssetWriter& out)
{
    return out.writeText(lyricSceneText(entry.variant));
}
