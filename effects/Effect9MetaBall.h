#pragma once

#include "core/Color.h"
#include "core/Object.h"
#include "core/Vector.h"

// One ball of the metaball surface: its centre in lattice units and in field units, its
// strength and its colour.
class Effect9MetaBall : public Object {
public:
    Effect9MetaBall();
    ~Effect9MetaBall() override;

    Vector position;
    Vector fieldPosition;
    float strength = 1.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
};
