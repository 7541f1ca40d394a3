/*
 * Caches bounding boxes for runs of indexed triangles. get compares the vertex buffer's identity,
 * both buffer versions and the requested range with what was last measured, and calls measure only
 * when one of them differs. measure reads the indices, locks the vertex data, and grows one box
 * per TRIANGLES triangles from the positions those indices select.
 */
#include "render/ChunkBounds.h"

#include "platform/gfx/GfxTypes.h"
#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

const std::vector<ChunkBounds::Box>& ChunkBounds::get(VertexBuffer& vb, IndexBuffer& ib, int newFirst, int newCount)
{
    if (vertices != &vb || vertexVersion != vb.getVersion() || indexVersion != ib.getVersion() || first != newFirst ||
        count != newCount)
        measure(vb, ib, newFirst, newCount);
    return boxes;
}

void ChunkBounds::measure(VertexBuffer& vb, IndexBuffer& ib, int newFirst, int newCount)
{
    vertices = &vb;
    vertexVersion = vb.getVersion();
    indexVersion = ib.getVersion();
    first = newFirst;
    count = newCount;
    // The key fields are stored before any early return, so a failed read leaves an empty list
    // cached for the same inputs rather than retrying on every call.
    boxes.clear();
    const VertexBufferFormat& format = vb.getFormat();
    const int offset = format.getPositionOffset();
    // Only plain xyz positions are measured; any other layout, or no triangles, leaves no boxes.
    if (offset < 0 || (format.getFVF() & platform::fvf::PositionMask) != platform::fvf::Xyz || newCount <= 0)
        return;
    std::vector<int> indices;
    if (!ib.readIndices(newFirst * 3, newCount * 3, indices))
        return;
    const uint8_t* data = vb.lock(0, -1, true);
    if (!data)
        return;
    const size_t stride = size_t(format.getVertexSize());
    const int vertexCount = vb.getVertexCount();
    for (int t0 = 0; t0 < newCount; t0 += TRIANGLES) {
        Box box;
        for (int k = 0; k < 3; ++k) {
            box.low[k] = std::numeric_limits<float>::infinity();
            box.high[k] = -std::numeric_limits<float>::infinity();
        }
        box.known = true;
        // The last run may be short: with newCount 600, runs start at 0, 256 and 512, and the last
        // covers indices 1536..1799.
        const int end = std::min(newCount, t0 + TRIANGLES) * 3;
        for (int i = t0 * 3; i < end && box.known; ++i) {
            const int v = indices[size_t(i)];
            // An index outside the vertex buffer marks the box unknown instead of reading past the
            // data.
            if (v < 0 || v >= vertexCount) {
                box.known = false;
                break;
            }
            float p[3];
            std::memcpy(p, data + size_t(v) * stride + size_t(offset), sizeof p);
            for (int k = 0; k < 3; ++k) {
                // A NaN or infinite coordinate makes the box unknown, and the index loop stops
                // after this vertex.
                box.known = box.known && std::isfinite(p[k]);
                box.low[k] = std::min(box.low[k], p[k]);
                box.high[k] = std::max(box.high[k], p[k]);
            }
        }
        boxes.push_back(box);
    }
    vb.unLock();
}
