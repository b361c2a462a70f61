/*
 * Tests the nearest points and the crossings of pairs of curves: lines, arcs, polylines and cubic
 * splines. Expected results come from three sources: figures worked out by hand, the Open CASCADE
 * modeller, and the general search, against which the direct forms for lines and arcs are held.
 * Random pairs come from fixed seeds, and a counter at the end of each such test makes sure that
 * enough of them were really compared. In the calls shown, IntersectCurves returns 0 with
 * crossings and 65 without, and a sweep of 0 stands for a full circle.
 */
#include "entities/object/ZVCurvePair.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax22d.hxx>

#include <cmath>
#include <random>

using ZVCurvePairTest = ZVEntityTestFixture;

namespace {

const double PI = ZVMath::PI;

ZVMatrix At(double x, double y, double z) {
    ZVMatrix m;
    m.Translate(ZVCoord(x, y, z));
    return m;
}

// Takes the nearest point on the arc and accepts p if that lies within tol. A failed search counts
// as not on the arc.
bool OnArc(const ZVArc& arc, const ZVCoord& p, double tol) {
    ZVCoord out;
    int seg = 1;
    double t = 0.0, d = 0.0;
    return arc.NearPt(p, true, out, seg, t, d, false, false, nullptr, nullptr) == 0 && d <= tol;
}

// Builds the same arc for the modeller. The local x and z axes are turned into world directions,
// and x is passed as the reference direction so that angle 0 falls at the same place on both;
// without it the start and end angles would cut out a different piece.
Handle(Geom_TrimmedCurve) ToOcct(const ZVArc& arc) {
    const ZVCoord c = arc.GetWorldCenter();
    ZVCoord x(1, 0, 0), n(0, 0, 1);
    arc.VectorToWorld(x);
    arc.VectorToWorld(n);
    Handle(Geom_Circle) circle = new Geom_Circle(
        gp_Ax2(gp_Pnt(c.x(), c.y(), c.z()), gp_Dir(n.x(), n.y(), n.z()), gp_Dir(x.x(), x.y(), x.z())),
        arc.GetRadius());
    return new Geom_TrimmedCurve(circle, arc.GetSAngle(), arc.GetSAngle() + arc.GetDeltaAngle());
}

}  // namespace

TEST_F(ZVCurvePairTest, IterationOnTwoCrossingLinesMeetsAtOnce) {
    ZVStore store;
    auto* a = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), std::vector{ZVCoord(0, 0, 0), ZVCoord(4, 4, 0)},
                                       false, false);
    auto* b = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), std::vector{ZVCoord(0, 4, 0), ZVCoord(4, 0, 0)},
                                       false, false);
    // The parameters go in as starting guesses, well away from the answer. The lines meet at (2,
    // 2), halfway along each, so both must end at 0.5.
    double dist = std::numeric_limits<double>::max(), ta = 0.1, tb = 0.9;
    ZVCoord pa, pb;
    ASSERT_EQ(ZVCurvePair::MinDistIterate(*a, *b, dist, pa, ta, pb, tb, 0.0, 1.0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(dist, 0.0, 1e-12);
    EXPECT_NEAR(ta, 0.5, 1e-12);
    EXPECT_NEAR(tb, 0.5, 1e-12);
}

TEST_F(ZVCurvePairTest, ConcentricArcsAreAsFarApartAsTheirRadiiDiffer) {
    // No crossing and no isolated nearest pair: every point of one is equally near the other.
    ZVStore store;
    // The inner arc runs from angle 0.2 to 2.2 and the outer from 1.0 to 4.0. They share the
    // angles 1.0 to 2.2, so points on a common radius exist and the distance is 3.5 - 2.0 = 1.5.
    ZVArc* inner = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(1, 2, 0), 2.0, 0.2, 2.0);
    ZVArc* outer = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(1, 2, 0), 3.5, 1.0, 3.0);
    double dist = 0.0, ta = 0.5, tb = 0.0;
    ZVCoord pa, pb;
    ASSERT_EQ(ZVCurvePair::MinDistCurves(*inner, *outer, dist, pa, ta, pb, tb, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(dist, 1.5, 1e-8);
    EXPECT_TRUE(OnArc(*inner, pa, 1e-9));
    EXPECT_TRUE(OnArc(*outer, pb, 1e-9));
    std::vector<ZVCoord> points;
    std::vector<double> u, v;
    // Curves that keep apart give 65 and an empty list, although the nearest-point call on the
    // same pair succeeds.
    EXPECT_EQ(ZVCurvePair::IntersectCurves(*inner, *outer, points, u, v, 0, nullptr, nullptr, nullptr), 65);
    EXPECT_TRUE(points.empty());
}

TEST_F(ZVCurvePairTest, CrossingsOfCirclesAgreeWithTheModeller) {
    std::mt19937 rng(8108);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZVStore store;
    int compared = 0;
    for (int i = 0; i < 200; ++i) {
        // Radii lie between 1 and 3 and the second centre within 3 of the first in x and y, which
        // yields circles that cross, lie apart or lie one inside the other.
        const double r1 = 1.0 + 2 * std::fabs(u(rng)), r2 = 1.0 + 2 * std::fabs(u(rng));
        const double cx = 3 * u(rng), cy = 3 * u(rng);
        ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(0, 0, 0), r1, PI * (1 + u(rng)), 0.0);
        ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(cx, cy, 0), r2, PI * (1 + u(rng)), 0.0);
        // The kernel's analytic circle-circle path misses some plain crossings (seen with 7.6), so the
        // circles go to it as B-splines.
        auto circle2d = [](double x, double y, double r) {
            return Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(
                new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(x, y), gp_Dir2d(1, 0)), r), 0.0, 2 * PI));
        };
        Geom2dAPI_InterCurveCurve occt(circle2d(0, 0, r1), circle2d(cx, cy, r2), 1e-9);
        // Nearly tangent circles cross at a glancing angle that sampling need not see.
        const double d = std::hypot(cx, cy);
        // Covers touching from outside and from inside. With radii 2 and 1, centre distances from
        // 2.95 to 3.05 and from 0.95 to 1.05 are passed over.
        if (std::fabs(d - (r1 + r2)) < 0.05 || std::fabs(d - std::fabs(r1 - r2)) < 0.05) continue;
        std::vector<ZVCoord> points;
        std::vector<double> ta, tb;
        (void)ZVCurvePair::IntersectCurves(*a, *b, points, ta, tb, 0, nullptr, nullptr, nullptr);
        // Circles that do not meet are compared too: both counts must then be 0. For the rest,
        // equal counts come first, and the loop then looks for a modeller's point near each of
        // ours.
        ASSERT_EQ(points.size(), static_cast<std::size_t>(occt.NbPoints())) << "pair " << i;
        for (const ZVCoord& p : points) {
            EXPECT_TRUE(OnArc(*a, p, 1e-7));
            EXPECT_TRUE(OnArc(*b, p, 1e-7));
            double nearest = 1e9;
            for (int k = 1; k <= occt.NbPoints(); ++k)
                nearest = std::min(nearest, std::hypot(occt.Point(k).X() - p.x(), occt.Point(k).Y() - p.y()));
            EXPECT_LT(nearest, 1e-7);
        }
        ++compared;
    }
    // Guards against a test that passes because nearly all pairs were skipped.
    EXPECT_GT(compared, 100);
}

TEST_F(ZVCurvePairTest, NearestPointsOfSkewArcsAgreeWithTheModellerWhereItsMinimumIsInside) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZVStore store;
    int compared = 0;
    for (int i = 0; i < 200; ++i) {
        ZVMatrix m1, m2;
        m1.Rotate(3 * u(rng), 3 * u(rng), 3 * u(rng));
        m2.Rotate(3 * u(rng), 3 * u(rng), 3 * u(rng));
        m2.Translate(ZVCoord(4 * u(rng), 4 * u(rng), 4 * u(rng)));
        ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), m1, 1 + std::fabs(u(rng)), PI * (1 + u(rng)), 1.5);
        ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), m2, 1 + std::fabs(u(rng)), PI * (1 + u(rng)), 1.5);
        GeomAPI_ExtremaCurveCurve occt(ToOcct(*a), ToOcct(*b));
        // LowerDistance throws when there are no extrema, so such pairs are left out before it is
        // asked.
        if (occt.NbExtrema() == 0) continue;
        double ta = 0.5, tb = 0.5, dist = 0.0;
        ZVCoord pa, pb;
        ASSERT_EQ(ZVCurvePair::MinDistCurves(*a, *b, dist, pa, ta, pb, tb, 0, nullptr, nullptr, nullptr), 0);
        // The modeller's extrema are interior ones only; an end may come nearer.
        double truth = occt.LowerDistance();
        const Handle(Geom_TrimmedCurve) ca = ToOcct(*a), cb = ToOcct(*b);
        // Runs both ways round, so that the ends of each arc are tried against the other arc's
        // ends and against its interior.
        for (const auto& [from, onto] : {std::pair{ca, cb}, std::pair{cb, ca}}) {
            for (const double t : {from->FirstParameter(), from->LastParameter()}) {
                const gp_Pnt p = from->Value(t);
                truth = std::min({truth, p.Distance(onto->StartPoint()), p.Distance(onto->EndPoint())});
                GeomAPI_ProjectPointOnCurve proj(p, onto);
                // A projection yields only feet of perpendiculars inside the arc and may find
                // none, in which case LowerDistance would throw. The end-to-end distances above
                // cover what it leaves out.
                if (proj.NbPoints() > 0) truth = std::min(truth, proj.LowerDistance());
            }
        }
        // Ours is a local search from the middle of A: it must never report less than the true
        // minimum, and its pair must lie on the curves at the distance it reports.
        EXPECT_GE(dist, truth - 1e-8);
        EXPECT_TRUE(OnArc(*a, pa, 1e-8));
        EXPECT_TRUE(OnArc(*b, pb, 1e-8));
        EXPECT_NEAR((pa - pb).Magnitude(), dist, 1e-8);
        // Reaching the true minimum is counted and not demanded, since a local search may settle
        // in another valley. The checks above hold for each compared pair.
        if (std::fabs(dist - truth) <= 1e-7) ++compared;
    }
    // The local search finds the global minimum in most random pairs.
    EXPECT_GT(compared, 120);
}

TEST_F(ZVCurvePairTest, ALineCrossesACircleTwiceOrNotAtAll) {
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(0, 0, 0), 2.0, 0.1, 0.0);
    struct Case {
        const char* what;
        ZVCoord a, b;
        std::vector<double> want;
    };
    // Parameters count along the line from a to b and are not held to 0..1. Through the centre, x
    // = -4 + 8t equals -2 and 2 at 0.25 and 0.75. The chord runs from x = 0 to 1 at height 1, so
    // it meets the circle at plus and minus the square root of 3, beyond both given points.
    const Case cases[] = {
        {"through the centre", ZVCoord(-4, 0, 0), ZVCoord(4, 0, 0), {0.75, 0.25}},
        {"a chord", ZVCoord(0, 1, 0), ZVCoord(1, 1, 0), {-std::sqrt(3.0), std::sqrt(3.0)}},
        {"missing it", ZVCoord(-4, 3, 0), ZVCoord(4, 3, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> params;
        // Unlike IntersectCurves, this call also returns 0 when the line meets nothing.
        ASSERT_EQ(ZVCurvePair::IntersectLineCurve(c.a, c.b, *circle, params, nullptr, nullptr), 0);
        // Both lists are sorted because the order of the crossings is not part of what is tested.
        std::sort(params.begin(), params.end());
        std::vector<double> want = c.want;
        std::sort(want.begin(), want.end());
        ASSERT_EQ(params.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(params[i], want[i], 1e-8);
    }
    std::vector<double> params;
    // Two equal points give no direction, so the call is refused with 29.
    EXPECT_EQ(ZVCurvePair::IntersectLineCurve(ZVCoord(1, 1, 1), ZVCoord(1, 1, 1), *circle, params, nullptr, nullptr),
              29);
}

namespace {

// The crossings of a and b by the general search alone (all of them, sorted along a).
std::vector<std::pair<double, double>> BySearch(const ZVEntity& a, const ZVEntity& b) {
    std::vector<ZVCoord> points;
    std::vector<double> ta, tb;
    ZVCoord pa, pb;
    double sa = 0, sb = 0, d = 0;
    (void)ZVCurvePair::FindCurveIntersections(a, b, points, ta, tb, 0, true, 0.0, pa, pb, sa, sb, d, nullptr, nullptr,
                                              nullptr);
    // Only the parameter pairs are kept, sorted by the one on a. The nearest-pair results are
    // there because the call takes them.
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i < ta.size(); ++i) out.emplace_back(ta[i], tb[i]);
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the parameter pairs in the order IntersectCurves gives them, and on the way evaluates
// both curves at their parameters to check that each crossing point lies on both. These are EXPECT
// checks because ASSERT cannot be used in a function that returns a value.
std::vector<std::pair<double, double>> ByIntersect(const ZVEntity& a, const ZVEntity& b, int* rc = nullptr) {
    std::vector<ZVCoord> points;
    std::vector<double> ta, tb;
    const int r = ZVCurvePair::IntersectCurves(a, b, points, ta, tb, 0, nullptr, nullptr, nullptr);
    if (rc) *rc = r;
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i < ta.size(); ++i) {
        ZVCoord on;
        EXPECT_EQ(a.Evaluate(false, false, 1, ta[i], nullptr, &on), 0);
        EXPECT_LT((on - points[i]).Magnitude(), 1e-8);
        EXPECT_EQ(b.Evaluate(false, false, 1, tb[i], nullptr, &on), 0);
        EXPECT_LT((on - points[i]).Magnitude(), 1e-8);
        out.emplace_back(ta[i], tb[i]);
    }
    return out;
}

ZVNURBSpline* Cubic(ZVStore& store, const ZVMatrix& m, const double (&x)[4], const double (&y)[4]) {
    // Four controls of degree 3 need 4 + 3 + 1 = 8 knots. Repeating the end knots four times makes
    // the curve start at the first control and end at the last; weights of 1 keep it an ordinary
    // polynomial cubic.
    g_array<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    g_array<ZVCoor4D> controls;
    for (int k = 0; k < 4; ++k) controls.push_back(ZVCoor4D(x[k], y[k], 0, 1));
    return store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), m, 3, false, false, knots, controls);
}

}  // namespace

// Lines, arcs and a line against another curve are crossed without the general search; in any plane
// of space, both ways round, they find what the search finds.
TEST_F(ZVCurvePairTest, DirectCrossingsAgreeWithTheGeneralSearch) {
    std::mt19937 rng(6161);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZVStore store;
    int crossings = 0;
    for (int i = 0; i < 300; ++i) {
        ZVMatrix tilt;
        tilt.Rotate(3 * u(rng), 3 * u(rng), 3 * u(rng));
        tilt.Translate(ZVCoord(5 * u(rng), 5 * u(rng), 5 * u(rng)));
        // Puts plane coordinates into the tilted plane. Both curves of a pair go through the same
        // tilt, so they stay coplanar and can cross.
        auto point = [&](double x, double y) {
            ZVCoord p(x, y, 0);
            tilt.Multiply(p);
            return p;
        };
        auto line = [&]() {
            return store.create<ZVLine>(nullptr, ZVEntityAttrib(), point(3 * u(rng), 3 * u(rng)),
                                        point(3 * u(rng), 3 * u(rng)));
        };
        auto arc = [&]() {
            ZVMatrix m;
            m.Translate(ZVCoord(u(rng), u(rng), 0));
            // The shift within the plane comes first and the tilt is applied on top, which keeps
            // the arc in the plane of the other curve.
            m *= tilt;
            // Every third pair uses full circles; other sweeps lie between 0.5 and 1.9 times PI,
            // so open arcs also occur where a crossing of the full circle falls in the gap.
            const double sweep = i % 3 == 0 ? 0.0 : PI * (1.2 + 0.7 * u(rng));
            return store.create<ZVArc>(nullptr, ZVEntityAttrib(), m, 1.0 + std::fabs(u(rng)), PI * (1 + u(rng)), sweep);
        };
        ZVEntity *a = nullptr, *b = nullptr;
        switch (i % 4) {
            case 0: a = line(); b = line(); break;
            case 1: a = line(); b = arc(); break;
            case 2: a = arc(); b = arc(); break;
            case 3: {
                // The x controls rise from -2 to 2, so the spline runs steadily along x and only
                // its height is random.
                const double x[4] = {-2, -1, 1, 2}, y[4] = {2 * u(rng), 3 * u(rng), 3 * u(rng), 2 * u(rng)};
                a = Cubic(store, tilt, x, y);
                b = line();
                break;
            }
        }
        // The kind repeats every 4 pairs and the swap every 8, so each of the four kinds is tried
        // in both orders.
        if (i % 8 >= 4) std::swap(a, b);
        SCOPED_TRACE("pair " + std::to_string(i));
        const auto search = BySearch(*a, *b);
        const auto direct = ByIntersect(*a, *b);
        // Sampling may miss a glancing crossing the direct forms find; what it finds they find too.
        ASSERT_GE(direct.size(), search.size());
        // Both parameters must agree, not just the place, so a result with a and b mixed up after
        // the swap is caught.
        for (const auto& [ta, tb] : search) {
            bool matched = false;
            for (const auto& [da, db] : direct) matched = matched || (std::fabs(da - ta) < 1e-7 && std::fabs(db - tb) < 1e-7);
            EXPECT_TRUE(matched) << ta << ", " << tb;
        }
        crossings += static_cast<int>(direct.size());
    }
    EXPECT_GT(crossings, 150);
}

TEST_F(ZVCurvePairTest, DirectCrossingsAtEndsAcrossPlanesAndTouching) {
    ZVStore store;
    ZVMatrix tilted;
    tilted.Rotate(0.0, PI / 2, 0.0);  // the XY plane turned onto YZ
    struct Case {
        const char* what;
        ZVEntity *a, *b;
        std::vector<std::pair<double, double>> want;
    };
    auto L = [&](ZVCoord s, ZVCoord e) { return store.create<ZVLine>(nullptr, ZVEntityAttrib(), s, e); };
    auto A = [&](const ZVMatrix& m, double r, double start, double sweep) {
        return store.create<ZVArc>(nullptr, ZVEntityAttrib(), m, r, start, sweep);
    };
    ZVCoord onTilted(0, 0, 2);  // on the turned circle of radius 2 about the origin
    const double x[4] = {0, 1, 3, 4}, y[4] = {0, 2, -2, 0};
    // Some expected values: the touching line meets the circle at (0, 2), halfway along itself and
    // a quarter of the way round, hence 0.5 and 0.25. The two half circles both start at the
    // origin, one at angle 0 and the other at PI, hence 0 and 0. The spline's x controls 0, 1, 3,
    // 4 rise, so the line x = 0 meets it at its start alone.
    const Case cases[] = {
        {"a T at the line's end", L(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0)), L(ZVCoord(2, -1, 0), ZVCoord(2, 1, 0)),
         {{1.0, 0.5}}},
        {"lines that miss within their ends", L(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)),
         L(ZVCoord(2, -1, 0), ZVCoord(2, 1, 0)), {}},
        {"skew lines", L(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0)), L(ZVCoord(1, -1, 1), ZVCoord(1, 1, 1)), {}},
        {"a line piercing a turned circle on it", L(ZVCoord(-1, 0, 2), ZVCoord(1, 0, 2)), A(tilted, 2.0, 0.0, 0.0),
         {{0.5, -1.0}}},
        {"a line piercing the plane off the circle", L(ZVCoord(-1, 0, 1), ZVCoord(1, 0, 1)),
         A(tilted, 2.0, 0.0, 0.0), {}},
        {"a line touching a circle", L(ZVCoord(-3, 2, 0), ZVCoord(3, 2, 0)), A(ZVMatrix(), 2.0, 0.0, 0.0),
         {{0.5, 0.25}}},
        {"a line missing the open part of an arc", L(ZVCoord(-3, -1, 0), ZVCoord(3, -1, 0)),
         A(ZVMatrix(), 2.0, 0.0, PI), {}},
        {"arcs meeting end to end", A(At(-1, 0, 0), 1.0, 0.0, PI), A(At(1, 0, 0), 1.0, PI, PI), {{0.0, 0.0}}},
        {"a spline by a line through its start", Cubic(store, ZVMatrix(), x, y), L(ZVCoord(0, -1, 0), ZVCoord(0, 1, 0)),
         {{0.0, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        const auto got = ByIntersect(*c.a, *c.b, &rc);
        EXPECT_EQ(rc, c.want.empty() ? 65 : 0);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The case of the line piercing the turned circle uses -1 here. ByIntersect has
            // already checked that B evaluated at its parameter gives the crossing point.
            if (c.want[i].second < 0) {  // B's parameter left to the check that the point lies on it
                EXPECT_NEAR(got[i].first, c.want[i].first, 1e-9);
                continue;
            }
            EXPECT_NEAR(got[i].first, c.want[i].first, 1e-9);
            EXPECT_NEAR(got[i].second, c.want[i].second, 1e-9);
        }
    }
}
