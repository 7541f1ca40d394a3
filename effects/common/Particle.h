#pragma once

#include "core/Color.h"
#include "core/Object.h"
#include "core/Vector.h"

#include <cstdint>

// One camera-facing square of a Particles set: its centre (in the coordinates of the world
// transform the set is drawn with), the colour of its four corners, its turn about the
// viewing axis (radians), half its side and the index of the set's material it draws with.
class Particle : public Object {
public:
    std::int32_t material = 0;
    Vector position;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    float size = 0.0f;
};
