#pragma once

#include <cstdint>
#include <cstring>

namespace platform {

// Float states travel as their bit patterns in the 32-bit state values.
inline float bitsToFloat(uint32_t v)
{
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

inline uint32_t floatToBits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// 0xAARRGGBB as r, g, b, a in 0..1.
inline void argbToFloat(uint32_t c, float* out)
{
    out[0] = ((c >> 16) & 255) / 255.0f;
    out[1] = ((c >> 8) & 255) / 255.0f;
    out[2] = (c & 255) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

} // namespace platform
