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

constexpr int kJpegQuality = 92;
constexpr int kLetterSide = 32;
// The letters in the logo word's order: a colour picture's variant is its place.
constexpr char kLogoWord[] = "QUILLNEST";

// Ramp ends, one pair a letter of the logo word, warm to cool along it. Dark: the relief adds
// its boxes' faces onto each other under a light three times white, and Part1 adds them over
// its flashing background, so these levels come out as full colours and the letters keep
// their shape instead of running together into white.
const LetterRamp ramps[] = {
    {0xFF2C220Bu, 0xFF280B06u}, {0xFF2C1C09u, 0xFF260911u}, {0xFF28170Bu, 0xFF20091Au},
    {0xFF26110Eu, 0xFF170B20u}, {0xFF220E14u, 0xFF0E0E22u}, {0xFF1C0E1Au, 0xFF091426u},
    {0xFF171120u, 0xFF061A22u}, {0xFF111422u, 0xFF06201Cu}, {0xFF0B1726u, 0xFF092214u},
};

// Whether pixel (x, y) of a 32 x 32 letter picture lies on one of the letter's dots: the pixel
// font's glyph, four pixels a dot, centred.
bool onLetter(char letter, int x, int y)
{
    constexpr int kDot = 4;
    constexpr int kLeft = (kLetterSide - PixelFont::kWidth * kDot) / 2, kTop = (kLetterSide - PixelFont::kTallHeight * kDot) / 2;
    if (x < kLeft || y < kTop || x >= kLeft + PixelFont::kWidth * kDot || y >= kTop + PixelFont::kTallHeight * kDot)
        return false;
    return PixelFont::tallPixel(letter, (x - kLeft) / kDot, (y - kTop) / kDot);
}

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
    Image image;
    image.allocate(kLetterSide, kLetterSide);
    const std::uint32_t grey = PicturePainter::rgb(kLogoLetterGrey, kLogoLetterGrey, kLogoLetterGrey);
    for (int y = 0; y < kLetterSide; ++y)
        for (int x = 0; x < kLetterSide; ++x)
            image.getPixels()[y * kLetterSide + x] = onLetter(letter, x, y) ? grey : PicturePainter::rgb(0, 0, 0);
    return out.writePicture(image, kJpegQuality);
}

bool writeLogoLetterColor(const AssetEntry& entry, AssetWriter& out)
{
    if (entry.variant < 0 || entry.variant >= int(sizeof kLogoWord) - 1)
        return false;
    const char letter = kLogoWord[entry.variant];
    const LetterRamp ramp = logoLetterRamp(entry.variant);
    // Black off the letter: the flat boxes around it add nothing, so the letter stands alone.
    Image image;
    image.allocate(kLetterSide, kLetterSide);
    for (int y = 0; y < kLetterSide; ++y)
        for (int x = 0; x < kLetterSide; ++x)
            image.getPixels()[y * kLetterSide + x] =
                onLetter(letter, x, y)
                    ? PicturePainter::mix(ramp.from, ramp.to, double(x + y) / double(2 * (kLetterSide - 1)))
                    : PicturePainter::rgb(0, 0, 0);
    return out.writePicture(image, kJpegQuality);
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

    constexpr int kBoxes = 9;
    constexpr float kRadius = 30.0f;
    vrml.beginNode("Transform", "Arch");
    vrml.beginChildren();
    for (int i = 0; i < kBoxes; ++i) {
        const float a = kMathPi * float(i) / float(kBoxes - 1);
        VrmlMaterialDesc paint;
        const float k = float(i) / float(kBoxes - 1);
        paint.diffuseColor = {0.9f - 0.5f * k, 0.4f + 0.3f * k, 0.2f + 0.7f * k};
        paint.specularColor = {0.3f, 0.3f, 0.3f};
        vrml.beginNode("Transform", "Box" + std::to_string(i));
        vrml.field("translation", VrmlVec3{kRadius * std::cos(a), kRadius * std::sin(a) - 10.0f, 0.0f});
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
