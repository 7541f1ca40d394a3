#include "platform/gfx/GpuBuffer.h"

#include "platform/gfx/Device.h"

#include <epoxy/gl.h>

namespace platform {

GpuBuffer::~GpuBuffer()
{
    if (!m_device)
        return;
    m_device->forgetGl(0, m_gl);
    m_device->forgetResource(this);
    glDeleteBuffers(1, &m_gl);
}

void GpuBuffer::detach()
{
    if (m_device)
        glDeleteBuffers(1, &m_gl);
    m_gl = 0;
    Resource::detach();
}

HResult GpuBuffer::lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags)
{
    if (!data || offset > m_data.size())
        return HResult::InvalidCall;
    if (size == 0)
        size = static_cast<uint32_t>(m_data.size()) - offset;
    if (static_cast<size_t>(offset) + size > m_data.size())
        return HResult::InvalidCall;
    // The kept contents come back whatever the flags: a discard does not throw them away.
    *data = m_data.data() + offset;
    ++m_locks;
    if (!(flags & LockReadOnly))
        m_dirty = true;
    return HResult::Ok;
}

HResult GpuBuffer::unlock()
{
    if (m_locks <= 0)
        return HResult::InvalidCall;
    --m_locks;
    return HResult::Ok;
}

void GpuBuffer::upload(bool dynamic)
{
    glBufferData(m_target, static_cast<GLsizeiptr>(m_data.size()), m_data.data(), dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    m_dirty = false;
}

} // namespace platform
