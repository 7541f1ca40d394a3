#include "scene/mesh/MeshWelder.h"

#include <algorithm>

MeshWelder::MeshWelder(const Mesh& source, int maxVertexIndex, int maxPrimitiveCount)
    : mesh(source),
      maxVertices(std::clamp(maxVertexIndex, 4095, 65535)),
      maxTriangles(std::max(maxPrimitiveCount, 1023)),
      hasNormals(source.getNormalCount() > 0),
      hasColors(source.getColorCount() > 0),
      layers(layerCount(source))
{
    for (int i = 0; i < Mesh::MAX_TEXTURE_LAYERS; ++i)
        used[i] = i < layers && layerUsed(source, i);
}

int MeshWelder::layerCount(const Mesh& mesh)
{
    return std::min(mesh.getTextureSetCount(), int(Mesh::MAX_TEXTURE_LAYERS));
}

bool MeshWelder::layerUsed(const Mesh& mesh, int layer)
{
    if (layer < 0 || layer >= mesh.textureVertexSets.getSize() || layer >= mesh.getTextureSetCount())
        return false;
    const TextureVertexSet* set = mesh.getTextureVertexSet(layer);
    return set && set->getCount() > 0 && mesh.getTextureTriangleSet(layer);
}

bool MeshWelder::triangleUsable(const Triangle& t)
{
    const int vertexCount = mesh.getVertexCount();
    const int colorCount = mesh.getColorCount();
    for (int k = 0; k < 3; ++k) {
        if (t.vertices[k] == -1) {
            ++report.missingCorners;
            return false;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const bool vertexBad = t.vertices[k] < 0 || t.vertices[k] >= vertexCount;
        const bool colorBad = hasColors && (t.colors[k] < 0 || t.colors[k] >= colorCount);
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
    wanted.normal = hasNormals ? t.normals[corner] : 0;
    wanted.color = hasColors ? t.colors[corner] : 0;
    for (int i = 0; i < Mesh::MAX_TEXTURE_LAYERS; ++i) {
        wanted.texture[i] = -1;
        if (!used[i])
            continue;
        const TextureTriangleSet* set = mesh.getTextureTriangleSet(i);
        if (triangle < set->getCount())
            wanted.texture[i] = set->triangles[triangle].indices[corner];
    }

    for (int d = first[std::size_t(wanted.vertex)]; d >= 0; d = next[std::size_t(d)]) {
        const WeldedVertex& have = batch.vertices[std::size_t(d)];
        if (hasNormals && have.normal != wanted.normal)
            continue;
        if (hasColors && have.color != wanted.color)
            continue;
        bool same = true;
        for (int i = 0; i < layers && same; ++i)
            same = !used[i] || have.texture[i] == wanted.texture[i];
        if (same) {
            batch.indices.push_back(d);
            return;
        }
    }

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
    if (int(batch.vertices.size()) > maxVertices - 5)
        full = true;
}

void MeshWelder::flush(const std::function<void(const WeldedBatch&)>& sink)
{
    if (!batch.vertices.empty() && !batch.indices.empty())
        sink(batch);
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
    if (triangleCount == 0 || materialCount <= 0)
        return;

    // Triangles grouped by material, in their order; a material outside the list groups none.
    std::vector<int> start(std::size_t(materialCount) + 1, 0);
    for (const Triangle& t : mesh.triangles)
        if (t.material >= 0 && t.material < materialCount)
            ++start[std::size_t(t.material) + 1];
    for (int m = 0; m < materialCount; ++m)
        start[std::size_t(m) + 1] += start[std::size_t(m)];
    std::vector<int> order(static_cast<std::size_t>(start[std::size_t(materialCount)]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < triangleCount; ++i) {
        const int m = mesh.triangles[i].material;
        if (m >= 0 && m < materialCount)
            order[std::size_t(fill[std::size_t(m)]++)] = i;
    }

    first.assign(std::size_t(mesh.getVertexCount()), -1);
    last.assign(std::size_t(mesh.getVertexCount()), -1);
    next.clear();
    for (int m = 0; m < materialCount; ++m) {
        batch.material = m;
        for (int o = start[std::size_t(m)]; o < start[std::size_t(m) + 1]; ++o) {
            const int i = order[std::size_t(o)];
            const Triangle& t = mesh.triangles[i];
            if (!triangleUsable(t))
                continue;
            if (int(batch.indices.size() / 3) + 1 > maxTriangles - 5)
                full = true;
            for (int k = 0; k < 3; ++k)
                addCorner(i, t, k);
            if (full)
                flush(sink);
        }
        flush(sink);
    }
}
