#pragma once
// Comparisons shared by the modeller layer's tests.
#include <gtest/gtest.h>

#include "core/ZVCoord.h"
#include "core/ZVModellerTolerance.h"

inline double Resabs() {
    return ZVModellerTolerance::SPAresabs();
}

inline void ExpectNear(const ZVCoord& got, const ZVCoord& want, double tol) {
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}
