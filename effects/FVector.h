#pragma once

#include "core/Vector.h"

// One node of a mass-spring simulation: where it is, the force gathered in the current step,
// and how fast it moves.
struct FVector {
    Vector position;
    Vector force;
    Vector velocity;
};
