/*
 * Hands out version numbers from one process-wide counter: 1, 2, 3 and on.
 */
#include "render/BufferVersion.h"

std::uint64_t newBufferVersion()
{
    static std::uint64_t last = 0;
    return ++last;
}
