#pragma once

#include "core/Object.h"
#include "render/VertexBufferFormat.h"

#include <cstdint>

class Renderer;
namespace platform {
class VertexBuffer;
}

// Vertices on the device, laid out by a VertexBufferFormat. Made empty by the Renderer;
// initialize gives it storage (and may be called again to replace it).
class VertexBuffer : public Object {
public:
    enum { FLAG_DYNAMIC = 1, FLAG_SOFTWARE = 8 };

    explicit VertexBuffer(Renderer* renderer);
    ~VertexBuffer() override;

    // Computes the format's offsets (on the caller's format too) and creates the storage.
    void initialize(int vertexCount, VertexBufferFormat& format, int flags);
    // Count -1 means up to the end. Null when the lock fails (after the fatal report):
    // the caller must skip its writes.
    uint8_t* lock(int first, int count, bool readOnly);
    void unLock();
    void setActive(int stream);

    VertexBufferFormat& getFormat() { return format; }
    const VertexBufferFormat& getFormat() const { return format; }
    int getVertexCount() const { return vertexCount; }
    int getFlags() const { return flags; }
    platform::VertexBuffer* getD3DBuffer() const { return buffer; }

    // The device buffer bound last (program-wide); beginScene forgets it.
    static void forgetCurrent();

    // Changes with every write lock and every initialize (newBufferVersion).
    uint64_t getVersion() const { return version; }

private:
    Renderer* renderer;
    platform::VertexBuffer* buffer = nullptr;
    VertexBufferFormat format;
    int flags = 0;
    int vertexCount = -1;
    int lockCount = 0;
    uint64_t version = 0;
};
