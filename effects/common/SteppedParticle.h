#pragma once

#include "core/Color.h"
#include "core/Object.h"
#include "core/Vector.h"

#include <cstdint>

class Particle;

// A particle record of the effects that simulate in fixed 10 ms steps: what it draws as
// (position, colour, material, size, angle), its age in seconds since release, and its
// velocity and acceleration per step.
class SteppedParticle : public Object {
public:
    static constexpr double kStep = 0.01;

    // A record that has lived a step already moves: position += velocity, then velocity +=
    // acceleration; a fresh one (age 0) stays where it was released. Returns whether it moved.
    // The age is left to the caller, which adds kStep after its own rules.
    bool move();
    // Material, position, colour, angle and size into a particle of the drawing set.
    void copyTo(Particle& particle) const;

    Vector position;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t material = 0;
    float size = 0.0f;
    float angle = 0.0f;
    double age = 0.0;
    Vector velocity;
    Vector acceleration;
    // Faded or expired.
    bool done = false;
};
