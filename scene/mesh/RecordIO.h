#pragma once

#include "core/Array.h"
#include "core/wFile.h"

#include <cstdint>

// Little-endian scalar fields of the mesh records, and the guard every counted list goes
// through: a count is accepted only when the file still holds that many elements of at least
// the given size, so a corrupted count can neither over-allocate nor read past the data.
namespace recordIO {

void writeInt(wFile* file, std::int32_t value);
void writeFloat(wFile* file, float value);
void writeFlag(wFile* file, bool value);
std::int32_t readInt(wFile* file);
float readFloat(wFile* file);
bool readFlag(wFile* file);

// The element count of a list, or -1 (the file marked damaged) when it is negative or claims
// more than the bytes left.
int readCount(wFile* file, int minElementSize, const char* where);

// A counted list of elements with their own records. Reading empties the list first and
// stops at the first damage (false); the list then holds what was read so far.
template <class T>
void writeList(wFile* file, Array<T>& list)
{
    writeInt(file, list.getSize());
    for (T& element : list)
        element.serialize(file);
}

template <class T>
bool readList(wFile* file, Array<T>& list, int minElementSize, const char* where)
{
    list.setSize(0);
    const int n = readCount(file, minElementSize, where);
    if (n < 0)
        return false;
    list.setSize(n);
    for (int i = 0; i < n; ++i) {
        list[i].import(file);
        if (file->isDamaged())
            return false;
    }
    return true;
}

} // namespace recordIO
