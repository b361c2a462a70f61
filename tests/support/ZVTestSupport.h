#pragma once
// What the tests of every layer share: tolerances by name, coordinates compared within one, and
// frames that differ from the world in every coordinate. Beside it: ZVScratchFolder.h (a folder
// per test), ZVTestHost.h and ZVHeadlessFixture.h (the host of tests below the application layer
// and the fixture on it), ZVAppFixture.h (the same for the application layer), ZVStreamImage.h
// (stored images for round trips), ZVPartFixture.h (the scratch document of the model tests) and
// ZVInContextFixture.h (three parts shown in each other).
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

#include <gtest/gtest.h>

// Arithmetic on values near 1 that should be exact but for rounding: a few units in the last place.
inline constexpr double kCoordTol = 1e-12;
// Results of geometric constructions, projections and iterations on values near 1.
inline constexpr double kGeomTol = 1e-9;

// Within `tol` in every coordinate.
inline void ExpectNear(const ZVCoord& got, const ZVCoord& want, double tol = kGeomTol) {
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}

// Within kGeomTol of each other, the failure naming what was compared and both points.
inline void ExpectNear(const ZVCoord& got, const ZVCoord& want, const char* what) {
    EXPECT_NEAR((got - want).Magnitude(), 0.0, kGeomTol)
        << what << ": got " << got.x() << " " << got.y() << " " << got.z() << ", want " << want.x() << " "
        << want.y() << " " << want.z();
}

// Turned about all three axes and moved off the origin.
inline ZVMatrix TiltedFrame() {
    ZVMatrix m;
    m.Rotate(0.3, 0.7, 1.1);
    m.Translate(ZVCoord(4, -2, 1.5));
    return m;
}

// Row vectors: a diagonal scale, then a translation.
inline ZVMatrix Scaling(double sx, double sy, double sz, const ZVCoord& move = ZVCoord(0, 0, 0)) {
    const double m[4][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {move.x(), move.y(), move.z(), 1}};
    return ZVMatrix(m);
}

// The origin of a frame, and its Z axis made unit.
inline ZVCoord Origin(const ZVMatrix& m) {
    ZVCoord p(0, 0, 0);
    m.Multiply(p);
    return p;
}
inline ZVCoord Axis(const ZVMatrix& m) {
    ZVCoord v(0, 0, 1);
    m.VectorMultiply(v);
    v.Normalize();
    return v;
}
