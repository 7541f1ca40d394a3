#pragma once

// The presentation's fades: a value going from `from` to `to` over `duration` seconds from
// `start`, on the presentation clock. A duration of 1e-7 or less is there at once; once the
// fraction reaches 0.9999999 the fade has arrived and `from` takes the target. Before its start
// the value lies on the far side of `from` (nothing clamps it).
namespace PresentationFade {

// The fraction done at `now` (1 once arrived); sets arrived.
float fraction(float start, float duration, double now, bool& arrived);

} // namespace PresentationFade

template <typename T>
struct Fade {
    T from;
    T to;
    float start = 0.0f;
    float duration = 0.0f;

    void set(const T& value)
    {
        from = to = value;
        start = duration = 0.0f;
    }
    // The value at `now`; an arrived fade keeps its target as its new start value.
    T advance(double now)
    {
        bool arrived = false;
        const float t = PresentationFade::fraction(start, duration, now, arrived);
        if (arrived)
            from = to;
        return from + (to - from) * t;
    }
};
