/*
 * Checks the metaball triangle table against the cell's corner and edge numbering, which this file
 * restates locally. Each row must list at most five triangles ending in -1 and touch exactly the
 * edges whose two corners fall on different sides. Each triangle must be wound so that its normal
 * points away from the corners above the iso-value. Triangles are built from edge midpoints, and
 * the inside direction comes from the gradient of a trilinear blend of the corner marks.
 */
#include "core/MetaballTables.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Point {
    double x, y, z;
};

// The cell's corners and edges as the surface build numbers them.
const int kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
const int kEdges[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6}, {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

// Reads a row in triples until it meets a -1 or reaches the 16th entry, giving the edge numbers of
// each triangle.
std::vector<std::vector<int>> triangles(int cubeCase)
{
    std::vector<std::vector<int>> out;
    const signed char* row = cubeTriangleTable[cubeCase];
    for (int i = 0; i < 16 && row[i] >= 0; i += 3)
        out.push_back({row[i], row[i + 1], row[i + 2]});
    return out;
}

// Gives the midpoint of an edge in cell coordinates, so each axis is 0, 0.5 or 1.
Point edgeMiddle(int edge)
{
    const int* a = kCorners[kEdges[edge][0]];
    const int* b = kCorners[kEdges[edge][1]];
    return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0};
}

// Gradient at p of the trilinear blend of the corner marks (1 above the iso-value, 0 not):
// it points into the region above.
Point insideGradient(int cubeCase, const Point& p)
{
    Point g{0, 0, 0};
    for (int c = 0; c < 8; ++c) {
        if (!(cubeCase & (1 << c)))
            continue;
        const int* o = kCorners[c];
        // A marked corner's trilinear weight is the product of wx, wy and wz. Its derivative along
        // one axis replaces that axis's factor with +1 or -1.
        const double wx = o[0] ? p.x : 1 - p.x, wy = o[1] ? p.y : 1 - p.y, wz = o[2] ? p.z : 1 - p.z;
        const double sx = o[0] ? 1 : -1, sy = o[1] ? 1 : -1, sz = o[2] ? 1 : -1;
        g.x += sx * wy * wz;
        g.y += wx * sy * wz;
        g.z += wx * wy * sz;
    }
    return g;
}

} // namespace

TEST(MetaballTriangleTable, CornerAndEdgeNumbering)
{
    for (int c = 0; c < 8; ++c)
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(cubeCornerOffset[c][a], kCorners[c][a]) << c;
    for (int e = 0; e < 12; ++e) {
        EXPECT_EQ(cubeEdgeCorners[e][0], kEdges[e][0]) << e;
        EXPECT_EQ(cubeEdgeCorners[e][1], kEdges[e][1]) << e;
    }
}

TEST(MetaballTriangleTable, CountsAndTellingRows)
{
    int total = 0;
    for (int m = 0; m < 256; ++m) {
        const int n = int(triangles(m).size());
        EXPECT_LE(n, 5) << m;
        // With n at most 5, index 3n is at most 15, which stays within the 16 entries that
        // triangles reads.
        EXPECT_EQ(cubeTriangleTable[m][3 * n], -1) << "row " << m << " ends with -1";
        total += n;
    }
    EXPECT_EQ(total, 820);
    EXPECT_TRUE(triangles(0).empty());
    EXPECT_TRUE(triangles(255).empty());

    const struct {
        int cubeCase;
        std::vector<std::vector<int>> expected;
    } rows[] = {
        {1, {{3, 0, 8}}},  {2, {{9, 0, 1}}},  {3, {{3, 1, 8}, {1, 9, 8}}},
        {4, {{11, 1, 2}}}, {8, {{2, 3, 10}}}, {254, {{8, 0, 3}}},
    };
    // Case 1 marks corner 0 alone, and its edges are 0, 3 and 8. Case 254 is its complement and
    // lists the same edges wound the other way.
    for (const auto& row : rows)
        EXPECT_EQ(triangles(row.cubeCase), row.expected) << row.cubeCase;
}

TEST(MetaballTriangleTable, EachRowNamesExactlyTheCrossedEdges)
{
    for (int m = 0; m < 256; ++m) {
        std::set<int> crossed, named;
        // An edge is crossed when exactly one of its two corners is marked.
        for (int e = 0; e < 12; ++e)
            if (bool(m & (1 << kEdges[e][0])) != bool(m & (1 << kEdges[e][1])))
                crossed.insert(e);
        for (const std::vector<int>& t : triangles(m))
            named.insert(t.begin(), t.end());
        EXPECT_EQ(named, crossed) << "case " << m;
    }
}

TEST(MetaballTriangleTable, EveryTriangleFacesAwayFromTheInsideCorners)
{
    int checked = 0;
    for (int m = 0; m < 256; ++m) {
        for (const std::vector<int>& t : triangles(m)) {
            const Point a = edgeMiddle(t[0]), b = edgeMiddle(t[1]), c = edgeMiddle(t[2]);
            const Point u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
            // The normal is the cross product u × v, so its direction follows the order in which
            // the row lists the edges.
            const Point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const Point centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
            const Point g = insideGradient(m, centre);
            // A negative dot product with the gradient means the normal points away from the
            // marked region.
            EXPECT_LT(n.x * g.x + n.y * g.y + n.z * g.z, 0.0) << "case " << m << " (" << t[0] << ", " << t[1] << ", "
                                                              << t[2] << ")";
            ++checked;
        }
    }
    // 820 matches the total from CountsAndTellingRows, so every triangle in the table was tested.
    EXPECT_EQ(checked, 820);
}
