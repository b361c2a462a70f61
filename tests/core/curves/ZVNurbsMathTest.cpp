/*
 * Checks NURBS evaluation, the knot helpers, the span cache and Gauss length integration against
 * hand-worked values, Open CASCADE curves built from the same data, and evaluation without the
 * cache. The last argument of Evaluate is an address used as the cache key, and null bypasses the
 * cache. The key says nothing about the data behind it, so Forget must be called after an edit and
 * before another curve can occupy the same address. For lengths, UniqueKnots splits the curve into
 * spans and AddPiece integrates a speed callback that calls Evaluate on each.
 */
#include "core/curves/ZVNurbsMath.h"

#include "tests/support/ZVTestSupport.h"
#include "core/curves/ZVNurbsSpanCache.h"
#include "core/curves/ZVGaussLength.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double kNurbsTol = 1e-9;

ZVCoord FromVec(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }

// Controls hold the plain position in x, y, z and the weight in w; the position is not multiplied
// by the weight. The knots are written out with their repeats, controls.size() + p + 1 of them.
// Tests pass the address of a Curve as its cache key.
struct Curve {
    int p = 3;
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
};

// Open CASCADE takes distinct knots with multiplicities in arrays counted from 1, so runs of equal
// knots are folded: 0, 0, 0, 0, 0.25, 0.25, 1, 1, 1, 1 becomes 0, 0.25, 1 with multiplicities 4,
// 2, 4. Without the rational flag the weights are left out, which suits only controls whose
// weights are all equal.
Handle(Geom_BSplineCurve) ToOracle(const Curve& c, bool rational) {
    const int n = static_cast<int>(c.controls.size());
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        poles.SetValue(i + 1, gp_Pnt(c.controls[i].x(), c.controls[i].y(), c.controls[i].z()));
        weights.SetValue(i + 1, c.controls[i].w());
    }
    std::vector<double> values;
    std::vector<int> mults;
    for (double k : c.knots) {
        // Exact comparison is enough because repeated knots are copies of one double.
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
    return rational ? new Geom_BSplineCurve(poles, weights, kv, km, c.p) : new Geom_BSplineCurve(poles, kv, km, c.p);
}

// Clamped knots on [0, 1] with random interior values, some repeated up to degree - 1 times.
Curve RandomCurve(std::mt19937& rng, int p, int n, bool rational) {
    std::uniform_real_distribution<double> unit(0, 1);
    Curve c;
    c.p = p;
    // Rational weights lie between 0.3 and 2.3, so the denominator of the curve stays well above
    // zero.
    for (int i = 0; i < n; ++i)
        c.controls.emplace_back(10 * unit(rng) - 5, 10 * unit(rng) - 5, 10 * unit(rng) - 5,
                                rational ? 0.3 + 2 * unit(rng) : 1.0);
    std::vector<double> interior;
    while (static_cast<int>(interior.size()) < n - p - 1) {
        // Values from 0.02 to 0.98 keep interior knots off the clamped ends, whose multiplicity
        // would otherwise grow beyond p + 1.
        const double k = 0.02 + 0.96 * unit(rng);
        // The draw gives 1 to p - 1 copies, or 1 for degree 1, cut to the room left. With p = 4
        // and a draw of 0.7 it is 1 + int(2.1) = 3.
        const int repeat = std::min<int>(1 + static_cast<int>(unit(rng) * (p - 1)), n - p - 1 - static_cast<int>(interior.size()));
        for (int r = 0; r < std::max(repeat, 1); ++r) interior.push_back(k);
    }
    std::sort(interior.begin(), interior.end());
    // The p + 1 copies at each end and n - p - 1 interior values add up to the n + p + 1 knots
    // that n controls need.
    c.knots.assign(p + 1, 0.0);
    c.knots.insert(c.knots.end(), interior.begin(), interior.end());
    c.knots.insert(c.knots.end(), p + 1, 1.0);
    return c;
}

}  // namespace

// Six controls of degree 3 give 6 - 3 = 3 spans of 1 / 3. The periodic form keeps that step for
// three more knots on either side, so the curve's own range is still 0 to 1, from knots[3] to
// knots[6].
TEST(ZVNurbsMath, GeneratedKnotsAreUniformClampedOrPeriodic) {
    std::vector<double> knots;
    ZVNurbsMath::GenKnots(6, 3, false, knots);
    const std::vector<double> open = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    ASSERT_EQ(knots.size(), open.size());
    for (size_t i = 0; i < open.size(); ++i) EXPECT_NEAR(knots[i], open[i], kNurbsTol) << i;
    ZVNurbsMath::GenKnots(6, 3, true, knots);
    const std::vector<double> closed = {-1, -2.0 / 3, -1.0 / 3, 0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 2};
    ASSERT_EQ(knots.size(), closed.size());
    for (size_t i = 0; i < closed.size(); ++i) EXPECT_NEAR(knots[i], closed[i], kNurbsTol) << i;
}

TEST(ZVNurbsMath, WeightedCubicBezierMidpoints) {
    const ZVCoord P[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 2}};
    struct Case {
        const char* what;
        double w[4];
        ZVCoord want;
    };
    // At 0.5 the cubic Bernstein values are 1, 3, 3, 1 over 8. Weights 1, 2, 2, 1 turn them into
    // 1, 6, 6, 1, whose sum 14 becomes the divisor.
    const Case cases[] = {
        {"weights 1", {1, 1, 1, 1}, (P[0] + P[1] * 3 + P[2] * 3 + P[3]) / 8},
        {"weights 1, 2, 2, 1", {1, 2, 2, 1}, (P[0] + P[1] * 6 + P[2] * 6 + P[3]) / 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZVCoor4D> controls;
        for (int i = 0; i < 4; ++i) controls.emplace_back(P[i], c.w[i]);
        ZVCoord p;
        ASSERT_EQ(ZVNurbsMath::Evaluate(3, {0, 0, 0, 0, 1, 1, 1, 1}, controls, 0.5, &p, nullptr, nullptr, nullptr,
                                        nullptr),
                  0);
        ExpectNear(p, c.want, kNurbsTol);
    }
}

TEST(ZVNurbsMath, EvaluationMatchesTheOracleWithDerivatives) {
    std::mt19937 rng(3113);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 120; ++trial) {
        // The degree cycles by 5, the rational flag by 2 and the control count by 9. These share
        // no factor, so all 90 combinations occur within the first 90 trials.
        const int p = 1 + trial % 5;
        const bool rational = trial % 2 == 1;
        const Curve c = RandomCurve(rng, p, p + 1 + trial % 9, rational);
        Handle(Geom_BSplineCurve) oracle = ToOracle(c, rational);
        for (int i = 0; i < 40; ++i) {
            // The first two samples hit both ends exactly, where the span search has to pick the
            // last nonempty span for u = 1.
            const double u = i == 0 ? 0 : i == 1 ? 1 : unit(rng);
            ZVCoord pt, d1, d2, d3;
            const void* owner = (i % 2) ? &c : nullptr;  // cached and uncached paths agree
            ASSERT_EQ(ZVNurbsMath::Evaluate(p, c.knots, c.controls, u, &pt, &d1, &d2, &d3, owner), 0);
            gp_Pnt op;
            gp_Vec v1, v2, v3;
            oracle->D3(u, op, v1, v2, v3);
            // The bounds grow with the size of the derivatives and loosen with their order,
            // because each differentiation divides by knot differences and magnifies rounding.
            const double scale = 1 + v1.Magnitude();
            ExpectNear(pt, ZVCoord(op.X(), op.Y(), op.Z()), 1e-9 * scale);
            ExpectNear(d1, FromVec(v1), 1e-8 * scale);
            ExpectNear(d2, FromVec(v2), 1e-7 * (1 + v2.Magnitude()));
            ExpectNear(d3, FromVec(v3), 1e-6 * (1 + v3.Magnitude()));
        }
        // c dies at the end of this trial and the next one may sit at the same address, where a
        // span left in the cache would pass for its own.
        ZVNurbsMath::Forget(&c);
    }
}

// Both curves have the same degree and control count, so a span mixed up between the two owners
// would show only in the values. Switching owner on every call makes the cache tell them apart
// each time.
TEST(ZVNurbsMath, TwoCurvesEvaluatedAlternatelyKeepTheirOwnSpans) {
    std::mt19937 rng(5);
    const Curve a = RandomCurve(rng, 3, 12, true), b = RandomCurve(rng, 3, 12, false);
    Handle(Geom_BSplineCurve) oa = ToOracle(a, true), ob = ToOracle(b, false);
    ZVNurbsSpanCache& cache = ZVNurbsSpanCache::Shared();
    for (int i = 0; i <= 100; ++i) {
        const double u = i / 100.0;
        ZVCoord pa, pb;
        ASSERT_EQ(ZVNurbsMath::Evaluate(3, a.knots, a.controls, u, &pa, nullptr, nullptr, nullptr, &a), 0);
        ASSERT_EQ(ZVNurbsMath::Evaluate(3, b.knots, b.controls, u, &pb, nullptr, nullptr, nullptr, &b), 0);
        const gp_Pnt qa = oa->Value(u), qb = ob->Value(u);
        ExpectNear(pa, ZVCoord(qa.X(), qa.Y(), qa.Z()), 1e-9);
        ExpectNear(pb, ZVCoord(qb.X(), qb.Y(), qb.Z()), 1e-9);
    }
    EXPECT_TRUE(cache.Holds(&a));
    EXPECT_TRUE(cache.Holds(&b));
    // A changed curve drops only its own entry; a third curve then takes the free one... of the two, the
    // entry after the one taken last.
    ZVNurbsMath::Forget(&a);
    EXPECT_FALSE(cache.Holds(&a));
    EXPECT_TRUE(cache.Holds(&b));

    // After an edit that keeps the span index, the forgotten curve must not read its stale span.
    Curve edited = b;
    // The knots are untouched, so 0.5 falls in the same span as before and only Forget can reveal
    // that the controls differ.
    edited.controls[5] = ZVCoor4D(100, 100, 100, 1);
    ZVCoord before, after;
    // Puts the unedited span for 0.5 into the cache under the key &b.
    ASSERT_EQ(ZVNurbsMath::Evaluate(3, b.knots, b.controls, 0.5, &before, nullptr, nullptr, nullptr, &b), 0);
    ZVNurbsMath::Forget(&b);
    // The data comes from edited while the key remains &b, which imitates a curve edited in place.
    ASSERT_EQ(ZVNurbsMath::Evaluate(3, edited.knots, edited.controls, 0.5, &after, nullptr, nullptr, nullptr, &b), 0);
    const gp_Pnt want = ToOracle(edited, false)->Value(0.5);
    ExpectNear(after, ZVCoord(want.X(), want.Y(), want.Z()), 1e-9);
    ZVNurbsMath::Forget(&b);
}

// Result 76 means that the parameter was clamped and the outputs are still written; 29 and 41
// refuse the input.
TEST(ZVNurbsMath, BadDataGivesResultCodesNeverNaN) {
    std::vector<ZVCoor4D> four = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    const std::vector<double> bezierKnots = {0, 0, 0, 0, 1, 1, 1, 1};
    ZVCoord p;
    struct Case {
        const char* what;
        int p;
        std::vector<double> knots;
        std::vector<ZVCoor4D> controls;
        double u;
        int result;
    };
    // The case with too few controls has 3 + 3 + 1 = 7 knots, so its knot count is right and the
    // answer is 41, not 29. Degree 25 likewise has a matching 4 + 25 + 1 = 30 knots, so its 29
    // comes from the degree.
    const Case cases[] = {
        {"clamped below", 3, bezierKnots, four, -0.5, 76},
        {"knot count wrong", 3, {0, 0, 0, 1, 1, 1}, four, 0.5, 29},
        {"too few controls", 3, {0, 0, 0, 0, 1, 1, 1}, {four[0], four[1], four[2]}, 0.5, 41},
        {"degree beyond the work areas", 25, std::vector<double>(30, 0.0), four, 0.5, 29},
        {"degree zero", 0, {0, 0, 1, 1}, four, 0.5, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVNurbsMath::Evaluate(c.p, c.knots, c.controls, c.u, &p, nullptr, nullptr, nullptr, nullptr),
                  c.result);
    }
    // Clamping -0.5 to 0 must land on the first control, where a clamped curve starts.
    ASSERT_EQ(ZVNurbsMath::Evaluate(3, bezierKnots, four, -0.5, &p, nullptr, nullptr, nullptr, nullptr), 76);
    ExpectNear(p, ZVCoord(0, 0, 0), kNurbsTol);

    // Zero weights and coincident knots are floored, so every output stays finite.
    std::vector<ZVCoor4D> weightless = four;
    for (auto& c : weightless) c[3] = 0;
    ZVCoord d1, d2;
    // With all eight knots equal, every knot difference is 0, the worst case for the divisions in
    // both the basis and the derivatives.
    for (const auto& knots : {bezierKnots, std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0}}) {
        EXPECT_EQ(ZVNurbsMath::Evaluate(3, knots, weightless, 0.3, &p, &d1, &d2, nullptr, nullptr), 0);
        for (const ZVCoord& v : {p, d1, d2})
            EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()));
    }
}

TEST(ZVNurbsMath, UniqueKnotsSkipTheClampedEnds) {
    std::vector<double> unique;
    // 0.25 is listed once despite its two copies, so neighbouring entries always bound a span with
    // some width, ready for integrating piece by piece.
    ZVNurbsMath::UniqueKnots({0, 0, 0, 0, 0.25, 0.25, 0.5, 1, 1, 1, 1}, 3, unique);
    EXPECT_EQ(unique, (std::vector<double>{0, 0.25, 0.5, 1}));
}

TEST(ZVGaussLength, ConstantSpeedGivesExactLengthOverAnyPartOfAPiece) {
    const double v = 2.5;
    // The callback returns a result code and writes the speed already multiplied by w. As the
    // weights sum to 1, the whole piece comes to 2.5 * 0.4 = 1.
    const ZVGaussLength::Speed speed = [&](double, double w, double& s) {
        s = v * w;
        return 0;
    };
    struct Case {
        const char* what;
        double p, q, t1, t2, want;
    };
    // Only the overlap of p to q with t1 to t2 counts: 0.2 to 0.6 against 0.3 to 1 leaves 0.3, and
    // against 0.7 to 0.9 leaves nothing, which is a length of 0 and not an error.
    const Case cases[] = {{"whole piece", 0.2, 0.6, 0, 1, v * 0.4},
                          {"tail of a piece", 0.2, 0.6, 0.3, 1, v * 0.3},
                          {"head of a piece", 0.2, 0.6, 0, 0.5, v * 0.3},
                          {"inside a piece", 0.2, 0.6, 0.25, 0.45, v * 0.2},
                          {"outside", 0.2, 0.6, 0.7, 0.9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double length = 0;
        ASSERT_EQ(ZVGaussLength::AddPiece(c.p, c.q, c.t1, c.t2, speed, length), 0);
        EXPECT_NEAR(length, c.want, 1e-14);
    }
    double sum = 0;
    // The weights are scaled for an interval of width 1, unlike the usual Gauss tables on -1 to 1,
    // whose weights sum to 2.
    for (double w : ZVGaussLength::kWeights) sum += w;
    EXPECT_NEAR(sum, 1, 1e-15);
}

TEST(ZVGaussLength, NurbsLengthBySpansMatchesTheOracle) {
    std::mt19937 rng(3108);
    for (int trial = 0; trial < 20; ++trial) {
        const int p = 2 + trial % 3;
        const Curve c = RandomCurve(rng, p, p + 3 + trial % 5, trial % 2 == 1);
        std::vector<double> unique;
        ZVNurbsMath::UniqueKnots(c.knots, p, unique);
        const ZVGaussLength::Speed speed = [&](double t, double w, double& s) {
            ZVCoord d1;
            const int r = ZVNurbsMath::Evaluate(p, c.knots, c.controls, t, nullptr, &d1, nullptr, nullptr, &c);
            s = (d1 * w).Magnitude();
            // A clamped parameter still yields a usable derivative, so 76 counts as success here;
            // other codes go back to AddPiece.
            return r == 76 ? 0 : r;
        };
        // AddPiece adds to length, so it has to start at 0 and is carried across the spans. Spans
        // outside 0.1 to 0.9 contribute nothing.
        double length = 0;
        for (size_t i = 1; i < unique.size(); ++i)
            ASSERT_EQ(ZVGaussLength::AddPiece(unique[i - 1], unique[i], 0.1, 0.9, speed, length), 0);
        GeomAdaptor_Curve adaptor(ToOracle(c, trial % 2 == 1));
        const double want = GCPnts_AbscissaPoint::Length(adaptor, 0.1, 0.9, 1e-12);
        // The speed is the root of a polynomial, so sixteen points per span are not exact: random spans
        // that nearly turn back on themselves lose a few digits.
        EXPECT_NEAR(length, want, 1e-3 * want);
        ZVNurbsMath::Forget(&c);
    }
}

// Evaluation along a curve runs mostly on the span held in the cache, with its derivative form made
// on the first call that asks for a derivative. Whatever mix of calls, degrees and edits, it must
// give exactly what an evaluation without the cache gives.
TEST(ZVNurbsMath, CachedSpanGivesExactlyWhatAnUncachedEvaluationGives) {
    std::mt19937 rng(11);
    for (int p = 1; p <= 7; ++p) {
        Curve c = RandomCurve(rng, p, 3 * p + 6, p % 2 == 1);
        ZVNurbsMath::Forget(&c);
        // Small rising steps keep most calls on the span already held, while the 2p + 5 interior
        // knots still force regular changes of span.
        for (int i = 0; i <= 400; ++i) {
            const double u = i / 400.0;
            // Point alone, then point and derivative, then the point again: the derivative form is
            // made on the span already held, and must not disturb the point.
            for (int call = 0; call < 3; ++call) {
                // Every seventh parameter asks for the derivative on all three calls, so the
                // derivative form is also requested together with the point on the first call and
                // not just added later.
                const bool derivative = call == 1 || (i % 7 == 0);
                ZVCoord cp, cd, fp, fd;
                ASSERT_EQ(ZVNurbsMath::Evaluate(p, c.knots, c.controls, u, &cp, derivative ? &cd : nullptr, nullptr,
                                                nullptr, &c),
                          0);
                ASSERT_EQ(ZVNurbsMath::Evaluate(p, c.knots, c.controls, u, &fp, derivative ? &fd : nullptr, nullptr,
                                                nullptr, nullptr),
                          0);
                // Exact equality rather than a tolerance: the cached path must carry out the same
                // arithmetic as the uncached one.
                ASSERT_EQ(cp.x(), fp.x()) << "degree " << p << " at " << u;
                ASSERT_EQ(cp.y(), fp.y());
                ASSERT_EQ(cp.z(), fp.z());
                if (derivative) {
                    ASSERT_EQ(cd.x(), fd.x()) << "degree " << p << " at " << u;
                    ASSERT_EQ(cd.y(), fd.y());
                    ASSERT_EQ(cd.z(), fd.z());
                }
            }
        }
        // An edit inside the span held: once the curve is forgotten, the derivative form is made
        // again from the new controls.
        ZVCoord d1Before, d1After, fresh;
        ASSERT_EQ(ZVNurbsMath::Evaluate(p, c.knots, c.controls, 0.5, nullptr, &d1Before, nullptr, nullptr, &c), 0);
        // Control s - 1 helps shape the span containing 0.5 at every degree from 1 up, so moving
        // it must change the derivative there.
        const int s = ZVNurbsMath::FindKnotSpan(c.knots, static_cast<int>(c.controls.size()), p, 0.5);
        c.controls[static_cast<size_t>(s - 1)] = ZVCoor4D(50, -50, 25, 1.5);
        ZVNurbsMath::Forget(&c);
        ASSERT_EQ(ZVNurbsMath::Evaluate(p, c.knots, c.controls, 0.5, nullptr, &d1After, nullptr, nullptr, &c), 0);
        ASSERT_EQ(ZVNurbsMath::Evaluate(p, c.knots, c.controls, 0.5, nullptr, &fresh, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(d1After.x(), fresh.x());
        EXPECT_EQ(d1After.y(), fresh.y());
        // Shows that the edit really reached this span; otherwise a stale derivative could equal
        // the fresh one and the checks above would prove nothing.
        EXPECT_NE(d1After.x(), d1Before.x());
        ZVNurbsMath::Forget(&c);
    }
}
