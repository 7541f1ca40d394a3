// Fuzzes the mesh record reader: any bytes as a stored mesh, imported, then put through what
// a loaded mesh meets next (normals, bounding box, winged edges, a shadow volume, welding into
// device batches) and written back. Nothing may be read outside the arrays, whatever the indices say.
#include "core/wFile.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/MeshWelder.h"
#include "scene/passes/ShadowVolume.h"
#include "tests/fuzz/FuzzSetup.h"

#include <cstdlib>

namespace {

// The winged-edge search visits each corner's triangles; keep runs quick.
constexpr int kMaxTrianglesForEdges = 2000;

void checkBatch(const WeldedBatch& batch)
{
    if (batch.vertices.empty() || batch.vertices.size() > 4093 || batch.indices.size() % 3 != 0)
        std::abort();
    for (int i : batch.indices)
        if (i < 0 || std::size_t(i) >= batch.vertices.size())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    const std::string path = fuzzWriteInput("mesh.bin", data, size);
    Mesh mesh;
    {
        wFile in(path.c_str(), false);
        if (!in.isOpen())
            return 0;
        mesh.import(&in);
    }
    mesh.generateNormals();
    mesh.generateBoundingBox(Matrix());
    if (mesh.getTriangleCount() <= kMaxTrianglesForEdges) {
        mesh.generateShadowInformation();
        // A shadow volume from the stored neighbours, whatever they name.
        Mesh volume;
        ShadowVolume builder;
        ShadowVolume::reset(volume);
        ShadowVolume::Light light;
        light.vector.set(1.0f, 2.0f, 3.0f);
        light.extrusion = 10.0f;
        builder.build(mesh, light, Matrix(), volume);
        light.directional = true;
        builder.build(mesh, light, Matrix(), volume);
        for (const Triangle& t : volume.triangles)
            if (!t.cornersWithin(volume.getVertexCount()))
                std::abort();
    }
    // The smallest limits, so that batches are cut too.
    MeshWelder welder(mesh, 0, 0);
    welder.weld(checkBatch);
    mesh.resetBases();

    {
        wFile out((fuzzScratchDirectory() + "copy.bin").c_str(), true);
        mesh.serialize(&out);
    }
    Mesh copy;
    wFile in((fuzzScratchDirectory() + "copy.bin").c_str(), false);
    copy.import(&in);
    if (in.isDamaged() || copy.getTriangleCount() != mesh.getTriangleCount() ||
        copy.getMaterialCount() != mesh.getMaterialCount())
        std::abort();
    return 0;
}
