#pragma once

#include <cstdint>

namespace platform {

// Bytes the system can still hand out without swapping ("MemAvailable"), or the physical
// memory where that is not reported.
std::uint64_t availableMemory();
// Tests: the figure availableMemory gives instead (0: the system's own again).
void setAvailableMemoryForTests(std::uint64_t bytes);

} // namespace platform
