#pragma once

#include <cstdint>

namespace platform {

class Device;

// Intrusive reference count shared by every object the device hands out. Objects start at one
// reference (the creator's) and delete themselves when the last one is released.
class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual uint32_t addRef() { return ++m_refs; }
    virtual uint32_t release()
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    uint32_t refCount() const { return m_refs; }
    Device* device() const { return m_device; }

protected:
    friend class Device;
    explicit Resource(Device* device) : m_device(device) {}
    virtual ~Resource() = default;
    // The device is going away first: give up GL objects and forget it.
    virtual void detach() { m_device = nullptr; }

    Device* m_device;

private:
    uint32_t m_refs = 1;
};

} // namespace platform
