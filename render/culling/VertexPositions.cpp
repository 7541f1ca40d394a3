/*
 * Holds a read-only lock on a vertex buffer for as long as the object lives, and reads vertex
 * positions from it using the stride and the position offset. The constructor locks only buffers
 * whose positions the first world matrix places. release unlocks, and a move hands the lock over,
 * so only one object ever unlocks a given lock.
 */
#include "render/culling/VertexPositions.h"

#include "platform/gfx/GfxTypes.h"
#include "render/VertexBuffer.h"

#include <cstring>
#include <utility>

bool VertexPositions::placedByWorld(const VertexBufferFormat& format)
{
    namespace fvf = platform::fvf;
    const uint32_t position = format.getFVF() & fvf::PositionMask;
    return format.getPositionOffset() >= 0 &&
           (position == fvf::Xyz || (position >= fvf::XyzB1 && position <= fvf::XyzB5));
}

VertexPositions::VertexPositions(VertexBuffer& vb)
{
    const VertexBufferFormat& format = vb.getFormat();
    if (!vb.getD3DBuffer() || vb.getVertexCount() <= 0 || !placedByWorld(format))
        return;
    data = vb.lock(0, -1, true);
    if (!data)
        return;
    // buffer is set only after the lock succeeded, so release never unlocks a buffer this object
    // did not lock.
    buffer = &vb;
    stride = std::size_t(format.getVertexSize());
    offset = format.getPositionOffset();
    vertexCount = vb.getVertexCount();
}

VertexPositions::~VertexPositions() { release(); }

VertexPositions::VertexPositions(VertexPositions&& other) noexcept { *this = std::move(other); }

VertexPositions& VertexPositions::operator=(VertexPositions&& other) noexcept
{
    if (this != &other) {
        release();
        buffer = std::exchange(other.buffer, nullptr);
        data = std::exchange(other.data, nullptr);
        stride = other.stride;
        offset = other.offset;
        vertexCount = std::exchange(other.vertexCount, 0);
    }
    return *this;
}

void VertexPositions::release()
{
    if (buffer)
        buffer->unLock();
    buffer = nullptr;
    data = nullptr;
    vertexCount = 0;
}

bool VertexPositions::at(int i, float p[3]) const
{
    if (!data || i < 0 || i >= vertexCount)
        return false;
    // memcpy reads the three floats without assuming that the position offset is float-aligned.
    std::memcpy(p, data + std::size_t(i) * stride + std::size_t(offset), 3 * sizeof(float));
    return true;
}
