#pragma once
// What the curve entity tests share: points compared coordinate by coordinate within a tolerance.
#include "core/ZVCoord.h"

#include <gtest/gtest.h>

inline void ExpectNear(const ZVCoord& a, const ZVCoord& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}
