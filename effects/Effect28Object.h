#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/Vector.h"
#include "effects/Effect28Particle.h"
#include "effects/Effect28QuadPoly.h"

// The invisible sheet of Effect28: its quads, their corner points (row by row, row r and
// column c at r x (columns + 1) + c) and the particles' pins.
class Effect28Object : public Object {
public:
    // (columns + 1) x (rows + 1) points at the origin and columns x rows quads with their
    // corners, quad (r, c) at columns x r + c.
    void build(int columns, int rows);
    // Where a pin lies on the current points: between K1-K2 and K4-K3 by u, then by v.
    Vector pinPosition(const Effect28Particle& pin) const;

    Array<Effect28QuadPoly> quads;
    Array<Vector> points;
    Array<Effect28Particle> pins;
};
