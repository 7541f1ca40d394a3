#pragma once

#include "platform/gfx/GpuBuffer.h"

namespace platform {

// Vertex storage (see GpuBuffer: locks return the kept CPU copy, DISCARD keeps contents;
// only what changed goes to GL).
class VertexBuffer : public GpuBuffer {
public:
    HResult getDesc(VertexBufferDesc* desc) const;

private:
    friend class Device;
    VertexBuffer(Device* device);
    ~VertexBuffer() override = default;

    VertexBufferDesc m_desc{};
};

} // namespace platform
