/*
 * Builds the remix mode's pictures, its two VRML scenes and its script file. writeRemixPicture
 * switches on the entry's variant to paint a solid colour, the pixel-font title or a checker, then
 * writes a JPEG at quality 95. writeRemixScene picks one of the two scene texts by variant, and
 * writeRemixScript writes the text from remixScriptText. The scenes are assembled through
 * VrmlWriter with the local shape helper, and their meshes get explicit outward normals before
 * they are written.
 */
#include "tools/datagen/RemixAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/PixelFont.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kJpegQuality = 95;

void drawTitle(Image& image)
{
    image.allocate(RemixTitleLayout::kWidth, RemixTitleLayout::kHeight);
    PicturePainter paint(image);
    paint.fill(RemixTitleLayout::kField);
    const char* word = RemixTitleLayout::kWord;
    const int letters = int(std::strlen(word));
    const int s = RemixTitleLayout::kScale;
    const int advance = (PixelFont::kWidth + 1) * s;
    // The word's width is letters × advance minus the one-dot gap left after the last letter. That
    // is 5 × (PixelFont::kWidth + 1) × 8 − 8 for the five letters of kWord; half the remaining
    // space becomes the left margin.
    const int left = (RemixTitleLayout::kWidth - (letters * advance - s)) / 2;
    // Vertical centring uses the tall glyph height scaled by the dot size of 8.
    const int top = (RemixTitleLayout::kHeight - PixelFont::kTallHeight * s) / 2;
    for (int i = 0; i < letters; ++i)
        for (int y = 0; y < PixelFont::kTallHeight; ++y)
            for (int x = 0; x < PixelFont::kWidth; ++x)
                if (PixelFont::tallPixel(word[i], x, y))
                    paint.fillRect(left + i * advance + x * s, top + y * s, s, s, PicturePainter::rgb(255, 255, 255));
}

// Normals pointing out from a centre through each point: the scene reader computes none, and
// a mesh without them is drawn unlit (black).
void outwardNormals(VrmlMeshDesc& mesh, const VrmlVec3& centre)
{
    // The normals are cleared first, so there is exactly one normal per point even if the mesh
    // already carried some.
    mesh.normals.clear();
    for (const VrmlVec3& p : mesh.points) {
        const VrmlVec3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A point lying exactly on the centre has no direction, so it gets straight up instead of
        // a division by zero.
        mesh.normals.push_back(length > 0.0f ? VrmlVec3{d.x / length, d.y / length, d.z / length} : VrmlVec3{0, 1, 0});
    }
}

// A square pyramid standing on the origin.
VrmlMeshDesc pyramidMesh(float half, float height)
{
    VrmlMeshDesc mesh;
    // Base corners 0..3 lie at y = 0, and point 4 is the apex at the given height.
    mesh.points = {{-half, 0, half}, {half, 0, half}, {half, 0, -half}, {-half, 0, -half}, {0, height, 0}};
    // Four side triangles come first, followed by two triangles that close the base.
    mesh.triangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 0, 3, 2, 2, 1, 0};
    // The centre sits a quarter of the way up, inside the pyramid. The apex normal therefore
    // points straight up, and each base corner's normal tilts down and outward.
    outwardNormals(mesh, {0.0f, height * 0.25f, 0.0f});
    return mesh;
}

void shape(VrmlWriter& vrml, const VrmlMaterialDesc& paint, const char* texture, const VrmlMeshDesc& mesh)
{
    // The inner endNode closes the Appearance before the face set is added as the Shape's
    // geometry. The outer endNode then closes the Shape.
    vrml.beginNode("Shape");
    vrml.beginNodeField("appearance", "Appearance");
    vrml.material(paint);
    // Passing nullptr leaves the shape untextured, as for the emitter ball and the pyramid.
    if (texture)
        vrml.imageTexture(texture);
    vrml.endNode();
    vrml.indexedFaceSet(mesh);
    vrml.endNode();
}

} // namespace

// File units are a tenth of an engine unit.

std::string remixStageSceneText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in remix stage: a spinning box, a bobbing emitter ball, a camera.");

    VrmlViewpointDesc camera;
    camera.position = {0.0f, 60.0f, 300.0f};
    // A turn of -0.2 radians about x tilts the view down from (0, 60, 300) towards the box at the
    // origin.
    camera.orientation = {1.0f, 0.0f, 0.0f, -0.2f};
    camera.fieldOfView = 0.8f;
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    VrmlDirectionalLightDesc sun;
    sun.direction = {-0.3f, -0.8f, -0.5f};
    vrml.directionalLight(sun, "Sun01");

    VrmlMaterialDesc white;
    white.diffuseColor = {1.0f, 1.0f, 1.0f};
    VrmlMeshDesc box = VrmlMeshDesc::texturedBox(30.0f);
    // This gives the box per-corner normals pointing out from its centre at the origin.
    outwardNormals(box, {0.0f, 0.0f, 0.0f});
    vrml.beginNode("Transform", "Box01");
    vrml.field("translation", VrmlVec3{0.0f, 0.0f, 0.0f});
    vrml.beginChildren();
    // solidRed.jpg is the RemixSolidRed picture painted below.
    shape(vrml, white, "solidRed.jpg", box);
    vrml.endChildren();
    vrml.endNode();

    // A ball of faces, not a Sphere node: the particles leave from its corners along their
    // normals, and a Sphere is only a marker without any.
    VrmlMaterialDesc glow;
    glow.diffuseColor = {0.9f, 0.8f, 0.3f};
    glow.emissiveColor = {0.4f, 0.3f, 0.1f};
    const VrmlMeshDesc ball = VrmlMeshDesc::ball(5.0f, 12, 8);
    vrml.beginNode("Transform", "Emitter01");
    // The ball starts at y = 60, the same as Bob01's first key, so the animation begins where the
    // ball already stands.
    vrml.field("translation", VrmlVec3{0.0f, 60.0f, 0.0f});
    vrml.beginChildren();
    shape(vrml, glow, nullptr, ball);
    vrml.endChildren();
    vrml.endNode();

    // One four-second loop drives both animations. The box makes a full turn about y, and the ball
    // rises from 60 to 80 at half time and returns to 60, so the loop has no jump.
    vrml.timeSensor("Clock01", 4.0f, true);
    vrml.orientationInterpolator("Spin01", {0.0f, 0.5f, 1.0f},
                                 {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 3.141593f}, {0.0f, 1.0f, 0.0f, 6.283185f}});
    vrml.positionInterpolator("Bob01", {0.0f, 0.5f, 1.0f}, {{0.0f, 60.0f, 0.0f}, {0.0f, 80.0f, 0.0f}, {0.0f, 60.0f, 0.0f}});
    vrml.route("Clock01.fraction_changed", "Spin01.set_fraction");
    vrml.route("Spin01.value_changed", "Box01.set_rotation");
    vrml.route("Clock01.fraction_changed", "Bob01.set_fraction");
    // Bob01 sets the emitter's translation directly, replacing the starting value written above.
    vrml.route("Bob01.value_changed", "Emitter01.set_translation");
    return vrml.text();
}

std::string remixPropSceneText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in remix prop: a pyramid under a point light and a spot light.");

    VrmlPointLightDesc omni;
    omni.color = {1.0f, 0.9f, 0.7f};
    omni.location = {0.0f, 150.0f, 100.0f};
    omni.radius = 1000.0f;
    vrml.pointLight(omni, "Omni01");

    vrml.beginNode("SpotLight", "Spot01");
    vrml.field("intensity", 1.0f);
    vrml.field("color", VrmlVec3{0.6f, 0.7f, 1.0f});
    vrml.field("location", VrmlVec3{0.0f, 300.0f, 0.0f});
    vrml.field("direction", VrmlVec3{0.0f, -1.0f, 0.0f});
    // cutOffAngle 0.6 is wider than beamWidth 0.4, so the light falls off between 0.4 and 0.6
    // radians from straight down.
    vrml.field("cutOffAngle", 0.6f);
    vrml.field("beamWidth", 0.4f);
    vrml.field("on", true);
    vrml.field("radius", 1000.0f);
    vrml.endNode();

    VrmlMaterialDesc stone;
    stone.diffuseColor = {0.7f, 0.7f, 0.75f};
    stone.specularColor = {0.3f, 0.3f, 0.3f};
    const VrmlMeshDesc pyramid = pyramidMesh(40.0f, 60.0f);
    vrml.beginNode("Transform", "Prop01");
    // Lowering the prop by 30 makes the 60-high pyramid span -30..30 about the origin.
    vrml.field("translation", VrmlVec3{0.0f, -30.0f, 0.0f});
    vrml.beginChildren();
    shape(vrml, stone, nullptr, pyramid);
    vrml.endChildren();
    vrml.endNode();
    return vrml.text();
}

// remixScriptText: the sample script, in RemixSampleScript.cpp.

bool writeRemixPicture(const AssetEntry& entry, AssetWriter& out)
{
    Image image;
    PicturePainter paint(image);
    // Each case allocates its own size. An unknown variant returns false before anything is
    // written.
    switch (entry.variant) {
    case RemixSolidRed:
        image.allocate(64, 64);
        paint.fill(PicturePainter::rgb(255, 0, 0));
        break;
    case RemixSolidGreen:
        image.allocate(64, 64);
        paint.fill(PicturePainter::rgb(0, 255, 0));
        break;
    case RemixTitle:
        drawTitle(image);
        break;
    case RemixChecker:
        image.allocate(256, 256);
        // Squares of 32 pixels tile the 256-pixel picture as 8 × 8, starting with light grey.
        paint.checker(32, PicturePainter::rgb(200, 200, 200), PicturePainter::rgb(60, 60, 60));
        break;
    default:
        return false;
    }
    return out.writePicture(image, kJpegQuality);
}

bool writeRemixScene(const AssetEntry& entry, AssetWriter& out)
{
    // RemixStage and RemixProp each map to one scene text, and any other variant fails.
    switch (entry.variant) {
    case RemixStage:
        return out.writeText(remixStageSceneText());
    case RemixProp:
        return out.writeText(remixPropSceneText());
    default:
        return false;
    }
}

bool writeRemixScript(const AssetEntry&, AssetWriter& out)
{
    // The entry is not read, so every entry gets the same script.
    return out.writeText(remixScriptText());
}
