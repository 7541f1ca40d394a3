/*
 * Copies the stored description out; a null pointer is refused.
 */
#include "platform/gfx/VertexBuffer.h"

namespace platform {

VertexBuffer::VertexBuffer(Device* device) : GpuBuffer(device) {}

HResult VertexBuffer::getDesc(VertexBufferDesc* desc) const
{
    if (!desc)
        return HResult::InvalidCall;
    *desc = m_desc;
    return HResult::Ok;
}

} // namespace platform
