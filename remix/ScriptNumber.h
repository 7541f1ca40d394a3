#pragma once

#include <cstdint>

// How script numbers become integers.
struct ScriptNumber {
    // v + 0.5 truncated toward zero (so -0.7 gives 0 and 2.5 gives 3); beyond the int range
    // the nearest end of it, and a NaN 0, so that no script number converts out of range.
    static int rounded(float v);
    // The nearest integer (halves up): floor(v + 0.5), saturating like rounded. The same as
    // rounded from -0.5 on; below it negative, where rounded truncates toward 0 (-1 gives 0).
    // Slot numbers are checked with it, so that a written -1 is refused, not taken as 0.
    static int nearest(float v);
    // v truncated toward zero, saturating like rounded (the handlers' int(...) of a sum).
    static int truncated(double v);
    // Seconds as music frames (44,100 a second), truncated toward zero; saturating like
    // rounded.
    static std::int64_t frames(float seconds);
};
