#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The high-resolution counter in nanoseconds (frequency 1e9). Returns false when the counter
// is switched off (tests exercise the millisecond fall-back that way).
bool queryPerformanceCounter(std::int64_t& count);
bool queryPerformanceFrequency(std::int64_t& frequency);

// Milliseconds since the first use of the clock, wrapping at 2^32.
std::uint32_t timeGetTime();

void sleepMs(unsigned milliseconds);

// Monotonic nanoseconds behind all of the above (and behind the silent audio backend).
std::int64_t monotonicNanoseconds();

// Test seams: switch the counter off, or replace the time source (nanoseconds; an empty
// source restores the steady clock). Both return the previous setting.
bool setPerformanceCounterAvailable(bool available);
using ClockSource = std::function<std::int64_t()>;
ClockSource setClockSource(ClockSource source);

} // namespace platform
