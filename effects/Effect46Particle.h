#pragma once

#include "core/Object.h"
#include "core/Vector.h"

#include <cstdint>

// One slot of the cyclotron: where the particle is, the frames it has left, whether it is in
// flight, and its size.
class Effect46Particle : public Object {
public:
    Vector position;
    std::int32_t life = 0;
    bool active = false;
    float size = 0.0f;
};
