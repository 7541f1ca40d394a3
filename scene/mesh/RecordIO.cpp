/*
 * Writes and reads the record primitives as raw bytes in memory order: 4-byte ints and floats, and
 * 1-byte flags. readCount adds a check that a count can fit in what remains of the file.
 */
#include "scene/mesh/RecordIO.h"

#include "core/wFile.h"

#include <cstdint>

namespace recordIO {

void writeInt(wFile* file, std::int32_t value) { file->write(&value, 4); }
void writeFloat(wFile* file, float value) { file->write(&value, 4); }
void writeFlag(wFile* file, bool value)
{
    const std::uint8_t byte = value ? 1 : 0;
    file->write(&byte, 1);
}

std::int32_t readInt(wFile* file)
{
    std::int32_t value = 0;
    file->read(&value, 4);
    return value;
}

float readFloat(wFile* file)
{
    float value = 0.0f;
    file->read(&value, 4);
    return value;
}

bool readFlag(wFile* file)
{
    std::uint8_t byte = 0;
    file->read(&byte, 1);
    return byte != 0;
}

int readCount(wFile* file, int minElementSize, const char* where)
{
    const std::int32_t n = readInt(file);
    // A failed read of the count itself returns -1 without marking the file again.
    if (file->isDamaged())
        return -1;
    // Accepted only if the count times the smallest element size fits in the bytes left. The
    // 64-bit product keeps, for example, 2e9 times 64 from overflowing.
    if (n < 0 || std::uint64_t(n) * std::uint64_t(minElementSize) > file->bytesLeft()) {
        file->markDamaged(where);
        return -1;
    }
    return n;
}

} // namespace recordIO
