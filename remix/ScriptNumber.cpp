/*
 * Each ScriptNumber conversion does its own rounding or scaling, then saturates through toInteger.
 */
#include "remix/ScriptNumber.h"

#include <cmath>
#include <limits>

namespace {

// For int: NaN gives 0, -3e9 gives INT_MIN, 3e9 gives INT_MAX, and 2.9 gives 2.
template <class Int>
Int toInteger(double v)
{
    if (std::isnan(v))
        return 0;
    // The ends of Int as doubles: the lower one exactly, the upper one its successor.
    const double lowest = double(std::numeric_limits<Int>::min());
    const double beyond = -lowest;
    if (v <= lowest)
        return std::numeric_limits<Int>::min();
    if (v >= beyond)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

} // namespace

int ScriptNumber::rounded(float v)
{
    // The half is added in float before widening to double.
    return toInteger<int>(double(v + 0.5f));
}

int ScriptNumber::nearest(float v)
{
    return toInteger<int>(std::floor(double(v + 0.5f)));
}

int ScriptNumber::truncated(double v)
{
    return toInteger<int>(v);
}

std::int64_t ScriptNumber::frames(float seconds)
{
    // 1.5 seconds gives 66150 frames.
    return toInteger<std::int64_t>(double(seconds) * 44100.0);
}
