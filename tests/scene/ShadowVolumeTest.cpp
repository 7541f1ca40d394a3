#include "scene/mesh/Mesh.h"
#include "scene/passes/ShadowVolume.h"
#include "tests/scene/MeshShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ShadowVolume::Light pointLight(float x, float y, float z, float extrusion = 10.0f)
{
    ShadowVolume::Light light;
    light.vector.set(x, y, z);
    light.extrusion = extrusion;
    return light;
}

ShadowVolume::Light directionalLight(float x, float y, float z, float extrusion = 10.0f)
{
    ShadowVolume::Light light = pointLight(x, y, z, extrusion);
    light.directional = true;
    return light;
}

struct Built {
    int edges;
    int triangles;
    int vertices;
};

Built buildOnce(ShadowVolume& builder, Mesh& caster, const ShadowVolume::Light& light, const Matrix& toCamera = Matrix())
{
    Mesh volume;
    ShadowVolume::reset(volume);
    const int edges = builder.build(caster, light, toCamera, volume);
    return Built{edges, volume.getTriangleCount(), volume.getVertexCount()};
}

// The cube from -1 to +1 with shared corners (closed: every edge joins two triangles).
void closedCube(Mesh& mesh) { meshShapes::cube(mesh, false, false); }

// One triangle in the plane z = 0 whose face normal points to -z.
void singleTriangle(Mesh& mesh)
{
    mesh.setMaterialCount(1);
    mesh.addVertices(3, true);
    mesh.getVertex(0).set(0.0f, 0.0f, 0.0f);
    mesh.getVertex(1).set(0.0f, 1.0f, 0.0f);
    mesh.getVertex(2).set(1.0f, 0.0f, 0.0f);
    mesh.addTriangles(1, true);
    mesh.getTriangle(0).setVertices(0, 1, 2).setMaterial(0);
}

} // namespace

// The silhouette is every edge between a triangle facing away from the light and one facing
// it (or none): 4 edges around the one lit side of a cube, 6 around three lit sides, none when
// all faces look the same way.
TEST(ShadowVolumeTest, SilhouettesOfACubeAndOfOpenMeshes)
{
    const struct {
        const char* what;
        void (*shape)(Mesh&);
        ShadowVolume::Light light;
        int edges;
    } cases[] = {
        {"point light before +z", closedCube, pointLight(0.0f, 0.0f, 5.0f), 4},
        {"point light before -x", closedCube, pointLight(-5.0f, 0.0f, 0.0f), 4},
        {"point light off a corner", closedCube, pointLight(5.0f, 5.0f, 5.0f), 6},
        {"point light inside: all unlit", closedCube, pointLight(0.0f, 0.0f, 0.0f), 0},
        // Towards +z: the sides are lit too (a face along the light counts as lit).
        {"light from +z", closedCube, directionalLight(0.0f, 0.0f, 1.0f), 4},
        {"light from a corner", closedCube, directionalLight(-1.0f, 1.0f, -1.0f), 6},
        {"lit single triangle", singleTriangle, pointLight(0.2f, 0.2f, -3.0f), 0},
        {"unlit single triangle: open edges", singleTriangle, pointLight(0.2f, 0.2f, 3.0f), 3},
        {"unlit single triangle, directional", singleTriangle, directionalLight(0.0f, 0.0f, 1.0f), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh caster;
        c.shape(caster);
        ShadowVolume builder;
        const Built built = buildOnce(builder, caster, c.light);
        EXPECT_EQ(built.edges, c.edges);
        EXPECT_EQ(built.triangles, 2 * c.edges);
        // Each silhouette vertex once as itself and once extruded (a closed silhouette has as
        // many vertices as edges; the open triangle too).
        EXPECT_EQ(built.vertices, 2 * c.edges);
    }
}

// Two triangles per edge, (a, b, b') and (b', a', a): the first copies at the vertices, the
// second ones pushed `extrusion` away from the light; all taken into camera space.
TEST(ShadowVolumeTest, EdgesAreExtrudedAwayFromTheLightInCameraSpace)
{
    Mesh caster;
    singleTriangle(caster);
    Matrix toCamera;
    toCamera.setTranslation(0.0f, 0.0f, 10.0f);
    Mesh volume;
    ShadowVolume::reset(volume);
    ShadowVolume builder;
    const Vector light(0.0f, 0.0f, 4.0f);
    ASSERT_EQ(builder.build(caster, pointLight(light.x, light.y, light.z, 5.0f), toCamera, volume), 3);
    ASSERT_EQ(volume.getVertexCount(), 6);
    for (int e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        const Triangle& first = volume.triangles[2 * e];
        const Triangle& second = volume.triangles[2 * e + 1];
        const int a = first.vertices[0], b = first.vertices[1];
        EXPECT_EQ(first.vertices[2], b + 1);
        EXPECT_EQ(second.vertices[0], b + 1);
        EXPECT_EQ(second.vertices[1], a + 1);
        EXPECT_EQ(second.vertices[2], a);
        for (int v : {a, b}) {
            const Vector base = volume.vertices[v];
            const Vector tip = volume.vertices[v + 1];
            Vector original = base;
            original.z -= 10.0f;
            Vector away = original - light;
            away.normalize();
            EXPECT_NEAR(tip.x, base.x + 5.0f * away.x, 1e-5f);
            EXPECT_NEAR(tip.y, base.y + 5.0f * away.y, 1e-5f);
            EXPECT_NEAR(tip.z, base.z + 5.0f * away.z, 1e-5f);
        }
    }
    // Edge e of the triangle runs from its corner e to corner e + 1.
    EXPECT_EQ(volume.vertices[volume.triangles[0].vertices[0]].y, 0.0f);
    EXPECT_EQ(volume.vertices[volume.triangles[0].vertices[1]].y, 1.0f);

    ShadowVolume::finish(volume);
    const BoundingBox& box = volume.getBoundingBox();
    // The triangle lies at camera z 10; the light behind it pushes the copies towards -z.
    EXPECT_FLOAT_EQ(box.max.z, 10.0f);
    EXPECT_LT(box.min.z, 10.0f);
    EXPECT_FLOAT_EQ(box.center.x, 0.5f * (box.min.x + box.max.x));
    EXPECT_FLOAT_EQ(box.radius, (box.max - box.center).length());
}

TEST(ShadowVolumeTest, AnEmptiedVolumeStartsItsBoxInsideOut)
{
    Mesh volume;
    volume.addVertices(3, true);
    volume.addTriangles(1, true);
    ShadowVolume::reset(volume);
    EXPECT_EQ(volume.getVertexCount(), 0);
    EXPECT_EQ(volume.getTriangleCount(), 0);
    const BoundingBox& box = volume.getBoundingBox();
    EXPECT_EQ(box.min.x, 100000.0f);
    EXPECT_EQ(box.max.z, -100000.0f);
    EXPECT_EQ(box.radius, 0.0f);
}

// Two casters share one mesh and the light moves between frames: every build holds exactly
// that frame's silhouette, whatever marks earlier builds left in the neighbour words.
TEST(ShadowVolumeTest, BuildsOfASharedMeshUnderAMovingLightAreExact)
{
    Mesh caster;
    closedCube(caster);
    ShadowVolume builder;
    const struct {
        Vector light;
        int edges;
    } frames[] = {
        {Vector(0.0f, 0.0f, 5.0f), 4},  {Vector(5.0f, 0.0f, 0.0f), 4}, {Vector(0.0f, 0.0f, 5.0f), 4},
        {Vector(5.0f, 5.0f, 5.0f), 6},  {Vector(-5.0f, -5.0f, -5.0f), 6}, {Vector(5.0f, 0.0f, 0.0f), 4},
        {Vector(0.0f, 0.0f, -5.0f), 4}, {Vector(0.0f, 0.0f, 5.0f), 4},
    };
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(frame++);
        for (int casterIndex = 0; casterIndex < 2; ++casterIndex) {
            const Built built = buildOnce(builder, caster, pointLight(f.light.x, f.light.y, f.light.z));
            EXPECT_EQ(built.edges, f.edges) << "caster " << casterIndex;
        }
    }
    // Marks left in both spare bits by some earlier run do not count either.
    for (Triangle& t : caster.triangles)
        for (std::int32_t& word : t.neighbours)
            word = std::int32_t(std::uint32_t(word) | ShadowVolume::MARK_BIT_0 | ShadowVolume::MARK_BIT_1);
    EXPECT_EQ(buildOnce(builder, caster, pointLight(0.0f, 0.0f, 5.0f)).edges, 4);
    EXPECT_EQ(buildOnce(builder, caster, pointLight(0.0f, 0.0f, 5.0f)).edges, 4);
}

// Stored neighbours may name anything: a triangle beyond the mesh or an edge 3 counts as no
// neighbour, and a triangle whose corners lie outside the vertices as lit; nothing is read
// outside the arrays (the sanitizer build checks).
TEST(ShadowVolumeTest, DamagedNeighboursAndCornersNeverReachOutsideTheArrays)
{
    Mesh caster;
    closedCube(caster);
    caster.generateShadowInformation();
    caster.triangles[0].neighbours[0] = Mesh::packNeighbour(500, 1);
    caster.triangles[0].neighbours[1] = std::int32_t(0x7FFFFFFF);
    caster.triangles[0].neighbours[2] = Mesh::packNeighbour(3, 3);
    ShadowVolume builder;
    // The light inside: every triangle unlit, so only triangle 0's open edges are emitted.
    EXPECT_EQ(buildOnce(builder, caster, pointLight(0.0f, 0.0f, 0.0f)).edges, 3);

    caster.triangles[5].vertices[1] = 99;
    caster.triangles[6].vertices[2] = -4;
    Mesh volume;
    ShadowVolume::reset(volume);
    EXPECT_GT(builder.build(caster, pointLight(0.0f, 0.0f, 0.0f), Matrix(), volume), 3);
    EXPECT_FALSE(builder.wasLit(0));
    EXPECT_TRUE(builder.wasLit(5));
    EXPECT_TRUE(builder.wasLit(6));
    for (const Triangle& t : volume.triangles)
        EXPECT_TRUE(t.cornersWithin(volume.getVertexCount()));
}

TEST(ShadowVolumeTest, NeighbourWordsNameATriangleAndEdgeOrNone)
{
    int t = 0, e = 0;
    EXPECT_TRUE(ShadowVolume::neighbourOf(Mesh::packNeighbour(7, 2), 8, t, e));
    EXPECT_EQ(t, 7);
    EXPECT_EQ(e, 2);
    // The spare mark bits are no part of the neighbour.
    EXPECT_TRUE(ShadowVolume::neighbourOf(std::int32_t(std::uint32_t(Mesh::packNeighbour(7, 2)) | ShadowVolume::MARK_BIT_1),
                                          8, t, e));
    EXPECT_EQ(t, 7);
    EXPECT_FALSE(ShadowVolume::neighbourOf(Triangle::NO_NEIGHBOUR, 100000, t, e));
    EXPECT_FALSE(ShadowVolume::neighbourOf(Mesh::packNeighbour(8, 0), 8, t, e));
    EXPECT_FALSE(ShadowVolume::neighbourOf(Mesh::packNeighbour(1, 3), 8, t, e));
}
