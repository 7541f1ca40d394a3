/*
 * Wraps a managed 16-bit device index buffer with lock counting, a version that changes on every
 * create and lock, and an int-array view for editing indices. lockInt locks a range and copies it
 * into a heap int array; unLockInt range-checks the values, writes them back in the buffer's
 * element width and unlocks. A file-wide pointer remembers the buffer last set on the device, so
 * setActive skips repeated setIndices calls, and forgetCurrent clears it so the next setActive
 * sends again.
 */
#include "render/IndexBuffer.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/IndexBuffer.h"
#include "render/BufferVersion.h"
#include "render/Renderer.h"

#include <cstring>

namespace {
platform::IndexBuffer* currentIndexBuffer = nullptr;
}

void IndexBuffer::forgetCurrent() { currentIndexBuffer = nullptr; }

IndexBuffer::IndexBuffer(Renderer* owner) : renderer(owner) {}

IndexBuffer::~IndexBuffer()
{
    delete[] intArray;
    if (buffer) {
        // The cached pointer is cleared before release, so a later buffer at the same address is
        // not taken as already set.
        if (currentIndexBuffer == buffer)
            currentIndexBuffer = nullptr;
        buffer->release();
    }
}

void IndexBuffer::create(int count, bool dynamic)
{
    if (buffer) {
        if (currentIndexBuffer == buffer)
            currentIndexBuffer = nullptr;
        buffer->release();
        buffer = nullptr;
    }
    lockCount = 0;
    flags = dynamic ? FLAG_DYNAMIC : 0;
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    if (device && count > 0) {
        // create clears FLAG_32BIT, so the size is two bytes per index; for example, 600 indices
        // take 1200 bytes.
        if (platform::failed(device->createIndexBuffer(uint32_t(count) * 2, dynamic ? uint32_t(platform::UsageDynamic) : 0u,
                                                       platform::Format::Index16, platform::Pool::Managed, &buffer))) {
            buffer = nullptr;
            fatalError("FailedToInitialize IndexBuffer");
        }
    }
    // indexCount is kept even without a buffer, and lock then returns null before its range check.
    indexCount = count;
    version = newBufferVersion();
}

uint8_t* IndexBuffer::lock(int first, int count, bool discard)
{
    if (!buffer)
        return nullptr;
    // -1 means through the end; for example, first 10 of 100 gives a count of 90.
    if (count == -1)
        count = indexCount - first;
    const uint32_t elementSize = (flags & FLAG_32BIT) ? 4 : 2;
    const bool dynamic = (flags & FLAG_DYNAMIC) != 0;
    const char* failure =
        dynamic ? "IndexBuffer::lock - FailedToLock dynamic IndexBuffer" : "IndexBuffer::lock - FailedToLock static IndexBuffer";
    if (first < 0 || count < 0 || first + count > indexCount) {
        fatalError(failure);
        return nullptr;
    }
    uint8_t* data = nullptr;
    // Discard applies only to dynamic buffers; a static lock ignores it.
    const uint32_t lockFlags = (dynamic && discard) ? uint32_t(platform::LockDiscard) : 0u;
    if (platform::failed(buffer->lock(elementSize * uint32_t(first), elementSize * uint32_t(count), &data, lockFlags)) ||
        !data) {
        fatalError(failure);
        return nullptr;
    }
    ++lockCount;
    locked = data;
    // Every lock counts as a possible change, even one that is only read from.
    version = newBufferVersion();
    return data;
}

void IndexBuffer::unLock()
{
    if (lockCount < 1) {
        fatalError("IndexBuffer::unLock() - couldn't unlock indexBuffer");
        return;
    }
    if (!buffer || platform::failed(buffer->unlock()))
        fatalError("IndexBuffer::unLock() - couldn't unlock");
    // lockCount drops even when the device unlock failed, keeping it in step with the lock calls.
    --lockCount;
    if (lockCount == 0)
        locked = nullptr;
}

int* IndexBuffer::lockInt(int first, int count, bool discard)
{
    if (count == -1)
        count = indexCount - first;
    uint8_t* data = lock(first, count, discard);
    if (!data)
        return nullptr;
    // The int view holds only the latest range, and the previous array is freed.
    delete[] intArray;
    intFirst = first;
    intCount = count;
    // At least one element, so an empty range still gives a non-null pointer.
    intArray = new int[size_t(count > 0 ? count : 1)];
    if (!discard) {
        if (flags & FLAG_32BIT) {
            for (int i = 0; i < count; ++i) {
                uint32_t v;
                std::memcpy(&v, data + 4 * i, 4);
                intArray[i] = int(v);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                uint16_t v;
                std::memcpy(&v, data + 2 * i, 2);
                intArray[i] = int(v);
            }
        }
    } else {
        // With a discarding lock the old contents are not read, and the view starts zeroed.
        std::memset(intArray, 0, sizeof(int) * size_t(count));
    }
    return intArray;
}

void IndexBuffer::unLockInt(bool abandon)
{
    if (!intArray)
        return;
    // abandon, or no data still locked, skips the write-back, but unLock still runs.
    if (!abandon && locked) {
        const bool wide = (flags & FLAG_32BIT) != 0;
        // The limit is the device's maximum index, capped at 0xFFFF for 16-bit buffers, and 0xFFFF
        // when there is no renderer.
        uint32_t limit = renderer ? renderer->getCaps().maxVertexIndex : 0xFFFF;
        if (!wide && limit > 0xFFFF)
            limit = 0xFFFF;
        for (int i = 0; i < intCount; ++i) {
            const uint32_t v = uint32_t(intArray[i]);
            // An out-of-range value is reported but still written; a 16-bit buffer keeps only the
            // low 16 bits, so 70000 becomes 4464.
            if (v > limit)
                fatalError(wide ? "IndexBuffer::unLockInt - 32Bit out of bounds" : "IndexBuffer::unLockInt - 16Bit out of bounds");
            if (wide) {
                std::memcpy(locked + 4 * i, &v, 4);
            } else {
                const uint16_t low = uint16_t(v & 0xFFFF);
                std::memcpy(locked + 2 * i, &low, 2);
            }
        }
    }
    unLock();
    delete[] intArray;
    intArray = nullptr;
}

void IndexBuffer::setActive()
{
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    // Skips the device call when this buffer is already the one last set.
    if (!device || !buffer || currentIndexBuffer == buffer)
        return;
    if (platform::failed(device->setIndices(buffer, 0)))
        fatalError("IndexBuffer::setActive - failed");
    currentIndexBuffer = buffer;
}
