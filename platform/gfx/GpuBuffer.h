#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <vector>

namespace platform {

// A GL buffer with a CPU copy that every lock returns, whatever the flags: contents survive
// DISCARD and READONLY locks (system-memory behaviour, which the depth sorter relies on).
// A write lock marks the copy dirty; the device sends it to GL before the next draw that uses it.
class GpuBuffer : public Resource {
public:
    HResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    HResult unlock();

protected:
    friend class Device;
    // `target` is the GL binding point the buffer is drawn from.
    GpuBuffer(Device* device, unsigned target) : Resource(device), m_target(target) {}
    ~GpuBuffer() override;
    void detach() override;
    // Sends the kept contents to GL (the buffer must be bound at its target) and clears the dirty mark.
    void upload(bool dynamic);

    std::vector<uint8_t> m_data;
    const unsigned m_target;
    unsigned m_gl = 0;
    int m_locks = 0;
    bool m_dirty = true;
};

} // namespace platform
