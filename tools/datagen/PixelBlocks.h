#pragma once

struct VrmlMeshDesc;

// Text of the data set's pixel font built as solid blocks in a VRML mesh: each glyph's lit
// pixels, one box per horizontal run of a row.
class PixelBlocks {
public:
    // One box from (x0, y0, z0) to (x1, y1, z1): eight corners, two triangles per side wound
    // counter-clockwise seen from outside (corners 0-3 at z1, 4-7 behind them).
    static void addBox(VrmlMeshDesc& mesh, float x0, float y0, float x1, float y1, float z0, float z1);
    // A glyph whose cell (5 x 7 pixels of `pixel` units) has its bottom left at (left, bottom),
    // between z0 and z1.
    static void addGlyph(VrmlMeshDesc& mesh, int code, float left, float bottom, float pixel, float z0, float z1);
};
