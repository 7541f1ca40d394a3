#pragma once

#include "scene/mesh/Mesh.h"

#include <cstdint>
#include <functional>
#include <vector>

// One device vertex: the mesh indices it was welded from. Texture indices are -1 for layers
// that are empty, missing, or whose index could not be read.
struct WeldedVertex {
    std::int32_t vertex;
    std::int32_t color;
    std::int32_t normal;
    std::int32_t texture[Mesh::MAX_TEXTURE_LAYERS];
};

// The device vertices and triangles of one buffer, all of one material. A mesh's triangles
// without normals (colours) of their own, beside ones with, go to batches of their own whose
// vertices carry none: such a buffer is drawn as a mesh without that list is.
struct WeldedBatch {
    int material = 0;
    bool normals = false;
    bool colors = false;
    std::vector<WeldedVertex> vertices;
    std::vector<int> indices; // three per triangle, into vertices
};

// What the welder left out: triangles with a corner of -1 (a face that was not a triangle),
// and triangles whose vertex or colour indices lie outside the arrays (colours of
// Triangle::NO_ENTRY on some corners but not all included).
struct WeldReport {
    int missingCorners = 0;
    int outOfRange = 0;
};

// Turns a mesh's separately indexed corners into device vertices that share every index,
// per material in index order (within a material: triangles with both lists, without
// normals, without colours, without either), cutting a batch whenever the device's vertex or
// triangle limit comes near (so 16-bit indices always suffice). Plain computation, no device.
class MeshWelder {
public:
    // maxVertexIndex is clamped to 4095..65535, maxPrimitiveCount raised to at least 1023.
    MeshWelder(const Mesh& mesh, int maxVertexIndex, int maxPrimitiveCount);

    // The sink gets each batch in order; the batch is reused afterwards.
    void weld(const std::function<void(const WeldedBatch&)>& sink);
    const WeldReport& getReport() const { return report; }

    // Texture layers the display uses (at most MAX_TEXTURE_LAYERS) and whether layer i has
    // texture vertices.
    static int layerCount(const Mesh& mesh);
    static bool layerUsed(const Mesh& mesh, int layer);

private:
    // Which lists a triangle's corners carry, as a group number within its material: bit 0
    // without normals, bit 1 without colours (only where the mesh has that list).
    enum { WITHOUT_NORMALS = 1, WITHOUT_COLORS = 2, KINDS = 4 };
    int kindOf(const Triangle& t) const;
    bool triangleUsable(const Triangle& t);
    void addCorner(int triangle, const Triangle& t, int corner);
    void flush(const std::function<void(const WeldedBatch&)>& sink);

    const Mesh& mesh;
    int maxVertices;
    int maxTriangles;
    bool hasNormals;
    bool hasColors;
    int layers;
    bool used[Mesh::MAX_TEXTURE_LAYERS];
    WeldReport report;
    WeldedBatch batch;
    bool full = false;
    // Per mesh vertex: its oldest and newest device vertex in the batch; per device vertex,
    // the next one made from the same mesh vertex (-1 ends the chain).
    std::vector<int> first;
    std::vector<int> last;
    std::vector<int> next;
};
