/*
 * Checks circular arcs against closed-form geometry and, for nearest points and lengths, against
 * the modelling kernel's own circle code. An arc is built from a radius, a start angle and a sweep
 * in radians, sometimes behind a matrix, and positions on it run as t from 0 to 1 in segment 1. A
 * stored sweep of 0 means a full circle, so several tests cover that form beside an open arc. Many
 * operations answer with a status number, 0 for success, and the tests pin those numbers as firmly
 * as the geometry.
 */
#include "entities/curves/ZVArc.h"

#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"
#include "display/ZVDisplayDB.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "services/ZVStdioFile.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <random>

using ZVArcTest = ZVEntityTestFixture;

namespace {

// Suits results that are a few rounding steps away from an exact formula. Several checks that go
// through a tilted frame, a transform or the modeller loosen this to 1e-7 or 1e-8.
constexpr double kTol = 1e-9;
const double PI = ZVMath::PI;

// The point lies in the plane z = 0 about the origin, so it can serve as the expected value only
// for arcs created without a matrix.
ZVCoord OnCircle(double r, double angle) { return ZVCoord(r * std::cos(angle), r * std::sin(angle), 0); }


}  // namespace

TEST_F(ZVArcTest, EvaluationWrapsCirclesAndClampsOrExtendsOpenArcs) {
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, PI / 2, 2 * PI);
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, PI / 2);
    EXPECT_EQ(circle->GetDAngle(), 0.0);  // a full turn is stored as 0
    EXPECT_TRUE(circle->Closed());
    EXPECT_FALSE(arc->Closed());
    struct Case {
        const char* what;
        const ZVArc* arc;
        bool extendStart, extendEnd;
        int segment;
        double t;
        ZVCoord point;
        // Status of the evaluation: 0 when t was usable, 76 when it was clamped to an end, 68 for
        // a segment other than 1. A clamped call still delivers the point and derivatives at that
        // end, so 76 is not a failure without output.
        int want;
    };
    const Case cases[] = {
        {"circle half way is opposite the start", circle, false, false, 1, 0.5, OnCircle(2, 1.5 * PI), 0},
        {"circle below 0 wraps to 0.75", circle, false, false, 1, -0.25, OnCircle(2, 0), 0},
        {"circle above 1 wraps to 0.25", circle, false, false, 1, 1.25, OnCircle(2, PI), 0},
        {"open arc beyond its end is clamped", arc, false, false, 1, 1.2, OnCircle(2, PI / 2), 76},
        {"open arc beyond its end extends along the circle", arc, false, true, 1, 1.2, OnCircle(2, 0.6 * PI), 0},
        {"open arc before its start is clamped", arc, false, true, 1, -0.5, OnCircle(2, 0), 76},
        {"open arc before its start extends", arc, true, false, 1, -0.5, OnCircle(2, -PI / 4), 0},
        {"no second segment", arc, true, true, 2, 0.5, ZVCoord(), 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCoord p, d1, d2;
        EXPECT_EQ(c.arc->LocalEvaluate(c.extendStart, c.extendEnd, c.segment, c.t, &p, &d1, &d2, nullptr), c.want);
        // After a refused segment there is no point to compare. Clamped cases go on to the checks
        // below.
        if (c.want == 68) continue;
        ExpectNear(p, c.point);
        // Derivatives with respect to t: tangent of length sweep * r, acceleration towards the centre.
        EXPECT_NEAR(d1.Magnitude(), c.arc->GetDeltaAngle() * 2.0, kTol);
        // Both centres are at the origin, so p is itself the radius vector and the tangent must be
        // perpendicular to it.
        EXPECT_NEAR(d1.Dot(p), 0.0, kTol);
        // Differentiating twice with respect to t brings out the sweep squared. For the quarter
        // arc that is (PI / 2)^2 = 2.47 times the radius vector, turned inwards. GetDeltaAngle is
        // used because GetDAngle is 0 for the circle and would make the expected vector vanish.
        ExpectNear(d2, p * -(c.arc->GetDeltaAngle() * c.arc->GetDeltaAngle()));
    }
}

// Radius 2 gives a circumference of 4 PI although the stored sweep is 0; a length taken straight
// from the stored value would be 0. Half of the turn, from t = 0.25 to 0.75, gives 2 PI.
TEST_F(ZVArcTest, LengthsCoverTheWholeTurnOfACircleAndRefuseBadPositions) {
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 1.0, 0.0);
    EXPECT_NEAR(circle->Length(), 4 * PI, kTol);
    double len = 0.0;
    EXPECT_EQ(circle->Length(1, 0.25, 1, 0.75, len, static_cast<const ZVMatrix*>(nullptr)), 0);
    EXPECT_NEAR(len, 2 * PI, kTol);
    EXPECT_EQ(circle->Length(1, 0.75, 1, 0.25, len, static_cast<const ZVMatrix*>(nullptr)), 0);
    EXPECT_NEAR(len, 2 * PI, kTol);  // unsigned
    const ZVMatrix m;
    // Passing a matrix, even a default-constructed one, is answered with 41. Status 68 stands for
    // a bad segment, as in evaluation.
    EXPECT_EQ(circle->Length(1, 0.0, 1, 1.0, len, &m), 41);
    EXPECT_EQ(circle->Length(2, 0.0, 1, 1.0, len, static_cast<const ZVMatrix*>(nullptr)), 68);
    // Length does not wrap t as evaluation does: -0.1 is out of range here even on a closed
    // circle, and gets 69.
    EXPECT_EQ(circle->Length(1, -0.1, 1, 1.0, len, static_cast<const ZVMatrix*>(nullptr)), 69);
}

// When the pick's direction falls outside the sweep, the end closer in angle wins. For 300 degrees
// the start is 60 degrees away and the end at 90 is 150 away, so t is 0. With extension on, t
// simply continues: 120 / 90 = 4/3, and 330 degrees counts as -30, giving -1/3.
TEST_F(ZVArcTest, NearestPointGoesToTheNearerEndByAngle) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, PI / 2);
    struct Case {
        const char* what;
        double angleDeg;
        bool extend;
        double wantT;
    };
    const Case cases[] = {
        {"inside the sweep", 30, false, 1.0 / 3},
        {"200 degrees is 110 from the end, 160 from the start", 200, false, 1.0},
        {"300 degrees is nearer the start", 300, false, 0.0},
        {"extended past the end", 120, true, 4.0 / 3},
        {"extended before the start", 330, true, -1.0 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pick lies at three times the radius, so it is off the curve and the result depends
        // on its direction alone.
        const ZVCoord pick = OnCircle(3.0, c.angleDeg * ZVMath::DegToRad);
        ZVCoord out;
        int seg = 0;
        double t = 0.0, dist = 0.0;
        ASSERT_EQ(arc->NearPt(pick, true, out, seg, t, dist, c.extend, c.extend, nullptr, nullptr), 0);
        EXPECT_EQ(seg, 1);
        EXPECT_NEAR(t, c.wantT, kTol);
        // Evaluates the returned t with both ends extended, so that the point and the parameter
        // must describe the same place even when t lies outside 0 to 1.
        ZVCoord want;
        (void)arc->Evaluate(true, true, 1, t, nullptr, &want);
        ExpectNear(out, want);
        EXPECT_NEAR(dist, (pick - out).Magnitude(), kTol);
    }
}

TEST_F(ZVArcTest, NearestPointsAgreeWithTheModellersProjectionOnRandomArcs) {
    // Where the perpendicular foot lies inside the arc both must find the same point.
    std::mt19937 rng(20261212);
    // The generator has a fixed seed, so a failing case comes back on the next run of the same
    // build.
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ZVStore store;
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        ZVMatrix m;
        m.Rotate(3 * u(rng), 3 * u(rng), 3 * u(rng));
        m.Translate(ZVCoord(10 * u(rng), 10 * u(rng), 10 * u(rng)));
        // Keeps the radius between 0.5 and 5.5, away from the degenerate circle. The start and
        // sweep below fall between 0 and 2 PI.
        const double r = 0.5 + 5 * std::fabs(u(rng));
        ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), m, r, PI * (1 + u(rng)), PI * (1 + u(rng)));
        const ZVCoord pick(10 * u(rng), 10 * u(rng), 10 * u(rng));
        ZVCoord out;
        int seg = 0;
        double t = 0.0, dist = 0.0;
        ASSERT_EQ(arc->NearPt(pick, true, out, seg, t, dist, false, false, nullptr, nullptr), 0);
        // The arc's local x axis and normal are carried into the world as directions, without the
        // translation. Building the modeller's circle on them makes its parameter equal to the
        // arc's own angle, which is why GetSAngle can bound the projection below.
        ZVCoord c = arc->GetWorldCenter(), x(1, 0, 0), n(0, 0, 1);
        arc->VectorToWorld(x);
        arc->VectorToWorld(n);
        Handle(Geom_Circle) circle =
            new Geom_Circle(gp_Ax2(gp_Pnt(c.x(), c.y(), c.z()), gp_Dir(n.x(), n.y(), n.z()), gp_Dir(x.x(), x.y(), x.z())), r);
        // Only feet between the arc's start and end angles are searched, so there may be none at
        // all.
        GeomAPI_ProjectPointOnCurve proj(gp_Pnt(pick.x(), pick.y(), pick.z()), circle,
                                         arc->GetSAngle(), arc->GetSAngle() + arc->GetDeltaAngle());
        // The projection knows only perpendicular feet, while NearPt falls back to an end. A foot
        // on the far side of the circle can lie inside the arc while NearPt has rightly chosen an
        // end; the test on t drops that case, and the count check keeps NearestPoint from being
        // asked without a result.
        if (proj.NbPoints() == 0 || t <= 1e-6 || t >= 1 - 1e-6) continue;
        const gp_Pnt q = proj.NearestPoint();
        ExpectNear(out, ZVCoord(q.X(), q.Y(), q.Z()), 1e-8);
        EXPECT_NEAR(dist, proj.LowerDistance(), 1e-8);
        ++compared;
    }
    // Without this the test would still pass if the filter above skipped every arc.
    EXPECT_GT(compared, 50);
}

TEST_F(ZVArcTest, LengthsAgreeWithTheModellersAtATightTolerance) {
    std::mt19937 rng(3108);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    ZVStore store;
    for (int i = 0; i < 100; ++i) {
        // Radii run from 0.01 to 50, so lengths range from tiny to over 300.
        const double r = 0.01 + 50 * u(rng), sweep = 2 * PI * u(rng);
        ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), r, 2 * PI * u(rng), sweep);
        Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), r);
        // The modeller's circle can stay in the plain frame at the origin, since length does not
        // depend on where the arc lies.
        GeomAdaptor_Curve curve(circle);
        const double want = GCPnts_AbscissaPoint::Length(curve, arc->GetSAngle(),
                                                         arc->GetSAngle() + arc->GetDeltaAngle(), 1e-9);
        // The tolerance is absolute up to length 1 and relative beyond it: a length of 200 may be
        // off by 2e-7, one of 0.05 by 1e-9.
        EXPECT_NEAR(arc->Length(), want, 1e-9 * std::max(1.0, want));
        double part = 0.0;
        ASSERT_EQ(arc->Length(1, 0.2, 1, 0.7, part, static_cast<const ZVMatrix*>(nullptr)), 0);
        // t is proportional to arc length, so 0.2 to 0.7 is half of the whole whatever the radius
        // and sweep.
        EXPECT_NEAR(part, 0.5 * want, 1e-9 * std::max(1.0, want));
    }
}

// Both t values refer to the arc as it was before the call. For 0.25 and 0.75 the new ends are 135
// and 225 degrees, a sweep of 90. Moving the start first and then reading 0.75 on the remaining
// 135 degrees would give 101.25 instead. A reversed pair runs from 225 on through 360 to 135,
// which is 270 degrees.
TEST_F(ZVArcTest, TrimmingReadsBothPositionsOnTheOldArc) {
    struct Case {
        const char* what;
        bool trimStart;
        double t1;
        bool trimEnd;
        double t2;
        double wantStart, wantSweep;
    };
    // The arc runs from 90 degrees over 180 degrees.
    const Case cases[] = {
        {"start only", true, 0.5, false, 0.0, PI, PI / 2},
        {"end only", false, 0.0, true, 0.25, PI / 2, PI / 4},
        {"both ends", true, 0.25, true, 0.75, 0.75 * PI, PI / 2},
        {"reversed pair keeps the complement", true, 0.75, true, 0.25, 1.25 * PI, 1.5 * PI},
        {"equal pair leaves a full circle", true, 0.5, true, 0.5, PI, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DoTrim changes the arc in place, so each case needs a fresh one.
        ZVStore store;
        ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, PI / 2, PI);
        ASSERT_EQ(arc->DoTrim(c.trimStart, 1, c.t1, c.trimEnd, 1, c.t2), 0);
        EXPECT_NEAR(arc->GetSAngle(), c.wantStart, kTol);
        EXPECT_NEAR(arc->GetDAngle(), c.wantSweep, kTol);
    }
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, PI / 2, PI);
    // The segment number is checked for whichever end is being trimmed. Two refused calls and one
    // with neither flag set follow each other on the same arc, and the final sweep shows that none
    // of them changed it.
    EXPECT_EQ(arc->DoTrim(true, 2, 0.5, false, 1, 0.0), 68);
    EXPECT_EQ(arc->DoTrim(false, 1, 0.5, true, 3, 0.5), 68);
    EXPECT_EQ(arc->DoTrim(false, 1, 0.5, false, 1, 0.5), 0);
    EXPECT_NEAR(arc->GetDAngle(), PI, kTol);
}

TEST_F(ZVArcTest, BoxTakesTheAxisPointsTheArcPasses) {
    ZVStore store;
    // From 200 degrees over 200 degrees: passes 270 and 360 (0).
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 200 * ZVMath::DegToRad, 200 * ZVMath::DegToRad);
    ZVCoord lo, hi;
    ASSERT_EQ(arc->BBox(lo, hi, nullptr, nullptr), 0);
    // The arc ends at 400, that is 40 degrees. Passing 270 gives the lowest y and passing 360 the
    // largest x, both at the full radius.
    EXPECT_NEAR(lo.y(), -2.0, kTol);
    EXPECT_NEAR(hi.x(), 2.0, kTol);
    // The arc passes neither 180 nor 90 degrees, so these two limits come from its ends: the start
    // at 200 degrees gives x = -1.88 and the end at 40 degrees gives y = 1.29.
    EXPECT_NEAR(lo.x(), 2 * std::cos(200 * ZVMath::DegToRad), kTol);
    EXPECT_NEAR(hi.y(), 2 * std::sin(40 * ZVMath::DegToRad), kTol);
    // For a tilted circle only the rough position is checked: the box must be in world coordinates
    // and reach past the centre.
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), TiltedFrame(), 1.0, 0.3, 0.0);
    ASSERT_EQ(circle->BBox(lo, hi, nullptr, nullptr), 0);
    const ZVCoord c = circle->GetWorldCenter();
    EXPECT_LT(lo.x(), c.x());
    EXPECT_GT(hi.z(), c.z());
}

// A plane is given by a matrix whose local XY plane does the cutting. Without a crossing the
// status is 65 and the side tells where the circle lies: -1 below the plane, 1 above it, 0 within
// it.
TEST_F(ZVArcTest, PlaneCutsGiveCrossingsOrTheSideOfTheCircle) {
    ZVStore store;
    // Starting off the cutting plane, so that neither crossing is the curve's own start.
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.3, 0.0);
    struct Case {
        const char* what;
        ZVMatrix plane;
        int want, wantSide;
        std::size_t wantPoints;
    };
    ZVMatrix above, below, on, vertical, farVertical;
    above.Translate(ZVCoord(0, 0, 1));
    below.Translate(ZVCoord(0, 0, -1));
    vertical.Rotate(PI / 2, 0, 0);  // the world XZ plane: cuts the circle at x = +-2
    farVertical = vertical;
    // The plane now stands 5 away from the centre, more than the radius of 2, so it is not
    // parallel to the circle and still misses it.
    farVertical.Translate(ZVCoord(0, -5, 0));  // its +Z points along world -y: the centre lies below
    const Case cases[] = {
        {"parallel plane above", above, 65, -1, 0},
        {"parallel plane below", below, 65, 1, 0},
        {"the circle's own plane", on, 65, 0, 0},
        {"crossing plane", vertical, 0, 7, 2},
        {"crossing direction but out of reach", farVertical, 65, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZVCoord> points;
        std::vector<int> segs;
        std::vector<double> params;
        // A marker outside -1 to 1. The crossing case expects it back unchanged, because the side
        // is written only when there is no crossing.
        int side = 7;
        EXPECT_EQ(circle->IntersectPlane(c.plane, false, points, segs, params, &side), c.want);
        EXPECT_EQ(side, c.wantSide);
        ASSERT_EQ(points.size(), c.wantPoints);
        for (const ZVCoord& p : points) {
            // The order of the two crossings is left open, so only the size of x is compared.
            EXPECT_NEAR(std::fabs(p.x()), 2.0, 1e-7);
            EXPECT_NEAR(p.y(), 0.0, 1e-7);
        }
    }
}

TEST_F(ZVArcTest, AlongCountsNegativeDistancesBackFromTheEnd) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, PI);  // length 2 PI
    ZVCoord p;
    int seg = 0;
    double t = 0.0;
    ASSERT_EQ(arc->Along(PI / 2, p, seg, t, false, nullptr, 0.0), 0);
    // PI / 2 along a length of 2 PI is a quarter of the way. The same distance with a minus sign
    // is measured from the end and gives 1 - 0.25 = 0.75.
    EXPECT_NEAR(t, 0.25, kTol);
    ExpectNear(p, OnCircle(2, PI / 4));
    ASSERT_EQ(arc->Along(-PI / 2, p, seg, t, false, nullptr, 0.0), 0);
    EXPECT_NEAR(t, 0.75, kTol);
    // A zero-radius arc has no length: refused rather than divided by.
    ZVArc* dot = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 0.0, 0.0, PI);
    EXPECT_EQ(dot->Along(1.0, p, seg, t, false, nullptr, 0.0), 41);
}

// The steps build on one another: the radius is 1.5 until the scaling doubles it to 3, and the
// later projections start from that scaled arc.
TEST_F(ZVArcTest, TransformsKeepACircleOrRefuse) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), TiltedFrame(), 1.5, 0.2, 1.0);
    const ZVCoord centre = arc->GetWorldCenter();
    ZVMatrix scale;
    scale.SetScale(2.0);
    std::vector<ZVCoord> before, after;
    ASSERT_EQ(arc->XForm(scale, ZVS::Scale, &before, &after), 0);
    EXPECT_NEAR(arc->GetRadius(), 3.0, kTol);
    // The scaling is about the world origin, so the centre moves as well as the radius growing.
    // The two recorded points, taken before and after, must follow the same rule.
    ExpectNear(arc->GetWorldCenter(), centre * 2.0, 1e-8);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    ExpectNear(after[0], before[0] * 2.0, 1e-8);
    ExpectNear(after[1], before[1] * 2.0, 1e-8);
    // The arc refuses every non-uniform kind, whatever the matrix; its replacement is the caller's.
    EXPECT_EQ(arc->XForm(scale, ZVS::NonUniform, nullptr, nullptr), 29);
    const double stretched[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const ZVMatrix stretch(16, stretched);
    EXPECT_EQ(arc->XForm(stretch, ZVS::NonUniform, nullptr, nullptr), 29);
    // Projected onto the world XY plane the tilted arc would flatten: refused, left as it was.
    const ZVCoord c2 = arc->GetWorldCenter();
    // The sixteen values hold the translation in the last four places; here only the third
    // diagonal entry is cleared, which drops z.
    const double flatten[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(arc->XForm(ZVMatrix(16, flatten), ZVS::Project, nullptr, nullptr), 29);
    ExpectNear(arc->GetWorldCenter(), c2, 1e-12);
    // Projected along its own normal onto a parallel plane it only moves.
    ZVMatrix net;
    arc->GetNetMatrix(net);
    ZVCoord n(0, 0, 1);
    net.VectorMultiply(n);
    // The projection formula below holds only for a normal of length 1.
    n.Normalize();
    const double k = c2.Dot(n) + 3.0;
    // This takes p to p - (p . n) n + k n: the part along n is replaced by k. As k is the centre's
    // own height plus 3, the centre moves by exactly 3 n and the circle keeps its shape.
    const double along[16] = {1 - n.x() * n.x(), -n.x() * n.y(), -n.x() * n.z(), 0,
                              -n.y() * n.x(), 1 - n.y() * n.y(), -n.y() * n.z(), 0,
                              -n.z() * n.x(), -n.z() * n.y(), 1 - n.z() * n.z(), 0,
                              k * n.x(), k * n.y(), k * n.z(), 1};
    ASSERT_EQ(arc->XForm(ZVMatrix(16, along), ZVS::Project, nullptr, nullptr), 0);
    ExpectNear(arc->GetWorldCenter(), c2 + n * 3.0, 1e-8);
    EXPECT_NEAR(arc->GetRadius(), 3.0, kTol);
}

TEST_F(ZVArcTest, ModellerEdgeReadsBackAsTheSameArcInBothSenses) {
    ZVStore store;
    // From 5.5 the sweep of 1.7 ends at 7.2, beyond 2 PI = 6.28, so the arc passes angle 0 on the
    // way to the modeller and back.
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), TiltedFrame(), 2.5, 5.5, 1.7);
    ZVModellerShape edge;
    ASSERT_EQ(arc->MakeEdge(edge), 0);
    ZVCoord s, e;
    ASSERT_EQ(arc->EndPts(s, e, nullptr), 0);
    ExpectNear(*ZVModellerEdgeQuery::StartPoint(edge), s, 1e-7);
    ExpectNear(*ZVModellerEdgeQuery::EndPoint(edge), e, 1e-7);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed edge" : "edge along its curve");
        // Reversing swaps the edge's start and end. The arc read back must still have the positive
        // sweep 1.7, so its normal has to turn over to run the other way.
        const ZVModellerShape source = reversed ? edge.Reversed() : edge;
        ZVArc* back = ZVArc::FromEdge(store, nullptr, ZVEntityAttrib(), source);
        ASSERT_NE(back, nullptr);
        EXPECT_NEAR(back->GetRadius(), 2.5, 1e-9);
        EXPECT_NEAR(back->GetDeltaAngle(), 1.7, 1e-9);
        // The arc starts where the edge starts and passes through the edge's middle.
        ZVCoord bs, be, mid;
        ASSERT_EQ(back->EndPts(bs, be, nullptr), 0);
        ExpectNear(bs, *ZVModellerEdgeQuery::StartPoint(source), 1e-7);
        ExpectNear(be, *ZVModellerEdgeQuery::EndPoint(source), 1e-7);
        // Radius, sweep and ends would also fit the mirror image across the chord; the middle
        // point rules that out.
        ASSERT_EQ(back->MidPt(mid, nullptr), 0);
        ZVCoord wantMid;
        (void)arc->Evaluate(false, false, 1, 0.5, nullptr, &wantMid);
        ExpectNear(mid, wantMid, 1e-7);
    }
    // A straight edge is no circle: nothing is made.
    const auto straight = ZVModellerEdgeMaker::Line(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    ASSERT_TRUE(straight.ok());
    EXPECT_EQ(ZVArc::FromEdge(store, nullptr, ZVEntityAttrib(), straight.value()), nullptr);
    // A full circle makes a closed edge.
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.5, 0.0);
    ASSERT_EQ(circle->MakeEdge(edge), 0);
    ExpectNear(*ZVModellerEdgeQuery::StartPoint(edge), *ZVModellerEdgeQuery::EndPoint(edge), 1e-7);
    // A zero radius is refused by the modeller and reported by operation name.
    ZVArc* dot = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 0.0, 0.0, 1.0);
    EXPECT_EQ(dot->MakeEdge(edge), 29);
    // The shape still held the circle's edge from the call before, so a null shape shows that a
    // failed MakeEdge clears its output.
    EXPECT_TRUE(edge.IsNull());
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_NE(boxes->Shown().back().text.find("api_mk_ed_ellipse"), std::string::npos);
}

TEST_F(ZVArcTest, ExportWritesCircleOrArcStatements) {
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 4;
    a.basic.pen = 2;
    a.basic.style = 1;
    a.basic.width = 3;
    ZVArc* circle = store.create<ZVArc>(nullptr, a, 2.5, 0.0, 0.0);
    ZVArc* arc = store.create<ZVArc>(nullptr, a, 1.25, -PI / 2, PI);
    // The two bytes of the group number are written separately: 0x0302 appears as 3, 2 in the ARC
    // statement, and the ungrouped circle has 0, 0 there.
    arc->SetGroup(0x0302);
    const std::string path = dir / "arc.zml";
    {
        // The file object lives only in this block, so it is gone before the text is read back.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // The return value is -1 whether or not anything is written; only the file's contents tell
        // the modes apart.
        EXPECT_EQ(circle->Export(&file, 0, 0), -1);
        EXPECT_EQ(arc->Export(&file, 1, 0), -1);  // other modes write nothing
        EXPECT_EQ(arc->Export(&file, 0, 0), -1);
    }
    const std::string matrix =
        "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1.000, 0.000, 0.000, \\\n"
        "                      0.000, 1.000, 0.000, \\\n"
        "                      0.000, 0.000, 1.000, \\\n"
        "                      0.000, 0.000, 0.000}\nMATRIXA 9, adValues\n\n";
    // ARC takes the start and end angles in degrees within a full turn: -90 becomes 270, and
    // adding the sweep of 180 gives 90. After colour and style come the two group numbers, then
    // pen and width.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), matrix + "CIRCLE 0,0,0, 2.500, 9, , 4, 1, 0, 0, 2, 3\n\n" + matrix +
                                                "ARC 0,0,0, 1.250, 270.000, 90.000, 9, , 4, 1, 3, 2, 2, 3\n\n");
}

TEST_F(ZVArcTest, StoredFormReadsBackInBothEncodings) {
    ZVStore store;
    store.create<ZVArc>(nullptr, ZVEntityAttrib(), TiltedFrame(), 2.5, 5.5, 1.7);
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore back;
        auto read = back.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVArc* arc = ZVArc::downcast((*read)[0]);
        ASSERT_NE(arc, nullptr);
        // The comparisons are exact on purpose. 1.7 has no exact binary form, so the text encoding
        // must write enough digits to restore the same double.
        EXPECT_EQ(arc->GetRadius(), 2.5);
        EXPECT_EQ(arc->GetSAngle(), 5.5);
        EXPECT_EQ(arc->GetDAngle(), 1.7);
        ExpectNear(arc->GetWorldCenter(), ZVCoord(4, -2, 1.5));
    }
    EXPECT_EQ(ZVArc::downcast(static_cast<GAtom*>(nullptr)), nullptr);
}

TEST_F(ZVArcTest, VerifyPublishesRadiusAnglesAndEndsAfterTheEntityValues) {
    ZVStore store;
    ZVMatrix m;
    m.Translate(ZVCoord(1, 2, 3));
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), m, 2.0, PI / 2, PI);
    // The numbered values are shared state; clearing them keeps leftovers from satisfying the
    // checks below.
    ZVMLSystemVars::ClearNumberedValues();
    std::string text;
    int line = 1;
    ASSERT_EQ(arc->OnVerifyEntity(text, line), 0);
    // The entity base publishes seven values first.
    EXPECT_EQ(line, 34);
    // Centre (1, 2, 3), radius 2, start 90 and sweep 180 degrees. Angles come as pairs in degrees
    // and radians: start, sweep and end. The start point is (1, 2 + 2) in 22 and 23, and 28 and 29
    // match the end point (1, 2 - 2).
    const double want[][2] = {{8, 2.0},   {9, 4.0},    {10, 1.0},  {12, 3.0},  {16, 90.0}, {17, PI / 2},
                              {18, 180.0}, {19, PI},    {20, 270.0}, {21, 1.5 * PI}, {22, 1.0}, {23, 4.0},
                              {28, 1.0},  {29, 0.0}};
    for (const auto& [index, value] : want) {
        SCOPED_TRACE(index);
        EXPECT_NEAR(ZVMLSystemVars::GetNumberedValue(static_cast<unsigned>(index)), value, kTol);
    }
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, 0.0);
    line = 1;
    ASSERT_EQ(circle->OnVerifyEntity(text, line), 0);
    EXPECT_NEAR(ZVMLSystemVars::GetNumberedValue(18), 360.0, kTol);  // a circle sweeps a full turn
}

TEST_F(ZVArcTest, DrawsAnArcOrAWholeCircleThroughItsMatrix) {
    ZVStore store;
    OpenRoot();
    ZVBase* holder = store.create<ZVBase>();
    // The holder gets its display segment before the arcs are added beneath it.
    ASSERT_NE(holder->CreateSegment(false), 0);
    ZVMatrix m;
    m.Translate(ZVCoord(5, 0, 0));
    ZVArc* arc = store.create<ZVArc>(holder, ZVEntityAttrib(), m, 2.0, 0.0, PI / 2);
    ASSERT_EQ(arc->AddToHDB(false), 0);
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(arc->GetGeometryKey(false));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, zvg::GeomKind::CircularArc);
    EXPECT_FLOAT_EQ(g->points.front().x, 7.0f);  // the start point, moved by the matrix
    EXPECT_FLOAT_EQ(g->points.back().y, 2.0f);
    ZVArc* circle = store.create<ZVArc>(holder, ZVEntityAttrib(), m, 2.0, 1.0, 0.0);
    // This form of AddToHDB takes a range of positions and returns the geometry key itself, while
    // the one above returns a status and leaves the key to GetGeometryKey.
    const ZVGGeometry* whole = ZVDisplayDB::Get().Geometry(circle->AddToHDB(1, 0.0, 1, 1.0));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->kind, zvg::GeomKind::EllipticalArc);  // the display draws a whole turn so
    EXPECT_FLOAT_EQ(whole->points.front().x, 5.0f);        // (its centre first)
}
