#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

// A count at one rate as the count at another: a file's frames as output frames, nanoseconds
// as frames and back. Whole units, rounded toward zero. The whole seconds and the rest are
// scaled apart, so that days of nanoseconds at 384,000 Hz do not overflow, and it is exact.
inline std::int64_t scaleToRate(std::int64_t count, std::int64_t fromRate, std::int64_t toRate)
{
    return count / fromRate * toRate + count % fromRate * toRate / fromRate;
}

// Seconds as frames at rate, to the nearest frame.
inline std::int64_t framesOfSeconds(double seconds, std::int64_t rate)
{
    return std::llround(seconds * double(rate));
}

} // namespace platform
