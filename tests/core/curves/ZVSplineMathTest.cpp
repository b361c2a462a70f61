/*
 * Checks cubic splines kept as polynomial coefficients for each piece between nodes. NodesToCoeffs
 * builds the coefficients, ParamValues derives the global parameters of the nodes from them, and
 * Evaluate and GenerateNURBS need both, so the calls go in that order and with the same is3D flag.
 * Results are compared with the nodes themselves, with continuity across the joins and with an
 * Open CASCADE curve made from the B-spline form. The tridiagonal solver is tested alone by
 * putting its solution back into the equations.
 */
#include "core/curves/ZVSplineMath.h"

#include "tests/support/ZVTestSupport.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kSplineTol = 1e-9;

// Flat nodes get z = 0, so they can be compared directly with the three-dimensional points
// Evaluate writes.
std::vector<ZVCoord> RandomNodes(std::mt19937& rng, int n, bool is3D) {
    std::uniform_real_distribution<double> unit(-5, 5);
    std::vector<ZVCoord> nodes;
    for (int i = 0; i < n; ++i) nodes.emplace_back(unit(rng), unit(rng), is3D ? unit(rng) : 0.0);
    return nodes;
}

// Oracle curve from our B-spline form (knots with multiplicities folded).
Handle(Geom_BSplineCurve) ToOracle(const std::vector<ZVCoord>& controls, const std::vector<double>& knots, int p) {
    TColgp_Array1OfPnt poles(1, static_cast<int>(controls.size()));
    for (size_t i = 0; i < controls.size(); ++i)
        poles.SetValue(static_cast<int>(i) + 1, gp_Pnt(controls[i].x(), controls[i].y(), controls[i].z()));
    std::vector<double> values;
    std::vector<int> mults;
    for (double k : knots) {
        // Folding relies on repeated knots being identical doubles; two that differed in the last
        // bit would become separate knots and change the curve's continuity.
        if (!values.empty() && k == values.back())
            ++mults.back();
        else {
            values.push_back(k);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal kv(1, static_cast<int>(values.size()));
    TColStd_Array1OfInteger km(1, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        kv.SetValue(static_cast<int>(i) + 1, values[i]);
        km.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    return new Geom_BSplineCurve(poles, kv, km, p);
}

}  // namespace

TEST(ZVSplineMath, TwoNodesMakeOneStraightPieceAndRepeatsAreDropped) {
    for (const auto& nodes : {std::vector<ZVCoord>{{0, 0, 0}, {3, 4, 0}},
                              std::vector<ZVCoord>{{0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}}}) {
        std::vector<double> c;
        ASSERT_EQ(ZVSplineMath::NodesToCoeffs(nodes, false, true, false, false, {}, {}, c), 0);
        // Each axis has four coefficients, highest power first, over a local parameter from 0 to
        // 1: 0, 0, 3, 0 reads as x = 3t and 0, 0, 4, 0 as y = 4t. A 3D piece therefore takes 12
        // numbers and a 2D piece 8.
        const std::vector<double> want = {0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0};
        ASSERT_EQ(c.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(c[i], want[i], kSplineTol) << i;
        std::vector<double> params;
        ZVSplineMath::ParamValues(c, true, params);
        EXPECT_EQ(params, (std::vector<double>{0, 1}));
    }
    std::vector<double> untouched = {42};
    // Once the repeat is dropped a single node is left, too few for a piece. The call is refused
    // and the marker 42 must survive.
    EXPECT_EQ(ZVSplineMath::NodesToCoeffs({{1, 1, 1}, {1, 1, 1}}, false, true, false, false, {}, {}, untouched), 29);
    EXPECT_EQ(untouched, (std::vector<double>{42}));
}

TEST(ZVSplineMath, SplineThroughNodesIsTwiceContinuousInTheGlobalParameter) {
    std::mt19937 rng(3112);
    struct Case {
        const char* what;
        bool closed, is3D, startTangent, endTangent;
    };
    const Case cases[] = {{"open natural 3D", false, true, false, false},
                          {"open with tangents 2D", false, false, true, true},
                          {"open with start tangent", false, true, true, false},
                          {"closed 3D", true, true, false, false},
                          {"closed 2D", true, false, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (int n : {3, 4, 7}) {
            std::vector<ZVCoord> nodes = RandomNodes(rng, n, k.is3D);
            // A closed spline is given with its first node repeated at the end, so n distinct
            // nodes make n pieces and n + 1 parameters.
            if (k.closed) nodes.push_back(nodes.front());
            std::vector<double> c, params;
            // Both directions are passed in every case, and the two flags decide whether they
            // apply.
            ASSERT_EQ(ZVSplineMath::NodesToCoeffs(nodes, k.closed, k.is3D, k.startTangent, k.endTangent,
                                                  ZVCoord(0.6, 0.8, 0), ZVCoord(0, 1, 0), c),
                      0);
            ZVSplineMath::ParamValues(c, k.is3D, params);
            ASSERT_EQ(params.size(), nodes.size());
            EXPECT_EQ(params.front(), 0);
            EXPECT_EQ(params.back(), 1);
            for (size_t j = 0; j < nodes.size(); ++j) {
                ZVCoord p;
                ZVSplineMath::Evaluate(c, params, k.is3D, 1, params[j], &p, nullptr, nullptr, nullptr);
                ExpectNear(p, nodes[j], 1e-9);
            }
            // Across every join (and the closing node) the derivatives by arc length agree.
            const double eps = 1e-9;
            // Leaves out 0 and 1, which have a piece on one side only; the closing node is handled
            // further down.
            std::vector<double> joins(params.begin() + 1, params.end() - 1);
            for (double u : joins) {
                ZVCoord a1, a2, b1, b2;
                ZVSplineMath::Evaluate(c, params, k.is3D, 1, u, nullptr, &a1, &a2, nullptr);
                // The step past the join must stay tiny, because moving by eps alone changes a
                // derivative by about eps times the next one, and the tolerances have to absorb
                // that.
                ZVSplineMath::Evaluate(c, params, k.is3D, 1, u + eps, nullptr, &b1, &b2, nullptr);
                ExpectNear(a1, b1, 1e-6 * (1 + a1.Magnitude()));
                const double s = a1.Magnitude();
                // Second derivative by arc length: (d2 - (d2.t)t) / |d1|^2 is the curvature vector.
                const ZVCoord ta = a1 / s, tb = b1 / b1.Magnitude();
                // Dividing by the squared speed removes the effect of parametrization: at twice
                // the speed the second derivative and s * s both grow fourfold, leaving the
                // curvature the same.
                const ZVCoord ka = (a2 - ta * a2.Dot(ta)) / (s * s), kb = (b2 - tb * b2.Dot(tb)) / (s * s);
                ExpectNear(ka, kb, 1e-5 * (1 + ka.Magnitude()));
            }
            if (k.closed) {
                ZVCoord s1, e1;
                ZVSplineMath::Evaluate(c, params, k.is3D, 1, 0, nullptr, &s1, nullptr, nullptr);
                ZVSplineMath::Evaluate(c, params, k.is3D, 1, 1, nullptr, &e1, nullptr, nullptr);
                // Only the directions are compared at the seam, since the speeds on its two sides
                // are not part of this check.
                ExpectNear(s1 / s1.Magnitude(), e1 / e1.Magnitude(), 1e-9);
            }
        }
    }
}

TEST(ZVSplineMath, NodesAndTangentsRebuildTheSameSpline) {
    std::mt19937 rng(7);
    const std::vector<ZVCoord> nodes = RandomNodes(rng, 6, true);
    std::vector<double> c, again;
    ASSERT_EQ(ZVSplineMath::NodesToCoeffs(nodes, false, true, true, true, ZVCoord(1, 0, 0), ZVCoord(0, 0, 1), c), 0);
    std::vector<ZVCoord> got;
    ZVCoord t0, t1;
    // GetNodes recovers the nodes and both end tangents from the coefficients alone. Both tangent
    // flags must be set when rebuilding, or the ends would be solved under a different condition
    // and the coefficients would not match.
    ZVSplineMath::GetNodes(c, true, got, t0, t1);
    ASSERT_EQ(ZVSplineMath::NodesToCoeffs(got, false, true, true, true, t0, t1, again), 0);
    ASSERT_EQ(again.size(), c.size());
    for (size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(again[i], c[i], 1e-9) << i;
}

TEST(ZVSplineMath, EvaluationClampsAndRefusesOtherSegments) {
    std::vector<double> c, params;
    ASSERT_EQ(ZVSplineMath::NodesToCoeffs({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false, false, false, false, {}, {}, c), 0);
    ZVSplineMath::ParamValues(c, false, params);
    ZVCoord p;
    // 1.5 is clamped to 1 and reported as 76, yet the point is written and equals the last node.
    EXPECT_EQ(ZVSplineMath::Evaluate(c, params, false, 1, 1.5, &p, nullptr, nullptr, nullptr), 76);
    ExpectNear(p, ZVCoord(2, 0, 0), kSplineTol);
    // The spline answers only to segment 1. Another segment gives 68, while empty coefficients
    // give 29 even for segment 1.
    EXPECT_EQ(ZVSplineMath::Evaluate(c, params, false, 2, 0.5, &p, nullptr, nullptr, nullptr), 68);
    EXPECT_EQ(ZVSplineMath::Evaluate({}, {}, false, 1, 0.5, &p, nullptr, nullptr, nullptr), 29);
    // A piece of zero parameter width is read as 1e-12 wide, never a division by zero.
    const std::vector<double> flat = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    ZVCoord d1;
    // Parameters 0, 1, 1 give the second of the two pieces no width, and u = 1 lies right on it.
    EXPECT_EQ(ZVSplineMath::Evaluate(flat, {0, 1, 1}, false, 1, 1, &p, &d1, nullptr, nullptr), 0);
    EXPECT_TRUE(std::isfinite(d1.x()));
}

TEST(ZVSplineMath, BSplineFormMatchesTheOracleCurve) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 30; ++trial) {
        // The two flags and the node count all follow trial % 6, so there are six shapes, each run
        // five times with new random nodes.
        const bool is3D = trial % 2 == 0, closed = trial % 3 == 0;
        std::vector<ZVCoord> nodes = RandomNodes(rng, 3 + trial % 6, is3D);
        if (closed) nodes.push_back(nodes.front());
        std::vector<double> c, params, knots;
        ASSERT_EQ(ZVSplineMath::NodesToCoeffs(nodes, closed, is3D, false, false, {}, {}, c), 0);
        ZVSplineMath::ParamValues(c, is3D, params);
        std::vector<ZVCoord> controls;
        ZVSplineMath::GenerateNURBS(c, params, is3D, controls, knots);
        const int m = ZVSplineMath::PieceCount(c, is3D);
        // A clamped cubic takes four knots at each end, which leaves 2m - 2, or two at each of the
        // m - 1 joins. One piece gives 4 controls and 8 knots; three pieces give 8 and 12.
        ASSERT_EQ(static_cast<int>(controls.size()), 2 * m + 2);
        ASSERT_EQ(static_cast<int>(knots.size()), 2 * m + 6);
        Handle(Geom_BSplineCurve) oracle = ToOracle(controls, knots, 3);
        for (int i = 0; i < 50; ++i) {
            const double u = unit(rng);
            ZVCoord p, d1;
            ZVSplineMath::Evaluate(c, params, is3D, 1, u, &p, &d1, nullptr, nullptr);
            gp_Pnt op;
            gp_Vec ov;
            oracle->D1(u, op, ov);
            ExpectNear(p, ZVCoord(op.X(), op.Y(), op.Z()), 1e-9);
            // The oracle differentiates by the global parameter, so Evaluate must convert from the
            // local parameter of the piece. The bound scales with the derivative because short
            // pieces have large ones.
            ExpectNear(d1, ZVCoord(ov.X(), ov.Y(), ov.Z()), 1e-7 * (1 + ov.Magnitude()));
        }
    }
}

TEST(ZVSplineMath, TridiagonalSolvesMatchADenseSolve) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (bool cyclic : {false, true}) {
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(testing::Message() << "cyclic " << cyclic << " n " << n);
            // a, b and c hold the entries below, on and above the diagonal. r interleaves two
            // right-hand sides, with row i of side k at 2 * i + k.
            std::vector<double> a(n), b(n), c(n), r(2 * n);
            for (int i = 0; i < n; ++i) {
                a[i] = unit(rng);
                c[i] = unit(rng);
                // The diagonal is at least 3 while the two neighbours together reach at most 2, so
                // elimination works without exchanging rows.
                b[i] = 4 + unit(rng);  // diagonally dominant like the spline rows
                r[2 * i] = unit(rng);
                r[2 * i + 1] = unit(rng);
            }
            // Without wrap-around the first row has no previous unknown and the last has no next
            // one.
            if (!cyclic) {
                a[0] = 0;
                c[n - 1] = 0;
            }
            // The solve replaces the right-hand sides with the solution, so r is kept for the
            // check.
            std::vector<double> x = r;
            ASSERT_TRUE(ZVSplineMath::SolveTridiagonal(a, b, c, x, 2, cyclic));
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < 2; ++k) {
                    // The indices wrap around for the cyclic case: with n = 8, row 0 has row 7
                    // before it. With n = 1 both neighbours are row 0 itself, so the cyclic
                    // equation becomes (a + b + c) * x = r.
                    const int prev = (i + n - 1) % n, next = (i + 1) % n;
                    double lhs = b[i] * x[2 * i + k];
                    if (i > 0 || cyclic) lhs += a[i] * x[2 * prev + k];
                    if (i < n - 1 || cyclic) lhs += c[i] * x[2 * next + k];
                    EXPECT_NEAR(lhs, r[2 * i + k], 1e-12);
                }
        }
    }
}
