#include "tools/datagen/SurfaceStrandAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>

namespace {

constexpr int kJpegQuality = 92;
constexpr int kSide = 256;

void drawChrome(Image& image)
{
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    paint.verticalGradient(PicturePainter::rgb(200, 204, 210), PicturePainter::rgb(70, 72, 78));
    std::uint32_t* pixels = image.getPixels();
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            // Slanted bands whose crests make narrow bright streaks.
            const double band = 0.5 + 0.5 * std::sin((i * 0.8 + j) * 2.0 * M_PI / 64.0);
            const double streak = std::pow(band, 24.0);
            std::uint32_t& p = pixels[j * kSide + i];
            p = PicturePainter::mix(p, PicturePainter::rgb(255, 255, 255), 0.85 * streak);
        }
    paint.noise(0x43687231u, 2);
}

// A dusk: green stays at 70 or below in every pixel. The bench draws the fuzzy ball again for
// its glow, which adds it some two and a half times over, and a tangle of strands in a
// sky-white reflection was a white blob there; in these colours the strands keep their shades.
void drawReflection(Image& image)
{
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(0, 0, 0));
    const double centre = kSide / 2.0, radius = kSide / 2.0;
    const std::uint32_t sky = PicturePainter::rgb(20, 40, 160), horizon = PicturePainter::rgb(170, 62, 22);
    const std::uint32_t ground = PicturePainter::rgb(60, 14, 44), shine = PicturePainter::rgb(200, 70, 46);
    std::uint32_t* pixels = image.getPixels();
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) {
            const double x = (i + 0.5 - centre) / radius, y = (j + 0.5 - centre) / radius;
            const double r2 = x * x + y * y;
            if (r2 >= 1.0)
                continue;
            // Sky above the ball's equator, ground below, an orange horizon between.
            std::uint32_t c = y < 0.0 ? PicturePainter::mix(horizon, sky, std::sqrt(-y))
                                      : PicturePainter::mix(horizon, ground, std::sqrt(y));
            const double hx = x + 0.35, hy = y + 0.4;
            const double highlight = std::exp(-(hx * hx + hy * hy) * 18.0);
            c = PicturePainter::mix(c, shine, highlight);
            // Darker towards the rim, as a ball's edge reflects at a grazing angle.
            pixels[j * kSide + i] = PicturePainter::mix(c, PicturePainter::rgb(8, 10, 16), r2 * r2 * 0.6);
        }
}

void drawFlagStripes(Image& image)
{
    image.allocate(kSide, kSide);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(128, 128, 128));
    for (int s = 0; s < FlagStripeBands::kStripes; ++s)
        paint.fillRect(0, s * FlagStripeBands::kStripeRows, kSide, FlagStripeBands::kStripeRows, FlagStripeBands::kColors[s]);
}

void marker(VrmlWriter& vrml, const std::string& name, VrmlVec3 at)
{
    vrml.beginNode("Transform", name);
    vrml.field("translation", at);
    vrml.beginChildren();
    vrml.beginNode("Shape");
    vrml.sphere(80.0f);
    vrml.endNode();
    vrml.endChildren();
    vrml.endNode();
}

} // namespace

bool writeSurfaceStrandPicture(const AssetEntry& entry, AssetWriter& out)
{
    static void (*const painters[])(Image&) = {drawChrome, drawReflection, drawFlagStripes};
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof painters / sizeof painters[0]))
        return false;
    Image image;
    painters[entry.variant](image);
    return out.writePicture(image, kJpegQuality);
}

std::string flagSceneText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in flag scene: a swaying pole carrying the flags' marker spheres.");

    VrmlDirectionalLightDesc sun;
    sun.direction = {-0.3f, -0.6f, -0.7f};
    vrml.directionalLight(sun, "FlagSun");

    VrmlMaterialDesc wood;
    wood.diffuseColor = {0.55f, 0.45f, 0.35f};
    wood.emissiveColor = {0.15f, 0.12f, 0.1f};

    // File units: a tenth of an engine unit each. The pole stands 6000 high on the origin.
    vrml.beginNode("Transform", "FlagPole");
    vrml.field("translation", VrmlVec3{0.0f, 0.0f, 0.0f});
    vrml.beginChildren();
    vrml.shape(wood, VrmlMeshDesc::box({-60.0f, 0.0f, -60.0f}, {60.0f, 6000.0f, 60.0f}), "PoleWood", "PoleMesh");
    marker(vrml, "flag1Point0", {0.0f, 5600.0f, 0.0f});
    marker(vrml, "flag1Point1", {0.0f, 4200.0f, 0.0f});
    marker(vrml, "flag2Point0", {0.0f, 3300.0f, 0.0f});
    marker(vrml, "flag2Point1", {0.0f, 1900.0f, 0.0f});
    vrml.endChildren();
    vrml.endNode();

    vrml.timeSensor("FlagTimer", 8.0f, true);
    vrml.orientationInterpolator("FlagSway", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                                 {{0.0f, 0.0f, 1.0f, 0.0f},
                                  {0.0f, 0.0f, 1.0f, 0.08f},
                                  {0.0f, 0.0f, 1.0f, 0.0f},
                                  {0.0f, 0.0f, 1.0f, -0.08f},
                                  {0.0f, 0.0f, 1.0f, 0.0f}});
    vrml.route("FlagTimer.fraction_changed", "FlagSway.set_fraction");
    vrml.route("FlagSway.value_changed", "FlagPole.set_rotation");
    return vrml.text();
}

bool writeFlagScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(flagSceneText());
}
