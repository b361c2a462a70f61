#pragma once
// What the curve entity tests share: point comparison, a tilted frame, a scaling matrix, world points
// and distances of a curve, and the matrix block that an identity-placed entity exports first.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVEntity.h"

#include <gtest/gtest.h>

#include <string>

inline void ExpectNear(const ZVCoord& a, const ZVCoord& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// A turned and moved frame, so that local and world differ in every coordinate.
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

inline ZVCoord World(const ZVEntity& e, double t) {
    ZVCoord p;
    EXPECT_LE(e.Evaluate(false, false, 1, t, nullptr, &p), 0);
    return p;
}

// Distance from p to the nearest point of the curve (no extension).
inline double DistanceTo(const ZVEntity& e, const ZVCoord& p) {
    ZVCoord out;
    int segment = 1;
    double t = 0, dist = 0;
    (void)e.NearPt(p, true, out, segment, t, dist, false, false, nullptr, nullptr);
    return (out - p).Magnitude();
}

// The block an entity with an identity matrix exports before its statement, at three decimals.
inline const std::string kIdentityMatrixBlock =
    "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1.000, 0.000, 0.000, \\\n"
    "                      0.000, 1.000, 0.000, \\\n"
    "                      0.000, 0.000, 1.000, \\\n"
    "                      0.000, 0.000, 0.000}\nMATRIXA 9, adValues\n\n";
