/*
 * Steps a wrapping shot counter on one edge of a held note, and the latch makes a long hold count
 * once.
 */
#include "production/ShotCounter.h"

void advanceShot(ShotCounter& counter, bool held, ShotEdge edge, int shotCount)
{
    const auto step = [&] {
        counter.shot += 1;
        // With shotCount 4, a step from shot 3 gives 4, which is over 3, so the count goes back to
        // 0.
        if (counter.shot > shotCount - 1)
            counter.shot = 0;
    };
    if (edge == ShotEdge::Press) {
        if (counter.latch && !held)
            counter.latch = false;
        if (!counter.latch && held) {
            step();
            counter.latch = true;
        }
    } else {
        // On the release edge, holding only sets the latch; the step comes in the first call after
        // the note is let go.
        if (counter.latch && !held) {
            step();
            counter.latch = false;
        }
        if (!counter.latch && held)
            counter.latch = true;
    }
}
