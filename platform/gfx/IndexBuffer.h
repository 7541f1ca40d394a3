#pragma once

#include "platform/gfx/GpuBuffer.h"

namespace platform {

// 16-bit index storage, kept on the CPU as well (locks return the kept indices).
class IndexBuffer : public GpuBuffer {
public:
    uint32_t size() const { return static_cast<uint32_t>(m_data.size()); }
    Format format() const { return m_format; }

private:
    friend class Device;
    IndexBuffer(Device* device);
    ~IndexBuffer() override = default;

    Format m_format = Format::Index16;
    Pool m_pool = Pool::Managed;
    uint32_t m_usage = 0;
};

} // namespace platform
