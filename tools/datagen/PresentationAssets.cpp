#include "tools/datagen/PresentationAssets.h"

#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/RadialPicture.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>

namespace {

// A box of half sizes (hx, hy, hz) around its node.
VrmlMeshDesc box(float hx, float hy, float hz)
{
    return VrmlMeshDesc::box({-hx, -hy, -hz}, {hx, hy, hz});
}

VrmlMaterialDesc paint(float r, float g, float b, float transparency = 0.0f)
{
    VrmlMaterialDesc desc;
    desc.diffuseColor = {r, g, b};
    desc.transparency = transparency;
    return desc;
}

void sign(VrmlWriter& vrml, const char* name, float x, float y)
{
    // The plate's half sizes 4 x 1 give 8 x 2 file units, shrunk by kSignScale 0.4 to 3.2 x 0.8.
    // Its faces are named after the sign plus "-FACES".
    const float s = PresentSceneLayout::kSignScale;
    vrml.beginNode("Transform", name);
    vrml.field("translation", VrmlVec3{x, y, 0.0f});
    vrml.field("scale", VrmlVec3{s, s, s});
    vrml.beginChildren();
    vrml.shape(paint(0.5f, 0.5f, 0.5f), box(4.0f, 1.0f, 0.2f), "", std::string(name) + "-FACES");
    vrml.endChildren();
    vrml.endNode();
}

// A soft round spot: a Gaussian falling to nothing at the rim.
double bumpGlowLevel(double radius)
{
    // Zero at and beyond the rim. Inside, the factor 1 - r squared brings the Gaussian to exactly
    // 0 at r = 1; r = 0.5 gives exp(-1) * 0.75, about 0.276.
    if (radius >= 1.0)
        return 0.0;
    return std::exp(-radius * radius * 4.0) * (1.0 - radius * radius);
}

} // namespace

std::string presentationTextObjects()
{
    // The block names match the sign Transforms Sign01 and Sign02 written by presentSceneText.
    return "# Stand-in texts of the presentation: one block per scene object the texts stand on;\n"
           "# an entry is a text, its start time, its roll duration and a third value.\n"
           "Sign01 {\n"
           "  \"HELLO\" 0 2 0\n"
           "  \"WORLD 2\" 5 1.5 0\n"
           "}\n"
           "Sign02 {\n"
           "  \"ROLL IN\" 0 1 0\n"
           "  \"(1+2)?\" 10 2 0\n"
           "  \"THE END.\" 20 1.5 0\n"
           "}\n";
}

std::string presentationTimingScript()
{
    return "# Stand-in timing script of the presentation: one event of every kind.\n"
           "0 cam = Camera01\n"
           "1 cam time 0\n"
           "2 cam scaling 1\n"
           "3 text color 1 0.8 0.2 time 2\n"
           "4 fog color 0.735 0.661 0.093 time 1\n"
           "5 ambientLight 1 1 1 time 0.5 Box01\n"
           "6 fog plane 60 time 2\n"
           "30 end\n";
}

std::string presentSceneText()
{
    using L = PresentSceneLayout;
    VrmlWriter vrml;
    vrml.comment("Stand-in presentation scene: two signs for the texts, a bar through the top letterbox,");
    vrml.comment("a billboard, a transparent plate and a turning box.");

    VrmlViewpointDesc camera;
    camera.position = {0.0f, 0.0f, L::kCameraZ};
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    sign(vrml, "Sign01", L::kSign01X, L::kSign01Y);
    sign(vrml, "Sign02", L::kSign02X, L::kSign02Y);

    // The bar sits at its corners' midpoint, with half sizes from their spans: x 2..10 and y 7..17
    // give centre (6, 12) and half sizes 4 and 5.
    const float barX = 0.5f * (L::kBarLeft + L::kBarRight), barY = 0.5f * (L::kBarBottom + L::kBarTop);
    vrml.placedShape("rotes_bar", {barX, barY, 0.0f}, paint(0.9f, 0.1f, 0.1f),
                     box(0.5f * (L::kBarRight - L::kBarLeft), 0.5f * (L::kBarTop - L::kBarBottom), 0.5f));

    VrmlMeshDesc square;
    // The square lies in the x = 0 plane, spanning y and z, and is two-sided because solid is
    // false.
    square.points = {{0.0f, -1.0f, -1.0f}, {0.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 1.0f}};
    square.triangles = {0, 1, 2, 2, 3, 0};
    square.solid = false;
    vrml.placedShape("billboard01", {9.0f, -6.0f, 0.0f}, paint(0.1f, 0.8f, 0.2f), square);

    vrml.placedShape("alpha01", {4.0f, -6.0f, 1.0f}, paint(0.2f, 0.3f, 0.9f, 0.5f), box(1.5f, 1.5f, 0.1f));

    vrml.beginNode("Transform", "Box01");
    vrml.field("translation", VrmlVec3{7.0f, 0.0f, -3.0f});
    vrml.beginChildren();
    vrml.shape(paint(0.6f, 0.6f, 0.65f), box(2.0f, 2.0f, 2.0f), "", "Box01-FACES");
    vrml.endChildren();
    vrml.endNode();
    // The looping 8-second clock feeds its fraction 0..1 into the interpolator, whose keys 0, 0.5
    // and 1 map to 0, pi and 2 pi about y. The value then goes to Box01's rotation. The routes
    // name nodes written above, so they come after them.
    vrml.timeSensor("Clock01", 8.0f, true);
    vrml.orientationInterpolator("Spin01", {0.0f, 0.5f, 1.0f},
                                 {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 3.141593f}, {0.0f, 1.0f, 0.0f, 6.283185f}});
    vrml.route("Clock01.fraction_changed", "Spin01.set_fraction");
    vrml.route("Spin01.value_changed", "Box01.set_rotation");
    return vrml.text();
}

bool writePresentationText(const AssetEntry& entry, AssetWriter& out)
{
    switch (entry.variant) {
    case PresentationTextObjects:
        return out.writeText(presentationTextObjects());
    case PresentationTimingScript:
        return out.writeText(presentationTimingScript());
    default:
        return false;
    }
}

bool writePresentationScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(presentSceneText());
}

bool writeBumpGlowPicture(const AssetEntry&, AssetWriter& out)
{
    const RadialProfile profiles[] = {bumpGlowLevel};
    return writeRadialPicture(profiles, 1, 0, 64, out);
}
