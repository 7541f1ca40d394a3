#include "tools/datagen/PostWaterAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>

namespace {

constexpr int kJpegQuality = 92;
constexpr double kTwoPi = 6.283185307179586;

int clampByte(double v)
{
    return v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<int>(v + 0.5);
}

void drawCopper(Image& image)
{
    const int w = 256, h = 256;
    image.allocate(w, h);
    std::uint32_t* p = image.getPixels();
    for (int y = 0; y < h; ++y) {
        const double t = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double s = double(x) / w;
            // Three slow waves down the rows, each channel on its own phase; the width adds a
            // gentle slant so the three sample columns read different bands.
            const double r = 150.0 + 100.0 * std::sin(kTwoPi * (3.0 * t + 0.3 * s));
            const double g = 110.0 + 90.0 * std::sin(kTwoPi * (5.0 * t + 0.2 * s) + 1.3);
            const double b = 80.0 + 70.0 * std::sin(kTwoPi * (7.0 * t - 0.25 * s) + 2.1);
            p[y * w + x] = PicturePainter::rgb(clampByte(r), clampByte(g), clampByte(b));
        }
    }
}

void drawRipples(Image& image)
{
    const int n = 256;
    image.allocate(n, n);
    std::uint32_t* p = image.getPixels();
    // Whole numbers of waves across the edge in both directions: seamless when tiled.
    const struct {
        int kx, ky;
        double amplitude, phase;
    } waves[] = {{3, 2, 0.22, 0.0}, {-5, 7, 0.14, 1.1}, {11, -4, 0.08, 2.3}, {2, 13, 0.06, 0.7}};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double h = 0.5;
            for (const auto& w : waves)
                h += w.amplitude * std::sin(kTwoPi * (w.kx * x + w.ky * y) / n + w.phase);
            const int grey = clampByte(h * 255.0);
            p[y * n + x] = PicturePainter::rgb(grey, grey, grey);
        }
}

// A scene of one object: a Transform named `name` holding one Shape of the mesh and material.
std::string oneObjectScene(const std::string& comment, const std::string& name, const VrmlMeshDesc& mesh,
                           const VrmlMaterialDesc& paint)
{
    VrmlWriter vrml;
    vrml.comment(comment);
    vrml.placedShape(name, {0.0f, 0.0f, 0.0f}, paint, mesh);
    return vrml.text();
}

} // namespace

// File units are a tenth of an engine unit and the file's z is the engine's -z: these scenes are
// written in file units with engine +z as file -z.

std::string rayPointsSceneText()
{
    VrmlMeshDesc ribbon;
    ribbon.solid = false;
    const int pairs = 60;
    for (int i = 0; i < pairs; ++i) {
        const double a = kTwoPi * 2.0 * i / (pairs - 1);
        const double r = 2000.0 + 60.0 * i;
        const float y = static_cast<float>(3000.0 + 20.0 * i);
        for (double edge : {-100.0, 100.0}) {
            const double rr = r + edge;
            ribbon.points.push_back({static_cast<float>(rr * std::cos(a)), y, static_cast<float>(-rr * std::sin(a))});
        }
    }
    for (int i = 0; i + 1 < pairs; ++i) {
        const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        ribbon.triangles.insert(ribbon.triangles.end(), {a, c, b, b, c, d});
    }
    VrmlMaterialDesc paint;
    paint.diffuseColor = {0.6f, 0.6f, 0.7f};
    return oneObjectScene("Stand-in points for the light rays: a rising spiral ribbon.", "RayPoints", ribbon, paint);
}

std::string lightRaySceneText()
{
    // Two thin crossed blades from a narrow base to a point 150 engine units along +z.
    VrmlMeshDesc ray;
    ray.solid = false;
    ray.points = {{-20, 0, 0}, {20, 0, 0}, {0, -20, 0}, {0, 20, 0}, {0, 0, -1500}};
    ray.triangles = {0, 1, 4, 2, 3, 4};
    VrmlMaterialDesc glow;
    glow.diffuseColor = {1.0f, 0.9f, 0.6f};
    glow.emissiveColor = {1.0f, 0.9f, 0.6f};
    glow.transparency = 0.5f; // additive
    return oneObjectScene("Stand-in light ray: a long thin additive wedge.", "Ray", ray, glow);
}

std::string swarmDartSceneText()
{
    // A dart 16 engine units long, nose at +z: a four-sided body and two fins at the tail.
    VrmlMeshDesc dart;
    dart.solid = false;
    dart.points = {
        {0, 0, -100},                                  // 0 nose
        {-15, 0, 20}, {0, 15, 20}, {15, 0, 20}, {0, -15, 20}, // 1-4 shoulder
        {0, 0, 60},                                    // 5 tail
        {-45, 0, 60}, {-15, 0, 40},                    // 6-7 left fin
        {45, 0, 60},  {15, 0, 40},                     // 8-9 right fin
        {0, 40, 60},  {0, 15, 40},                     // 10-11 top fin
    };
    dart.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1,  // nose cone
                      1, 5, 2, 2, 5, 3, 3, 5, 4, 4, 5, 1,  // tail cone
                      7, 6, 5, 9, 5, 8, 11, 5, 10};         // fins
    VrmlMaterialDesc paint;
    paint.diffuseColor = {0.3f, 0.7f, 0.9f};
    paint.specularColor = {0.5f, 0.5f, 0.5f};
    return oneObjectScene("Stand-in swarm member: a small dart.", "Dart", dart, paint);
}

bool writePostWaterPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    switch (entry.variant) {
    case CopperBands:
        drawCopper(image);
        break;
    case WaterRipples:
        drawRipples(image);
        break;
    default:
        return false;
    }
    return out.writePicture(image, kJpegQuality);
}

bool writePostWaterScene(const AssetEntry& entry, AssetWriter& out)
{
    switch (entry.variant) {
    case RayPoints:
        return out.writeText(rayPointsSceneText());
    case LightRay:
        return out.writeText(lightRaySceneText());
    case SwarmDart:
        return out.writeText(swarmDartSceneText());
    default:
        return false;
    }
}
