/*
 * Keeps a CPU copy of the buffer's bytes and a small ring of GL buffers, each with the byte range
 * it still lacks. lock returns a pointer into the CPU copy, widens every region's stale range for
 * write locks, and records DISCARD and NOOVERWRITE use; unlock only counts down. The device calls
 * upload before a draw that uses the buffer and markDrawn after issuing one. upload uses the stale
 * range and the three per-upload flags to choose among an unsynchronised map, a move to another
 * ring region, and a plain fill. It then resets the flags.
 */
#include "platform/gfx/GpuBuffer.h"

#include "platform/gfx/Device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace platform {

GpuBuffer::~GpuBuffer()
{
    // A buffer without a device touches no GL.
    if (!m_device)
        return;
    // The device drops every region's name from its caches before the names are deleted.
    for (const Region& r : m_regions)
        m_device->forgetGl(0, r.gl);
    m_device->forgetResource(this);
    deleteGl();
}

void GpuBuffer::detach()
{
    if (m_device)
        deleteGl();
    // Zeroed regions hold no names, so a later deleteGl deletes nothing twice.
    for (Region& r : m_regions)
        r = Region{};
    Resource::detach();
}

void GpuBuffer::deleteGl()
{
    for (Region& r : m_regions)
        if (r.gl)
            glDeleteBuffers(1, &r.gl);
}

void GpuBuffer::init(uint32_t length, bool dynamic)
{
    m_data.assign(length, 0);
    m_dynamic = dynamic;
    m_regions.assign(1, Region{});
    glGenBuffers(1, &m_regions[0].gl);
    // The first storage is unallocated and wholly stale, so the first upload fills it with
    // glBufferData.
    m_regions[0].staleEnd = length;
}

HResult GpuBuffer::lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags)
{
    // An offset equal to the size is accepted; size 0 means up to the end, so a 64-byte buffer
    // locked at 16 with size 0 gives 48 bytes.
    if (!data || offset > m_data.size())
        return HResult::InvalidCall;
    if (size == 0)
        size = static_cast<uint32_t>(m_data.size()) - offset;
    // Summed as size_t so a large size cannot wrap past the check; offset 60 with size 8 on 64
    // bytes fails.
    if (static_cast<size_t>(offset) + size > m_data.size())
        return HResult::InvalidCall;
    // The kept contents come back whatever the flags: a discard does not throw them away.
    *data = m_data.data() + offset;
    ++m_locks;
    if (!(flags & LockReadOnly) && size > 0) {
        // Every storage of the ring now lacks these bytes.
        for (Region& r : m_regions) {
            // An empty range is replaced; otherwise the union is kept, so stale [0,8) and a lock
            // of 32 to 48 give [0,48), and bytes in between are resent too.
            if (r.staleEnd <= r.staleBegin) {
                r.staleBegin = offset;
                r.staleEnd = offset + size;
            } else {
                r.staleBegin = std::min(r.staleBegin, offset);
                r.staleEnd = std::max(r.staleEnd, offset + size);
            }
        }
        if (flags & LockDiscard)
            m_discarded = true;
        if (!(flags & LockNoOverwrite))
            m_onlyNoOverwrite = false;
    }
    return HResult::Ok;
}

HResult GpuBuffer::unlock()
{
    // Unlock without an outstanding lock fails and changes nothing.
    if (m_locks <= 0)
        return HResult::InvalidCall;
    --m_locks;
    return HResult::Ok;
}

size_t GpuBuffer::fill(Region& r)
{
    const GLsizeiptr size = static_cast<GLsizeiptr>(m_data.size());
    const uint32_t begin = r.staleBegin, end = r.staleEnd;
    // Cleared first; both branches below send everything that was stale.
    r.staleBegin = r.staleEnd = 0;
    glBindBuffer(GL_COPY_WRITE_BUFFER, r.gl);
    if (!r.allocated || (begin == 0 && end == m_data.size())) {
        // New storage for all of it; storage a pending draw still reads is left to that draw.
        glBufferData(GL_COPY_WRITE_BUFFER, size, m_data.data(), m_dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        r.allocated = true;
        return m_data.size();
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, begin, end - begin, m_data.data() + begin);
    return end - begin;
}

size_t GpuBuffer::upload()
{
    Region& cur = m_regions[m_current];
    const bool whole = !cur.allocated || (cur.staleBegin == 0 && cur.staleEnd == m_data.size());
    size_t moved = 0;
    // Only when every write lock since the last upload was NOOVERWRITE; if mapping fails, the
    // plain fill is used instead.
    if (!whole && m_drawn && m_onlyNoOverwrite) {
        // The caller promised not to touch bytes in use: no need to wait for the draws.
        const uint32_t begin = cur.staleBegin, end = cur.staleEnd;
        glBindBuffer(GL_COPY_WRITE_BUFFER, cur.gl);
        void* p = glMapBufferRange(GL_COPY_WRITE_BUFFER, begin, end - begin,
                                   GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (p) {
            std::memcpy(p, m_data.data() + begin, end - begin);
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            cur.staleBegin = cur.staleEnd = 0;
            moved = end - begin;
        } else {
            moved = fill(cur);
        }
    } else if (!whole && m_drawn && m_dynamic && m_discarded) {
        // Move on to storage no pending draw reads (the oldest of the ring, or a new one).
        if (m_regions.size() < kRing) {
            Region fresh;
            glGenBuffers(1, &fresh.gl);
            fresh.staleEnd = static_cast<uint32_t>(m_data.size());
            m_regions.push_back(fresh);
            m_current = m_regions.size() - 1;
        } else {
            m_current = (m_current + 1) % m_regions.size();
        }
        moved = fill(m_regions[m_current]);
    } else {
        moved = fill(cur);
    }
    // The flags describe only the locks and draws since this upload.
    m_drawn = false;
    m_discarded = false;
    m_onlyNoOverwrite = true;
    return moved;
}

} // namespace platform
