#pragma once
// What the wireframe query tests share: a point comparison with a named tolerance and a frame that
// differs from the world in every coordinate.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <gtest/gtest.h>

namespace wire_test {

inline void ExpectNear(const ZVCoord& a, const ZVCoord& b, double tol) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// Tilted about all three axes and moved off the origin.
inline ZVMatrix TiltedFrame() {
    ZVMatrix m;
    m.Rotate(0.3, 0.7, 1.1);
    m.Translate(ZVCoord(4, -2, 1.5));
    return m;
}

}  // namespace wire_test
