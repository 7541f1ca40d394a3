#pragma once

#include <cstdint>

namespace platform {

// Bytes the system can still hand out without swapping ("MemAvailable"), or the physical
// memory where that is not reported.
std::uint64_t availableMemory();
// Tests: the figure availableMemory gives instead (0: the system's own again).
void setAvailableMemoryForTests(std::uint64_t bytes);

// Memory the process frees stays in its heap, up to kKeptHeapBytes at the heap's top, instead
// of going back to the system at once (glibc's trim threshold; elsewhere nothing). For the
// whole process: the program makes the setting once, at its start. Calling it again is
// harmless.
constexpr std::uint64_t kKeptHeapBytes = std::uint64_t(256) << 20;
void keepFreedHeap();

} // namespace platform
