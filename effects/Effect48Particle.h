#pragma once

#include "core/Color.h"
#include "core/Object.h"
#include "core/Vector.h"

#include <cstdint>

// One slot of the particle fields' simulation. A slot at PARKED is free; every slot, free or
// not, is stepped, and its life counts the steps since the last init or clear (+1 forward, -1
// backward), the same for all slots.
class Effect48Particle : public Object {
public:
    // Each axis of a free slot's position.
    static constexpr float kParked = -1000000.0f;

    void park() { position.set(kParked, kParked, kParked); }

    Vector position;
    // Half the side of the drawn square before the effect's size factor.
    float size = 0.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t life = 0;
    // World units per step.
    Vector velocity;
};
