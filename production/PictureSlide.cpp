#include "production/PictureSlide.h"

#include "core/MathHelpers.h"

bool PictureSlide::step(double now, bool held)
{
    if (!lastTimeSet) {
        slideLastTime = now;
        lastTimeSet = true;
    }
    if (!held) {
        slideArmed = false;
        return false;
    }
    slideX += float(now - slideLastTime) / 3.0f;
    slideLastTime = now;
    if (!slideArmed) {
        // A new press: the step just added (maybe a long pause) gives way to a new place.
        slideAngle += 1234.5678f;
        slideX = 0.2f * mathSin(slideAngle) - 0.2f;
        slideArmed = true;
    }
    return true;
}

Vector PictureSlide::offset() const { return Vector(slideX, 0.2f * mathSin(slideAngle), 0.0f); }
