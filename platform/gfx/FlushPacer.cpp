/*
 * Paces glFlush: afterDraw flushes once intervalMs has passed since the time afterDraw or flushed
 * last recorded.
 */
#include "platform/gfx/FlushPacer.h"

#include <epoxy/gl.h>

namespace platform {

bool FlushPacer::afterDraw()
{
    if (intervalMs <= 0.0)
        return false;
    const auto now = std::chrono::steady_clock::now();
    // Compared in fractional milliseconds, so an interval such as 0.5 works.
    if (std::chrono::duration<double, std::milli>(now - last).count() < intervalMs)
        return false;
    glFlush();
    last = now;
    return true;
}

void FlushPacer::flushed() { last = std::chrono::steady_clock::now(); }

} // namespace platform
