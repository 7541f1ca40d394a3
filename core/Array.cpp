/*
 * Writes and reads the array's record, a 32-bit count followed by the elements' raw bytes, and
 * allocates array storage. When a block cannot be had, it ends the program through a fatal report.
 */
#include "core/Array.h"

#include "core/Debug.h"
#include "core/String.h"
#include "core/wFile.h"
#include "platform/os/SystemMemory.h"

#include <cstdint>
#include <cstdlib>

namespace arrayRecord {

void write(wFile* file, const void* data, int count, int elementSize)
{
    std::int32_t n = count;
    // The count always takes four bytes, the width that readCount reads back before the elements.
    file->write(&n, 4);
    if (count > 0)
        file->write(data, static_cast<unsigned>(count) * static_cast<unsigned>(elementSize));
}

int readCount(wFile* file, int elementSize)
{
    std::int32_t n = 0;
    file->read(&n, 4);
    // The product is formed in 64 bits so that a huge count cannot wrap. For example, 2^30
    // elements of 8 bytes claim 8 GiB, more than the bytes a file has left, and give -1.
    if (n < 0 || static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(elementSize) > file->bytesLeft()) {
        file->markDamaged("Array::import");
        return -1;
    }
    return n;
}

void readBytes(wFile* file, void* data, int count, int elementSize)
{
    if (count > 0)
        file->read(data, static_cast<unsigned>(count) * static_cast<unsigned>(elementSize));
}

} // namespace arrayRecord

namespace arrayStorage {

namespace {

[[noreturn]] void cannotHold(int n, std::size_t elementSize, const char* why)
{
    fatalError(String("Array::grow - cannot hold ") + n + " elements of " + int(elementSize) + " bytes: " + why);
    // fatalError posts a quit and returns to its caller, so abort is what keeps the noreturn
    // promise.
    std::abort();
}

} // namespace

void* allocate(int n, int capacity, std::size_t elementSize)
{
    if (capacity < n)
        cannotHold(n, elementSize, "more than an array holds");
    const std::size_t bytes = elementSize * std::size_t(capacity);
    // Only blocks at or above the checked size ask the system for its free memory, so small arrays
    // skip that query.
    if (bytes >= kCheckedBlockBytes && bytes > platform::availableMemory())
        cannotHold(n, elementSize, "more than the memory left");
    void* block = allocMemory(bytes);
    // A zero-byte request may give null, so only a null block for a non-empty size is fatal.
    if (!block && bytes > 0)
        cannotHold(n, elementSize, "the allocation was refused");
    return block;
}

} // namespace arrayStorage
