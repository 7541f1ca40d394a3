/*
 * Tests how a Mesh is written with serialize and read back with import through wFile. RecordBytes
 * builds the expected bytes field by field, so the layout of the record is checked byte for byte.
 * Other tests cover round trips, which derived-state flags survive an import, and how truncated or
 * corrupted records are rejected. The fixture saves into a temporary directory, loads bytes
 * written there, and captures log lines. Failed loads must leave the mesh empty.
 */
#include "core/wFile.h"
#include "scene/mesh/Mesh.h"
#include "tests/scene/MeshShapes.h"
#include "tests/scene/RecordBytes.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Bytes = RecordBytes;

class MeshRecordTest : public ::testing::Test {
protected:
    std::string save(Mesh& mesh)
    {
        const std::string path = dir.path() + "mesh.bin";
        {
            wFile out(path.c_str(), true);
            mesh.serialize(&out);
        }
        return readWholeFile(path);
    }

    // Imports the bytes; true when the file was read without damage.
    bool load(Mesh& mesh, const std::string& bytes)
    {
        dir.write("in.bin", bytes);
        wFile in((dir.path() + "in.bin").c_str(), false);
        mesh.import(&in);
        // wFile's damaged flag is the only success signal, since import returns nothing.
        return !in.isDamaged();
    }

    // A mesh that fills every list of the record.
    static void fill(Mesh& mesh)
    {
        mesh.setName("part");
        mesh.userValue = 77;
        meshShapes::cube(mesh, true, true);
        mesh.setTextureSetCount(1);
        // This set has three coordinates per texture vertex, so the stored coordinate count is 3
        // rather than 2.
        mesh.getTextureVertexSet(0)->addVertices(3, true, 3);
        mesh.getTextureVertexSet(0)->getVertex(2).set(0.5f, 0.25f, 1.0f, 0.0f);
        mesh.getTextureTriangleSet(0)->addTriangles(12, true);
        mesh.getTextureTriangleSet(0)->getTriangle(11).set(2, 1, 0);
        mesh.getMaterial(0).textureNames.add("Wall");
        mesh.getMaterial(0).textureNames.add("!envi-sky");
        mesh.getMaterial(0).blendOp = 1;
        mesh.blendWeights.setSize(2);
        mesh.blendWeights[1].weights.setSize(1);
        mesh.blendWeights[1].weights[0].weight = 0.75f;
        mesh.blendWeights[1].weights[0].boneId = 3;
        mesh.blendWeights[1].remainderBoneId = 2;
        // False differs from the true that an empty mesh stores, so the round trip shows this flag
        // is really read back.
        mesh.needsBoneWeights = false;
        mesh.boneWeights.setSize(1);
        mesh.bindVertices.add(Vector(1, 2, 3));
        Matrix bind;
        bind.setTranslation(4, 5, 6);
        mesh.boneBindMatrices.add(bind);
        mesh.skinMatrix.setTranslation(-1, 0, 1);
        // Generating the box makes its stored fields nonzero.
        mesh.generateBoundingBox(Matrix());
    }

    // One element in every list, so that a cut falls in each kind of field.
    static void fillOnce(Mesh& mesh)
    {
        mesh.setName("one");
        mesh.setMaterialCount(1);
        mesh.getMaterial(0).textureNames.add("a");
        mesh.addVertices(1, true);
        mesh.addNormals(1, true);
        mesh.addColors(1, true);
        mesh.addTriangles(1, true);
        mesh.setTextureSetCount(1);
        mesh.getTextureVertexSet(0)->addVertices(1, true, 2);
        mesh.getTextureTriangleSet(0)->addTriangles(1, true);
        mesh.blendWeights.setSize(1);
        mesh.blendWeights[0].weights.setSize(1);
        mesh.boneWeights.setSize(1);
        mesh.boneWeights[0].weights.setSize(1);
        mesh.bindVertices.setSize(1);
        mesh.boneBindMatrices.setSize(1);
    }

    TempDirectory dir;
    DebugCapture capture;
};

} // namespace

TEST_F(MeshRecordTest, EmptyMeshIs159Bytes)
{
    Mesh mesh;
    const std::string bytes = save(mesh);
    Bytes expected;
    expected.str("").i32(0);
    // Eight zero list counts for an empty mesh.
    for (int list = 0; list < 8; ++list)
        expected.i32(0);
    expected.vec(0, 0, 0).f32(0).vec(0, 0, 0).vec(0, 0, 0); // bounding box
    expected.flag(true).flag(true);                          // wingedEdgesStale, needsBoneWeights
    expected.i32(0).i32(0).i32(0).identity();
    EXPECT_EQ(bytes.size(), 159u);
    EXPECT_EQ(bytes, expected.data);
}

TEST_F(MeshRecordTest, RecordLayoutIsByteExact)
{
    Mesh mesh;
    mesh.setName("tri");
    mesh.userValue = -2;
    mesh.setMaterialCount(1);
    Material& m = mesh.getMaterial(0);
    m.name = "mat";
    m.diffuse.set(0.5f, 0.25f, 1.0f, 1.0f);
    m.power = 8.0f;
    m.lighting = true;
    m.twoSided = false;
    m.srcBlend = 5;
    m.destBlend = 6;
    m.blendOp = 1;
    m.textureNames.add("colour+alpha");
    m.textureNames.add("!senvi2-ball");
    mesh.addVertices(1, true);
    mesh.getVertex(0).set(1, 2, 3);
    mesh.addColors(1, true);
    mesh.getColor(0).set(0.1f, 0.2f, 0.3f, 0.4f);
    mesh.addTriangles(1, true);
    mesh.getTriangle(0).setVertices(0, 0, 0).setNormals(-1, 2, 3).setColors(0, 0, 0).setMaterial(0);
    mesh.triangles[0].neighbours[1] = Mesh::packNeighbour(4, 2);
    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(1, true, 2);
    mesh.getTextureVertexSet(0)->getVertex(0).set(0.5f, 0.75f);
    mesh.getTextureTriangleSet(0)->addTriangles(1, true);
    mesh.getTextureTriangleSet(0)->getTriangle(0).set(0, 0, 0);
    mesh.blendWeights.setSize(1);
    mesh.blendWeights[0].weights.setSize(2);
    mesh.blendWeights[0].weights[0].weight = 0.25f;
    mesh.blendWeights[0].weights[0].boneId = 1;
    mesh.blendWeights[0].weights[1].weight = 0.75f;
    mesh.blendWeights[0].weights[1].boneId = 0;
    mesh.blendWeights[0].remainderBoneId = 9;
    mesh.generateBoundingBox(Matrix());

    Bytes e;
    e.str("tri").i32(-2);
    e.i32(1).vec(1, 2, 3);                      // vertices
    e.i32(0);                                   // normals
    e.i32(1).color(0.1f, 0.2f, 0.3f, 0.4f);     // colours
    // Triangle count 1, then corners 0,0,0, normal indices −1,2,3 (stored as given, even though
    // the mesh has no normals), colours 0,0,0 and material 0.
    e.i32(1).i32(0).i32(0).i32(0).i32(-1).i32(2).i32(3).i32(0).i32(0).i32(0).i32(0);
    // Neighbours no search has set are 0xFFFF, and the planted one is packed as (2 << 27) | 4.
    e.i32(0xFFFF).i32(std::int32_t((2u << 27) | 4u)).i32(0xFFFF); // neighbours
    // Texture triangle sets come before texture vertex sets; each vertex stores four floats,
    // followed by the set's coordinate count.
    e.i32(1).i32(1).i32(0).i32(0).i32(0);       // texture triangle sets
    e.i32(1).i32(1).f32(0.5f).f32(0.75f).f32(0).f32(0).i32(2); // texture vertex sets
    // Diffuse, then three colours left at (0, 0, 0, 1), power, three flags and the three blend
    // ints.
    e.i32(1).str("mat").color(0.5f, 0.25f, 1.0f, 1.0f).color(0, 0, 0, 1).color(0, 0, 0, 1).color(0, 0, 0, 1);
    e.f32(8.0f).flag(true).flag(false).flag(false).i32(5).i32(6).i32(1);
    e.i32(2).str("colour+alpha").str("!senvi2-ball"); // names after the blend ints, in stage order
    e.i32(1).i32(2).f32(0.25f).i32(1).f32(0.75f).i32(0).i32(9); // blend weights
    // With a single vertex, the centre, min and max are all (1, 2, 3) and the radius is 0.
    e.vec(1, 2, 3).f32(0).vec(1, 2, 3).vec(1, 2, 3);            // bounding box
    e.flag(true).flag(true).i32(0).i32(0).i32(0).identity();
    EXPECT_EQ(save(mesh), e.data);
}

TEST_F(MeshRecordTest, RoundTripKeepsEveryStoredField)
{
    Mesh original;
    fill(original);
    const std::string bytes = save(original);

    Mesh copy;
    copy.addVertices(2, false);
    // The copy gets a vertex base before the import, and the last check expects the import to keep
    // it.
    copy.addVertices(0, true); // the bases are not part of the record
    ASSERT_TRUE(load(copy, bytes));
    // Saving the copy again must give the same bytes, which covers every field the record holds.
    EXPECT_EQ(save(copy), bytes);
    EXPECT_EQ(copy.getName(), "part");
    EXPECT_EQ(copy.userValue, 77);
    ASSERT_EQ(copy.getTriangleCount(), 12);
    EXPECT_EQ(copy.triangles[5].vertices[2], original.triangles[5].vertices[2]);
    ASSERT_EQ(copy.getTextureSetCount(), 1);
    // The copy owns its own texture sets and shares no pointers with the original.
    EXPECT_NE(copy.getTextureVertexSet(0), original.getTextureVertexSet(0));
    EXPECT_EQ(copy.getTextureVertexSet(0)->coordinateCount, 3);
    EXPECT_EQ(copy.getTextureVertexSet(0)->vertices[2].coords[1], 0.25f);
    EXPECT_EQ(copy.getTextureTriangleSet(0)->triangles[11].indices[0], 2);
    ASSERT_EQ(copy.getMaterial(0).textureNames.getSize(), 2);
    EXPECT_EQ(copy.getMaterial(0).textureNames[1], "!envi-sky");
    EXPECT_EQ(copy.blendWeights[1].weights[0].boneId, 3);
    EXPECT_EQ(copy.blendWeights[1].remainderBoneId, 2);
    EXPECT_FALSE(copy.needsBoneWeights);
    EXPECT_EQ(copy.boneBindMatrices[0].m[3][1], 5.0f);
    EXPECT_EQ(copy.skinMatrix.m[3][0], -1.0f);
    EXPECT_EQ(copy.getBoundingBox().max.x, 1.0f);
    EXPECT_EQ(copy.getVertexBase(), 2);
}

TEST_F(MeshRecordTest, ImportMarksFaceNormalsStaleAndReusesStoredNeighbours)
{
    Mesh original;
    original.setName("box");
    meshShapes::cube(original, false, false);
    original.generateShadowInformation();
    const std::string bytes = save(original);

    Mesh copy;
    copy.generateFaceNormals();
    ASSERT_TRUE(load(copy, bytes));
    // The import marks face normals stale even though they were computed before.
    EXPECT_TRUE(copy.areFaceNormalsStale());
    EXPECT_FALSE(copy.areWingedEdgesStale());
    capture.clear();
    copy.generateShadowInformation();
    // The stored neighbours arrive marked as current, so no new search runs and no end line is
    // logged.
    EXPECT_FALSE(capture.contains("ShadowMeshGeneration for Mesh:[box] end")); // no new search
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(copy.triangles[t].neighbours[k], original.triangles[t].neighbours[k]);
    // The stale face normals are rebuilt from the imported vertices.
    EXPECT_FLOAT_EQ(copy.triangles[0].faceNormal.x, -1.0f);

    // Stored as stale, the search runs again after import.
    Mesh fresh;
    meshShapes::cube(fresh, false, false);
    Mesh again;
    ASSERT_TRUE(load(again, save(fresh)));
    EXPECT_TRUE(again.areWingedEdgesStale());
}

TEST_F(MeshRecordTest, TruncatedRecordIsRejectedAtEveryLength)
{
    Mesh original;
    fillOnce(original);
    const std::string bytes = save(original);
    // Every prefix, from empty up to one byte short, must fail and leave the mesh with no
    // elements.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        Mesh mesh;
        EXPECT_FALSE(load(mesh, bytes.substr(0, n)));
        EXPECT_EQ(mesh.getVertexCount(), 0);
        EXPECT_EQ(mesh.getTriangleCount(), 0);
        EXPECT_EQ(mesh.getMaterialCount(), 0);
        EXPECT_EQ(mesh.getTextureSetCount(), 0);
    }
}

TEST_F(MeshRecordTest, CorruptedCountsAreRejectedWithoutReadingPastTheData)
{
    Mesh original;
    fill(original);
    const std::string bytes = save(original);
    // Offsets of counts: the vertices (after "part" and the user value), the normals (after the
    // eight vertices) and the texture names of the first material.
    const std::size_t vertices = 4 + 5 + 4;
    // Finds the first texture name; its list count sits in the four bytes before it.
    const std::size_t names = bytes.find(std::string("\x04\0\0\0Wall", 8), 0) - 4;
    // A failed find makes names equal to npos − 4.
    ASSERT_NE(names, std::string::npos - 4);
    struct Case {
        std::size_t offset;
        std::int32_t value;
    };
    for (const Case& c : {Case{vertices, -1}, Case{vertices, 0x7FFFFFFF}, Case{vertices, 9},
                          Case{names, 1000000}, Case{names, -7}, Case{vertices + 4 + 8 * 12, 0x40000000}}) {
        SCOPED_TRACE(std::to_string(c.offset) + ":" + std::to_string(c.value));
        std::string damaged = bytes;
        std::memcpy(&damaged[c.offset], &c.value, 4);
        Mesh mesh;
        EXPECT_FALSE(load(mesh, damaged));
        EXPECT_EQ(mesh.getVertexCount(), 0);
        EXPECT_EQ(mesh.getMaterialCount(), 0);
        // Even the name, read before any count, must be back to empty after a rejected load.
        EXPECT_EQ(mesh.getName(), "");
    }
}
