/*
 * Checks the frames and arcs that ZVMath builds from points, vectors and angles. The usual path is
 * to call a builder that returns 0 on success, then send the local origin and unit axes through
 * the resulting matrix with Origin and Axis, so the tests judge where a frame lies and not which
 * numbers it stores. Bad input is checked by its result code. ASSERT_EQ guards calls whose matrix
 * is read afterwards. The planarity test changes the modeller tolerance, which outlives the test,
 * and so has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "core/ZVModellerTolerance.h"
#include "tests/support/ZVTestSupport.h"

namespace {
constexpr double kFramesTol = 1e-12;
const double kFramesNaN = std::numeric_limits<double>::quiet_NaN();

ZVCoord Axis(const ZVMatrix& m, ZVCoord axis) {
    m.VectorMultiply(axis);
    return axis;
}
}  // namespace

TEST(ZVMathFrames, PlaneRotationsAndPoints) {
    ZVCoord p(1, 0, 5);
    ZVMath::Rotate2DAxis(M_PI / 2, p);
    ExpectNear(p, {0, 1, 5}, kCoordTol);
    EXPECT_NE(p.x(), 0.0);  // not snapped: cos(pi/2) leaves a trace

    ZVCoord q(2, 1, 0);
    ZVMath::Rotate2DAxisOffset(M_PI, q, ZVCoord(1, 1, 0));
    ExpectNear(q, {0, 1, 0}, kCoordTol);

    ZVCoord r;
    ZVMath::PointAtAngleDist(ZVCoord(1, 1, 3), M_PI / 2, 2, r);
    EXPECT_EQ(r, ZVCoord(1, 3, 3));  // stored through SetValues: the cosine's trace snaps away

    ZVCoord v;
    ZVMath::GetOffsetVector(ZVCoord(3, 2, 0), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), v);
    ExpectNear(v, {0, 2, 0}, kCoordTol);

    ZVMatrix front;
    front.SetStandardView(2);
    // The angle is measured within the given view. World z is the front view's own y axis, a
    // quarter turn from its x axis.
    EXPECT_EQ(ZVMath::ComputeAxisAngle(ZVCoord(0, 0, 0), ZVCoord(0, 0, 1), front), ZVMath::PI0_5);
}

TEST(ZVMathFrames, MatrixThreePoints) {
    ZVMatrix m;
    ASSERT_EQ(ZVMath::MatrixThreePoints(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), m), 0);
    EXPECT_TRUE(m.IsIdentity());
    ASSERT_EQ(ZVMath::MatrixThreePoints(ZVCoord(1, 2, 3), ZVCoord(2, 2, 3), ZVCoord(1, 3, 3), m), 0);
    EXPECT_EQ(m.Count(), 3u);
    EXPECT_EQ(m.GetOffset(), ZVCoord(1, 2, 3));

    // The third point need not lie square to x: seen from the origin it is (0, 2, 4), loses its
    // part along x, here world y, and leaves world z as the y axis.
    ASSERT_EQ(m.PlaneMatrix(ZVCoord(1, 1, 1), ZVCoord(1, 3, 1), ZVCoord(1, 3, 5)), 0);
    ExpectNear(Origin(m), {1, 1, 1}, kCoordTol);
    ExpectNear(Axis(m, {1, 0, 0}), {0, 1, 0}, kCoordTol);
    ExpectNear(Axis(m, {0, 1, 0}), {0, 0, 1}, kCoordTol);

    struct Bad {
        const char* what;
        ZVCoord a, b, c;
    };
    const Bad bad[] = {{"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
                       {"origin on x", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}},
                       {"not finite", {kFramesNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        ZVMatrix untouched;
        // Starts from a view stored as one value, so a count still at 1 after the refusal shows
        // that the matrix was not overwritten.
        untouched.SetStandardView(3);
        EXPECT_EQ(ZVMath::MatrixThreePoints(c.a, c.b, c.c, untouched), 29);
        EXPECT_EQ(untouched.Count(), 1u);
    }
}

TEST(ZVMathFrames, MatrixFromVectors) {
    ZVMatrix m;
    ASSERT_EQ(ZVMath::MatrixTwoVectors(ZVCoord(0, 2, 0), ZVCoord(-1, 1, 0), m), 0);
    ExpectNear(Axis(m, {1, 0, 0}), {0, 1, 0}, kCoordTol);
    ExpectNear(Axis(m, {0, 1, 0}), {-1, 0, 0}, kCoordTol);
    EXPECT_EQ(ZVMath::MatrixTwoVectors(ZVCoord(1, 0, 0), ZVCoord(3, 0, 0), m), 29);

    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(1, 2, 3), ZVCoord(1, 2, 8), m), 0);
    EXPECT_EQ(m.Count(), 3u);  // already along z: a pure shift
    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(0, 0, 0), ZVCoord(1, 1, 1), m), 0);
    ExpectNear(Axis(m, {0, 0, 1}), ZVCoord(1, 1, 1) / std::sqrt(3.0), kCoordTol);
    ASSERT_EQ(ZVMath::MatrixVector(ZVCoord(5, 0, 0), ZVCoord(5, -4, 0), m), 0);
    ExpectNear(Axis(m, {0, 0, 1}), {0, -1, 0}, kCoordTol);
    ExpectNear(Origin(m), {5, 0, 0}, kCoordTol);
    // Equal points give no direction. MatrixThreePoints leaves its matrix alone on refusal, but
    // this call resets it to identity: m still held the frame at (5, 0, 0).
    EXPECT_EQ(ZVMath::MatrixVector(ZVCoord(1, 1, 1), ZVCoord(1, 1, 1), m), 29);
    EXPECT_TRUE(m.IsIdentity());
}

TEST(ZVMathFrames, RotateVectorToVector) {
    struct Case {
        const char* what;
        ZVCoord from, to;
    };
    // In the two half turns the cross product of the vectors is zero, so it cannot serve as the
    // rotation axis; another axis square to the vector has to be found.
    const Case cases[] = {{"half turn", {1, 0, 0}, {-1, 0, 0}},
                          {"quarter turn", {1, 0, 0}, {0, 1, 0}},
                          {"obtuse", {1, 0, 0}, {-0.6, 0.8, 0}},
                          {"half turn of z", {0, 0, 1}, {0, 0, -1}},
                          {"general", {0.6, 0, 0.8}, {0, 0.8, -0.6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMatrix m;
        ASSERT_EQ(ZVMath::RotateVectorToVector(c.from, c.to, m), 0);
        ExpectNear(c.from * m, c.to, 1e-12);
        EXPECT_TRUE(m.IsRigidTransform());
    }
    ZVMatrix m;
    EXPECT_EQ(ZVMath::RotateVectorToVector(ZVCoord(), ZVCoord(1, 0, 0), m), 29);
}

TEST(ZVMathFrames, CompareMatricesByTheirZAxes) {
    ZVMatrix identity, front, bottom, tilted;
    front.SetStandardView(2);
    bottom.SetStandardView(4);
    tilted.Rotate(0.3, 0, 0);
    // The result classes the two z axes: 1 for the same direction, -1 for opposite, 2 for
    // perpendicular, 0 for another tilt. Front sends z to -y, bottom sends it to -z, and tilted
    // leans it by 0.3 radians.
    EXPECT_EQ(ZVMath::CompareMatrices(identity, identity), 1);
    EXPECT_EQ(ZVMath::CompareMatrices(identity, front), 2);
    EXPECT_EQ(ZVMath::CompareMatrices(identity, bottom), -1);
    EXPECT_EQ(ZVMath::CompareMatrices(identity, tilted), 0);
}

TEST(ZVMathFrames, CircleCentresThroughTwoPoints) {
    ZVCoord c1, c2;
    // The centres lie on the perpendicular through the chord's midpoint, at height sqrt(r*r - h*h)
    // with h half the chord. With r = h = 1 both fall on the midpoint, r = 0.9 cannot span the
    // chord, and r = sqrt(2) gives a height of 1 to either side.
    ASSERT_EQ(ZVMath::GenerateArc2P(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), 1, c1, c2), 0);
    EXPECT_EQ(c1, ZVCoord(1, 0, 0));
    EXPECT_EQ(c2, ZVCoord(1, 0, 0));
    EXPECT_EQ(ZVMath::GenerateArc2P(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), 0.9, c1, c2), 29);
    ASSERT_EQ(ZVMath::GenerateArc2P(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), std::sqrt(2.0), c1, c2), 0);
    ExpectNear(c1, {1, -1, 0}, kCoordTol);
    ExpectNear(c2, {1, 1, 0}, kCoordTol);
    EXPECT_EQ(ZVMath::GenerateArc2P(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), kFramesNaN, c1, c2), 29);
}

TEST(ZVMathFrames, CircleThroughThreePoints) {
    struct Case {
        const char* what;
        ZVCoord p1, p2, p3;
        double r;
        ZVCoord centre, xAxis, zAxis;
    };
    // The x axis runs from the centre to the first point, and z follows the order of the points by
    // the right-hand rule. In the vertical case the first two lie at (0, -2, 0) and (0, 0, -2)
    // from the centre; their cross product (4, 0, 0) gives z = (1, 0, 0).
    const Case cases[] = {
        {"counter-clockwise", {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"clockwise", {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {"shifted in a vertical plane", {5, 2, 4}, {5, 4, 2}, {5, 6, 4}, 2, {5, 4, 4}, {0, -1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double r = 0;
        ZVMatrix m;
        ASSERT_EQ(ZVMath::CircleThreePoints(c.p1, c.p2, c.p3, r, m), 0);
        EXPECT_NEAR(r, c.r, kFramesTol);
        ExpectNear(Origin(m), c.centre, kCoordTol);
        ExpectNear(Axis(m, {1, 0, 0}), c.xAxis, kCoordTol);
        ExpectNear(Axis(m, {0, 0, 1}), c.zAxis, kCoordTol);
    }
    double r = 0;
    ZVMatrix m;
    EXPECT_EQ(ZVMath::CircleThreePoints(ZVCoord(1, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), r, m), 1);
    EXPECT_EQ(ZVMath::CircleThreePoints(ZVCoord(0, 0, 0), ZVCoord(1, 1, 1), ZVCoord(2, 2, 2), r, m), 2);
    EXPECT_EQ(ZVMath::CircleThreePoints(ZVCoord(kFramesNaN, 0, 0), ZVCoord(1, 1, 1), ZVCoord(2, 0, 2), r, m),
              29);
}

TEST(ZVMathFrames, ArcThroughThreePointsEndsAtTheThird) {
    double r = 0, start = -1, end = -1;
    ZVMatrix m;
    ASSERT_EQ(ZVMath::ArcThreePoints(ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), ZVCoord(-1, 0, 0), r, start, end, m),
              0);
    EXPECT_EQ(start, 0.0);
    EXPECT_NEAR(end, M_PI, kFramesTol);
    // The end is the third point's angle in a frame whose x axis passes through the first. Here
    // the points stand at 0, pi and 1.5 pi, counter-clockwise, so the arc covers three quarters of
    // a turn.
    ASSERT_EQ(
        ZVMath::ArcThreePoints(ZVCoord(1, 0, 0), ZVCoord(-1, 0, 0), ZVCoord(0, -1, 0), r, start, end, m), 0);
    EXPECT_NEAR(end, 1.5 * M_PI, kFramesTol);
    EXPECT_EQ(ZVMath::ArcThreePoints(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(2, 0, 0), r, start, end, m),
              2);
}

TEST(ZVMathFrames, PlanarityUsesTheModellerTolerance) {
    std::vector<ZVCoord> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_TRUE(ZVMath::IsPlanar(square));
    square[2].z(2e-6);  // beyond the default 1e-6
    EXPECT_FALSE(ZVMath::IsPlanar(square));
    square[2].z(5e-7);
    EXPECT_TRUE(ZVMath::IsPlanar(square));

    // The old value is kept so that later tests see it again. The check made at 1e-7 is an EXPECT,
    // which lets the test reach the restoring call even when that check fails.
    const double old = ZVModellerTolerance::SPAresabs();
    ASSERT_TRUE(ZVModellerTolerance::SetCoincidenceTolerance(1e-7));
    EXPECT_FALSE(ZVMath::IsPlanar(square));
    ASSERT_TRUE(ZVModellerTolerance::SetCoincidenceTolerance(old));
    EXPECT_FALSE(ZVModellerTolerance::SetCoincidenceTolerance(-1));
    EXPECT_FALSE(ZVModellerTolerance::SetCoincidenceTolerance(kFramesNaN));
    EXPECT_EQ(ZVModellerTolerance::SPAresabs(), old);

    const std::vector<ZVCoord> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    EXPECT_TRUE(ZVMath::IsPlanar(line));
    EXPECT_TRUE(ZVMath::IsPlanar(std::vector<ZVCoord>{{0, 0, 0}, {0, 0, 5}, {1, 2, 3}}));
}

// The tangent arc leaves the tangent point along the tangent and ends at the end point, with a
// positive radius, whichever side of the tangent the end lies on; the plane keeps the arc in it.
TEST(ZVMathFrames, GenArcTanPosLeavesAlongTheTangentAndEndsAtTheEnd) {
    struct Case {
        const char* what;
        bool threeD;
        ZVCoord p, e, t;
        double radius;
    };
    // The expected radius is d*d / (2*h), with d the distance to the end and h its offset from the
    // tangent's line. From (2, 3) to (4, 1), d*d = 8 and h = 2 give 2; the depth 9 takes no part.
    const Case cases[] = {
        {"end left of the tangent", false, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, 1.0},
        // The fault mended: the formula gave a negative radius and an arc that did not leave P along T.
        {"end right of the tangent", false, {0, 0, 0}, {1, -1, 0}, {1, 0, 0}, 1.0},
        {"end right, off the plane's depth", false, {2, 3, 4}, {4, 1, 9}, {0, -1, 0}, 2.0},
        {"3D, the end above the tangent", true, {0, 0, 0}, {1, 0, 1}, {1, 0, 0}, 1.0},
        {"3D, the end below the tangent", true, {0, 0, 0}, {1, 0, -1}, {1, 0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The matrix goes in as the working plane and comes back as the arc's own frame, centred
        // on the circle, so each case needs a fresh one.
        ZVMatrix plane;
        double r = 0, start = 0, sweep = 0;
        ASSERT_EQ(ZVMath::GenArcTanPos(c.threeD, c.p, c.e, c.t, plane, r, start, sweep), 0);
        EXPECT_NEAR(r, c.radius, kFramesTol);
        const auto at = [&](double a) {
            ZVCoord q(r * std::cos(a), r * std::sin(a), 0);
            plane.Multiply(q);
            return q;
        };
        ZVCoord expectedStart = c.p, expectedEnd = c.e;
        if (!c.threeD) expectedEnd.z(c.p.z());  // the end is taken to the tangent point's depth
        ExpectNear(at(start), expectedStart, 1e-9);
        ExpectNear(at(start + sweep), expectedEnd, 1e-9);
        // The derivative of (cos a, sin a) is the way the arc runs as the angle rises.
        // VectorMultiply keeps the plane's offset out of it, and its unit length is why the
        // tangent is normalized before the comparison.
        ZVCoord leaving(-std::sin(start), std::cos(start), 0);
        plane.VectorMultiply(leaving);
        ZVCoord along = c.t;
        along.Normalize();
        ExpectNear(leaving, along, 1e-9);
    }
}

TEST(ZVMathFrames, GenArcTanPosRefusesAnEndOnTheTangentLine) {
    ZVMatrix plane;
    double r = 0, s = 0, w = 0;
    EXPECT_EQ(ZVMath::GenArcTanPos(false, {0, 0, 0}, {5, 0, 0}, {1, 0, 0}, plane, r, s, w), 3116);
    EXPECT_EQ(ZVMath::GenArcTanPos(true, {0, 0, 0}, {-2, 0, 0}, {1, 0, 0}, plane, r, s, w), 3116);
    // The tangent along the plane's normal has no direction in the plane.
    ZVMatrix top;
    EXPECT_EQ(ZVMath::GenArcTanPos(false, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, top, r, s, w), 10522);
    // In the plane the end falls on the tangent's line (it differs only in depth).
    ZVMatrix flat;
    EXPECT_EQ(ZVMath::GenArcTanPos(false, {0, 0, 0}, {3, 0, 2}, {1, 0, 0}, flat, r, s, w), 10522);
    EXPECT_EQ(ZVMath::GenArcTanPos(false, {0, 0, 0}, {kFramesNaN, 0, 0}, {1, 0, 0}, flat, r, s, w), 3116);
}
