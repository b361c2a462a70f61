/*
 * Fits NURBS curves through points and proves the fits by evaluating them back at those points.
 * Parametrize gives the parameter of each point and must be handed the same points and degree as
 * the fit, because its spacing rule changes with the degree. A fit returns 0 and replaces the
 * knots and controls passed in, or returns -1 and leaves both as they were. The linear solver,
 * Decompose followed by Solve, is checked apart from the fits by multiplying its answer back
 * through the original matrix.
 */
#include "core/curves/ZVNurbsFit.h"

#include "tests/support/ZVTestSupport.h"
#include "core/curves/ZVNurbsMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kFitTol = 1e-9;

// The trailing nulls ask for no derivatives and no cached span. EXPECT is needed here because a
// fatal ASSERT only compiles in a function returning void.
ZVCoord At(int p, const std::vector<double>& knots, const std::vector<ZVCoor4D>& controls, double u) {
    ZVCoord pt;
    EXPECT_EQ(ZVNurbsMath::Evaluate(p, knots, controls, u, &pt, nullptr, nullptr, nullptr, nullptr), 0);
    return pt;
}

}  // namespace

// The chords are 1 and 4. At degree 6 the middle parameter is the chord share, 1 / 5 = 0.2; at
// degree 7 the square roots 1 and 2 are shared out instead, giving 1 / 3. The returned length
// stays the plain chord sum 5 under both rules.
TEST(ZVNurbsFit, ParametersFollowChordsCentripetalFromDegreeSeven) {
    const std::vector<ZVCoord> pts = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}};
    std::vector<double> u;
    double length = 0;
    ZVNurbsFit::Parametrize(pts, 6, u, length);
    EXPECT_NEAR(u[1], 0.2, kFitTol);
    EXPECT_NEAR(length, 5, kFitTol);
    ZVNurbsFit::Parametrize(pts, 7, u, length);
    EXPECT_NEAR(u[1], 1 / 3.0, kFitTol);
    EXPECT_NEAR(length, 5, kFitTol);
    // Coincident points have no total length to divide by, so the parameters fall back to even
    // steps.
    ZVNurbsFit::Parametrize({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 3, u, length);
    EXPECT_EQ(u, (std::vector<double>{0, 1 / 3.0, 2 / 3.0, 1}));
}

TEST(ZVNurbsFit, OpenInterpolationPassesThroughTheFitPoints) {
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
    // Degree 2 through three points: no interior knot.
    ASSERT_EQ(ZVNurbsFit::Open({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 2, knots, controls), 0);
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    // The chords 1 and 2 put the middle fit point at 1 / 3.
    ExpectNear(At(2, knots, controls, 1 / 3.0), ZVCoord(1, 0, 0), kFitTol);

    // Collinear fit points keep every control on their line.
    const std::vector<ZVCoord> line = {{0, 0, 0}, {1, 2, 0}, {1.5, 3, 0}, {4, 8, 0}};
    ASSERT_EQ(ZVNurbsFit::Open(line, 3, knots, controls), 0);
    for (const ZVCoor4D& c : controls) {
        // Interpolation is linear in the fit points, so the relation y = 2x that they share must
        // carry over to the controls.
        EXPECT_NEAR(c.y(), 2 * c.x(), kFitTol);
        EXPECT_NEAR(c.w(), 1, kFitTol);
    }
    std::vector<double> u;
    double length = 0;
    ZVNurbsFit::Parametrize(line, 3, u, length);
    for (size_t i = 0; i < line.size(); ++i) ExpectNear(At(3, knots, controls, u[i]), line[i], kFitTol);

    std::mt19937 rng(3114);
    std::uniform_real_distribution<double> unit(-5, 5);
    for (int trial = 0; trial < 40; ++trial) {
        // Degrees run from 1 to 7, so both spacing rules are met, and n starts at p + 1, the
        // fewest points a degree p curve can interpolate.
        const int p = 1 + trial % 7, n = p + 1 + trial % 10;
        std::vector<ZVCoord> fits;
        for (int i = 0; i < n; ++i) fits.emplace_back(unit(rng), unit(rng), unit(rng));
        ASSERT_EQ(ZVNurbsFit::Open(fits, p, knots, controls), 0);
        ASSERT_EQ(static_cast<int>(controls.size()), n);
        // The vectors still hold the previous trial's result, so the exact sizes also show that
        // Open replaces contents instead of appending.
        ASSERT_EQ(static_cast<int>(knots.size()), n + p + 1);
        ZVNurbsFit::Parametrize(fits, p, u, length);
        for (int i = 0; i < n; ++i) ExpectNear(At(p, knots, controls, u[i]), fits[i], 1e-7);
    }
}

// A long open fit (the NURBS command's rubber band refits 200 points on every move) is solved in
// the band of its collocation matrix: it still passes through every point, with weights of 1.
TEST(ZVNurbsFit, LongOpenFitsPassThroughEveryPoint) {
    for (const int p : {1, 3, 5, 9}) {
        SCOPED_TRACE(p);
        std::vector<ZVCoord> fits;
        // x grows by 0.5 per point, so no chord has zero length and the parameters strictly
        // increase.
        for (int i = 0; i < 201; ++i) fits.emplace_back(0.5 * i, 5 * std::sin(0.3 * i), 0.1 * std::cos(0.7 * i));
        std::vector<double> knots, u;
        std::vector<ZVCoor4D> controls;
        ASSERT_EQ(ZVNurbsFit::Open(fits, p, knots, controls), 0);
        double length = 0;
        ZVNurbsFit::Parametrize(fits, p, u, length);
        for (std::size_t i = 0; i < fits.size(); ++i) ExpectNear(At(p, knots, controls, u[i]), fits[i], 1e-9);
        for (const ZVCoor4D& c : controls) EXPECT_NEAR(c.w(), 1, 1e-12);
    }
}

// The outputs start with marker values, so a write made ahead of the point count check would show.
// Two points and two tangents would add up to four controls, enough for a cubic, yet WithTangents
// still refuses: only fit points count.
TEST(ZVNurbsFit, TooFewFitPointsLeaveTheOutputsAlone) {
    std::vector<double> knots = {9};
    std::vector<ZVCoor4D> controls = {{1, 2, 3, 4}};
    const std::vector<ZVCoord> two = {{0, 0, 0}, {1, 0, 0}};
    const ZVCoord t(1, 0, 0);
    EXPECT_EQ(ZVNurbsFit::Open(two, 3, knots, controls), -1);
    EXPECT_EQ(ZVNurbsFit::Closed(two, 3, knots, controls), -1);
    EXPECT_EQ(ZVNurbsFit::WithTangents(two, 3, &t, &t, knots, controls), -1);
    EXPECT_EQ(knots, (std::vector<double>{9}));
    EXPECT_EQ(controls.size(), 1u);
}

TEST(ZVNurbsFit, EndTangentsSetTheFirstAndLastControlLegs) {
    const std::vector<ZVCoord> fits = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {5, 2, 1}, {7, 3, 0}};
    // Neither tangent has unit length. The expected legs below use their unit directions, so only
    // the direction given may matter.
    const ZVCoord start(0, 3, 0), end(1, 1, 0);
    std::vector<double> knots, u;
    std::vector<ZVCoor4D> controls;
    ASSERT_EQ(ZVNurbsFit::WithTangents(fits, 3, &start, &end, knots, controls), 0);
    const int m = static_cast<int>(fits.size()) + 2;
    ASSERT_EQ(static_cast<int>(controls.size()), m);
    double length = 0;
    ZVNurbsFit::Parametrize(fits, 3, u, length);
    const auto xyz = [](const ZVCoor4D& c) { return ZVCoord(c.x(), c.y(), c.z()); };
    // A clamped cubic starts with derivative 3 / knots[4] * (P1 - P0). Setting that equal to the
    // unit tangent times the chord length gives this leg. The end mirrors it, with knots[m - 1] as
    // the last interior knot.
    ExpectNear(xyz(controls[1]) - xyz(controls[0]), ZVCoord(0, 1, 0) * (knots[4] / 3 * length), kFitTol);
    ExpectNear(xyz(controls[m - 1]) - xyz(controls[m - 2]),
               ZVCoord(std::sqrt(0.5), std::sqrt(0.5), 0) * ((1 - knots[m - 1]) / 3 * length), kFitTol);
    for (size_t i = 0; i < fits.size(); ++i) ExpectNear(At(3, knots, controls, u[i]), fits[i], 1e-9);
    ZVCoord d0;
    ZVNurbsMath::Evaluate(3, knots, controls, 0, nullptr, &d0, nullptr, nullptr, nullptr);
    EXPECT_NEAR(d0.x(), 0, kFitTol);

    // One tangent at a time.
    for (bool atStart : {true, false}) {
        // Each tangent adds one condition and so one control, five points giving six. The
        // parameters in u stay valid because points and degree are unchanged.
        ASSERT_EQ(ZVNurbsFit::WithTangents(fits, 3, atStart ? &start : nullptr, atStart ? nullptr : &end, knots,
                                           controls),
                  0);
        ASSERT_EQ(controls.size(), fits.size() + 1);
        for (size_t i = 0; i < fits.size(); ++i) ExpectNear(At(3, knots, controls, u[i]), fits[i], 1e-9);
    }
}

TEST(ZVNurbsFit, ClosedInterpolationOfASquareRepeatsItsFirstControls) {
    const std::vector<ZVCoord> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
    ASSERT_EQ(ZVNurbsFit::Closed(square, 3, knots, controls), 0);
    // Four points plus the first three controls repeated make 7 controls, and 7 + 3 + 1 = 11
    // knots. The closing side counts as a chord, so the corners lie at quarters and 1 returns to
    // the first corner.
    ASSERT_EQ(controls.size(), 7u);
    for (int i = 0; i < 3; ++i) {
        // Exact equality, since the repeated controls must be copies and not separately solved
        // values.
        EXPECT_EQ(controls[4 + i].x(), controls[i].x());
        EXPECT_EQ(controls[4 + i].y(), controls[i].y());
    }
    ASSERT_EQ(knots.size(), 11u);
    for (int i = 0; i < 4; ++i) ExpectNear(At(3, knots, controls, i / 4.0), square[i], 1e-9);
    ExpectNear(At(3, knots, controls, 1.0), square[0], 1e-9);
    // Smooth through the seam.
    ZVCoord s, e;
    ZVNurbsMath::Evaluate(3, knots, controls, 0, nullptr, &s, nullptr, nullptr, nullptr);
    ZVNurbsMath::Evaluate(3, knots, controls, 1, nullptr, &e, nullptr, nullptr, nullptr);
    ExpectNear(s, e, 1e-9);
}

TEST(ZVNurbsFit, CroutDecompositionSolvesPermutedSystems) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int m = 1; m <= 9; ++m) {
        std::vector<double> a(m * m), lu;
        for (double& v : a) v = unit(rng);
        a[0] = 0;  // forces a row exchange
        // A 1 by 1 matrix holding 0 would be singular, with no other row to exchange.
        if (m == 1) a[0] = 0.5;
        lu = a;
        std::vector<int> index;
        // Decompose overwrites lu with its factors and records the row exchanges in index, so a
        // keeps the matrix for the check below.
        ZVNurbsFit::Decompose(lu, m, index);
        std::vector<double> b(m), x;
        for (double& v : b) v = unit(rng);
        b[0] = 0;  // the solve skips leading zeros of the right-hand side
        x = b;
        ZVNurbsFit::Solve(lu, m, index, x.data());
        for (int r = 0; r < m; ++r) {
            double sum = 0;
            // Storage is by columns: row r of column c is at r + c * m.
            for (int c = 0; c < m; ++c) sum += a[r + c * m] * x[c];
            EXPECT_NEAR(sum, b[r], 1e-9) << "m " << m << " row " << r;
        }
    }
}
