#pragma once

#include "core/Object.h"

#include <cstdint>

class Renderer;
namespace platform {
class IndexBuffer;
}

// Triangle and line indices on the device: always 16-bit there, filled through ints.
class IndexBuffer : public Object {
public:
    enum { FLAG_32BIT = 1, FLAG_DYNAMIC = 2 };

    explicit IndexBuffer(Renderer* renderer);
    ~IndexBuffer() override;

    void create(int count, bool dynamic);
    // Count -1 means up to the end. Null when the lock fails (after the fatal report).
    uint8_t* lock(int first, int count, bool discard);
    void unLock();
    // An int per index (the current ones unless discarding); null when the lock fails.
    int* lockInt(int first, int count, bool discard);
    // Writes the ints back (checking each against the device's vertex-index limit) unless
    // abandoning, then unlocks.
    void unLockInt(bool abandon);
    void setActive();

    int getIndexCount() const { return indexCount; }
    // Changes with every lock and every create (newBufferVersion).
    uint64_t getVersion() const { return version; }
    platform::IndexBuffer* getD3DBuffer() const { return buffer; }

    static void forgetCurrent();

private:
    Renderer* renderer;
    platform::IndexBuffer* buffer = nullptr;
    int flags = 0;
    int indexCount = 0;
    int lockCount = 0;
    int* intArray = nullptr;
    int intFirst = 0;
    int intCount = 0;
    uint8_t* locked = nullptr;
    uint64_t version = 0;
};
