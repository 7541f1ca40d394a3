#pragma once

#include "core/Vector.h"

// The game mode's motion, as plain functions of its clock (seconds, as a float).
namespace GameMotion {

constexpr int kCopies = 8;
constexpr int kParticleCount = 2000;
// The particles drift in a cube of this half side around the origin.
constexpr float kParticleReach = 500.0f;

// The circling light: (-200, 0, 0) turned by rotationX(t / 3.33) x rotationY(t / 5), so it goes
// round the y axis at radius 200 with y = 0.
Vector lightPosition(float t);

// Copy i (0..7) of the scene: (100 sin(t / 3 + i), 100 cos(t / 3 + i), 100 sin(t / 2.34 + 1.4 i)).
Vector copyPosition(float t, int i);

// One render call's drift of a particle: x falls by speed, and past -reach (strictly below)
// it re-enters at +reach with y and z kept.
void drift(Vector& position, float speed);

} // namespace GameMotion
