/*
 * Builds the same box as VrmlMeshDesc::box: corners 0-3 at hi.z and 4-7 at lo.z, with each of the
 * six side quads split into two triangles across its first-to-third corner diagonal.
 */
#include "tools/datagen/VrmlBoxMesh.h"

VrmlMeshDesc vrmlBoxMesh(VrmlVec3 lo, VrmlVec3 hi)
{
    VrmlMeshDesc mesh;
    mesh.points = {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
                   {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    const int sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& side : sides)
        mesh.triangles.insert(mesh.triangles.end(), {side[0], side[1], side[2], side[2], side[3], side[0]});
    return mesh;
}
