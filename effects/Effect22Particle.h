#pragma once

#include "effects/common/SteppedParticle.h"

// A bubble of the bubble stream.
class Effect22Particle : public SteppedParticle {
public:
    // Seconds a bubble lives.
    static constexpr double kLifetime = 7.0;

    // One 10 ms step: a bubble that has lived a step rises (faster each step) and is done
    // once its age passes 7 s. Then it ages.
    void step();
};
