#pragma once

#include "core/Object.h"
#include "core/Vector.h"

// One speck of camera dust: its fixed place in the box (each axis -1..1, a fraction of the
// box's half side) and its own random value for its size.
class Effect47Particle : public Object {
public:
    Vector direction;
    float random = 0.0f;
};
