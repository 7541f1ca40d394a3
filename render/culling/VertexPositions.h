#pragma once

#include <cstddef>
#include <cstdint>

class VertexBuffer;
class VertexBufferFormat;

// Where the device puts a vertex buffer's vertices, read through a read-only lock held while this
// lives. The one rule the culler and the sorter both measure by: untransformed positions, with
// blend weights behind them or none, are placed by the first world matrix alone, since the device
// does no vertex blending (the vertex-blend state and the other world matrices change nothing it
// draws). A buffer of pretransformed positions or none, or one that cannot be read, has none here.
class VertexPositions {
public:
    VertexPositions() = default;
    explicit VertexPositions(VertexBuffer& vb);
    ~VertexPositions();
    VertexPositions(VertexPositions&& other) noexcept;
    VertexPositions& operator=(VertexPositions&& other) noexcept;
    VertexPositions(const VertexPositions&) = delete;
    VertexPositions& operator=(const VertexPositions&) = delete;

    // Whether a layout's positions are placed by the first world matrix (the rule above).
    static bool placedByWorld(const VertexBufferFormat& format);

    bool readable() const { return data != nullptr; }
    int count() const { return vertexCount; }
    // Vertex i's position; false when the buffer is not readable or i lies outside it.
    bool at(int i, float p[3]) const;

private:
    void release();

    VertexBuffer* buffer = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int offset = 0;
    int vertexCount = 0;
};
