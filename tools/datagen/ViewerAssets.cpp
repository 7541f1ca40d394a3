/*
 * Paints the viewer's two JPEG pictures and builds its two VRML scene texts, handing each to the
 * AssetWriter. writeViewerPicture picks a painter by the entry's variant. The scene functions lay
 * out boxes, a camera and a light through VrmlWriter calls, using the layout constants the checks
 * also read.
 */
#include "tools/datagen/ViewerAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/VrmlWriter.h"

namespace {

constexpr int kJpegQuality = 92;

void drawSkyGradient(Image& image)
{
    const int side = SkyGradientLayout::kSide;
    image.allocate(side, side);
    PicturePainter paint(image);
    paint.verticalGradient(SkyGradientLayout::kTop, SkyGradientLayout::kBottom);
    // Two-pixel lines, so that they keep their light through the JPEG.
    const std::uint32_t line = PicturePainter::rgb(235, 240, 250);
    // Lines fall at 0, 32, ..., 224 in both directions. Since 256 is a multiple of the spacing,
    // the gap across the wrap, from 224 to the next copy's 0, is also 32.
    for (int at = 0; at < side; at += SkyGradientLayout::kGridSpacing) {
        paint.fillRect(at, 0, 2, side, PicturePainter::mix(line, SkyGradientLayout::kTop, 0.3));
        paint.fillRect(0, at, side, 2, PicturePainter::mix(line, SkyGradientLayout::kTop, 0.3));
    }
}

void drawIntroTitle(Image& image)
{
    const int side = 256;
    image.allocate(side, side);
    PicturePainter paint(image);
    paint.horizontalGradient(PicturePainter::rgb(90, 10, 30), PicturePainter::rgb(60, 20, 110));
    // The fade-in adds the picture onto the bench's sky, whose blue is near full already: the
    // letters are a pale gold without blue, which reads there instead of running into white.
    const std::uint32_t gold = PicturePainter::rgb(176, 150, 24);
    // A frame 3 pixels thick, inset 8 pixels. Since side - 11 = 256 - 8 - 3, the right and bottom
    // bars also end 8 pixels from the edge.
    paint.fillRect(8, 8, side - 16, 3, gold);
    paint.fillRect(8, side - 11, side - 16, 3, gold);
    paint.fillRect(8, 8, 3, side - 16, gold);
    paint.fillRect(side - 11, 8, 3, side - 16, gold);

    const char* const word = "DEMO";
    const int scale = 9;
    const int advance = (PixelFont::kWidth + 1) * scale;
    // Four glyph advances, less the one-scale gap after the last letter, are centred; the 4 is the
    // length of word.
    const int left = (side - 4 * advance + scale) / 2;
    const int top = (side - PixelFont::kTallHeight * scale) / 2;
    // Each set font cell becomes a scale x scale square of gold.
    for (int c = 0; word[c]; ++c)
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x)
                if (PixelFont::tallPixel(word[c], x, y))
                    paint.fillRect(left + c * advance + x * scale, top + y * scale, scale, scale, gold);
}

// Only the diffuse and specular colours are set; the other material fields keep VrmlMaterialDesc's
// defaults.
VrmlMaterialDesc paint(VrmlVec3 color)
{
    VrmlMaterialDesc material;
    material.diffuseColor = color;
    material.specularColor = {0.3f, 0.3f, 0.3f};
    return material;
}

} // namespace

bool writeViewerPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    switch (entry.variant) {
    case SkyGradient: drawSkyGradient(image); break;
    case IntroTitle: drawIntroTitle(image); break;
    // An unknown variant writes nothing and reports failure.
    default: return false;
    }
    return out.writePicture(image, kJpegQuality);
}

std::string viewerSceneText()
{
    using L = ViewerSceneLayout;
    VrmlWriter vrml;
    vrml.comment("Stand-in scene of the viewer.");

    VrmlViewpointDesc camera;
    camera.position = {0.0f, 4.0f, 14.0f};
    // A tilt of -0.28 radians about x points down by about atan(4 / 14) = 0.278, so the camera at
    // (0, 4, 14) looks at the origin.
    camera.orientation = {1.0f, 0.0f, 0.0f, -0.28f};
    camera.fieldOfView = 0.8f;
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    VrmlPointLightDesc lamp;
    lamp.location = {0.0f, 12.0f, 8.0f};
    lamp.radius = 100.0f;
    vrml.pointLight(lamp, "Lamp01");

    const float h = L::kBoxHalf;
    // Box01's Transform starts at the origin, so the interpolator's values become its translation
    // outright.
    vrml.placedShape("Box01", {0.0f, 0.0f, 0.0f}, paint({1.0f, 0.45f, 0.1f}), VrmlMeshDesc::box({-h, -h, -h}, {h, h, h}));
    const VrmlMeshDesc plate =
        VrmlMeshDesc::box({-L::kPlateHalfX, -0.25f, -L::kPlateHalfZ}, {L::kPlateHalfX, 0.0f, L::kPlateHalfZ});
    // The plate's top is at y = 0 in its mesh and is moved to kPlateY = -3.05, just below the
    // box's bottom face at -kBoxHalf = -3.
    vrml.placedShape("Plate01", {0.0f, L::kPlateY, 0.0f}, paint({0.45f, 0.5f, 0.45f}), plate);
    const float m = L::kMarkerHalf;
    vrml.placedShape("Marker01", {0.0f, 10.0f, 30.0f}, paint({0.3f, 0.5f, 1.0f}), VrmlMeshDesc::box({-m, -m, -m}, {m, m, m}));

    vrml.timeSensor("Timer01", L::kCycle, true);
    const VrmlVec3 home{0.0f, 0.0f, 0.0f};
    // Over each kCycle, fractions 0.25 and 0.75 reach +kSlide and -kSlide, and the box is home at
    // 0, 0.5 and 1.
    vrml.positionInterpolator("Slide01", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                              {home, {L::kSlide, 0.0f, 0.0f}, home, {-L::kSlide, 0.0f, 0.0f}, home});
    // The routes come after the DEF names Timer01, Slide01 and Box01 that they refer to.
    vrml.route("Timer01.fraction_changed", "Slide01.set_fraction");
    vrml.route("Slide01.value_changed", "Box01.set_translation");
    return vrml.text();
}

bool writeViewerScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(viewerSceneText());
}

std::string gameSceneText()
{
    using L = GameSceneLayout;
    // Engine units to the file's.
    const auto file = [](float engine) { return engine * 10.0f; };
    VrmlWriter vrml;
    vrml.comment("Stand-in scene of the game: a plate far below the circling light, a column and blocks on it.");

    VrmlViewpointDesc camera;
    // With kGroundY -100: y = file(-45) = -450 and z = 1050, so the camera is 550 file units above
    // the ground's top at -1000.
    camera.position = {0.0f, file(L::kGroundY + 55.0f), file(105.0f)};
    camera.orientation = {1.0f, 0.0f, 0.0f, -0.45f};
    camera.fieldOfView = 0.8f;
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    VrmlPointLightDesc lamp;
    // The lamp is file(20) = 200 high and 300 forward, with radius file(400) = 4000.
    lamp.location = {0.0f, file(L::kGroundY + 120.0f), file(30.0f)};
    lamp.intensity = 0.6f;
    lamp.radius = file(400.0f);
    vrml.pointLight(lamp, "Lamp01");

    // Closed boxes with shared corners, so that each throws one shadow volume from its outline.
    const float ground = file(L::kGroundY);
    const float p = file(L::kPlateHalf);
    // The ground's top is at file(kGroundY) = -1000; it is 20 thick and 900 wide. Every shape
    // keeps translation 0, with its coordinates baked into the mesh.
    vrml.placedShape("Ground01", {0.0f, 0.0f, 0.0f}, paint({0.55f, 0.5f, 0.4f}),
                     VrmlMeshDesc::flatBox({-p, ground - file(L::kPlateThickness), -p}, {p, ground, p}));
    const float c = file(L::kColumnHalf);
    vrml.placedShape("Column01", {0.0f, 0.0f, 0.0f}, paint({0.9f, 0.25f, 0.2f}),
                     VrmlMeshDesc::flatBox({-c, ground, -c}, {c, ground + file(L::kColumnHeight), c}));
    const struct {
        const char* name;
        float x, z;
        VrmlVec3 color;
    } blocks[] = {
        {"Block01", 1.0f, 1.0f, {0.25f, 0.45f, 0.95f}},
        {"Block02", -1.0f, 1.0f, {0.3f, 0.8f, 0.35f}},
        {"Block03", -1.0f, -1.0f, {0.95f, 0.85f, 0.25f}},
        {"Block04", 1.0f, -1.0f, {0.9f, 0.9f, 0.92f}},
    };
    const float b = file(L::kBlockHalf);
    for (const auto& block : blocks) {
        // kBlockAt 24 puts Block01 at (240, 240) and the others in the remaining quadrants by
        // their signs. Each block is 80 wide and 80 tall, standing on the ground.
        const float x = block.x * file(L::kBlockAt), z = block.z * file(L::kBlockAt);
        vrml.placedShape(block.name, {0.0f, 0.0f, 0.0f}, paint(block.color),
                         VrmlMeshDesc::flatBox({x - b, ground, z - b}, {x + b, ground + file(L::kBlockHeight), z + b}));
    }
    return vrml.text();
}

// The entry is not read, so every call writes the same text.
bool writeGameScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(gameSceneText());
}
