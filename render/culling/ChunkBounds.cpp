/*
 * Measures the boxes the culler tests. ofBuffer grows one CullBox over every vertex position that
 * VertexPositions reads. ofRuns first copies the 16-bit indices of the requested triangles out of
 * a read-only lock, then grows one box for each TRIANGLES triangles from the positions those
 * indices name. Each call takes a fresh lock and measures again, so CullingCache is what keeps
 * this work rare.
 */
#include "render/culling/ChunkBounds.h"

#include "platform/gfx/IndexBuffer.h"
#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"
#include "render/culling/VertexPositions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

CullBox ChunkBounds::ofBuffer(VertexBuffer& vb)
{
    const VertexPositions positions(vb);
    CullBox box;
    float p[3];
    for (int i = 0; i < positions.count() && positions.at(i, p); ++i)
        box.take(p);
    return box;
}

std::vector<CullBox> ChunkBounds::ofRuns(VertexBuffer& vb, const IndexBuffer& ib, int first, int count)
{
    std::vector<CullBox> boxes;
    std::vector<int> indices;
    // Each triangle is three indices, so triangles 10 .. 19 are indices 30 .. 59. A layout the
    // first world matrix does not place gets no boxes, and the caller then draws the list whole.
    if (count <= 0 || !VertexPositions::placedByWorld(vb.getFormat()) || !readIndices(ib, first * 3, count * 3, indices))
        return boxes;
    const VertexPositions positions(vb);
    if (!positions.readable())
        return boxes;
    for (int t0 = 0; t0 < count; t0 += TRIANGLES) {
        CullBox box;
        // With count 600 the runs start at triangles 0, 256 and 512. The last run ends at index
        // 1800 and holds 88 triangles.
        const int end = std::min(count, t0 + TRIANGLES) * 3;
        float p[3];
        for (int i = t0 * 3; i < end; ++i) {
            // An index outside the vertex buffer spoils the whole run, so the run is always drawn
            // rather than bounded by only part of its triangles.
            if (!positions.at(indices[size_t(i)], p)) {
                box.spoil();
                break;
            }
            box.take(p);
        }
        boxes.push_back(box);
    }
    return boxes;
}

bool ChunkBounds::readIndices(const IndexBuffer& ib, int first, int count, std::vector<int>& out)
{
    out.clear();
    platform::IndexBuffer* buffer = ib.getD3DBuffer();
    if (!buffer || buffer->format() != platform::Format::Index16 || first < 0 || count < 0 ||
        first + count > ib.getIndexCount())
        return false;
    uint8_t* data = nullptr;
    if (platform::failed(buffer->lock(2u * uint32_t(first), 2u * uint32_t(count), &data, platform::LockReadOnly)) ||
        !data)
        return false;
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, data + 2 * i, 2);
        out[size_t(i)] = int(v);
    }
    buffer->unlock();
    return true;
}
