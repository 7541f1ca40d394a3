#pragma once

// Lookup tables of the metaball effect, built when the effect initialises.

// For each corner mask (bit i: corner i of a cell is inside), the cell faces whose four
// corners are mixed: bit 0 x = 1, bit 1 x = 0, bit 2 y = 1, bit 3 y = 0, bit 4 z = 1, bit 5 z = 0.
extern signed char cubeFaceTable[256];
void initCubeFaceTable();

// Cell tables for a grid stored x fastest, then y, then z: the linear offset of each of
// the 8 corners, and each of the 12 edges as its axis (0 x, 1 y, 2 z) and the offset of
// its start corner. Valid for the grid size of the last call.
extern int voxelCornerOffset[8];
extern int voxelEdgeAxis[12];
extern int voxelEdgeOffset[12];
void initVoxelOffsetTable(int sizeX, int sizeY);
