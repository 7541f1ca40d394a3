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

// Each triangle counter-clockwise seen from outside (the centre at the origin), the file's
// front-face rule.
void addOutward(VrmlMeshDesc& mesh, int a, int b, int c)
{
    const VrmlVec3& p = mesh.points[a];
    const VrmlVec3& q = mesh.points[b];
    const VrmlVec3& r = mesh.points[c];
    const VrmlVec3 u{q.x - p.x, q.y - p.y, q.z - p.z};
    const VrmlVec3 v{r.x - p.x, r.y - p.y, r.z - p.z};
    const VrmlVec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float outward = n.x * (p.x + q.x + r.x) + n.y * (p.y + q.y + r.y) + n.z * (p.z + q.z + r.z);
    if (outward >= 0.0f)
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    else
        mesh.triangles.insert(mesh.triangles.end(), {a, c, b});
}

// Two poles and rings - 1 circles of segments points; fans at the poles, quads between.
VrmlMeshDesc ballMesh(float radius, int segments, int rings)
{
    VrmlMeshDesc mesh;
    mesh.solid = false;
    mesh.points.push_back({0.0f, radius, 0.0f});
    for (int i = 1; i < rings; ++i) {
        const double theta = M_PI * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2.0 * M_PI * j / segments;
            mesh.points.push_back({float(radius * std::sin(theta) * std::cos(phi)), float(radius * std::cos(theta)),
                                   float(radius * std::sin(theta) * std::sin(phi))});
        }
    }
    mesh.points.push_back({0.0f, -radius, 0.0f});
    const int south = int(mesh.points.size()) - 1;
    const auto at = [segments](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        addOutward(mesh, 0, at(1, j), at(1, j + 1));
        addOutward(mesh, south, at(rings - 1, j + 1), at(rings - 1, j));
    }
    for (int ring = 1; ring + 1 < rings; ++ring)
        for (int j = 0; j < segments; ++j) {
            addOutward(mesh, at(ring, j), at(ring + 1, j), at(ring + 1, j + 1));
            addOutward(mesh, at(ring + 1, j + 1), at(ring, j + 1), at(ring, j));
        }
    for (const VrmlVec3& p : mesh.points)
        mesh.normals.push_back(unit(p));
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
        addOutward(mesh, side[0], side[1], side[2]);
        addOutward(mesh, side[2], side[3], side[0]);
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

    VrmlMaterialDesc ballPaint;
    ballPaint.diffuseColor = {0.55f, 0.35f, 0.2f};
    VrmlMaterialDesc boxPaint;
    boxPaint.diffuseColor = {0.3f, 0.45f, 0.6f};

    // The group carries no geometry of its own.
    vrml.beginNode("Transform", "Group01");
    vrml.field("translation", VrmlVec3{0.0f, 0.0f, 0.0f});
    vrml.beginChildren();
    vrml.placedShape("Ball01", {-250.0f, 0.0f, 0.0f}, ballPaint, ballMesh(300.0f, 16, 10));
    vrml.placedShape("Box01", {400.0f, 0.0f, 0.0f}, boxPaint, boxMesh(150.0f));
    vrml.endChildren();
    vrml.endNode();
    return vrml.text();
}

bool writeFurScene(const AssetEntry&, AssetWriter& out)
{
    return out.writeText(furSceneText());
}
