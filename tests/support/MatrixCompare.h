#pragma once

#include "core/Matrix.h"
#include "core/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

constexpr float kQuarterTurn = 1.5707963f;

// Each coordinate within the tolerance; `what` names the check in a failure.
inline void expectNear(const Vector& actual, const Vector& expected, const std::string& what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
inline void expectVector(const Vector& v, float x, float y, float z, float tolerance = 1e-5f)
{
    expectNear(v, Vector(x, y, z), "", tolerance);
}

// The two matrices agree entry by entry within the tolerance.
inline ::testing::AssertionResult sameMatrix(const Matrix& a, const Matrix& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "m[" << r << "][" << c << "] " << a.m[r][c] << " vs " << b.m[r][c];
    return ::testing::AssertionSuccess();
}
