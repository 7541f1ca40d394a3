#pragma once

#include "effects/common/SteppedParticle.h"

// A spark of the fountain.
class Effect19Particle : public SteppedParticle {
public:
    // At most this much red, green and blue left: the spark has faded.
    static constexpr float kFaded = 0.02f;
    static constexpr float kFade = 0.98f;

    // One 10 ms step: a spark that has lived a step moves, falls and fades (colour times
    // 0.98); it is done once red, green and blue are all at most 0.02. Then it ages.
    void step();
};
