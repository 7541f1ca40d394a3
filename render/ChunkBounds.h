#pragma once

#include <cstdint>
#include <vector>

class IndexBuffer;
class VertexBuffer;

// The boxes around the vertices of successive runs of kTriangles triangles of an index buffer
// drawn from a vertex buffer, kept while neither buffer changes (their versions) and the same
// range is asked for. The renderer draws only the runs that can reach the view.
class ChunkBounds {
public:
    enum { TRIANGLES = 256 };

    struct Box {
        float low[3];
        float high[3];
        bool known; // false: some index or position gives no box (the run is always drawn)
    };

    // The boxes of triangles first .. first + count - 1, one per TRIANGLES (the last may hold
    // fewer); empty when the buffers cannot be read.
    const std::vector<Box>& get(VertexBuffer& vb, IndexBuffer& ib, int first, int count);

private:
    void measure(VertexBuffer& vb, IndexBuffer& ib, int first, int count);

    const VertexBuffer* vertices = nullptr;
    std::uint64_t vertexVersion = 0;
    std::uint64_t indexVersion = 0;
    int first = -1;
    int count = 0;
    std::vector<Box> boxes;
};
