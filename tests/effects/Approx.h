#pragma once

#include "core/Matrix.h"
#include "core/Vector.h"

#include <cmath>

// Matrices and vectors compared within a tolerance, for effects whose motion and placement are
// checked against formulas.
namespace approx {

inline bool near(const Matrix& a, const Matrix& b, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance)
                return false;
    return true;
}

inline bool near(const Vector& a, const Vector& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

} // namespace approx
