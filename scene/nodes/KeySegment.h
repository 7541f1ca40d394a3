#pragma once

#include <cstdint>

class OneTimer;

// The pair of keys an interpolator blends at one time, and how far between them it is.
// On the last key both indices name it, so its value holds to the end of the cycle.
struct KeySegment {
    bool found = false;
    int first = 0;
    int second = 0;
    double weight = 0.0;
};

// The time an interpolator evaluates at: its timer's fraction when it has a timer, else t;
// then the signed fractional part of that.
float interpolatorTime(OneTimer* timer, float t);

// Finds the segment k[i] <= t < k[i + 1] (the last key runs to 1.0) among n ascending keys,
// starting at the segment found last, so that a time moving forward takes a step or two.
// No segment (no keys, or t before the first key) gives found == false.
KeySegment findKeySegment(const float* keys, int n, float t, std::int32_t& cachedSegment);
