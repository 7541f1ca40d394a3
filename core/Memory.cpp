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
    if (n > 0)
        std::memmove(destination, source, n);
}

void zeroMemory(void* p, int n)
{
    if (n > 0)
        std::memset(p, 0, static_cast<std::size_t>(n));
}

void initCOM()
{
}
