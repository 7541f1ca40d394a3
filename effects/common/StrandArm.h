#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/Vector.h"

// One strand of the strand effects: a chain of points whose first segment the effect places
// and whose further segments follow the segment before them with a lag.
class StrandArm : public Object {
public:
    // Points 2.. in order: each segment's direction turns from the previous segment's towards
    // where its point lies now by the stiffness (0..1), is normalised and laid at
    // segmentLength from the point before (already moved). Fewer than three points: nothing
    // moves. A zero-length direction normalises to (0, 1, 0).
    void followChain(float stiffness, float segmentLength);

    Array<Vector> points;
};
