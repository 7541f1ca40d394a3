/*
 * Turns a mesh into GPU buffers, one pair per welded batch. vertexFormat picks the vertex layout
 * from what the mesh holds; build makes the batch's material copy, fills a vertex buffer through
 * writeVertex and copies the batch's indices into an index buffer. For dynamic buffers build also
 * records which mesh vertex, normal, colour and texture entries each buffer vertex came from, and
 * refill uses those maps to rewrite chosen components after the mesh changed, without welding
 * again. writeVertex checks each index against the mesh's arrays before reading.
 */
#include "scene/mesh/InternMeshBuffer.h"

#include "core/Debug.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/MeshWelder.h"

#include <algorithm>
#include <cstring>

namespace {

// Texture indices beyond this cannot come from a sound mesh.
constexpr int kTextureIndexBound = 3276800;

// Copies raw bytes to a byte offset inside one vertex, so no field needs to be aligned in the
// buffer.
void put(std::uint8_t* out, int offset, const void* value, std::size_t size)
{
    std::memcpy(out + offset, value, size);
}

// The hardware blend-weight count of the mesh and whether bone indices go with it.
void blendLayout(const Mesh& mesh, int& maxWeights, bool& skinned)
{
    maxWeights = 0;
    skinned = false;
    for (const BoneWeight& w : mesh.blendWeights) {
        if (w.weights.getSize() > maxWeights) {
            maxWeights = w.weights.getSize();
            // Only a vertex that raises the maximum is checked, and only its first entry; any bone
            // id other than -1 there makes the layout carry bone indices.
            if (w.weights[0].boneId != -1)
                skinned = true;
        }
    }
    // The device takes five weights, or four and the packed indices.
    maxWeights = std::min(maxWeights, skinned ? 4 : 5);
}

} // namespace

VertexBufferFormat InternMeshBuffer::vertexFormat(const Mesh& mesh)
{
    VertexBufferFormat format;
    format.setPosition(true);
    // Colour and normal slots exist only when the mesh has any; build may still drop them for a
    // batch.
    format.setDiffuse(mesh.getColorCount() > 0);
    format.setNormal(mesh.getNormalCount() > 0);
    const int layers = MeshWelder::layerCount(mesh);
    format.setTexCoordCount(layers);
    for (int i = 0; i < layers; ++i) {
        // A layer without a vertex set of its own gets two coordinates; every size is clamped to
        // 1..4, so a set declaring 0 becomes 1.
        int size = 2;
        if (i < mesh.textureVertexSets.getSize() && mesh.getTextureVertexSet(i))
            size = mesh.getTextureVertexSet(i)->coordinateCount;
        format.setTexCoordSize(i, std::clamp(size, 1, 4));
    }
    int maxWeights = 0;
    bool skinned = false;
    blendLayout(mesh, maxWeights, skinned);
    format.setBlendWeightCount(maxWeights);
    format.setBlendIndices(skinned);
    return format;
}

bool InternMeshBuffer::writeVertex(std::uint8_t* out, const VertexBufferFormat& format, const Mesh& mesh,
                                   const WeldedVertex& source, int components)
{
    bool sound = true;
    const int v = source.vertex;
    // A vertex index outside the mesh writes no position, so that slot keeps whatever the buffer
    // held.
    if ((components & POSITIONS) && format.getPositionOffset() >= 0 && v >= 0 && v < mesh.getVertexCount()) {
        const Vector& p = mesh.vertices[v];
        const float xyz[3] = {p.x, p.y, p.z};
        put(out, format.getPositionOffset(), xyz, sizeof xyz);
    }
    if ((components & NORMALS) && format.getNormalOffset() >= 0) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        // An out-of-range normal index writes a zero normal instead of skipping it, unlike
        // positions and colours.
        if (source.normal >= 0 && source.normal < mesh.getNormalCount()) {
            const Vector& n = mesh.normals[source.normal];
            xyz[0] = n.x, xyz[1] = n.y, xyz[2] = n.z;
        }
        put(out, format.getNormalOffset(), xyz, sizeof xyz);
    }
    if ((components & COLORS) && format.getDiffuseOffset() >= 0 && source.color >= 0 &&
        source.color < mesh.getColorCount()) {
        const std::uint32_t argb = mesh.colors[source.color].getARGB();
        put(out, format.getDiffuseOffset(), &argb, sizeof argb);
    }
    if ((components & BLEND) && format.getBlendWeightCount() > 0) {
        const int maxWeights = format.getBlendWeightCount();
        float weights[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        std::uint8_t bones[4] = {0, 0, 0, 0};
        // Weights fill the first n slots. With n below 4 the remainder bone goes into slot n: two
        // weights put their bones in slots 0 and 1, the remainder id in slot 2, and slot 3 stays
        // 0.
        if (v >= 0 && v < mesh.blendWeights.getSize()) {
            const BoneWeight& bw = mesh.blendWeights[v];
            const int n = std::min(bw.weights.getSize(), maxWeights);
            for (int k = 0; k < n; ++k) {
                weights[k] = bw.weights[k].weight;
                if (k < 4)
                    bones[k] = std::uint8_t(bw.weights[k].boneId);
            }
            if (n < 4)
                bones[n] = std::uint8_t(bw.remainderBoneId);
        }
        // Only maxWeights floats are written, matching the count vertexFormat chose.
        put(out, format.getBlendWeightOffset(), weights, sizeof(float) * std::size_t(maxWeights));
        if (format.getBlendIndexOffset() >= 0)
            put(out, format.getBlendIndexOffset(), bones, sizeof bones);
    }
    if (components & TEXTURE_COORDINATES) {
        for (int i = 0; i < format.getTexCoordCount(); ++i) {
            if (!MeshWelder::layerUsed(mesh, i))
                continue;
            const int t = source.texture[i];
            // An index outside 0..bound marks the vertex unsound, but the write still happens,
            // with zeros when the index is not in the set.
            if (t < 0 || t > kTextureIndexBound)
                sound = false;
            const TextureVertexSet* set = mesh.getTextureVertexSet(i);
            float coords[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (t >= 0 && t < set->getCount())
                std::memcpy(coords, set->vertices[t].coords, sizeof coords);
            // Only the layer's coordinate count is copied from the four read, for example two
            // floats for a size-2 layer.
            put(out, format.getTexCoordOffset(i), coords, sizeof(float) * std::size_t(format.getTexCoordSize(i)));
        }
    }
    return sound;
}

void InternMeshBuffer::build(Renderer* renderer, const Mesh& mesh, const WeldedBatch& batch,
                             const VertexBufferFormat& layout, bool dynamic)
{
    material = new InternMaterial(mesh.materials[batch.material], batch.material);

    const int count = int(batch.vertices.size());
    const int layers = layout.getTexCoordCount();
    VertexBufferFormat format = layout;
    // A batch of triangles without normals or colours of their own leaves them out.
    format.setNormal(layout.hasNormal() && batch.normals);
    format.setDiffuse(layout.hasDiffuse() && batch.colors);
    vertexBuffer = renderer->createVertexBuffer();
    vertexBuffer->initialize(count, format, dynamic ? VertexBuffer::FLAG_DYNAMIC : 0);
    // Only dynamic buffers keep the maps refill needs; textureMap holds layers entries per vertex,
    // with 0 for unused layers.
    if (dynamic) {
        vertexMap.setSize(count);
        normalMap.setSize(count);
        colorMap.setSize(count);
        textureMap.setSize(count * layers);
        for (int j = 0; j < count; ++j) {
            const WeldedVertex& w = batch.vertices[std::size_t(j)];
            vertexMap[j] = w.vertex;
            normalMap[j] = w.normal;
            colorMap[j] = w.color;
            for (int i = 0; i < layers; ++i)
                textureMap[j * layers + i] = MeshWelder::layerUsed(mesh, i) ? w.texture[i] : 0;
        }
    }
    // A failed lock leaves the vertex buffer unfilled and reports nothing.
    if (std::uint8_t* out = vertexBuffer->lock(0, -1, false)) {
        const int size = format.getVertexSize();
        bool sound = true;
        for (int j = 0; j < count; ++j)
            sound &= writeVertex(out + std::size_t(j) * std::size_t(size), format, mesh,
                                 batch.vertices[std::size_t(j)], ALL);
        vertexBuffer->unLock();
        if (!sound)
            debugLine("Mesh::createDirectXBuffers", "unknow how this could happen");
    }

    indexBuffer = renderer->createIndexBuffer();
    indexBuffer->create(int(batch.indices.size()), false);
    if (int* indices = indexBuffer->lockInt(0, -1, true)) {
        std::copy(batch.indices.begin(), batch.indices.end(), indices);
        indexBuffer->unLockInt(false);
    }
}

void InternMeshBuffer::refill(const Mesh& mesh, int components)
{
    // Static buffers kept no maps, so there is nothing to refill from.
    if (!isDynamic())
        return;
    const VertexBufferFormat& format = vertexBuffer->getFormat();
    const int layers = format.getTexCoordCount();
    const int count = vertexBuffer->getVertexCount();
    // When textureMap does not match the buffer's size, texture coordinates are left as they are.
    if (textureMap.getSize() != count * layers)
        components &= ~TEXTURE_COORDINATES;
    std::uint8_t* out = vertexBuffer->lock(0, -1, false);
    if (!out)
        return;
    const int size = format.getVertexSize();
    // Only a request for positions alone takes this path; any other mix goes through writeVertex.
    if (components == POSITIONS && format.getPositionOffset() >= 0) {
        // Meshes moved every frame refresh only their positions: straight from the vertex array.
        const int offset = format.getPositionOffset();
        const int vertexCount = mesh.getVertexCount();
        for (int j = 0; j < count; ++j) {
            const int v = vertexMap[j];
            // Buffer vertices whose index now lies outside the mesh are skipped and keep their old
            // position.
            if (v < 0 || v >= vertexCount)
                continue;
            const float xyz[3] = {mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z};
            std::memcpy(out + std::size_t(j) * std::size_t(size) + std::size_t(offset), xyz, sizeof xyz);
        }
        vertexBuffer->unLock();
        return;
    }
    // One WeldedVertex is reused and refilled from the maps for each buffer vertex; soundness is
    // not checked here.
    WeldedVertex source;
    for (int j = 0; j < count; ++j) {
        source.vertex = vertexMap[j];
        source.normal = normalMap[j];
        source.color = colorMap[j];
        for (int i = 0; i < layers; ++i)
            source.texture[i] = textureMap[j * layers + i];
        writeVertex(out + std::size_t(j) * std::size_t(size), format, mesh, source, components);
    }
    vertexBuffer->unLock();
}
