/*
 * Computes a fade's done fraction at a time, flagging arrival.
 */
#include "modes/PresentationFade.h"

namespace PresentationFade {

float fraction(float start, float duration, double now, bool& arrived)
{
    float t = duration <= 1e-7f ? 1.0f : float((now - double(start)) / double(duration));
    arrived = t >= 0.9999999f;
    if (arrived)
        t = 1.0f;
    return t;
}

} // namespace PresentationFade
