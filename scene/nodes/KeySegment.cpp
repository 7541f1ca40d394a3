#include "scene/nodes/KeySegment.h"

#include "core/MathHelpers.h"
#include "scene/nodes/OneTimer.h"

float interpolatorTime(OneTimer* timer, float t)
{
    if (timer)
        t = timer->getFraction();
    return mathFrac(t);
}

KeySegment findKeySegment(const float* keys, int n, float t, std::int32_t& cachedSegment)
{
    KeySegment segment;
    if (n <= 0 || !keys)
        return segment;
    if (cachedSegment < 0)
        cachedSegment = 0;
    int s = cachedSegment % n;
    cachedSegment = s;
    // n + 1 tries from the cached segment visit every segment once; the first one again only
    // after wrapping, where it can no longer count as the last key.
    for (int tries = 0; tries <= n; ++tries, ++s) {
        int i = s % n;
        int j = (s + 1) % n;
        float t0 = keys[i];
        float t1 = keys[j];
        if (s == n - 1) {
            t1 = 1.0f;
            j = i;
        }
        if (t0 <= t && t < t1) {
            segment.found = true;
            segment.first = i;
            segment.second = j;
            segment.weight = (double(t) - double(t0)) / (double(t1) - double(t0));
            cachedSegment = s;
            return segment;
        }
    }
    return segment;
}
