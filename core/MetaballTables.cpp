/*
 * Builds the metaball lookup tables at run time. The face table depends on no grid size. The voxel
 * offsets depend on the grid's x and y sizes, so initVoxelOffsetTable must run again after those
 * sizes change.
 */
#include "core/MetaballTables.h"

signed char cubeFaceTable[256];
int voxelCornerOffset[8];
int voxelEdgeAxis[12];
int voxelEdgeOffset[12];

void initCubeFaceTable()
{
    // Each value is one face's corner mask, in the order of the header's face bits. Masks 0 and
    // 255 therefore mark no face.
    static const int faceCorners[6] = {0x66, 0x99, 0xF0, 0x0F, 0xCC, 0x33};
    for (int mask = 0; mask < 256; ++mask) {
        int entry = 0;
        for (int face = 0; face < 6; ++face) {
            int inside = mask & faceCorners[face];
            if (inside != 0 && inside != faceCorners[face])
                entry |= 1 << face;
        }
        cubeFaceTable[mask] = static_cast<signed char>(entry);
    }
}

void initVoxelOffsetTable(int sizeX, int sizeY)
{
    static const int corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                      {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    // Each edge row holds its axis followed by the coordinates of its start corner.
    static const int edges[12][4] = {{0, 0, 0, 0}, {2, 1, 0, 0}, {0, 0, 0, 1}, {2, 0, 0, 0},
                                     {0, 0, 1, 0}, {2, 1, 1, 0}, {0, 0, 1, 1}, {2, 0, 1, 0},
                                     {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 1}};
    // z is the outermost index, so the z size never enters. With sizeX = sizeY = 10, corner (1, 1,
    // 1) lies at (1*10 + 1)*10 + 1 = 111.
    auto offset = [&](int x, int y, int z) { return (z * sizeY + y) * sizeX + x; };
    for (int i = 0; i < 8; ++i)
        voxelCornerOffset[i] = offset(corners[i][0], corners[i][1], corners[i][2]);
    for (int i = 0; i < 12; ++i) {
        voxelEdgeAxis[i] = edges[i][0];
        voxelEdgeOffset[i] = offset(edges[i][1], edges[i][2], edges[i][3]);
    }
}
