/*
 * Counts fixed simulation steps against a clock, setting the mark on first use.
 */
#include "effects/common/FixedStepPacer.h"

void FixedStepPacer::start(double time)
{
    if (started)
        return;
    lastStepTime = time;
    started = true;
}

int FixedStepPacer::advance(double& clock, double dt, bool running)
{
    start(clock);
    if (!running)
        return 0;
    clock += dt;
    return stepsDue(clock);
}

int FixedStepPacer::stepsDue(double time)
{
    const float elapsed = float(time - lastStepTime);
    if (!(elapsed > step))
        return 0;
    // The count is truncated: step 1/60 with elapsed 0.04 gives 2, and the remainder is dropped.
    const int steps = int(elapsed / step);
    lastStepTime = time;
    return steps;
}
