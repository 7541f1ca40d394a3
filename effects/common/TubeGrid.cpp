/*
 * Fills a tube mesh's triangles, two for each quad between neighbouring rings, with normals
 * following the vertices and colour and material 0.
 */
#include "effects/common/TubeGrid.h"

#include "scene/mesh/Mesh.h"

void TubeGrid::writeTriangles(Mesh& mesh, int segments, int sides, bool closed)
{
    for (int i = 0; i < segments; ++i) {
        const int ring = i * sides;
        // In a closed tube the last segment wraps round: with segments 4, i 3 joins ring 3 to ring
        // 0.
        const int next = (closed ? (i + 1) % segments : i + 1) * sides;
        for (int j = 0; j < sides; ++j) {
            // The sides wrap too: with 6 sides, side 5 joins side 0 on the same ring.
            const int j1 = (j + 1) % sides;
            const int a = ring + j, b = ring + j1, c = next + j1, d = next + j;
            const int k = 2 * (ring + j);
            mesh.getTriangle(k).setVertices(a, b, c).normalsFromVertices().setColors(0, 0, 0).setMaterial(0)
                .addBaseOffsets(mesh);
            mesh.getTriangle(k + 1).setVertices(c, d, a).normalsFromVertices().setColors(0, 0, 0).setMaterial(0)
                .addBaseOffsets(mesh);
        }
    }
}
