#pragma once

#include <cstdint>

// A number that no buffer's contents had before: vertex and index buffers take a new one
// whenever their contents may change, so anything worked out from them can tell it still holds.
std::uint64_t newBufferVersion();
