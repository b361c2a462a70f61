// The entity base's generic curve queries, run on two small curves that supply only LocalEvaluate:
// a quadratic Bezier (open) and a circle turned once (closed). The modeller's own projections and
// lengths are the oracle on random inputs.
#include "entities/object/ZVEntity.h"

#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/objstore/ZVStore.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <random>

using ZVEntityEvaluateTest = ZVEntityTestFixture;

namespace {

constexpr double kTol = 1e-9;
const double PI = ZVMath::PI;


// Clamps t as the LocalEvaluate contract asks; true when it moved.
bool Clamp(double& t, bool extendStart, bool extendEnd) {
    // The comma expression stores the bound in the caller's t and then yields true, so a moved
    // parameter is both corrected and reported. A t of exactly 0 or 1 counts as not moved.
    if (!extendStart && t < 0) return (t = 0.0), true;
    if (!extendEnd && t > 1) return (t = 1.0), true;
    return false;
}

// P(t) = (1-t)^2 a + 2t(1-t) b + t^2 c; `segments` only changes what SegmentCount reports.
class TestBezier : public zv_stored<TestBezier, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TestBezier", "TBZ", 1};
    TestBezier() = default;
    // The segment count never alters the geometry: each accepted segment number evaluates the same
    // parabola. That lets a test build a curve that reports two segments without needing a second
    // set of poles.
    TestBezier(ZVCoord a, ZVCoord b, ZVCoord c, int segments = 1) : a_(a), b_(b), c_(c), segments_(segments) {}
    int SegmentCount() const override { return segments_; }
    int LocalEvaluate(bool es, bool ee, int seg, double t, ZVCoord* p, ZVCoord* d1, ZVCoord* d2,
                      ZVCoord* d3) const override {
        // Segments count from 1. The check comes before any output is written, so a refused call
        // leaves the caller's points alone.
        if (seg < 1 || seg > segments_) return 68;
        const bool clamped = Clamp(t, es, ee);
        if (p) *p = a_ * ((1 - t) * (1 - t)) + b_ * (2 * t * (1 - t)) + c_ * (t * t);
        // Twice the blend of the two pole differences. For poles (0,0), (2,4), (4,0) at t = 1 only
        // 2(c - b) = (4, -8) remains, the end direction the tests expect.
        if (d1) *d1 = (b_ - a_) * (2 * (1 - t)) + (c_ - b_) * (2 * t);
        if (d2) *d2 = (a_ - b_ * 2 + c_) * 2;
        if (d3) *d3 = ZVCoord(0, 0, 0);
        // 76 still comes with filled outputs, taken at the bound. With t = 1.5 and no extension at
        // the end, p is c_ and the result is 76, so a caller must not treat it like 68.
        return clamped ? 76 : 0;
    }
    // Builds the modeller's curve from the same three poles. Both then share the parameter range
    // 0..1 and the same speed, which is why the tests can compare t values directly and not just
    // distances.
    Handle(Geom_BezierCurve) Occt() const {
        TColgp_Array1OfPnt poles(1, 3);
        poles(1) = gp_Pnt(a_.x(), a_.y(), a_.z());
        poles(2) = gp_Pnt(b_.x(), b_.y(), b_.z());
        poles(3) = gp_Pnt(c_.x(), c_.y(), c_.z());
        return new Geom_BezierCurve(poles);
    }

private:
    ZVCoord a_, b_, c_;
    int segments_ = 1;
};

// A circle of radius r about the origin in the local XY plane, angle 2 PI t; t wraps.
class TestCircle : public zv_stored<TestCircle, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TestCircle", "TCI", 1};
    TestCircle() = default;
    explicit TestCircle(double r) : r_(r) {}
    int SegmentCount() const override { return 1; }
    bool Closed() const override { return true; }
    // The extension flags are unnamed because a wrapping parameter has no end to run past, so 76
    // is never returned here.
    int LocalEvaluate(bool, bool, int seg, double t, ZVCoord* p, ZVCoord* d1, ZVCoord* d2,
                      ZVCoord* d3) const override {
        if (seg != 1) return 68;
        // Wraps in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75. An exact 1 becomes
        // 0, so the end of the turn evaluates to the very same point as its start.
        t -= std::floor(t);
        const double a = 2 * PI * t, w = 2 * PI;
        if (p) *p = ZVCoord(r_ * std::cos(a), r_ * std::sin(a), 0);
        // Each derivative in t brings one more factor of w by the chain rule. The speed is the
        // constant r * 2 PI, so length grows in proportion to t, and the length tests below rely
        // on that.
        if (d1) *d1 = ZVCoord(-r_ * w * std::sin(a), r_ * w * std::cos(a), 0);
        if (d2) *d2 = ZVCoord(-r_ * w * w * std::cos(a), -r_ * w * w * std::sin(a), 0);
        if (d3) *d3 = ZVCoord(r_ * w * w * w * std::sin(a), -r_ * w * w * w * std::cos(a), 0);
        return 0;
    }

private:
    double r_ = 1.0;
};

}  // namespace

TEST_F(ZVEntityEvaluateTest, GenericQueriesRefuseEntitiesWithoutOneSegment) {
    ZVStore store;
    ZVEntity* none = store.create<ZVEntity>();
    // Same shape as a valid curve but reporting two segments, so the 41 results below can only
    // come from the segment count.
    TestBezier* two = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(2, 0, 0), 2);
    ZVCoord a, b, p;
    int seg = 0;
    double t = 0, dist = 0, len = 0;
    std::vector<ZVCoord> pts;
    EXPECT_EQ(none->EndPts(a, b, nullptr), 41);
    EXPECT_EQ(none->BBox(a, b, nullptr, nullptr), 41);
    EXPECT_EQ(none->Length(len, nullptr), 41);
    // The overload without a status has no way to report the refusal and gives 0.0 instead.
    EXPECT_EQ(none->Length(), 0.0);
    EXPECT_EQ(two->NearPt(p, true, a, seg, t, dist, false, false, nullptr, nullptr), 41);
    EXPECT_EQ(two->MidPt(p, nullptr), 41);
    EXPECT_EQ(two->Length(1, 0.0, 2, 1.0, len, nullptr, nullptr), 41);
    EXPECT_EQ(two->SegmentCurve(4, pts, nullptr, nullptr), 41);
    TestBezier* one = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(2, 0, 0));
    // Here the curve is acceptable and the division count is not, hence a different code from the
    // 41 above.
    EXPECT_EQ(one->SegmentCurve(0, pts, nullptr, nullptr), 70);
}

TEST_F(ZVEntityEvaluateTest, EndsMiddleAndSampledPoints) {
    ZVStore store;
    ZVMatrix m;
    m.Translate(ZVCoord(0, 0, 1));
    TestBezier* bz = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(2, 4, 0), ZVCoord(4, 0, 0));
    ZVCoord s, e, ds, de;
    // The matrix lifts the curve by 1 in z. The end points must take up that shift while the end
    // directions must not, so de keeps z = 0.
    EXPECT_EQ(bz->EndPts(s, e, ds, de, &m), 0);
    ExpectNear(s, ZVCoord(0, 0, 1));
    ExpectNear(e, ZVCoord(4, 0, 1));
    ExpectNear(de, ZVCoord(4, -8, 0));
    ZVCoord mid;
    int seg = 0;
    double t = 0;
    EXPECT_EQ(bz->MidPt(mid, seg, t, nullptr), 0);
    // a/4 + b/2 + c/4 = (2, 2, 0). The arch is symmetric about x = 2, so half the length and half
    // the parameter fall on the same point, t = 0.5.
    ExpectNear(mid, ZVCoord(2, 2, 0));
    EXPECT_EQ(t, 0.5);
    ZVMatrix top;
    // The pick lies nearer to the end (4,0,0) than to the start whether or not its height counts:
    // in XY alone the squared distances are 10 and 18.
    EXPECT_EQ(bz->EndEnt(ZVCoord(3, 3, 9), top, mid, seg, t, nullptr), 0);
    EXPECT_EQ(t, 1.0);
    ExpectNear(mid, ZVCoord(4, 0, 0));
    std::vector<ZVCoord> pts, dirs;
    // Four divisions give five points because both ends are included. The directions are
    // derivatives that keep their length, as dirs[4] = (4, -8, 0) shows.
    EXPECT_EQ(bz->SegmentCurve(4, pts, &dirs, nullptr), 0);
    ASSERT_EQ(pts.size(), 5u);
    ASSERT_EQ(dirs.size(), 5u);
    ExpectNear(pts[2], ZVCoord(2, 2, 0));
    ExpectNear(dirs[4], ZVCoord(4, -8, 0));
}

TEST_F(ZVEntityEvaluateTest, NearestPointsAgreeWithTheModellersProjection) {
    ZVStore store;
    // The fixed seed repeats the same curves on each run of a build, so the index printed with a
    // failure identifies a case that can be reproduced.
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-5, 5);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        TestBezier* bz = store.create<TestBezier>(ZVCoord(u(rng), u(rng), u(rng)), ZVCoord(u(rng), u(rng), u(rng)),
                                                  ZVCoord(u(rng), u(rng), u(rng)));
        const ZVCoord pick(u(rng), u(rng), u(rng));
        ZVCoord out;
        int seg = 0;
        double t = 0, dist = 0;
        // The `true` asks for a search that needs no starting guess; the closed curve test below
        // passes `false` and supplies one in t.
        ASSERT_EQ(bz->NearPt(pick, true, out, seg, t, dist, false, false, nullptr, nullptr), 0);
        ZVCoord at;
        // Ties the outputs together: evaluating at the returned t must give the returned point,
        // and dist must be the distance to that same point. This is checked for every input,
        // including those the modeller comparison skips.
        bz->Evaluate(false, false, 1, t, nullptr, &at);
        ExpectNear(at, out, 1e-12);
        EXPECT_NEAR(dist, (pick - out).Magnitude(), 1e-12);
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(pick.x(), pick.y(), pick.z()), bz->Occt(), 0.0, 1.0);
        // Compare where both answer with a foot inside the curve: the projection only gives feet of
        // perpendiculars, and the end points of the curve are not among them.
        if (proj.NbPoints() == 0 || t <= 1e-6 || t >= 1 - 1e-6) continue;
        ++compared;
        EXPECT_NEAR(dist, proj.LowerDistance(), 1e-7) << i;
        EXPECT_NEAR(t, proj.LowerDistanceParameter(), 1e-6) << i;
    }
    // Guards against the `continue` above emptying the test: more than half of the 300 curves must
    // really have been compared.
    EXPECT_GT(compared, 150);
}

TEST_F(ZVEntityEvaluateTest, NearestPointOnAClosedCurveWrapsAndPointsOnItAreFound) {
    ZVStore store;
    TestCircle* circle = store.create<TestCircle>(2.0);
    ZVCoord out;
    int seg = 0;
    double t = 0, dist = 0;
    const double a = -0.01;
    // The pick sits at radius 3, just below the positive x axis, so its foot lies just before the
    // seam: t = 1 - 0.01 / (2 PI), about 0.9984. A search that stayed near t = 0 would miss it.
    // The distance is 3 - 2 = 1.
    EXPECT_EQ(circle->NearPt(ZVCoord(3 * std::cos(a), 3 * std::sin(a), 0), true, out, seg, t, dist, false, false,
                             nullptr, nullptr),
              0);
    EXPECT_NEAR(t, 1 + a / (2 * PI), 1e-9);
    EXPECT_NEAR(dist, 1.0, 1e-9);
    // A starting guess outside 0..1 on a closed curve is taken round, not refused.
    t = 1.25;
    // The guess 1.25 wraps to 0.25, which is already the foot: (0,5,0) lies straight out from
    // (0,2,0).
    EXPECT_EQ(circle->NearPt(ZVCoord(0, 5, 0), false, out, seg, t, dist, false, false, nullptr, nullptr), 0);
    EXPECT_NEAR(t, 0.25, 1e-9);

    TestBezier* bz = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(2, 4, 0), ZVCoord(4, 0, 0));
    t = 1.5;
    // On an open curve nothing can be wrapped, so the guess 1.5 is refused with 69.
    EXPECT_EQ(bz->NearPt(ZVCoord(0, 5, 0), false, out, seg, t, dist, false, false, nullptr, nullptr), 69);
    EXPECT_EQ(bz->PosToParm(ZVCoord(1, 1.5, 0), seg, t), 0);  // t = 0.25
    EXPECT_NEAR(t, 0.25, 1e-12);
    // The previous pick moved off the curve by 0.1 in y. PosToParm accepts only points on the
    // curve and does not fall back to the nearest one.
    EXPECT_EQ(bz->PosToParm(ZVCoord(1, 1.6, 0), seg, t), 70);
}

TEST_F(ZVEntityEvaluateTest, AlongCountsBackFromTheEndAndRoundClosedCurves) {
    ZVStore store;
    TestBezier* bz = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(2, 4, 0), ZVCoord(4, 0, 0));
    const double L = bz->Length();
    ZVCoord p;
    int seg = 0;
    double t = 0, s = 0;
    // A negative distance is measured back from the end, so L/4 back leaves 0.75 L from the start.
    // The Length call that follows measures this independently of Along's own result.
    ASSERT_EQ(bz->Along(-L / 4, p, seg, t, false, nullptr, 0.0), 0);
    ASSERT_EQ(bz->Length(1, 0.0, 1, t, s, nullptr, nullptr), 0);
    EXPECT_NEAR(s, 0.75 * L, 1e-8);
    // An open curve has nothing beyond its end, so a distance longer than the curve fails with 71;
    // the circle below accepts the same ratio.
    EXPECT_EQ(bz->Along(1.5 * L, p, seg, t, false, nullptr, 0.0), 71);

    TestCircle* circle = store.create<TestCircle>(2.0);
    const double C = circle->Length();
    EXPECT_NEAR(C, 4 * PI, 1e-12);
    // One and a half turns end where half a turn does, at (-2, 0, 0).
    ASSERT_EQ(circle->Along(1.5 * C, p, seg, t, false, nullptr, 0.0), 0);
    ExpectNear(p, ZVCoord(-2, 0, 0), 1e-8);
    // A quarter turn back from the seam is t = 0.75, the point (0, -2, 0). This call passes the
    // known total length C as the last argument, where the others pass 0.0.
    ASSERT_EQ(circle->Along(-C / 4, p, seg, t, false, nullptr, C), 0);
    ExpectNear(p, ZVCoord(0, -2, 0), 1e-8);
}

TEST_F(ZVEntityEvaluateTest, QuadratureLengthIsSignedAndSeenThroughAProjection) {
    ZVStore store;
    TestCircle* circle = store.create<TestCircle>(2.0);
    double len = 0;
    // The circle's speed is constant at 4 PI, so the span 0.1..0.4 has length 4 PI * 0.3, about
    // 3.77. Swapping the limits must flip only the sign.
    ASSERT_EQ(circle->Length(1, 0.1, 1, 0.4, len, nullptr, nullptr), 0);
    EXPECT_NEAR(len, 4 * PI * 0.3, 1e-12);
    ASSERT_EQ(circle->Length(1, 0.4, 1, 0.1, len, nullptr, nullptr), 0);
    EXPECT_NEAR(len, -4 * PI * 0.3, 1e-12);
    // A straight curve along y, seen in a plane tilted 60 degrees about x, shows half its length.
    TestBezier* straight = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(0, 1, 0), ZVCoord(0, 2, 0));
    ZVMatrix tilted;
    tilted.Rotate(PI / 3, 0, 0);
    // The poles are evenly spaced, so the true length is 2; the tilt scales y by cos 60 = 0.5,
    // which leaves 1.
    ASSERT_EQ(straight->Length(1, 0.0, 1, 1.0, len, &tilted, nullptr), 0);
    EXPECT_NEAR(len, 1.0, 1e-12);
    ZVMatrix flat;  // a plane holding the curve changes nothing
    ASSERT_EQ(straight->Length(1, 0.0, 1, 1.0, len, &flat, nullptr), 0);
    EXPECT_NEAR(len, 2.0, 1e-12);
}

TEST_F(ZVEntityEvaluateTest, QuadratureLengthAgreesWithTheModellersLength) {
    ZVStore store;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-5, 5);
    int compared = 0;
    for (int i = 0; i < 400; ++i) {
        const ZVCoord a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng)), c(u(rng), u(rng), u(rng));
        // One fixed rule has no refinement: it is exact enough only while the speed stays well away
        // from 0 (a near-cusp needs pieces, which the curve classes that have them supply).
        const ZVCoord v = b - a, w = a - b * 2 + c;
        // The derivative is 2(v + t w), so the speed is least where v + t w is perpendicular to w,
        // at t = -v.w / |w|^2. The clamp keeps that place on the curve.
        const double tMin = std::clamp(-v.Dot(w) / w.MagnitudeSq(), 0.0, 1.0);
        const double minSpeed = (v + w * tMin).Magnitude();
        // The squared speed is a quadratic in t opening upward, so its largest value is at one of
        // the ends. The common factor 2 is left out of both speeds because only their ratio is
        // tested.
        const double maxSpeed = std::max(v.Magnitude(), (v + w).Magnitude());
        if (minSpeed < 0.3 * maxSpeed) continue;
        ++compared;
        TestBezier* bz = store.create<TestBezier>(a, b, c);
        GeomAdaptor_Curve curve(bz->Occt());
        // The oracle is asked for 1e-9, well below the relative 1e-6 allowed in the comparison, so
        // its own error does not decide the outcome.
        const double want = GCPnts_AbscissaPoint::Length(curve, 0.0, 1.0, 1e-9);
        EXPECT_NEAR(bz->Length(), want, 1e-6 * want) << i;
    }
    // The speed filter discards many curves; this makes sure that enough of them remain for the
    // agreement to mean something.
    EXPECT_GT(compared, 100);
}

TEST_F(ZVEntityEvaluateTest, BoxTakesTheExtremesBetweenSamples) {
    ZVStore store;
    TestCircle* circle = store.create<TestCircle>(2.0);
    ZVCoord min, max;
    ASSERT_EQ(circle->BBox(min, max, nullptr, nullptr), 0);
    ExpectNear(min, ZVCoord(-2, -2, 0), 1e-9);
    ExpectNear(max, ZVCoord(2, 2, 0), 1e-9);
    // The top of this arch lies at t = 1/3, between samples of the walk.
    TestBezier* bz = store.create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(1, 3, 0), ZVCoord(4, -3, 0));
    // y(t) = 6t(1 - t) - 3t^2 has its slope 6 - 18t vanish at t = 1/3, where y = 4/3 - 1/3 = 1.
    // The lowest y is simply the end point, so this box needs both an inner extreme and an end.
    ASSERT_EQ(bz->BBox(min, max, nullptr, nullptr), 0);
    const double t = 1.0 / 3;
    EXPECT_NEAR(max.y(), 6 * t * (1 - t) - 3 * t * t, 1e-12);
    EXPECT_NEAR(min.y(), -3.0, 1e-12);
}

TEST_F(ZVEntityEvaluateTest, PlaneCutsFindCrossingsOrTellTheSide) {
    ZVStore store;
    ZVMatrix plane;
    // z = -1 + 8t - 8t^2 crosses the XY plane at t = 1/2 -+ sqrt(2)/4.
    TestBezier* arch = store.create<TestBezier>(ZVCoord(0, 0, -1), ZVCoord(1, 0, 3), ZVCoord(2, 0, -1));
    std::vector<ZVCoord> pts;
    std::vector<int> segs;
    std::vector<double> params;
    // 9 is a marker that is not a side. It should survive when crossings are found, since the side
    // is only told when there are none; the cases below check exactly that.
    int side = 9;
    ASSERT_EQ(arch->IntersectPlane(plane, false, pts, segs, params, &side), 0);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_NEAR(params[0], 0.5 - std::sqrt(2.0) / 4, 1e-8);
    EXPECT_NEAR(params[1], 0.5 + std::sqrt(2.0) / 4, 1e-8);
    EXPECT_NEAR(pts[1].z(), 0.0, 1e-8);
    EXPECT_EQ(segs, (std::vector<int>{1, 1}));

    struct Case {
        const char* what;
        ZVCoord a, b, c;
        // Whether a curve that merely touches the plane with an end counts as cutting it. The two
        // "end touching" cases differ in this flag alone.
        bool withEnds;
        int rc, side;
        std::size_t count;
        double t;
    };
    // The last two kinds of curve have evenly spaced z poles, so z is linear in t. The touching
    // one has z = 2(1 - t), zero at t = 1; the early crossing has z = -0.001 + 2t, zero at t =
    // 0.0005.
    const Case cases[] = {
        {"in the plane", ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(2, 0, 0), true, 65, 0, 0, 0},
        {"above", ZVCoord(0, 0, 1), ZVCoord(1, 0, 3), ZVCoord(2, 0, 1), true, 65, 1, 0, 0},
        {"end touching, not asked", ZVCoord(0, 0, 2), ZVCoord(1, 0, 1), ZVCoord(2, 0, 0), false, 65, 1, 0, 0},
        {"end touching", ZVCoord(0, 0, 2), ZVCoord(1, 0, 1), ZVCoord(2, 0, 0), true, 0, 9, 1, 1.0},
        // The walk's first sample is at 0.001; a crossing before it is still found.
        {"crossing within the first step", ZVCoord(0, 0, -0.001), ZVCoord(1, 0, 0.999), ZVCoord(2, 0, 1.999), false,
         0, 9, 1, 0.0005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestBezier* bz = store.create<TestBezier>(c.a, c.b, c.c);
        side = 9;
        EXPECT_EQ(bz->IntersectPlane(plane, c.withEnds, pts, segs, params, &side), c.rc);
        EXPECT_EQ(side, c.side);
        // The vectors are shared by all calls and still hold the arch's two crossings when the
        // first case runs, so a count of 0 also proves that the query empties them.
        ASSERT_EQ(pts.size(), c.count);
        if (c.count > 0) {
            EXPECT_NEAR(params[0], c.t, 1e-8);
        }
    }
}

TEST_F(ZVEntityEvaluateTest, PointInPolygonCountsRayCrossings) {
    // An L shape: the notch at the top right is inside the bounding box but outside the polygon.
    const std::vector<ZVCoord> ell = {ZVCoord(0, 0, 0), ZVCoord(4, 0, 0), ZVCoord(4, 2, 0),
                                      ZVCoord(2, 2, 0), ZVCoord(2, 4, 0), ZVCoord(0, 4, 0)};
    ZVMatrix axes;
    axes.Translate(ZVCoord(10, 0, 0));  // the polygon's vertices are in these axes
    struct Case {
        const char* what;
        ZVCoord p;
        bool inside;
    };
    // Points are given outside the polygon's axes, so 10 comes off x first: (13,1) is tested as
    // (3,1). Without that step (3,1) itself would count as inside. The point level with a vertex
    // becomes (1,2), at the height of the edge from (4,2) to (2,2), where careless counting of
    // crossings goes wrong.
    const Case cases[] = {
        {"in the foot", ZVCoord(13, 1, 0), true},
        {"in the stem", ZVCoord(11, 3, 0), true},
        {"in the notch", ZVCoord(13, 3, 0), false},
        {"on the box edge in the notch", ZVCoord(14, 3, 0), false},
        {"level with a vertex", ZVCoord(11, 2, 0), true},
        {"outside the box", ZVCoord(3, 1, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVEntity::InBox(c.p, axes, ell), c.inside) << c.what;
}

TEST_F(ZVEntityEvaluateTest, FacetingRefinesCurvesAndJoinsAWrappedRange) {
    ZVPartDoc doc;
    ZVLevel* level = doc.GetGDoc().create<ZVLevel>(nullptr, "L", 1, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    TestCircle* circle = doc.GetGDoc().create<TestCircle>(2.0);
    level->add_entity(circle);
    TestBezier* straight = doc.GetGDoc().create<TestBezier>(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(2, 2, 0));
    level->add_entity(straight);
    OpenRoot();
    ZVGraphicsDB& db = ZVDisplayDB::Get();

    const ZVGGeometry* g = db.Geometry(straight->AddToHDBFaceted());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points.size(), 7u);  // a straight curve keeps its first seven points

    g = db.Geometry(circle->AddToHDBFaceted());
    ASSERT_TRUE(g);
    // The tolerance is a thousandth of an inch, converted to the document's unit because the
    // circle's coordinates are in that unit.
    const double tol = doc.ConvertInchToCurrentUnit(0.001);
    ASSERT_GT(g->points.size(), 20u);
    for (std::size_t i = 0; i + 1 < g->points.size(); ++i) {
        const ZVGPoint& a = g->points[i];
        const ZVGPoint& b = g->points[i + 1];
        // The chord's midpoint is where it lies deepest inside the circle, so radius 2 minus the
        // midpoint's distance from the centre is the sag.
        const double midR = std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2);
        EXPECT_LT(2.0 - midR, tol * 1.01) << i;  // each chord's sag is within the tolerance
    }
    // Compared exactly, not within a tolerance: the polyline must close without a gap. The circle
    // allows this because it wraps t = 1 to 0 before evaluating.
    EXPECT_EQ(g->points.front(), g->points.back());

    // A start beyond the end means running through the seam: from (0,-2) by way of (2,0) to (0,2).
    // Going from 0.75 down to 0.25 would have the same ends but pass (-2,0), which the check on x
    // rules out.
    g = db.Geometry(circle->AddToHDBFaceted(0.75, 0.25));
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->points.front().y, -2.0, 1e-6);
    EXPECT_NEAR(g->points.back().y, 2.0, 1e-6);
    for (const ZVGPoint& p : g->points) EXPECT_GE(p.x, -1e-6);  // only the right half
}
