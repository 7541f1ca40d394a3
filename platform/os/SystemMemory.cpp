/*
 * Reports available memory from a test override, else from the MemAvailable line of /proc/meminfo,
 * else as physical pages times page size. Under glibc, it also raises malloc's trim threshold so
 * that freed heap is kept.
 */
#include "platform/os/SystemMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

namespace {
std::atomic<std::uint64_t> testFigure{0};
} // namespace

std::uint64_t availableMemory()
{
    // A nonzero override wins; 0 means none is set.
    if (const std::uint64_t figure = testFigure.load())
        return figure;
    if (std::FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kilobytes = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, info))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
        std::fclose(info);
        // The figure is in kilobytes: 2048 kB gives 2097152 bytes.
        if (found)
            return static_cast<std::uint64_t>(kilobytes) * 1024u;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // If either sysconf call fails, the result is 0.
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

void setAvailableMemoryForTests(std::uint64_t bytes)
{
    testFigure.store(bytes);
}

void keepFreedHeap()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, int(kKeptHeapBytes));
#endif
}

} // namespace platform
