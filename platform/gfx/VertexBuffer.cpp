#include "platform/gfx/VertexBuffer.h"

#include <epoxy/gl.h>

namespace platform {

VertexBuffer::VertexBuffer(Device* device) : GpuBuffer(device, GL_ARRAY_BUFFER) {}

HResult VertexBuffer::getDesc(VertexBufferDesc* desc) const
{
    if (!desc)
        return HResult::InvalidCall;
    *desc = m_desc;
    return HResult::Ok;
}

} // namespace platform
