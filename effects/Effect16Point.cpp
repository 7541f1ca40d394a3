/*
 * Makes one random spot: centre and hidden base size from randomUnit draws.
 */
#include "effects/Effect16Point.h"

#include "core/MathHelpers.h"

Effect16Point Effect16Point::drawn()
{
    Effect16Point point;
    point.x = randomUnit();
    point.y = randomUnit();
    point.baseSize = randomUnit() * 0.2f - 0.5f;
    point.size = point.baseSize;
    return point;
}
