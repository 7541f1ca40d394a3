#pragma once

#include "render/culling/CullBox.h"

#include <vector>

class IndexBuffer;
class VertexBuffer;

// The boxes the culler tests: around every vertex of a buffer, and around the vertices of
// successive runs of TRIANGLES triangles of an index buffer drawn from it, as VertexPositions
// places them. Measured afresh at each call; CullingCache keeps them.
class ChunkBounds {
public:
    enum { TRIANGLES = 256 };

    // The box around every vertex (not known when the buffer has no positions to read).
    static CullBox ofBuffer(VertexBuffer& vb);
    // One box per TRIANGLES of triangles first .. first + count - 1 (the last may hold fewer); a
    // run with an index outside the vertices is not known. Empty when either buffer cannot be read.
    static std::vector<CullBox> ofRuns(VertexBuffer& vb, const IndexBuffer& ib, int first, int count);

private:
    // Indices first .. first + count - 1 as they stand, read without marking the buffer changed.
    static bool readIndices(const IndexBuffer& ib, int first, int count, std::vector<int>& out);
};
