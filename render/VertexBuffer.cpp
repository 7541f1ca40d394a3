/*
 * Owns one device vertex buffer and tracks, program-wide, which buffer was last bound as a stream
 * source, so setActive can skip rebinding it. initialize creates or recreates the buffer and
 * computes the format's offsets. lock and unLock bracket access and count open locks. Every write
 * lock and every initialize takes a new value from newBufferVersion, so anything keyed on the
 * version sees the change. Code that releases a buffer clears the tracked pointer when it matches,
 * so a later buffer at the same address is not wrongly skipped.
 */
#include "render/VertexBuffer.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"
#include "render/BufferVersion.h"
#include "render/Renderer.h"


namespace {
// Compared by pointer only; forgetCurrent and the release paths clear it.
platform::VertexBuffer* currentVertexBuffer = nullptr;
}

void VertexBuffer::forgetCurrent() { currentVertexBuffer = nullptr; }

VertexBuffer::VertexBuffer(Renderer* owner) : renderer(owner) {}

VertexBuffer::~VertexBuffer()
{
    if (buffer) {
        if (currentVertexBuffer == buffer)
            currentVertexBuffer = nullptr;
        buffer->release();
        buffer = nullptr;
    }
}

void VertexBuffer::initialize(int count, VertexBufferFormat& newFormat, int newFlags)
{
    if (buffer) {
        if (currentVertexBuffer == buffer)
            currentVertexBuffer = nullptr;
        buffer->release();
        buffer = nullptr;
    }
    // Reset even if a lock was still open on the old buffer.
    lockCount = 0;
    // Runs on the caller's format, so the caller's offsets match the stored copy.
    newFormat.computeOffsets();
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    // With no device or a count of zero or less, no buffer is made, but the fields below are still
    // set; lock then returns null.
    if (device && count > 0) {
        // Example: a 36-byte vertex times 1000 vertices gives 36000 bytes.
        const uint32_t bytes = uint32_t(newFormat.getVertexSize()) * uint32_t(count);
        const uint32_t software = (newFlags & FLAG_SOFTWARE) ? uint32_t(platform::UsageSoftwareProcessing) : 0u;
        if (newFlags & FLAG_DYNAMIC) {
            if (platform::failed(device->createVertexBuffer(bytes, platform::UsageDynamic | software,
                                                            newFormat.getFVF(), platform::Pool::SystemMem, &buffer))) {
                buffer = nullptr;
                fatalError("FailedToInitialize dynamic VertexBuffer");
            }
        } else {
            // Software vertex processing keeps static buffers in system memory; otherwise they go
            // in the managed pool.
            const platform::Pool pool = (newFlags & FLAG_SOFTWARE) ? platform::Pool::SystemMem : platform::Pool::Managed;
            if (platform::failed(device->createVertexBuffer(bytes, software, newFormat.getFVF(), pool, &buffer))) {
                buffer = nullptr;
                fatalError("FailedToInitialize static VertexBuffer");
            }
        }
    }
    format = newFormat;
    flags = newFlags;
    vertexCount = count;
    version = newBufferVersion();
}

uint8_t* VertexBuffer::lock(int first, int count, bool readOnly)
{
    if (!buffer)
        return nullptr;
    // Example: with 100 vertices and first = 40, a count of -1 becomes 60.
    if (count == -1)
        count = vertexCount - first;
    const bool dynamic = (flags & FLAG_DYNAMIC) != 0;
    if (first < 0 || count < 0 || first + count > vertexCount) {
        fatalError(dynamic ? "FailedToLock dynamic VertexBuffer" : "FailedToLock static VertexBuffer");
        return nullptr;
    }
    uint32_t lockFlags = readOnly ? uint32_t(platform::LockReadOnly) : 0u;
    // Every lock on a dynamic buffer discards its contents, so the caller must rewrite the whole
    // locked range.
    if (dynamic)
        lockFlags |= platform::LockDiscard;
    const uint32_t size = uint32_t(format.getVertexSize());
    uint8_t* data = nullptr;
    // Converted to bytes: a 32-byte vertex with first = 10 and count = 5 locks offset 320, length
    // 160.
    if (platform::failed(buffer->lock(size * uint32_t(first), size * uint32_t(count), &data, lockFlags)) || !data) {
        fatalError(dynamic ? "FailedToLock dynamic VertexBuffer" : "FailedToLock static VertexBuffer");
        return nullptr;
    }
    ++lockCount;
    // Read-only locks keep the version, because the contents do not change.
    if (!readOnly)
        version = newBufferVersion();
    return data;
}

void VertexBuffer::unLock()
{
    // An unlock with no open lock is reported and never reaches the device.
    if (lockCount < 1) {
        fatalError("VertexBuffer::unLock() - couldn't unlock vertexBuffer");
        return;
    }
    if (!buffer || platform::failed(buffer->unlock()))
        fatalError("VertexBuffer::unLock() - couldn't unlock");
    // The count drops even when the device unlock fails.
    --lockCount;
}

void VertexBuffer::setActive(int stream)
{
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    // The stream number is not part of the check, so binding the same buffer to another stream is
    // skipped too.
    if (!device || !buffer || currentVertexBuffer == buffer)
        return;
    // Recorded before the device calls, so it counts as current even if those calls fail.
    currentVertexBuffer = buffer;
    if (platform::failed(device->setStreamSource(uint32_t(stream), buffer, uint32_t(format.getVertexSize()))))
        fatalError("VertexBuffer::setActive - failed");
    // Binding the buffer also sets its FVF code as the vertex shader.
    if (platform::failed(device->setVertexShader(format.getFVF())))
        fatalError("VertexBuffer::setActive - failed to set vertexShader");
}
