#include "tools/datagen/SectionAssets.h"

#include "core/Image.h"
#include "core/MathHelpers.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>
#include <string>

namespace {

constexpr int jpegQuality = 92;
constexpr int letterSide = 32;

// Ramp ends, one pair a letter of the logo word, warm to cool along it.
const LetterRamp ramps[] = {
    {0xFFF0C040u, 0xFFE04020u}, {0xFFF0A030u, 0xFFD03060u}, {0xFFE08040u, 0xFFB03090u},
    {0xFFD06050u, 0xFF8040B0u}, {0xFFC05070u, 0xFF5050C0u}, {0xFFA05090u, 0xFF3070D0u},
    {0xFF8060B0u, 0xFF2090C0u}, {0xFF6070C0u, 0xFF20B0A0u}, {0xFF4080D0u, 0xFF30C070u},
};

} // namespace

LetterRamp logoLetterRamp(int place)
{
    const int count = int(sizeof ramps / sizeof ramps[0]);
    return ramps[place < 0 ? 0 : place >= count ? count - 1 : place];
}

bool writeLogoLetter(const AssetEntry& entry, AssetWriter& out)
{
    const char letter = char(entry.variant);
    if (!PixelFont::hasGlyph(letter))
        return false;
    constexpr int dot = 4;
    constexpr int left = (letterSide - PixelFont::width * dot) / 2, top = (letterSide - PixelFont::tallHeight * dot) / 2;
    Image image;
    image.allocate(letterSide, letterSide);
    PicturePainter paint(image);
    paint.fill(PicturePainter::rgb(0, 0, 0));
    for (int y = 0; y < PixelFont::tallHeight; ++y)
        for (int x = 0; x < PixelFont::width; ++x)
            if (PixelFont::tallPixel(letter, x, y))
                paint.fillRect(left + x * dot, top + y * dot, dot, dot, PicturePainter::rgb(200, 200, 200));
    return out.writePicture(image, jpegQuality);
}

bool writeLogoLetterColour(const AssetEntry& entry, AssetWriter& out)
{
    const LetterRamp ramp = logoLetterRamp(entry.variant);
    Image image;
    image.allocate(letterSide, letterSide);
    for (int y = 0; y < letterSide; ++y)
        for (int x = 0; x < letterSide; ++x)
            image.getPixels()[y * letterSide + x] =
                PicturePainter::mix(ramp.from, ramp.to, double(x + y) / double(2 * (letterSide - 1)));
    return out.writePicture(image, jpegQuality);
}

bool writeArchScene(const AssetEntry&, AssetWriter& out)
{
    VrmlWriter vrml;
    vrml.comment("Stand-in arch: nine boxes on a half circle, swung about the vertical axis.");

    VrmlViewpointDesc camera;
    camera.position = {0.0f, 12.0f, 70.0f};
    camera.orientation = {1.0f, 0.0f, 0.0f, -0.12f};
    camera.fieldOfView = 0.8f;
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    VrmlDirectionalLightDesc sun;
    sun.direction = {-0.3f, -0.6f, -0.7f};
    sun.intensity = 0.9f;
    vrml.directionalLight(sun, "Sun");

    constexpr int boxes = 9;
    constexpr float radius = 30.0f;
    vrml.beginNode("Transform", "Arch");
    vrml.beginChildren();
    for (int i = 0; i < boxes; ++i) {
        const float a = MATH_PI * float(i) / float(boxes - 1);
        VrmlMaterialDesc paint;
        const float k = float(i) / float(boxes - 1);
        paint.diffuseColor = {0.9f - 0.5f * k, 0.4f + 0.3f * k, 0.2f + 0.7f * k};
        paint.specularColor = {0.3f, 0.3f, 0.3f};
        vrml.beginNode("Transform", "Box" + std::to_string(i));
        vrml.field("translation", VrmlVec3{radius * std::cos(a), radius * std::sin(a) - 10.0f, 0.0f});
        vrml.field("rotation", VrmlRotation{0.0f, 0.0f, 1.0f, a});
        vrml.field("scale", VrmlVec3{3.0f, 5.0f, 4.0f});
        vrml.beginChildren();
        vrml.beginNode("Shape");
        vrml.beginNodeField("appearance", "Appearance");
        vrml.material(paint);
        vrml.endNode();
        if (i == 0)
            vrml.indexedFaceSet(VrmlMeshDesc::texturedBox(1.0f), "BoxMesh");
        else
            vrml.use("geometry", "BoxMesh");
        vrml.endNode();
        vrml.endChildren();
        vrml.endNode();
    }
    vrml.endChildren();
    vrml.endNode();

    vrml.timeSensor("Swing", 6.0f, true);
    vrml.orientationInterpolator("SwingTurn", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                                 {{0.0f, 1.0f, 0.0f, 0.0f},
                                  {0.0f, 1.0f, 0.0f, 0.6f},
                                  {0.0f, 1.0f, 0.0f, 0.0f},
                                  {0.0f, 1.0f, 0.0f, -0.6f},
                                  {0.0f, 1.0f, 0.0f, 0.0f}});
    vrml.route("Swing.fraction_changed", "SwingTurn.set_fraction");
    vrml.route("SwingTurn.value_changed", "Arch.set_rotation");
    return out.writeText(vrml.text());
}
