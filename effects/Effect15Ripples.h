#pragma once

#include "core/Array.h"

// The ripple simulation of the chrome surface: two height buffers of gridWidth x gridHeight
// cells, one after the other, each row by row (z major, x minor). The lowest bit of
// stepCount names the current buffer; the other one holds the heights of the step before.
class Effect15Ripples {
public:
    // Both buffers flat, stepCount 0.
    void reset(int width, int height);

    float* current() { return buffer(stepCount & 1); }
    const float* current() const { return heights.getData() + bufferOffset(stepCount & 1); }
    // The buffer the next step overwrites.
    float* other() { return buffer((stepCount + 1) & 1); }
    float height(int x, int z) const { return current()[z * gridWidth + x]; }

    // One step: the older buffer becomes the new current one; every inner cell gets
    // ((left + right + below + above of the newer) x 0.5 - its own old value) x 0.99, and
    // its whole border 0.
    void step();
    // Adds 0.5 to every cell of the buffer the next step overwrites whose distance from
    // (cx, cz) is below rx (in cells), within the box of half-sides rx + halfX and rz + halfZ
    // clipped to the grid (never its last row or column). Since the step subtracts what that
    // buffer holds, the drop enters the wave as a dip. A centre that is not a number adds
    // nothing.
    void addDrop(float cx, float cz, float rx, float rz, float halfX, float halfZ);

    Array<float> heights;
    int gridWidth = 0;
    int gridHeight = 0;
    int stepCount = 0;

private:
    int bufferOffset(int b) const { return b * gridWidth * gridHeight; }
    float* buffer(int b) { return heights.getData() + bufferOffset(b); }
};
