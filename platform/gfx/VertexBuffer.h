#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <vector>

namespace platform {

// Vertex storage with a CPU copy that every lock returns, whatever the flags: contents survive
// DISCARD and READONLY locks (system-memory behaviour, which the depth sorter relies on).
// Changes reach GL before the next draw that uses the buffer.
class VertexBuffer : public Resource {
public:
    HResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    HResult unlock();
    HResult getDesc(VertexBufferDesc* desc) const;

private:
    friend class Device;
    VertexBuffer(Device* device) : Resource(device) {}
    ~VertexBuffer() override;
    void detach() override;

    VertexBufferDesc m_desc{};
    std::vector<uint8_t> m_data;
    unsigned m_gl = 0;
    int m_locks = 0;
    bool m_dirty = true;
};

} // namespace platform
