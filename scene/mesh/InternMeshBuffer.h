#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"
#include "render/VertexBufferFormat.h"
#include "scene/mesh/InternMaterial.h"

#include <cstdint>

class MeshDisplay;
class Mesh;
class Renderer;
struct WeldedBatch;
struct WeldedVertex;

// One batch of a mesh display: its device vertices and 16-bit indices, the render-side copy
// of its material and, for dynamic displays, the mesh index each device vertex came from.
class InternMeshBuffer : public Object {
public:
    // Components of a device vertex, for writing and refilling.
    enum { POSITIONS = 1, NORMALS = 2, COLORS = 4, TEXTURE_COORDINATES = 8, BLEND = 16, ALL = 31 };

    // The device layout of a mesh's vertices: position; diffuse with colours; normal with
    // normals; one coordinate set per texture layer; the hardware blend weights.
    static VertexBufferFormat vertexFormat(const Mesh& mesh);

    // Creates and fills both buffers from a welded batch, in the mesh's layout less the normals
    // or colours the batch goes without.
    void build(Renderer* renderer, const Mesh& mesh, const WeldedBatch& batch, const VertexBufferFormat& format,
               bool dynamic);
    // Writes the chosen components again from the mesh arrays through the kept maps (nothing
    // for static buffers). An index that no longer lies in its array is never followed: the
    // position or colour stays as it was, a normal or coordinate set becomes zero.
    void refill(const Mesh& mesh, int components);
    bool isDynamic() const { return vertexBuffer && vertexMap.getSize() == vertexBuffer->getVertexCount(); }

    SmartPtr<VertexBuffer> vertexBuffer;
    SmartPtr<IndexBuffer> indexBuffer;
    SmartPtr<InternMaterial> material;
    Array<int> vertexMap;
    Array<int> normalMap;
    Array<int> colorMap;
    // Device vertex j, layer i at j x layers + i.
    Array<int> textureMap;
    MeshDisplay* display = nullptr;

private:
    // Returns false when a texture index was outside what any texture layer can hold.
    static bool writeVertex(std::uint8_t* out, const VertexBufferFormat& format, const Mesh& mesh,
                            const WeldedVertex& source, int components);
};
