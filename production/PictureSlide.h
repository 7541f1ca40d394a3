#pragma once

#include "core/Vector.h"

// Where Part9's framed picture stands on the screen. While note 14 is held the picture moves
// right by one unit per three seconds of part time; every new press puts it at a new place,
// x in [-0.4, 0] and y = 0.2 sin(angle), the angle moved on by 1234.5678 each time. The state
// lives for the whole run.
struct PictureSlide {
    float slideAngle = 0.0f;
    float slideX = 0.0f;
    bool slideArmed = false;
    // slideLastTime is set the first time the picture step is reached.
    bool lastTimeSet = false;
    double slideLastTime = 0.0;

    // The picture step at part time `now`: the first call only fixes the last time. Then,
    // while held: the slide since the last step, and a new place on a new press; returns
    // whether the picture is drawn. Not held: the next press re-places it.
    bool step(double now, bool held);
    // The picture's translation (x, 0.2 sin(angle), 0).
    Vector offset() const;
};
