/*
 * Turns one caster at a time into camera-space silhouette quads appended to a shared volume mesh.
 * build first marks each triangle lit or unlit, then walks the unlit triangles' edges and emits a
 * quad for each edge whose neighbour is lit or missing. copyOf makes each silhouette vertex's base
 * and tip once per build, and extent grows with every copy before being stored back as the
 * volume's box. reset and finish bracket a volume's builds: reset empties it, and finish derives
 * centre and radius from the box the builds widened.
 */
#include "scene/passes/ShadowVolume.h"

#include "scene/mesh/Mesh.h"

#include <algorithm>

namespace {

void widen(BoundingBox& box, const Vector& p)
{
    box.min.set(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
    box.max.set(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
}

} // namespace

void ShadowVolume::reset(Mesh& volume)
{
    volume.setVertexCount(0);
    volume.setTriangleCount(0);
    volume.resetBases();
    BoundingBox box;
    box.center.set(0.0f, 0.0f, 0.0f);
    box.radius = 0.0f;
    box.min.set(100000.0f, 100000.0f, 100000.0f);
    box.max.set(-100000.0f, -100000.0f, -100000.0f);
    volume.setBoundingBox(box);
}

void ShadowVolume::finish(Mesh& volume)
{
    BoundingBox box = volume.getBoundingBox();
    box.center = (box.min + box.max) * 0.5f;
    box.radius = (box.max - box.center).length();
    volume.setBoundingBox(box);
}

bool ShadowVolume::neighbourOf(std::int32_t word, int triangleCount, int& triangle, int& edge)
{
    triangle = Mesh::neighbourTriangle(word);
    edge = Mesh::neighbourEdge(word);
    return triangle != Triangle::NO_NEIGHBOUR && triangle < triangleCount && edge < 3;
}

int ShadowVolume::build(Mesh& caster, const Light& light, const Matrix& toCamera, Mesh& volume)
{
    caster.generateShadowInformation();
    const int vertexCount = caster.getVertexCount();
    const int count = caster.getTriangleCount();
    // remap starts at -1 on every build, so vertex copies are shared only among the edges of one
    // caster.
    remap.setSize(vertexCount);
    std::fill(remap.begin(), remap.end(), -1);

    // Facing: lit when the light falls on the front of the triangle.
    Vector away = light.vector * -1.0f;
    away.normalize();
    lit.assign(std::size_t(count), 1);
    for (int t = 0; t < count; ++t) {
        const Triangle& tri = caster.triangles[t];
        if (!tri.cornersWithin(vertexCount))
            continue;
        Vector d = away;
        if (!light.directional) {
            const Vector* v = caster.vertices.getData();
            d = (v[tri.vertices[0]] + v[tri.vertices[1]] + v[tri.vertices[2]]) * (1.0f / 3.0f);
            d.sub(light.vector);
            d.normalize();
        }
        // d points from the light towards the triangle, and lit means the face normal turns
        // against it. With the light at (0, 0, 10), the centroid at the origin and the normal (0,
        // 0, 1), d is (0, 0, -1), the dot product is -1, and the triangle is lit.
        lit[std::size_t(t)] = d.dot(tri.faceNormal) <= 0.0f ? 1 : 0;
    }

    // Switching bits and then clearing the new bit from every neighbour word leaves this build's
    // marks only on edges that the build itself emits.
    markToggle ^= 1;
    const std::uint32_t mark = currentMark();
    for (Triangle& tri : caster.triangles)
        for (std::int32_t& word : tri.neighbours)
            word = std::int32_t(std::uint32_t(word) & ~mark);

    // Starts from the volume's current box, so the bounds of earlier casters stay in it.
    extent = volume.getBoundingBox();
    int edges = 0;
    for (int t = 0; t < count; ++t) {
        if (lit[std::size_t(t)])
            continue;
        Triangle& tri = caster.triangles[t];
        for (int e = 0; e < 3; ++e) {
            int n = 0, ne = 0;
            if (neighbourOf(tri.neighbours[e], count, n, ne)) {
                // An edge between two unlit triangles lies inside the shadowed side, and an edge
                // already marked from its other side was emitted once; both are skipped.
                if (!lit[std::size_t(n)] || (std::uint32_t(caster.triangles[n].neighbours[ne]) & mark))
                    continue;
            }
            emitEdge(caster, light, toCamera, volume, tri.vertices[e], tri.vertices[(e + 1) % 3]);
            tri.neighbours[e] = std::int32_t(std::uint32_t(tri.neighbours[e]) | mark);
            ++edges;
        }
    }
    volume.setBoundingBox(extent);
    return edges;
}

void ShadowVolume::emitEdge(Mesh& caster, const Light& light, const Matrix& toCamera, Mesh& volume, int a, int b)
{
    const int a0 = copyOf(caster, light, toCamera, volume, a);
    const int b0 = copyOf(caster, light, toCamera, volume, b);
    // Each copy is a pair: the base at the returned index and the extruded tip right after it.
    const int a1 = a0 + 1, b1 = b0 + 1;
    volume.addTriangles(2, true);
    // The two triangles split the quad base a, base b, tip b, tip a along its a0–b1 diagonal.
    volume.getTriangle(0).setVertices(a0, b0, b1).setMaterial(0);
    volume.getTriangle(1).setVertices(b1, a1, a0).setMaterial(0);
}

int ShadowVolume::copyOf(Mesh& caster, const Light& light, const Matrix& toCamera, Mesh& volume, int v)
{
    // A vertex shared by several silhouette edges gets only one pair per build.
    if (remap[v] >= 0)
        return remap[v];
    const Vector& p = caster.vertices[v];
    // A directional light pushes every tip the same way, away from the light; a point light pushes
    // each one along the line from the light through the vertex.
    Vector direction = light.directional ? light.vector * -1.0f : p - light.vector;
    direction.normalize();
    Vector base = p, tip = p + direction * light.extrusion;
    base.transformPoint(toCamera);
    tip.transformPoint(toCamera);
    volume.addVertices(2, true);
    volume.getVertex(0) = base;
    volume.getVertex(1) = tip;
    widen(extent, base);
    widen(extent, tip);
    // remap keeps the volume index of the base copy for later edges that share this vertex.
    remap[v] = volume.getVertexBase();
    return remap[v];
}
