/*
 * Paints the three 256-pixel pictures of the re-render effects and builds the light marker's VRML
 * scene. writeReRenderPicture picks a painter from a table indexed by the entry's variant; each
 * painter allocates its own image, and the result is written as a JPEG at quality 92. The water
 * and bump pictures both come from swell with the same 0..1 mapping, so their patterns match pixel
 * for pixel. lightMarkerSceneText assembles meshes, materials, a timer and an interpolator through
 * VrmlWriter, and writeLightMarkerScene writes that text.
 */
#include "tools/datagen/ReRenderAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>

namespace {

constexpr int kJpegQuality = 92;
constexpr int kPictureSize = 256;
constexpr double kTwoPi = 6.283185307179586;

// Sum of sines with whole numbers of periods across the picture, so that it tiles; -1..1.
double swell(int x, int y)
{
    // At x = 256, u reaches a full 2π, so the left and right edges meet. Every term multiplies u
    // and v by whole numbers, which keeps each sine periodic over the picture. The weights 0.45 +
    // 0.3 + 0.15 + 0.1 add up to 1, which bounds the sum to -1..1.
    const double u = kTwoPi * x / kPictureSize;
    const double v = kTwoPi * y / kPictureSize;
    return (std::sin(2.0 * u + 3.0 * v) * 0.45 + std::sin(5.0 * u - 2.0 * v + 1.3) * 0.3 +
            std::sin(9.0 * v + 0.7) * 0.15 + std::sin(7.0 * u + 7.0 * v + 2.1) * 0.1);
}

void drawMirrorGloss(Image& image)
{
    image.allocate(kPictureSize, kPictureSize);
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x) {
            // Streaks along the diagonal, softened by a second slower wave.
            const double along = (x + y) * kTwoPi / 64.0;
            const double streak = std::sin(along) * 0.6 + std::sin(along * 0.37 + 1.1) * 0.4;
            // The two weights 0.6 and 0.4 keep streak within -1..1, so level runs from 224 to 248.
            // The blue channel then tops out at 252 and the red bottoms out at 221, all inside
            // 0..255.
            const int level = 236 + int(std::lround(streak * 12.0));
            image.getPixels()[y * kPictureSize + x] = PicturePainter::rgb(level - 3, level - 1, level + 4);
        }
}

void drawWater(Image& image)
{
    image.allocate(kPictureSize, kPictureSize);
    const std::uint32_t deep = PicturePainter::rgb(20, 90, 105);
    const std::uint32_t light = PicturePainter::rgb(70, 170, 165);
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            image.getPixels()[y * kPictureSize + x] = PicturePainter::mix(deep, light, swell(x, y) * 0.5 + 0.5);
}

void drawBumpHeights(Image& image)
{
    image.allocate(kPictureSize, kPictureSize);
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x) {
            // This is the same 0..1 share scaled to 0..255; for example, swell 0 gives
            // lround(127.5) = 128.
            const int grey = int(std::lround((swell(x, y) * 0.5 + 0.5) * 255.0));
            image.getPixels()[y * kPictureSize + x] = PicturePainter::rgb(grey, grey, grey);
        }
}

// An eight-sided double pyramid of radius r and half height h above y0.
VrmlMeshDesc lampBody(float r, float h, float y0)
{
    VrmlMeshDesc mesh;
    mesh.coordName = "LampCoord";
    // Points 0 and 1 are the apexes at y0 + h and y0 - h. Points 2..9 form the eight-point ring at
    // y0.
    mesh.points.push_back({0.0f, y0 + h, 0.0f});
    mesh.points.push_back({0.0f, y0 - h, 0.0f});
    for (int i = 0; i < 8; ++i) {
        const double a = kTwoPi * i / 8.0;
        mesh.points.push_back({float(std::cos(a) * r), y0, float(std::sin(a) * r)});
    }
    for (int i = 0; i < 8; ++i) {
        // The % 8 wrap closes the ring from point 9 back to point 2. Each pass adds an upper
        // triangle (0, b, a) and a lower one (1, a, b) in reversed order, making 16 triangles in
        // all.
        const int a = 2 + i, b = 2 + (i + 1) % 8;
        mesh.triangles.insert(mesh.triangles.end(), {0, b, a, 1, a, b});
    }
    return mesh;
}

// A square post under the body.
VrmlMeshDesc lampPost(float w, float y0, float y1)
{
    VrmlMeshDesc mesh;
    mesh.coordName = "PostCoord";
    // Points 0..3 form the square at y0, and points 4..7 form the same square at y1.
    mesh.points = {{-w, y0, -w}, {w, y0, -w}, {w, y0, w}, {-w, y0, w}, {-w, y1, -w}, {w, y1, -w}, {w, y1, w}, {-w, y1, w}};
    const int sides[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // Each side quad becomes two triangles. No top or bottom caps are added.
    for (const auto& s : sides)
        mesh.triangles.insert(mesh.triangles.end(), {s[0], s[1], s[2], s[2], s[3], s[0]});
    return mesh;
}

} // namespace

bool writeReRenderPicture(const AssetEntry& entry, AssetWriter& out)
{
    // The table order follows the ReRenderPicture enum: MirrorGloss, WaterBase, BumpHeights.
    static void (*const painters[])(Image&) = {drawMirrorGloss, drawWater, drawBumpHeights};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}

std::string lightMarkerSceneText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in light marker: a small lamp turning on its post.");

    VrmlMaterialDesc glass;
    glass.diffuseColor = {1.0f, 0.9f, 0.5f};
    glass.specularColor = {0.6f, 0.6f, 0.5f};
    glass.emissiveColor = {0.5f, 0.4f, 0.15f};
    VrmlMaterialDesc metal;
    metal.diffuseColor = {0.45f, 0.45f, 0.5f};
    metal.specularColor = {0.3f, 0.3f, 0.3f};

    // In file units (a tenth of an engine unit): a lamp about 500 engine units tall. The shadow
    // map draws it at a tenth of its size where its light stands, 250 units from the centre,
    // so the marker is some 50 units tall there.
    vrml.beginNode("Transform", "Lamp");
    vrml.beginChildren();
    // The body has radius 1300 and half height 1000 about y = 1000, so it spans 0..2000. The post
    // runs from -3000 to 0 beneath it, for 5000 file units in all.
    vrml.shape(glass, lampBody(1300.0f, 1000.0f, 1000.0f), "LampGlass", "LampBody");
    vrml.shape(metal, lampPost(200.0f, -3000.0f, 0.0f), "LampMetal", "LampPost");
    vrml.endChildren();
    vrml.endNode();

    // The looping timer's 0..1 fraction drives the spin about +y: π at the halfway key and 2π at
    // the end, so each loop restarts at the same angle.
    vrml.timeSensor("LampTimer", 4.0f, true);
    vrml.orientationInterpolator("LampSpin", {0.0f, 0.5f, 1.0f},
                                 {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 3.141593f}, {0.0f, 1.0f, 0.0f, 6.283185f}});
    vrml.route("LampTimer.fraction_changed", "LampSpin.set_fraction");
    // The rotation targets the Transform named Lamp, so the body and the post turn together.
    vrml.route("LampSpin.value_changed", "Lamp.set_rotation");
    return vrml.text();
}

bool writeLightMarkerScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(lightMarkerSceneText());
}
