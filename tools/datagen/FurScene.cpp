#include "tools/datagen/BenchEffectAssets.h"

#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>

namespace {

VrmlVec3 unit(const VrmlVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// The writer's ball, two-sided for the shells.
VrmlMeshDesc ballMesh(float radius, int segments, int rings)
{
    VrmlMeshDesc mesh = VrmlMeshDesc::ball(radius, segments, rings);
    mesh.solid = false;
    return mesh;
}

VrmlMeshDesc boxMesh(float half)
{
    VrmlMeshDesc mesh;
    mesh.solid = false;
    for (int k = 0; k < 8; ++k)
        mesh.points.push_back({k & 1 ? half : -half, k & 2 ? half : -half, k & 4 ? half : -half});
    const int sides[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& side : sides) {
        mesh.addOutward(side[0], side[1], side[2]);
        mesh.addOutward(side[2], side[3], side[0]);
    }
    for (const VrmlVec3& p : mesh.points)
        mesh.normals.push_back(unit(p));
    return mesh;
}

} // namespace

std::string furSceneText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in scene for the fur shells.");

    VrmlViewpointDesc camera;
    camera.position = {0.0f, 200.0f, 1800.0f};
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    VrmlDirectionalLightDesc sun;
    sun.direction = {-0.5f, -0.6f, -0.6f};
    vrml.directionalLight(sun, "Sun");

    // The bench lights the scene with its white key light thirteen times white, facing the
    // camera: paints that dark read shaded under it, from a lit middle to a dark rim, where a
    // brighter paint was white to its edge under the pale specks.
    VrmlMaterialDesc ballPaint;
    ballPaint.diffuseColor = {0.055f, 0.032f, 0.014f};
    VrmlMaterialDesc boxPaint;
    boxPaint.diffuseColor = {0.018f, 0.034f, 0.055f};

    // Small enough to stand whole in the bench's first view, ten units off: the shells stand
    // half a unit out, a fifth of the ball's radius, and the coat reads as fur there. The
    // group carries no geometry of its own.
    vrml.beginNode("Transform", "Group01");
    vrml.field("translation", VrmlVec3{0.0f, 0.0f, 0.0f});
    vrml.beginChildren();
    vrml.placedShape("Ball01", {-20.0f, 0.0f, 0.0f}, ballPaint, ballMesh(22.0f, 24, 16));
    vrml.placedShape("Box01", {32.0f, 0.0f, 0.0f}, boxPaint, boxMesh(11.0f));
    vrml.endChildren();
    vrml.endNode();
    return vrml.text();
}

bool writeFurScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(furSceneText());
}
