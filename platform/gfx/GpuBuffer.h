#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <cstddef>
#include <vector>

namespace platform {

// A GL buffer with a CPU copy that every lock returns, whatever the flags: contents survive
// DISCARD and READONLY locks (system-memory behaviour, which the depth sorter relies on).
//
// Write locks only mark a byte range as changed; the device hands GL the changes before the next
// draw that uses the buffer, and only them:
// - the first upload, and any upload after the whole buffer was rewritten, fills fresh storage
//   (GL orphans storage a pending draw still reads instead of copying it);
// - a buffer not drawn from since its last upload takes the changed range in place;
// - NOOVERWRITE locks (the caller leaves bytes in use alone) write the range without waiting;
// - a dynamic buffer locked with DISCARD after a draw moves on to the next region of a small ring
//   of GL buffers, which takes only what changed since it was last filled, so pending draws keep
//   reading the storage they were given;
// - any other lock of a buffer drawn from takes the range in place: GL keeps the earlier draws right.
// A static buffer locked several times between draws is uploaded once, after the last lock.
class GpuBuffer : public Resource {
public:
    HResult lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    HResult unlock();

protected:
    friend class Device;
    GpuBuffer(Device* device) : Resource(device) {}
    ~GpuBuffer() override;
    void detach() override;
    // Sizes the buffer (contents zero) and names its first storage.
    void init(uint32_t length, bool dynamic);

    // The storage draws read from now.
    unsigned glName() const { return m_regions[m_current].gl; }
    bool changed() const { return m_regions[m_current].staleEnd > m_regions[m_current].staleBegin; }
    // Hands GL what changed since the storage drawn from was filled; returns the bytes moved.
    size_t upload();
    // A draw has been issued from the current storage.
    void markDrawn() { m_drawn = true; }

    std::vector<uint8_t> m_data;
    int m_locks = 0;

private:
    static constexpr size_t kRing = 3;
    // One GL buffer of the whole size and the range of the CPU copy it does not hold yet.
    struct Region {
        unsigned gl = 0;
        uint32_t staleBegin = 0, staleEnd = 0;
        bool allocated = false;
    };
    void deleteGl();
    size_t fill(Region& r);

    std::vector<Region> m_regions;
    size_t m_current = 0;
    bool m_dynamic = false;
    bool m_drawn = false;           // drawn from since the last upload
    bool m_discarded = false;       // a DISCARD lock since the last upload
    bool m_onlyNoOverwrite = true;  // every write lock since the last upload was NOOVERWRITE
};

} // namespace platform
