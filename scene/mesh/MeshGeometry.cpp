// Mesh geometry: face normals, vertex normals, the bounding box and the winged-edge
// adjacency. Corner indices come from files too, so every one is range-checked before use.

#include "scene/mesh/Mesh.h"

#include "core/Debug.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// How often a and b occur among u's corners (each corner compared with both).
int matchCount(const Triangle& u, std::int32_t a, std::int32_t b)
{
    // A corner equal to both a and b (when a == b) counts twice, and a triangle repeating a corner
    // counts it again, so a result of 2 does not always mean both ends are present.
    int n = 0;
    for (std::int32_t c : u.vertices)
        n += (c == a) + (c == b);
    return n;
}

// The edge of u that joins a and b in either direction, or -1.
int edgeOf(const Triangle& u, std::int32_t a, std::int32_t b)
{
    for (int j = 0; j < 3; ++j) {
        const std::int32_t p = u.vertices[j], q = u.vertices[(j + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return j;
    }
    return -1;
}

bool hasCorner(const Triangle& u, std::int32_t v)
{
    return u.vertices[0] == v || u.vertices[1] == v || u.vertices[2] == v;
}

} // namespace

void Mesh::generateFaceNormals()
{
    if (!faceNormalsStale)
        return;
    const int vertexCount = vertices.getSize();
    for (Triangle& t : triangles) {
        // A triangle naming a position outside the array gets a fixed upward normal instead of
        // reading out of range.
        if (!t.cornersWithin(vertexCount)) {
            t.faceNormal.set(0.0f, 1.0f, 0.0f);
            continue;
        }
        const Vector& p0 = vertices[t.vertices[0]];
        // The normal is (p1 - p0) x (p2 - p0), so its direction follows the corner order; swapping
        // two corners flips it.
        t.faceNormal.cross(vertices[t.vertices[1]] - p0, vertices[t.vertices[2]] - p0);
        t.faceNormal.normalize();
    }
    // Cleared only after every triangle is done; positions that change later need the flag set
    // again before they get new normals.
    faceNormalsStale = false;
}

void Mesh::generateNormals()
{
    generateFaceNormals();
    const int normalCount = normals.getSize();
    // Face normals are added to the normals' current values, not to zeroed ones; each use is
    // counted so that a normal shared by three faces is divided by 3.
    std::vector<int> uses(std::size_t(normalCount), 0);
    for (const Triangle& t : triangles) {
        for (std::int32_t n : t.normals) {
            if (n < 0 || n >= normalCount)
                continue;
            normals[n].add(t.faceNormal);
            ++uses[std::size_t(n)];
        }
    }
    // The mean of unit vectors is not renormalized, so it is shorter than 1 where the faces point
    // different ways; a normal no triangle uses keeps its value.
    for (int i = 0; i < normalCount; ++i)
        if (uses[std::size_t(i)] > 0)
            normals[i].scale(1.0f / float(uses[std::size_t(i)]));
}

void Mesh::generateBoundingBox(const Matrix& m)
{
    const int vertexCount = vertices.getSize();
    // Only positions that some triangle names take part, so spare vertices do not widen the box.
    std::vector<std::uint8_t> used(std::size_t(vertexCount), 0);
    for (const Triangle& t : triangles) {
        for (std::int32_t v : t.vertices) {
            if (v < 0 || v >= vertexCount)
                debugLine("Mesh::generateBoundingBox", "probably wrong trianguliert");
            else
                used[std::size_t(v)] = 1;
        }
    }

    std::vector<Vector> points;
    for (int i = 0; i < vertexCount; ++i) {
        if (used[std::size_t(i)]) {
            points.push_back(vertices[i]);
            points.back().transformPoint(m);
        }
    }
    Vector center;
    if (!points.empty()) {
        double sx = 0.0, sy = 0.0, sz = 0.0;
        for (const Vector& p : points)
            sx += p.x, sy += p.y, sz += p.z;
        const double n = double(points.size());
        center.set(float(sx / n), float(sy / n), float(sz / n));
    }

    // Coordinates are expected within +-100000.
    Vector low(100000.0f, 100000.0f, 100000.0f), high(-100000.0f, -100000.0f, -100000.0f);
    float radius = 0.0f;
    // Extremes and radius are measured from the centre and shifted back afterwards; with no used
    // points the centre is zero, the radius 0, and min stays at 100000 above max at -100000.
    for (Vector p : points) {
        p.sub(center);
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        radius = std::max(radius, p.length());
    }
    boundingBox.center = center;
    boundingBox.radius = radius;
    boundingBox.min = low + center;
    boundingBox.max = high + center;
}

// The result is that of comparing every edge with every other triangle, in triangle and edge
// order; only the candidates are found through a sorted corner index, since a triangle that
// meets an edge's ends at least twice must contain one of them.
void Mesh::generateWingedEdgeArray()
{
    if (!wingedEdgesStale)
        return;
    const int count = triangles.getSize();
    debugOutput(String("ShadowMeshGeneration for Mesh:[") + name + "] start : triangleCount[" + count + "]");

    std::vector<std::pair<std::int32_t, int>> corners;
    corners.reserve(std::size_t(count) * 3);
    // Each triangle is listed once per distinct corner, so a degenerate triangle does not appear
    // twice in one vertex's range.
    for (int t = 0; t < count; ++t) {
        const std::int32_t* v = triangles[t].vertices;
        corners.emplace_back(v[0], t);
        if (v[1] != v[0])
            corners.emplace_back(v[1], t);
        if (v[2] != v[0] && v[2] != v[1])
            corners.emplace_back(v[2], t);
    }
    std::sort(corners.begin(), corners.end());
    // Compares only the vertex, so the range holds every triangle touching v, in triangle order
    // from the sort.
    auto trianglesAt = [&corners](std::int32_t v) {
        return std::equal_range(corners.begin(), corners.end(), std::make_pair(v, 0),
                                [](const std::pair<std::int32_t, int>& x, const std::pair<std::int32_t, int>& y) {
                                    return x.first < y.first;
                                });
    };

    int unconnected = 0, several = 0;
    for (int t = 0; t < count; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::int32_t a = triangles[t].vertices[k], b = triangles[t].vertices[(k + 1) % 3];
            int found = 0, other = -1, otherEdge = 0;
            auto consider = [&](int u) {
                // A candidate needs at least two hits among a and b; edgeOf can still find no edge
                // in a degenerate one, which is logged and falls back to edge 0.
                if (u == t || matchCount(triangles[u], a, b) < 2)
                    return;
                int j = edgeOf(triangles[u], a, b);
                if (j < 0) {
                    debugLine("Mesh::generateWingedEdgeArray", "bugs");
                    j = 0;
                }
                if (++found == 1)
                    other = u, otherEdge = j;
            };
            const auto atA = trianglesAt(a);
            for (auto it = atA.first; it != atA.second; ++it)
                consider(it->second);
            if (b != a) {
                const auto atB = trianglesAt(b);
                for (auto it = atB.first; it != atB.second; ++it)
                    if (!hasCorner(triangles[it->second], a))
                        consider(it->second);
            }
            // Only a single match is used, so the visiting order does not change the result; it
            // links both sides at once, and with two or more matches the entry keeps whatever it
            // held and is only counted.
            if (found == 1) {
                triangles[t].neighbours[k] = packNeighbour(other, otherEdge);
                triangles[other].neighbours[otherEdge] = packNeighbour(t, k);
            } else if (found == 0) {
                triangles[t].neighbours[k] = Triangle::NO_NEIGHBOUR;
                ++unconnected;
            } else {
                ++several;
            }
        }
    }
    if (unconnected > 0)
        debugLine("Mesh::generateWingedEdgeArray", String("unconnected edges:(") + unconnected + ")");
    if (several > 0)
        debugLine("Mesh::generateWingedEdgeArray", String("several connected edges:(") + several + ")");
    debugOutput(String("ShadowMeshGeneration for Mesh:[") + name + "] end");
    // Set only after the whole pass; the flag must be marked stale again after the triangles
    // change for adjacency to be rebuilt.
    wingedEdgesStale = false;
}

void Mesh::generateShadowInformation()
{
    // Face normals first, then adjacency; each step is skipped while its data is not marked stale.
    generateFaceNormals();
    generateWingedEdgeArray();
}
