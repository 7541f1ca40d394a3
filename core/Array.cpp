#include "core/Array.h"

#include "core/wFile.h"

#include <cstdint>

namespace arrayRecord {

void write(wFile* file, const void* data, int count, int elementSize)
{
    std::int32_t n = count;
    file->write(&n, 4);
    if (count > 0)
        file->write(data, static_cast<unsigned>(count) * static_cast<unsigned>(elementSize));
}

int readCount(wFile* file, int elementSize)
{
    std::int32_t n = 0;
    file->read(&n, 4);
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
