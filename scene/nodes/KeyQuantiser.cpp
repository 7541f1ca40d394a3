#include "scene/nodes/KeyQuantiser.h"

#include <cmath>

namespace keyQuantiser {

namespace {

// The single-precision value of 1/255.
constexpr float kOneOver255 = 0.003921568859368563f;

float& axis(Vector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
float axis(const Vector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// With this step and base the quotient lies within +-127.5; the clamp only guards rounding
// at the ends and values that are no numbers.
std::int8_t encodeAxis(float difference, float base, float step)
{
    if (step == 0.0f)
        return 0;
    const float q = (difference - base) / step;
    if (!(q > -128.0f && q < 128.0f))
        return 0;
    const int b = int(q);
    return std::int8_t(b < -127 ? -127 : b > 127 ? 127 : b);
}

} // namespace

// Never inlined: one copy of the arithmetic for the writer and the reader, whatever the
// compiler would contract at each call.
__attribute__((noinline)) float decodeAxis(float previous, float base, float step, std::int8_t b)
{
    const float offset = base + float(b) * step;
    return previous + offset;
}

void encodeKey(const Vector* target, Vector* previous, int n, Key& key)
{
    for (int a = 0; a < 3; ++a) {
        float low = 65535.0f, high = -65535.0f;
        for (int j = 0; j < n; ++j) {
            const float d = axis(target[j], a) - axis(previous[j], a);
            if (d < low)
                low = d;
            if (d > high)
                high = d;
        }
        const float step = (high - low) * kOneOver255;
        const float base = (high + low) * 0.5f;
        axis(key.step, a) = step;
        axis(key.base, a) = base;
        for (int j = 0; j < n; ++j) {
            const std::int8_t b = encodeAxis(axis(target[j], a) - axis(previous[j], a), base, step);
            key.bytes[3 * j + a] = b;
            axis(previous[j], a) = decodeAxis(axis(previous[j], a), base, step, b);
        }
    }
}

void decodeKey(const Vector* previous, Vector* next, int n, const Key& key)
{
    for (int j = 0; j < n; ++j)
        for (int a = 0; a < 3; ++a)
            axis(next[j], a) = decodeAxis(axis(previous[j], a), axis(key.base, a), axis(key.step, a), key.bytes[3 * j + a]);
}

} // namespace keyQuantiser
