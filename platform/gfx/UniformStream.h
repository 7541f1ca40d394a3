#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

// The uniform blocks of the draws, one after another in one GL buffer, each draw selecting its
// blocks by offset (glBindBufferRange). A block is handed to GL once: a block with the same bytes
// that the buffer already holds is bound again where it lies, so draws that come back to earlier
// values (the runs of a depth-sorted list, a scene's copies) upload nothing. Blocks are only ever
// appended, into bytes no draw has read; a full buffer starts over in fresh storage (GL orphans
// the old one to the draws still reading it).
class UniformStream {
public:
    // GL current: names the buffer. `alignment` is GL's uniform-buffer offset alignment.
    void create(uint32_t alignment, uint32_t capacity);
    // GL current.
    void destroy();

    // Where a block of these bytes lies in the buffer; appended (and uploaded) unless the buffer
    // holds it already. `uploaded` tells which. Sizes above the capacity are refused with ~0u.
    uint32_t place(const void* block, uint32_t size, bool* uploaded);
    // Whether the bytes at `offset` are these (cheap: no lookup).
    bool holds(uint32_t offset, const void* block, uint32_t size) const;

    unsigned glName() const { return m_gl; }
    // Counts the fresh storages: a binding made before the last one reads bytes never written.
    uint32_t generation() const { return m_generation; }

private:
    void renew();
    static uint64_t hash(const void* block, uint32_t size);

    unsigned m_gl = 0;
    uint32_t m_alignment = 256;
    uint32_t m_capacity = 0;
    uint32_t m_end = 0;
    uint32_t m_generation = 0;
    std::vector<uint8_t> m_copy;                        // what the buffer holds, up to m_end
    std::unordered_multimap<uint64_t, uint32_t> m_where; // hash of a block's bytes -> its offsets
};

} // namespace platform
