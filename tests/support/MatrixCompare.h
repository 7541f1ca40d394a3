#pragma once

#include "core/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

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
