#pragma once

// Lookup tables of the metaball effect. The cell geometry: corner c lies at
// cubeCornerOffset[c] from the cell's lattice point, (0,0,0) (1,0,0) (1,0,1) (0,0,1) below and
// (0,1,0) (1,1,0) (1,1,1) (0,1,1) above; edge e runs from corner cubeEdgeCorners[e][0], the
// lower end, to cubeEdgeCorners[e][1].
extern const int cubeCornerOffset[8][3];
extern const int cubeEdgeCorners[12][2];

// For each corner mask (bit c: corner c lies above the iso-value) up to five triangles as
// edge numbers, read three at a time up to the first -1. Each triangle (a, b, c) has its
// normal (b - a) x (c - a) pointing away from the corners above the iso-value.
extern const signed char cubeTriangleTable[256][16];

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
