#include "scene/mesh/MeshWelder.h"
#include "tests/scene/MeshShapes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

std::vector<WeldedBatch> weldAll(const Mesh& mesh, int maxVertexIndex = 65535, int maxPrimitiveCount = 0xFFFFF,
                                 WeldReport* report = nullptr)
{
    std::vector<WeldedBatch> batches;
    MeshWelder welder(mesh, maxVertexIndex, maxPrimitiveCount);
    welder.weld([&batches](const WeldedBatch& b) { batches.push_back(b); });
    if (report)
        *report = welder.getReport();
    return batches;
}

// Every corner of every batch names the mesh corner it came from, in triangle order.
void expectCornersKept(const Mesh& mesh, const std::vector<WeldedBatch>& batches, const std::vector<int>& triangles)
{
    std::size_t next = 0;
    for (const WeldedBatch& b : batches)
        for (std::size_t i = 0; i < b.indices.size(); ++i) {
            ASSERT_LT(next / 3, triangles.size());
            const Triangle& t = mesh.triangles[triangles[next / 3]];
            const int k = int(next % 3);
            ASSERT_GE(b.indices[i], 0);
            ASSERT_LT(std::size_t(b.indices[i]), b.vertices.size());
            const WeldedVertex& v = b.vertices[std::size_t(b.indices[i])];
            EXPECT_EQ(v.vertex, t.vertices[k]);
            EXPECT_EQ(b.material, t.material);
            ++next;
        }
    EXPECT_EQ(next, triangles.size() * 3);
}

} // namespace

TEST(MeshWelderTest, CubeWeldsBySharedIndices)
{
    struct Case {
        bool normals, colors;
        std::size_t devices;
    };
    for (const Case& c : {Case{true, false, 24}, Case{true, true, 24}, Case{false, true, 8}, Case{false, false, 8}}) {
        SCOPED_TRACE(std::to_string(c.normals) + std::to_string(c.colors));
        Mesh mesh;
        meshShapes::cube(mesh, c.normals, c.colors);
        const std::vector<WeldedBatch> batches = weldAll(mesh);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0].vertices.size(), c.devices);
        EXPECT_EQ(batches[0].indices.size(), 36u);
        expectCornersKept(mesh, batches, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    }
}

TEST(MeshWelderTest, TextureLayersSplitVerticesOnlyWhenTheirSetHasVertices)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    mesh.setTextureSetCount(2);
    // Layer 0: every corner its own texture vertex; layer 1 empty (ignored).
    mesh.getTextureVertexSet(0)->addVertices(36, true, 2);
    mesh.getTextureTriangleSet(0)->addTriangles(12, true);
    for (int t = 0; t < 12; ++t)
        mesh.getTextureTriangleSet(0)->getTriangle(t).set(t * 3, t * 3 + 1, t * 3 + 2);
    mesh.getTextureTriangleSet(1)->addTriangles(12, true);
    for (int t = 0; t < 12; ++t)
        mesh.getTextureTriangleSet(1)->getTriangle(t).set(t, t, t);
    std::vector<WeldedBatch> batches = weldAll(mesh);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].vertices.size(), 36u);
    EXPECT_EQ(batches[0].vertices[5].texture[0], 5);
    EXPECT_EQ(batches[0].vertices[5].texture[1], -1);

    // The same texture vertex for every corner: back to the eight positions.
    for (int t = 0; t < 12; ++t)
        mesh.getTextureTriangleSet(0)->getTriangle(t).set(0, 0, 0);
    batches = weldAll(mesh);
    EXPECT_EQ(batches[0].vertices.size(), 8u);
}

TEST(MeshWelderTest, BatchesFollowMaterialOrderAndSkipUnusedMaterials)
{
    Mesh mesh;
    meshShapes::cube(mesh, true, false);
    mesh.setMaterialCount(4);
    for (int t = 0; t < 12; ++t)
        mesh.triangles[t].setMaterial(t < 4 ? 3 : (t < 8 ? 0 : 3));
    const std::vector<WeldedBatch> batches = weldAll(mesh);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].material, 0);
    EXPECT_EQ(batches[1].material, 3);
    expectCornersKept(mesh, batches, {4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11});
}

TEST(MeshWelderTest, LargeMaterialIsCutBelowTheDeviceLimits)
{
    // 301 x 241 shared vertices: more than one 16-bit batch can hold.
    Mesh mesh;
    meshShapes::grid(mesh, 300, 240, -1.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    ASSERT_GT(mesh.getVertexCount(), 70000);
    std::vector<int> order(std::size_t(mesh.getTriangleCount()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    struct Case {
        int maxVertexIndex, maxPrimitiveCount;
        std::size_t vertexLimit, triangleLimit;
    };
    // The vertex limit is clamped to 4095..65535, the triangle limit raised to 1023.
    for (const Case& c : {Case{65535, 0xFFFFF, 65533, 0xFFFFF - 4}, Case{0xFFFFFF, 0xFFFFF, 65533, 0xFFFFF - 4},
                          Case{1000, 0xFFFFF, 4093, 0xFFFFF - 4}, Case{65535, 100, 65533, 1019}}) {
        SCOPED_TRACE(std::to_string(c.maxVertexIndex) + "/" + std::to_string(c.maxPrimitiveCount));
        const std::vector<WeldedBatch> batches = weldAll(mesh, c.maxVertexIndex, c.maxPrimitiveCount);
        ASSERT_GT(batches.size(), 1u);
        for (const WeldedBatch& b : batches) {
            EXPECT_LE(b.vertices.size(), c.vertexLimit);
            EXPECT_LE(b.indices.size() / 3, c.triangleLimit);
        }
        expectCornersKept(mesh, batches, order);
    }
}

TEST(MeshWelderTest, BadIndicesSkipTheirTrianglesAndNeverReadOutside)
{
    Mesh mesh;
    meshShapes::cube(mesh, true, true);
    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(4, true, 2);
    mesh.getTextureTriangleSet(0)->addTriangles(10, true); // two triangles short
    mesh.triangles[1].vertices[2] = -1;                   // a face that was not a triangle
    mesh.triangles[2].vertices[0] = 8;                    // one past the positions
    mesh.triangles[3].colors[1] = -2;
    mesh.triangles[4].normals[0] = 1000;                  // kept: such a normal is written as zero
    mesh.triangles[5].material = 7;                       // no such material: grouped nowhere
    mesh.getTextureTriangleSet(0)->triangles[6].indices[0] = 99; // kept, coordinates read as zero
    WeldReport report;
    const std::vector<WeldedBatch> batches = weldAll(mesh, 65535, 0xFFFFF, &report);
    EXPECT_EQ(report.missingCorners, 1);
    EXPECT_EQ(report.outOfRange, 2);
    ASSERT_EQ(batches.size(), 1u);
    expectCornersKept(mesh, batches, {0, 4, 6, 7, 8, 9, 10, 11});
    std::set<int> textures;
    for (const WeldedVertex& v : batches[0].vertices)
        textures.insert(v.texture[0]);
    EXPECT_TRUE(textures.count(99));
    EXPECT_TRUE(textures.count(-1)); // triangles 10 and 11 have no texture triangle
}

// Triangles that go without normals or colours beside ones with them (a scene file's shapes in
// one mesh) weld into batches of their own, after the full ones of their material, whose
// vertices carry none and so weld by the remaining indices. Where the mesh has no such list at
// all, NO_ENTRY changes nothing. Colours missing on some corners of a triangle but not all are
// damage: left out.
TEST(MeshWelderTest, TrianglesWithoutNormalsOrColorsWeldInBatchesOfTheirOwn)
{
    const int none = Triangle::NO_ENTRY;
    Mesh mesh;
    meshShapes::cube(mesh, true, true);
    for (int t : {2, 3, 6, 7})
        mesh.triangles[t].setNormals(none, none, none);
    for (int t : {4, 5, 6, 7})
        mesh.triangles[t].setColors(none, none, none);
    mesh.triangles[8].colors[1] = none;
    WeldReport report;
    const std::vector<WeldedBatch> batches = weldAll(mesh, 65535, 0xFFFFF, &report);
    EXPECT_EQ(report.outOfRange, 1);
    ASSERT_EQ(batches.size(), 4u);
    const struct {
        bool normals, colors;
        std::size_t devices;
    } expected[] = {{true, true, 11}, {false, true, 4}, {true, false, 4}, {false, false, 4}};
    for (std::size_t b = 0; b < batches.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(batches[b].normals, expected[b].normals);
        EXPECT_EQ(batches[b].colors, expected[b].colors);
        EXPECT_EQ(batches[b].vertices.size(), expected[b].devices);
        for (const WeldedVertex& v : batches[b].vertices) {
            EXPECT_TRUE(expected[b].normals || v.normal == 0);
            EXPECT_TRUE(expected[b].colors || v.color == 0);
        }
    }
    expectCornersKept(mesh, batches, {0, 1, 9, 10, 11, 2, 3, 4, 5, 6, 7});

    // A mesh without colours: their NO_ENTRY is no kind of its own.
    Mesh plain;
    meshShapes::cube(plain, true, false);
    plain.triangles[0].setColors(none, none, none);
    const std::vector<WeldedBatch> one = weldAll(plain);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].normals);
    EXPECT_FALSE(one[0].colors);
    expectCornersKept(plain, one, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

TEST(MeshWelderTest, MeshWithoutVerticesOrMaterialsGivesNoBatch)
{
    Mesh noMaterials;
    meshShapes::cube(noMaterials, false, false);
    noMaterials.setMaterialCount(0);
    EXPECT_TRUE(weldAll(noMaterials).empty());

    Mesh noVertices;
    noVertices.setMaterialCount(1);
    noVertices.addTriangles(2, true);
    WeldReport report;
    EXPECT_TRUE(weldAll(noVertices, 65535, 0xFFFFF, &report).empty());
    EXPECT_EQ(report.outOfRange, 2);
}
