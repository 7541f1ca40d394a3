/*
 * Tests Mesh construction by append marks. addVertices, addNormals, addColors, addTriangles and
 * the texture-set adds append elements and, when asked, move a base mark to the first new element.
 * getVertex and getTriangle then count from that mark, and addBaseOffsets turns a triangle's local
 * indices into absolute ones. resetBases returns every mark, texture marks included, to zero.
 * Further tests cover setting counts afresh, material counts, default material fields and
 * texture-set counts.
 */
#include "scene/mesh/Mesh.h"
#include "tests/scene/MeshShapes.h"

#include <gtest/gtest.h>

TEST(MeshBuildTest, AppendMarksAddressTheNewElements)
{
    Mesh mesh;
    // The first series starts at absolute index 0, so local and absolute indices agree.
    mesh.addVertices(3, true);
    for (int i = 0; i < 3; ++i)
        mesh.getVertex(i).set(float(i), 0.0f, 0.0f);
    // A second series: local index 0 is absolute index 3.
    mesh.addVertices(2, true);
    mesh.getVertex(0).set(10.0f, 0.0f, 0.0f);
    mesh.getVertex(1).set(11.0f, 0.0f, 0.0f);
    ASSERT_EQ(mesh.getVertexCount(), 5);
    EXPECT_EQ(mesh.vertices[3].x, 10.0f);
    EXPECT_EQ(mesh.vertices[4].x, 11.0f);

    // Only the mark moves: getVertex(0) is the first vertex after the old end.
    mesh.addVertices(0, true);
    EXPECT_EQ(mesh.getVertexCount(), 5);
    EXPECT_EQ(mesh.getVertexBase(), 5);
    // Passing false appends without moving the mark, so local 0 still means absolute 5.
    mesh.addVertices(1, false);
    mesh.getVertex(0).set(20.0f, 0.0f, 0.0f);
    EXPECT_EQ(mesh.vertices[5].x, 20.0f);

    // After resetBases local indices are absolute again.
    mesh.resetBases();
    // Absolute index 1 is the second vertex of the first series, whose x was set to 1.
    EXPECT_EQ(mesh.getVertex(1).x, 1.0f);
}

TEST(MeshBuildTest, BaseOffsetsMakeTriangleIndicesAbsolute)
{
    Mesh mesh;
    mesh.setTextureSetCount(1);
    TextureVertexSet* uv = mesh.getTextureVertexSet(0);
    TextureTriangleSet* uvTriangles = mesh.getTextureTriangleSet(0);
    // A first patch, then a second whose local indices are offset by every mark.
    for (int patch = 0; patch < 2; ++patch) {
        mesh.addVertices(3, true);
        mesh.addNormals(2, true);
        mesh.addColors(4, true);
        mesh.addTriangles(1, true);
        uv->addVertices(5, true, 2);
        uvTriangles->addTriangles(1, true);
        // For the second patch the marks are vertices 3, normals 2, colours 4, so vertices 0 and 2
        // become 3 and 5, normals 0 and 1 become 2 and 3, and colours 3 and 1 become 7 and 5.
        mesh.getTriangle(0).setVertices(0, 1, 2).setNormals(0, 1, 1).setColors(3, 2, 1).setMaterial(0).addBaseOffsets(mesh);
        // The second texture series starts at 5, so texture indices 4 and 0 become 9 and 5; the
        // last argument selects texture set 0's mark.
        uvTriangles->getTriangle(0).set(4, 0, 2).addBaseOffset(mesh, 0);
    }
    const Triangle& second = mesh.triangles[1];
    EXPECT_EQ(second.vertices[0], 3);
    EXPECT_EQ(second.vertices[2], 5);
    EXPECT_EQ(second.normals[0], 2);
    EXPECT_EQ(second.normals[2], 3);
    EXPECT_EQ(second.colors[0], 7);
    EXPECT_EQ(second.colors[2], 5);
    EXPECT_EQ(uvTriangles->triangles[1].indices[0], 9);
    EXPECT_EQ(uvTriangles->triangles[1].indices[1], 5);
    // The first triangle is not shifted again when the second patch's marks are added.
    EXPECT_EQ(mesh.triangles[0].vertices[2], 2);
}

// A corner without a normal or colour keeps saying so when its patch is appended behind marks
// (a merged copy of such a mesh draws those corners as the original does).
TEST(MeshBuildTest, BaseOffsetsKeepNoEntry)
{
    // The marks end at normals 2 and colours 3, so only the one real colour index moves: 0 becomes
    // 3.
    Mesh mesh;
    // A second patch behind the first.
    for (int patch = 0; patch < 2; ++patch) {
        mesh.addNormals(2, true);
        mesh.addColors(3, true);
    }
    mesh.addTriangles(1, true);
    const int none = Triangle::NO_ENTRY;
    mesh.getTriangle(0).setNormals(none, none, none).setColors(none, 0, none).addBaseOffsets(mesh);
    const Triangle& t = mesh.triangles[0];
    EXPECT_TRUE(t.lacksNormals());
    // A single corner with a colour is enough for the triangle not to lack colours.
    EXPECT_FALSE(t.lacksColors());
    EXPECT_EQ(t.colors[0], none);
    EXPECT_EQ(t.colors[1], 3);
}

TEST(MeshBuildTest, SetCountsStartOverWithDefaultElements)
{
    Mesh mesh;
    mesh.addVertices(4, true);
    mesh.getVertex(3).set(5.0f, 6.0f, 7.0f);
    // Setting a count replaces the elements with defaults rather than growing them, so vertex 3
    // loses its x of 5.
    mesh.setVertexCount(6);
    ASSERT_EQ(mesh.getVertexCount(), 6);
    EXPECT_EQ(mesh.vertices[3].x, 0.0f);
    mesh.setNormalCount(2);
    mesh.setTriangleCount(3);
    EXPECT_EQ(mesh.getNormalCount(), 2);
    EXPECT_EQ(mesh.getTriangleCount(), 3);

    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(2, true, 3);
    mesh.getTextureVertexSet(0)->getVertex(1).set(1, 2, 3, 4);
    // setCount also resets the coordinate count and the mark to 0, and clears the earlier
    // coordinates.
    mesh.getTextureVertexSet(0)->setCount(5, 2);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 5);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->coordinateCount, 2);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->base, 0);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->vertices[1].coords[0], 0.0f);
}

TEST(MeshBuildTest, MaterialsAreAddedAndCounted)
{
    Mesh mesh;
    // addMaterials returns the index of the first new material; adding zero still returns the
    // current count, 2.
    mesh.setMaterialCount(2);
    EXPECT_EQ(mesh.addMaterials(0), 2);
    EXPECT_EQ(mesh.getMaterialCount(), 2);
    EXPECT_EQ(mesh.addMaterials(3), 2);
    EXPECT_EQ(mesh.getMaterialCount(), 5);
    mesh.getMaterial(4).name = "last";
    // Shrinking keeps only the first material, which was never named.
    mesh.setMaterialCount(1);
    EXPECT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_EQ(mesh.getMaterial(0).name, "");
}

TEST(MeshBuildTest, DefaultMaterialIsOpaqueUnlitAndTwoSided)
{
    const Material m;
    EXPECT_EQ(m.blendOp, 0);
    EXPECT_EQ(m.srcBlend, 1);
    EXPECT_EQ(m.destBlend, 0);
    EXPECT_FALSE(m.lighting);
    EXPECT_TRUE(m.twoSided);
    EXPECT_FALSE(m.clearTextureStage);
    EXPECT_EQ(m.textureNames.getSize(), 0);
    // Only red and alpha are checked for each of the four colours.
    for (const Color* c : {&m.diffuse, &m.ambient, &m.specular, &m.emissive}) {
        EXPECT_EQ(c->r, 0.0f);
        EXPECT_EQ(c->a, 1.0f);
    }
}

TEST(MeshBuildTest, TextureSetCountKeepsSetsOnlyForTheSameCount)
{
    Mesh mesh;
    // Asking for the same count again keeps the existing sets, pointer and contents alike.
    mesh.setTextureSetCount(2);
    TextureVertexSet* kept = mesh.getTextureVertexSet(1);
    kept->addVertices(3, true, 2);
    mesh.setTextureSetCount(2);
    EXPECT_EQ(mesh.getTextureVertexSet(1), kept);
    EXPECT_EQ(mesh.getTextureVertexSet(1)->getCount(), 3);

    // A different count rebuilds every set empty, including the one that held three vertices.
    mesh.setTextureSetCount(3);
    ASSERT_EQ(mesh.getTextureSetCount(), 3);
    ASSERT_EQ(mesh.textureVertexSets.getSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.getTextureVertexSet(i)->getCount(), 0);
        EXPECT_EQ(mesh.getTextureTriangleSet(i)->getCount(), 0);
    }
}

TEST(MeshBuildTest, ResetBasesResetsTheTextureSetMarksToo)
{
    Mesh mesh;
    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(4, true, 2);
    mesh.getTextureVertexSet(0)->addVertices(2, true, 2);
    mesh.getTextureTriangleSet(0)->addTriangles(1, true);
    mesh.getTextureTriangleSet(0)->addTriangles(1, true);
    // Building geometry after the second appends leaves the texture marks at the second series, 4
    // and 1.
    meshShapes::cube(mesh, false, false);
    EXPECT_EQ(mesh.getTextureVertexSet(0)->base, 4);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->base, 1);
    mesh.resetBases();
    EXPECT_EQ(mesh.getTextureVertexSet(0)->base, 0);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->base, 0);
    EXPECT_EQ(mesh.getVertexBase(), 0);
    EXPECT_EQ(mesh.getTriangleBase(), 0);
}
