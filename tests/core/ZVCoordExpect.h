#pragma once
// Component-wise comparison of coordinates for the core tests.
#include <gtest/gtest.h>

#include "core/ZVCoord.h"

inline constexpr double kCoordTol = 1e-12;

inline void ExpectNear(const ZVCoord& got, const ZVCoord& want, double tol = kCoordTol) {
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}
