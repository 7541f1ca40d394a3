/*
 * Welds a mesh into device batches. weld first groups the triangles by material and by which of
 * the normal and colour lists their corners carry, using a counting sort so each group keeps the
 * mesh's triangle order. For each group it then adds the usable triangles corner by corner, and
 * addCorner reuses a device vertex only when the mesh vertex, normal, colour and every used
 * texture index all match. A batch goes to the sink and is reset when it nears the vertex or
 * triangle limit and at the end of each group, so a batch never mixes groups. The first/last/next
 * chains find device vertices by mesh vertex and are reset with each batch.
 */
#include "scene/mesh/MeshWelder.h"

#include <algorithm>

// For example, a reported index limit of 1000 becomes 4095 and 100000 becomes 65535; the triangle
// limit only has a floor.
MeshWelder::MeshWelder(const Mesh& source, int maxVertexIndex, int maxPrimitiveCount)
    : mesh(source),
      maxVertices(std::clamp(maxVertexIndex, 4095, 65535)),
      maxTriangles(std::max(maxPrimitiveCount, 1023)),
      hasNormals(source.getNormalCount() > 0),
      hasColors(source.getColorCount() > 0),
      layers(layerCount(source))
{
    // Layers at or beyond layerCount are never used, even if they hold data.
    for (int i = 0; i < Mesh::MAX_TEXTURE_LAYERS; ++i)
        used[i] = i < layers && layerUsed(source, i);
}

int MeshWelder::layerCount(const Mesh& mesh)
{
    return std::min(mesh.getTextureSetCount(), int(Mesh::MAX_TEXTURE_LAYERS));
}

bool MeshWelder::layerUsed(const Mesh& mesh, int layer)
{
    // A layer counts only if its vertex set exists and is non-empty and its triangle set exists.
    if (layer < 0 || layer >= mesh.textureVertexSets.getSize() || layer >= mesh.getTextureSetCount())
        return false;
    const TextureVertexSet* set = mesh.getTextureVertexSet(layer);
    return set && set->getCount() > 0 && mesh.getTextureTriangleSet(layer);
}

int MeshWelder::kindOf(const Triangle& t) const
{
    // A kind bit is set only where the mesh has that list at all, so a mesh without colours never
    // makes a WITHOUT_COLORS group.
    return (hasNormals && t.lacksNormals() ? WITHOUT_NORMALS : 0) | (hasColors && t.lacksColors() ? WITHOUT_COLORS : 0);
}

bool MeshWelder::triangleUsable(const Triangle& t)
{
    const int vertexCount = mesh.getVertexCount();
    const int colorCount = mesh.getColorCount();
    const bool colored = hasColors && !t.lacksColors();
    for (int k = 0; k < 3; ++k) {
        // All three corners are tested for -1 first, so a triangle with both a -1 corner and a bad
        // index counts only as missing.
        if (t.vertices[k] == -1) {
            ++report.missingCorners;
            return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const bool vertexBad = t.vertices[k] < 0 || t.vertices[k] >= vertexCount;
        // Colour indices are checked only when this triangle's batch carries colours.
        const bool colorBad = colored && (t.colors[k] < 0 || t.colors[k] >= colorCount);
        if (vertexBad || colorBad) {
            ++report.outOfRange;
            return false;
        }
    }
    return true;
}

void MeshWelder::addCorner(int triangle, const Triangle& t, int corner)
{
    WeldedVertex wanted;
    wanted.vertex = t.vertices[corner];
    // Lists the batch does not carry are stored as 0, so they never split otherwise identical
    // vertices.
    wanted.normal = batch.normals ? t.normals[corner] : 0;
    wanted.color = batch.colors ? t.colors[corner] : 0;
    for (int i = 0; i < Mesh::MAX_TEXTURE_LAYERS; ++i) {
        wanted.texture[i] = -1;
        if (!used[i])
            continue;
        const TextureTriangleSet* set = mesh.getTextureTriangleSet(i);
        // A texture triangle set shorter than the mesh's triangle list leaves -1 for the later
        // triangles.
        if (triangle < set->getCount())
            wanted.texture[i] = set->triangles[triangle].indices[corner];
    }

    // Walks the chain of device vertices already made from this mesh vertex in the current batch.
    for (int d = first[std::size_t(wanted.vertex)]; d >= 0; d = next[std::size_t(d)]) {
        const WeldedVertex& have = batch.vertices[std::size_t(d)];
        if (have.normal != wanted.normal || have.color != wanted.color)
            continue;
        bool same = true;
        for (int i = 0; i < layers && same; ++i)
            same = !used[i] || have.texture[i] == wanted.texture[i];
        if (same) {
            batch.indices.push_back(d);
            return;
        }
    }

    // Appended at the chain's tail, so the oldest match is always found first.
    const int d = int(batch.vertices.size());
    batch.vertices.push_back(wanted);
    next.push_back(-1);
    const std::size_t v = std::size_t(wanted.vertex);
    if (first[v] < 0)
        first[v] = d;
    else
        next[std::size_t(last[v])] = d;
    last[v] = d;
    batch.indices.push_back(d);
    // Full is set 5 vertices before the limit. A triangle adds at most 3, so finishing the current
    // one still stays below maxVertices.
    if (int(batch.vertices.size()) > maxVertices - 5)
        full = true;
}

void MeshWelder::flush(const std::function<void(const WeldedBatch&)>& sink)
{
    if (!batch.vertices.empty() && !batch.indices.empty())
        sink(batch);
    // Only the chain heads of mesh vertices used in this batch are reset, not the whole array.
    // last needs no reset, because it is read only when first is set.
    for (const WeldedVertex& v : batch.vertices)
        first[std::size_t(v.vertex)] = -1;
    batch.vertices.clear();
    batch.indices.clear();
    next.clear();
    full = false;
}

void MeshWelder::weld(const std::function<void(const WeldedBatch&)>& sink)
{
    report = WeldReport();
    const int triangleCount = mesh.getTriangleCount();
    const int materialCount = mesh.getMaterialCount();
    // With no materials, every triangle would fall outside the groups, so nothing is welded.
    if (triangleCount == 0 || materialCount <= 0)
        return;

    // Triangles grouped by material and kind, in their order; a material outside the list
    // groups none.
    const int groups = materialCount * KINDS;
    std::vector<int> groupOf(std::size_t(triangleCount), -1);
    // start[g+1] first counts group g, and the prefix sums below turn start[g] into group g's
    // first slot in order; for example, counts 2, 0, 3 give starts 0, 2, 2, 5.
    std::vector<int> start(std::size_t(groups) + 1, 0);
    for (int i = 0; i < triangleCount; ++i) {
        const Triangle& t = mesh.triangles[i];
        if (t.material >= 0 && t.material < materialCount) {
            groupOf[std::size_t(i)] = t.material * KINDS + kindOf(t);
            ++start[std::size_t(groupOf[std::size_t(i)]) + 1];
        }
    }
    for (int g = 0; g < groups; ++g)
        start[std::size_t(g) + 1] += start[std::size_t(g)];
    std::vector<int> order(static_cast<std::size_t>(start[std::size_t(groups)]));
    // A write cursor per group, starting at that group's first slot, so triangles land in their
    // original order.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < triangleCount; ++i)
        if (groupOf[std::size_t(i)] >= 0)
            order[std::size_t(fill[std::size_t(groupOf[std::size_t(i)])]++)] = i;

    first.assign(std::size_t(mesh.getVertexCount()), -1);
    last.assign(std::size_t(mesh.getVertexCount()), -1);
    next.clear();
    for (int g = 0; g < groups; ++g) {
        // A group number is material * KINDS + kind; for example, g = 6 is material 1, kind 2
        // (without colours).
        batch.material = g / KINDS;
        const int kind = g % KINDS;
        batch.normals = hasNormals && (kind & WITHOUT_NORMALS) == 0;
        batch.colors = hasColors && (kind & WITHOUT_COLORS) == 0;
        for (int o = start[std::size_t(g)]; o < start[std::size_t(g) + 1]; ++o) {
            const int i = order[std::size_t(o)];
            const Triangle& t = mesh.triangles[i];
            if (!triangleUsable(t))
                continue;
            // Marked before the corners go in, and flushed right after them, so a batch stops
            // short of maxTriangles.
            if (int(batch.indices.size() / 3) + 1 > maxTriangles - 5)
                full = true;
            for (int k = 0; k < 3; ++k)
                addCorner(i, t, k);
            if (full)
                flush(sink);
        }
        // Each group ends its own batch; flush hands nothing to the sink when the batch is empty.
        flush(sink);
    }
}
