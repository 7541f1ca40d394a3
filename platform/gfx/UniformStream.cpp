/*
 * Places uniform blocks in one streamed GL buffer and mirrors its bytes in m_copy. place hashes
 * the block and compares each candidate offset byte for byte, so a repeat is bound where it
 * already lies. Otherwise the block is appended at the next aligned offset. When it does not fit,
 * renew orphans the storage and starts again at 0.
 */
#include "platform/gfx/UniformStream.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace platform {

void UniformStream::create(uint32_t alignment, uint32_t capacity)
{
    // An alignment of 0 would divide by zero in place, so it becomes 1.
    m_alignment = std::max<uint32_t>(alignment, 1);
    m_capacity = capacity;
    m_copy.assign(capacity, 0);
    glGenBuffers(1, &m_gl);
    renew();
}

void UniformStream::destroy()
{
    if (m_gl)
        glDeleteBuffers(1, &m_gl);
    m_gl = 0;
    m_where.clear();
    m_end = 0;
}

void UniformStream::renew()
{
    glBindBuffer(GL_UNIFORM_BUFFER, m_gl);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(m_capacity), nullptr, GL_STREAM_DRAW);
    m_end = 0;
    // Old offsets point into the orphaned storage and must not be matched again.
    m_where.clear();
    ++m_generation;
}

uint64_t UniformStream::hash(const void* block, uint32_t size)
{
    // FNV-1a over whole words, then the tail bytes.
    const auto* bytes = static_cast<const uint8_t*>(block);
    // Mixing the size into the seed keeps a block and a shorter prefix of it apart.
    uint64_t h = 1469598103934665603ull ^ size;
    uint32_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

bool UniformStream::holds(uint32_t offset, const void* block, uint32_t size) const
{
    // Written as a subtraction so that offset + size cannot overflow.
    return offset <= m_end && size <= m_end - offset && std::memcmp(m_copy.data() + offset, block, size) == 0;
}

uint32_t UniformStream::place(const void* block, uint32_t size, bool* uploaded)
{
    *uploaded = false;
    if (size == 0 || size > m_capacity)
        return ~0u;
    const uint64_t h = hash(block, size);
    const auto found = m_where.equal_range(h);
    for (auto it = found.first; it != found.second; ++it)
        if (holds(it->second, block, size))
            return it->second;
    // Round up to the alignment: with m_end 300 and alignment 256 the block goes at 512.
    uint32_t offset = (m_end + m_alignment - 1) / m_alignment * m_alignment;
    if (offset > m_capacity || size > m_capacity - offset) {
        renew();
        offset = 0;
    }
    std::memcpy(m_copy.data() + offset, block, size);
    glBindBuffer(GL_UNIFORM_BUFFER, m_gl);
    glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), block);
    m_end = offset + size;
    m_where.emplace(h, offset);
    *uploaded = true;
    return offset;
}

} // namespace platform
