#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <vector>

namespace platform {

// 16-bit index storage, kept on the CPU as well (locks return the kept indices).
class IndexBuffer : public Resource {
public:
    HResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    HResult unlock();
    uint32_t size() const { return static_cast<uint32_t>(m_data.size()); }
    Format format() const { return m_format; }

private:
    friend class Device;
    IndexBuffer(Device* device) : Resource(device) {}
    ~IndexBuffer() override;
    void detach() override;

    std::vector<uint8_t> m_data;
    Format m_format = Format::Index16;
    Pool m_pool = Pool::Managed;
    uint32_t m_usage = 0;
    unsigned m_gl = 0;
    int m_locks = 0;
    bool m_dirty = true;
};

} // namespace platform
