#include "core/Memory.h"

#include <cstdlib>
#include <cstring>

void* allocMemory(std::size_t n)
{
    return std::malloc(n);
}

void freeMemory(void* p)
{
    std::free(p);
}

void copyMemory(const void* source, void* destination, std::size_t n)
{
    // Byte by byte from the first to the last, so an overlapping copy to a higher address
    // repeats the leading bytes (callers may use it to spread a pattern).
    const unsigned char* from = static_cast<const unsigned char*>(source);
    unsigned char* to = static_cast<unsigned char*>(destination);
    for (std::size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

void zeroMemory(void* p, int n)
{
    if (n > 0)
        std::memset(p, 0, static_cast<std::size_t>(n));
}

void initCOM()
{
}
