#pragma once

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>

class Renderer;

// User clip planes as the effects set them: a plane through three points of the effect's own
// space, carried into world space by a matrix, and bits of CLIPPLANEENABLE switched on or off
// without touching the others (the pending value is read back, so planes another object
// enabled stay as they are).
class ClipPlanes {
public:
    // The plane through the three points, each transformed by space as a point; what lies on
    // the side its normal points to (a·x + b·y + c·z + d >= 0) is kept.
    static Quaternion through(const Vector& p1, const Vector& p2, const Vector& p3, const Matrix& space);
    static void set(Renderer* renderer, int index, const Vector& p1, const Vector& p2, const Vector& p3,
                    const Matrix& space);
    // CLIPPLANEENABLE |= bits, and &= ~bits.
    static void enable(Renderer* renderer, std::uint32_t bits);
    static void disable(Renderer* renderer, std::uint32_t bits);
};
