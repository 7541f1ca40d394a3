/*
 * Tests the geometry a Mesh derives from its vertices and triangles: the winged-edge neighbour
 * search, packed neighbour references, face and vertex normals, and the bounding box. Neighbour
 * results are compared with referenceEdges, a local all-pairs search, including on random meshes
 * with repeated and shared edges. DebugCapture collects the mesh's log lines so tests can check
 * what a search reported and whether it ran at all. Stale flags are tested too: a derived result
 * is built once and rebuilt only after it is marked stale.
 */
#include "scene/mesh/Mesh.h"
#include "tests/support/MatrixCompare.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Appends one triangle and fills the new last entry: normal indices copy the vertex indices and
// material 0 is used, so the tests that call this first give the mesh one material.
void addTriangle(Mesh& mesh, int a, int b, int c)
{
    mesh.addTriangles(1, false);
    mesh.triangles[mesh.getTriangleCount() - 1].setVertices(a, b, c).normalsFromVertices().setMaterial(0);
}

// The edge search as stated: every edge against every other triangle, in order.
struct EdgeReference {
    std::vector<std::int32_t> neighbours;
    int unconnected = 0;
    int several = 0;
};

// Starts from a copy of start, so any entry the search never writes keeps its start value.
// Triangles are visited in index order and a later write replaces an earlier one, so the order is
// part of the expected result.
EdgeReference referenceEdges(const Mesh& mesh, std::vector<std::int32_t> start)
{
    EdgeReference r;
    r.neighbours = std::move(start);
    const int n = mesh.getTriangleCount();
    for (int t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            // Edge k runs from corner k to corner (k + 1) % 3; for k = 2 that is corner 2 back to
            // corner 0.
            const int a = mesh.triangles[t].vertices[k], b = mesh.triangles[t].vertices[(k + 1) % 3];
            int found = 0, other = 0, otherEdge = 0;
            for (int u = 0; u < n; ++u) {
                if (u == t)
                    continue;
                const std::int32_t* v = mesh.triangles[u].vertices;
                int matches = 0;
                for (int c = 0; c < 3; ++c)
                    matches += (v[c] == a) + (v[c] == b);
                // Fewer than two hits means u cannot hold both ends of the edge.
                if (matches < 2)
                    continue;
                int j = 0;
                // Walking down from 2 makes j the lowest edge of u that holds the pair in either
                // direction. When no adjacent pair matches, as with (4, 6, 7) above, j stays 0.
                for (int e = 2; e >= 0; --e)
                    if ((v[e] == a && v[(e + 1) % 3] == b) || (v[e] == b && v[(e + 1) % 3] == a))
                        j = e;
                // Only the first partner is recorded; any further one only raises the count.
                if (++found == 1)
                    other = u, otherEdge = j;
            }
            if (found == 1) {
                // The link is written both ways, which can overwrite an entry the partner got
                // earlier from another triangle.
                r.neighbours[std::size_t(t * 3 + k)] = Mesh::packNeighbour(other, otherEdge);
                r.neighbours[std::size_t(other * 3 + otherEdge)] = Mesh::packNeighbour(t, k);
            } else if (found == 0) {
                // 0xFFFF is the open-edge value that LoneTriangleHasThreeOpenEdges expects as
                // 65535.
                r.neighbours[std::size_t(t * 3 + k)] = 0xFFFF;
                ++r.unconnected;
            } else {
                // An edge shared more than once keeps whatever value its entry already holds.
                ++r.several;
            }
        }
    return r;
}

} // namespace

TEST(MeshGeometryTest, ClosedMeshHasMutualNeighboursAcrossSharedEdges)
{
    DebugCapture capture;
    Mesh mesh;
    mesh.setName("box");
    meshShapes::cube(mesh, false, false);
    mesh.generateWingedEdgeArray();
    EXPECT_FALSE(mesh.areWingedEdgesStale());
    // The search logs a start line with the triangle count and an end line, both tagged with the
    // mesh name.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"ShadowMeshGeneration for Mesh:[box] start : triangleCount[12]",
                                                         "ShadowMeshGeneration for Mesh:[box] end"}));
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(t * 3 + k);
            const std::int32_t packed = mesh.triangles[t].neighbours[k];
            // The cube is closed, so no edge may be open.
            ASSERT_NE(packed, 0xFFFF);
            const int u = Mesh::neighbourTriangle(packed), j = Mesh::neighbourEdge(packed);
            ASSERT_LT(u, 12);
            // Each link must point back: the partner's entry across holds this triangle and edge.
            EXPECT_EQ(mesh.triangles[u].neighbours[j], Mesh::packNeighbour(t, k));
            // The edge across is the same pair of corners, walked the other way.
            EXPECT_EQ(mesh.triangles[u].vertices[j], mesh.triangles[t].vertices[(k + 1) % 3]);
            EXPECT_EQ(mesh.triangles[u].vertices[(j + 1) % 3], mesh.triangles[t].vertices[k]);
        }

    // Computed once: nothing is logged until the edges are marked stale again.
    capture.clear();
    mesh.generateWingedEdgeArray();
    EXPECT_TRUE(capture.lines().empty());
}

TEST(MeshGeometryTest, LoneTriangleHasThreeOpenEdges)
{
    DebugCapture capture;
    Mesh mesh;
    mesh.setMaterialCount(1);
    mesh.addVertices(3, true);
    addTriangle(mesh, 0, 1, 2);
    // A non-open value is planted first, so the test shows that the search overwrites it.
    mesh.triangles[0].neighbours[1] = 7;
    mesh.generateShadowInformation();
    for (std::int32_t n : mesh.triangles[0].neighbours)
        EXPECT_EQ(n, 65535);
    EXPECT_TRUE(capture.contains("Mesh::generateWingedEdgeArray - unconnected edges:(3)"));
    // An edge count of zero must not be logged as "several".
    EXPECT_FALSE(capture.contains("Mesh::generateWingedEdgeArray - several connected edges:(0)"));
}

TEST(MeshGeometryTest, PackedNeighbourKeepsTriangleAndEdgeApart)
{
    // The edge goes in bits 27 and up and the triangle in the low 27 bits. 0x5ABCDEF fits below
    // 0x8000000, so the packed value is 0x10000000 | 0x5ABCDEF = 0x15ABCDEF.
    const std::int32_t packed = Mesh::packNeighbour(0x5ABCDEF, 2);
    EXPECT_EQ(std::uint32_t(packed), (2u << 27) | 0x5ABCDEFu);
    EXPECT_EQ(Mesh::neighbourTriangle(packed), 0x5ABCDEF);
    EXPECT_EQ(Mesh::neighbourEdge(packed), 2);
}

// Shared, open, thrice-shared and degenerate edges, and triangles repeating a corner: the
// result must be exactly that of the plain all-pairs search.
TEST(MeshGeometryTest, EdgeSearchMatchesTheAllPairsSearchOnAwkwardMeshes)
{
    Mesh mesh;
    mesh.setName("awkward");
    mesh.setMaterialCount(1);
    mesh.addVertices(9, true);
    // A fixed seed for a linear congruential step makes the 60 random triangles the same on every
    // run; next(n) takes bits 16 and up, modulo n.
    std::uint32_t state = 12345;
    auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % std::uint32_t(n));
    };
    for (int i = 0; i < 60; ++i)
        addTriangle(mesh, next(9), next(9), next(9));
    // The first three triangles share the edge 0–1 three ways, which makes several nonzero; the
    // last two repeat a corner.
    addTriangle(mesh, 0, 1, 2);
    addTriangle(mesh, 2, 1, 0);
    addTriangle(mesh, 1, 0, 3);
    addTriangle(mesh, 4, 4, 5);
    addTriangle(mesh, 6, 7, 6);
    std::vector<std::int32_t> start;
    for (int t = 0; t < mesh.getTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k) {
            // Each entry starts at its own value above 100000, so an entry left untouched shows up
            // and must match the reference's start value.
            mesh.triangles[t].neighbours[k] = t * 3 + k + 100000;
            start.push_back(t * 3 + k + 100000);
        }
    const EdgeReference expected = referenceEdges(mesh, start);
    // Guards that the mesh really contains the shared-more-than-once case.
    ASSERT_GT(expected.several, 0);

    DebugCapture capture;
    mesh.generateWingedEdgeArray();
    for (int t = 0; t < mesh.getTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.triangles[t].neighbours[k], expected.neighbours[std::size_t(t * 3 + k)]) << t << "/" << k;
    // The unconnected line must appear exactly when the count is nonzero.
    EXPECT_EQ(capture.contains("Mesh::generateWingedEdgeArray - unconnected edges:(" +
                               std::to_string(expected.unconnected) + ")"),
              expected.unconnected > 0);
    EXPECT_TRUE(capture.contains("Mesh::generateWingedEdgeArray - several connected edges:(" +
                                 std::to_string(expected.several) + ")"));
}

TEST(MeshGeometryTest, FaceNormalsAreUnitAndDegenerateOnesPointUp)
{
    Mesh mesh;
    mesh.setMaterialCount(1);
    mesh.addVertices(4, true);
    mesh.getVertex(0).set(0, 0, 0);
    mesh.getVertex(1).set(2, 0, 0);
    mesh.getVertex(2).set(0, 0, 3);
    mesh.getVertex(3).set(4, 0, 0);
    addTriangle(mesh, 0, 1, 2);
    addTriangle(mesh, 0, 1, 3); // on a line: no area
    addTriangle(mesh, 0, 0, 0);
    mesh.generateFaceNormals();
    // (v1 − v0) × (v2 − v0) = (2, 0, 0) × (0, 0, 3) = (0, −6, 0), which becomes (0, −1, 0) at unit
    // length.
    expectVector(mesh.triangles[0].faceNormal, 0, -1, 0);
    expectVector(mesh.triangles[1].faceNormal, 0, 1, 0);
    // Both the collinear triangle and the single-point triangle get the upward fallback (0, 1, 0).
    expectVector(mesh.triangles[2].faceNormal, 0, 1, 0);
}

TEST(MeshGeometryTest, FaceNormalsAreComputedOnceUntilMarkedStale)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    EXPECT_TRUE(mesh.areFaceNormalsStale());
    mesh.generateFaceNormals();
    EXPECT_FALSE(mesh.areFaceNormalsStale());
    expectVector(mesh.triangles[0].faceNormal, -1, 0, 0);

    // Turning the corners without marking them changes nothing: the second call does no work.
    for (Vector& v : mesh.vertices)
        v.set(-v.y, v.x, v.z);
    mesh.generateFaceNormals();
    expectVector(mesh.triangles[0].faceNormal, -1, 0, 0);
    mesh.setFaceNormalsStale();
    mesh.generateFaceNormals();
    expectVector(mesh.triangles[0].faceNormal, 0, -1, 0);
}

TEST(MeshGeometryTest, VertexNormalsAreMeansOfTheFaceNormalsAround)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    // Nine normals for the cube's eight corners, so normal 8 is never referenced once
    // normalsFromVertices copies the vertex indices.
    mesh.setNormalCount(9);
    for (Triangle& t : mesh.triangles)
        t.normalsFromVertices();
    mesh.normals[8].set(0.5f, 0.5f, 0.5f);
    mesh.generateNormals();
    // Corner 0 is in two triangles of each of -x, -y, -z; corner 1 in two of +x, one of -y
    // and one of -z. The means are not normalised again.
    const float third = 1.0f / 3.0f;
    // (2·(−1, 0, 0) + 2·(0, −1, 0) + 2·(0, 0, −1)) / 6 gives −1/3 on each axis, with length 1/√3.
    expectVector(mesh.normals[0], -third, -third, -third);
    EXPECT_LT(mesh.normals[0].length(), 1.0f);
    expectVector(mesh.normals[1], 0.5f, -0.25f, -0.25f);
    // A normal no corner uses keeps its value.
    expectVector(mesh.normals[8], 0.5f, 0.5f, 0.5f);
}

TEST(MeshGeometryTest, VertexNormalSumsStartFromTheCurrentValues)
{
    Mesh mesh;
    mesh.setMaterialCount(1);
    mesh.addVertices(3, true);
    mesh.getVertex(1).set(1, 0, 0);
    mesh.getVertex(2).set(0, 1, 0);
    mesh.addNormals(3, true);
    mesh.getNormal(0).set(0, 0, 3);
    addTriangle(mesh, 0, 1, 2);
    mesh.triangles[0].setNormals(0, 0, 1);
    // The start value goes into the sum but not into the divisor: (3 + 1 + 1) / 2 = 2.5.
    mesh.generateNormals();
    // Normal 0: (0, 0, 3) + 2 x (0, 0, 1), used twice.
    expectVector(mesh.normals[0], 0, 0, 2.5f);
    expectVector(mesh.normals[1], 0, 0, 1);
}

TEST(MeshGeometryTest, BoundingBoxCoversOnlyUsedVerticesUnderTheMatrix)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    mesh.addVertices(1, true);
    mesh.getVertex(0).set(50.0f, -70.0f, 9.0f); // no triangle uses it
    Matrix m;
    m.scaleGlobal(2.0f);
    m.setTranslation(10.0f, 0.0f, -5.0f);
    // Corners at ±1 (per the expected box) are scaled by 2 and moved by (10, 0, −5); for example x
    // = −1 gives −2 + 10 = 8.
    mesh.generateBoundingBox(m);
    const BoundingBox& box = mesh.getBoundingBox();
    expectVector(box.center, 10.0f, 0.0f, -5.0f);
    expectVector(box.min, 8.0f, -2.0f, -7.0f);
    expectVector(box.max, 12.0f, 2.0f, -3.0f);
    // The radius is the distance from the centre to a corner: √(2² + 2² + 2²).
    EXPECT_NEAR(box.radius, 2.0f * std::sqrt(3.0f), 1e-5f);
}

TEST(MeshGeometryTest, BoundingBoxSkipsCornersOutsideTheVertices)
{
    DebugCapture capture;
    Mesh mesh;
    mesh.setMaterialCount(1);
    mesh.addVertices(3, true);
    mesh.getVertex(0).set(1, 1, 1);
    mesh.getVertex(1).set(3, 1, 1);
    mesh.getVertex(2).set(1, 5, 1);
    addTriangle(mesh, 0, 1, 2);
    // Corners 7 and −1 lie outside the three vertices; each is skipped and logged once.
    addTriangle(mesh, 0, 7, -1);
    mesh.generateBoundingBox(Matrix());
    EXPECT_EQ(capture.count("Mesh::generateBoundingBox - probably wrong trianguliert"), 2);
    expectVector(mesh.getBoundingBox().min, 1, 1, 1);
    expectVector(mesh.getBoundingBox().max, 3, 5, 1);

    // No used vertex at all: the centre stays at the origin and the extent is the start value.
    Mesh empty;
    empty.generateBoundingBox(Matrix());
    expectVector(empty.getBoundingBox().center, 0, 0, 0);
    EXPECT_EQ(empty.getBoundingBox().radius, 0.0f);
    // The min keeps its start value of 100000 when no vertex is used.
    expectVector(empty.getBoundingBox().min, 100000.0f, 100000.0f, 100000.0f);
}

TEST(MeshGeometryTest, GeometryNeverFollowsIndicesOutsideTheArrays)
{
    Mesh mesh;
    mesh.setMaterialCount(1);
    mesh.addVertices(3, true);
    mesh.addNormals(1, true);
    // Vertex 99999 and vertex −5 fall outside the three vertices; normals −3 and 400000 fall
    // outside the single normal.
    addTriangle(mesh, 0, 1, 99999);
    addTriangle(mesh, -5, 1, 2);
    mesh.triangles[0].setNormals(0, -3, 400000);
    mesh.generateNormals();
    mesh.generateShadowInformation();
    // A triangle with an out-of-range corner gets the upward fallback normal instead of reading
    // past the vertex array.
    expectVector(mesh.triangles[0].faceNormal, 0, 1, 0);
    // Only the valid corner (normal 0 of triangle 0) counted.
    expectVector(mesh.normals[0], 0, 1, 0);
}
