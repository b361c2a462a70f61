/*
 * Checks evaluation, nearest distance and intersection of points, lines and arcs, with the
 * parameters that go with them. Nearest wraps the general MinDist call and gathers its outputs;
 * other tests call the closed-form line-arc and arc-arc methods directly. Those answer 29 for
 * positions they do not handle, and the same pair is then put to MinDist, which must still find
 * the distance. Parameters go in as the current position and come out as the solution, so their
 * starting values matter where several solutions exist. Random circles and lines are compared with
 * the extrema of Open Cascade.
 */
#include "entities/construct/ZVMathEntity.h"

#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVEntRefMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "platform/objstore/ZVStore.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <random>

using ZVMathEntityTest = ZVEntityTestFixture;

namespace {

// Used where a result comes from a short formula. The checks on answers of the general solver
// spell out a looser 1e-7 instead.
constexpr double kTol = 1e-9;
const double PI = ZVMath::PI;

zv_ptr<ZVEntity> EntityPtr(ZVEntity* e) {
    return zv_ptr<ZVEntity>(e, 2);
}

ZVMatrix At(double x, double y) {
    ZVMatrix m;
    m.Translate(ZVCoord(x, y, 0));
    return m;
}

// The return code and the distance start at -1, which no check expects, so an output that was
// never written does not pass for a result.
struct Result {
    int rc = -1;
    double dist = -1;
    ZVCoord p1, p2;
    int s1 = 0, s2 = 0;
    double t1 = 0, t2 = 0;
};

// The starting t1 and t2 are put into the result first because MinDist both reads and overwrites
// them: with several crossings they decide which one is returned.
Result Nearest(ZVEntity* a, ZVEntity* b, bool unbounded, const ZVMatrix* plane = nullptr, double t1 = 0,
               double t2 = 0) {
    Result r;
    r.t1 = t1;
    r.t2 = t2;
    r.rc = ZVMathEntity::MinDist(EntityPtr(a), nullptr, EntityPtr(b), nullptr, r.dist, r.p1, r.s1, r.t1, r.p2,
                                 r.s2, r.t2, unbounded, plane);
    return r;
}

gp_Pnt G(const ZVCoord& p) { return gp_Pnt(p.x(), p.y(), p.z()); }

}  // namespace

TEST_F(ZVMathEntityTest, ClosedParametersGoRoundAndEndsAreChosenByHalf) {
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, 0.0);
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, PI);
    // A full turn is one unit of the parameter. On the closed circle 1.25 becomes 0.25 and -0.25
    // becomes 0.75, while the open arc keeps values outside 0 to 1, and a null entity leaves the
    // value alone.
    struct Case {
        const ZVEntity* e;
        double in, want;
    };
    const Case cases[] = {{circle, 1.25, 0.25}, {circle, -0.25, 0.75}, {circle, 0.5, 0.5},
                          {arc, 1.25, 1.25},    {arc, -0.25, -0.25},   {nullptr, 3.0, 3.0}};
    for (const Case& c : cases) {
        double t = c.in;
        ZVMathEntity::CheckClosedParam(c.e, t);
        EXPECT_NEAR(t, c.want, 1e-15) << c.in;
    }
    double endT = -1;
    bool atStart = false;
    ZVMathEntity::NearestEndPoint(arc, nullptr, 1, 0.3, endT, atStart);
    EXPECT_TRUE(atStart);
    EXPECT_EQ(endT, 0.0);
    // Exactly half way counts as the end, not the start.
    ZVMathEntity::NearestEndPoint(arc, nullptr, 1, 0.5, endT, atStart);
    EXPECT_FALSE(atStart);
    EXPECT_EQ(endT, 1.0);
}

TEST_F(ZVMathEntityTest, EvaluationGoesThroughAReferenceMatrixAndCanFlatten) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 1), ZVCoord(2, 0, 1));
    ZVMatrix lift;
    lift.Translate(ZVCoord(0, 5, 3));
    zv_ptr<ZVEntity> through(store.create<ZVEntRefMatrix>(line, lift), 2);
    ZVCoord p;
    // The middle of the line is (1, 0, 1), and the wrapped matrix shifts it by (0, 5, 3) to (1, 5,
    // 4).
    EXPECT_EQ(ZVMathEntity::Evaluate(through, nullptr, false, false, false, 1, 0.5, nullptr, &p), 0);
    ExpectNear(p, ZVCoord(1, 5, 4));
    // Past the end of the line the call reports 76 and still gives a point, the end itself: (2, 0,
    // 1) becomes (2, 5, 4). The first flag then flattens it to z = 0.
    EXPECT_EQ(ZVMathEntity::Evaluate(through, nullptr, true, false, false, 1, 1.5, nullptr, &p), 76);
    ExpectNear(p, ZVCoord(2, 5, 0));
    EXPECT_EQ(ZVMathEntity::Evaluate(zv_ptr<ZVEntity>(), nullptr, false, false, false, 1, 0.5, nullptr, &p), 33);
}

TEST_F(ZVMathEntityTest, PointsLinesAndIntersectionsWithinTolerance) {
    ZVStore store;
    ZVLine* base = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    ZVPoint* point = store.create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(0.25, 2, 0));
    Result r = Nearest(point, base, false);
    EXPECT_EQ(r.rc, 0);
    EXPECT_NEAR(r.dist, 2.0, kTol);
    ExpectNear(r.p1, ZVCoord(0.25, 2, 0));
    ExpectNear(r.p2, ZVCoord(0.25, 0, 0));
    EXPECT_NEAR(r.t2, 0.25, kTol);
    r = Nearest(base, point, false);
    ExpectNear(r.p1, ZVCoord(0.25, 0, 0));
    // The parameter reported for a point entity is 1.0 here. It went in as 0, so this also shows
    // that it was written.
    EXPECT_EQ(r.t2, 1.0);

    ZVLine* beyond = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(2, -1, 0), ZVCoord(2, 1, 0));
    r = Nearest(base, beyond, false);
    // Bounded, the line stops at x = 1, which is 1 short of the other, and 76 tells that the lines
    // would meet only beyond its end. Unbounded, it is extended to x = 2, which is parameter 2.
    EXPECT_EQ(r.rc, 76);
    EXPECT_NEAR(r.dist, 1.0, kTol);
    r = Nearest(base, beyond, true);
    EXPECT_EQ(r.rc, 0);
    EXPECT_NEAR(r.dist, 0.0, kTol);
    EXPECT_NEAR(r.t1, 2.0, kTol);

    struct Case {
        double gap;
        int rc;
    };
    // The lines cross in plan but pass each other at height gap. 1e-7 is refused with 65 and 1e-9
    // is taken as a crossing, so the tolerance lies somewhere between the two.
    for (const Case c : {Case{1e-7, 65}, Case{1e-9, 0}}) {
        ZVLine* other =
            store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0.5, -1, c.gap), ZVCoord(0.5, 1, c.gap));
        ZVCoord p;
        int s1 = 0, s2 = 0;
        double t1 = 0, t2 = 0;
        EXPECT_EQ(ZVMathEntity::Intersect(EntityPtr(base), nullptr, EntityPtr(other), nullptr, p, s1, t1, s2,
                                          t2, false, nullptr),
                  c.rc)
            << c.gap;
    }
}

TEST_F(ZVMathEntityTest, LineAndArcMeetAtTheCrossingNearerTheCurrentPosition) {
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, 0.0);
    ZVLine* chord = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-3, 1, 0), ZVCoord(3, 1, 0));
    const double x = std::sqrt(3.0);
    // Bounded: the crossing whose line parameter is nearer the current one.
    Result r = Nearest(chord, circle, false, nullptr, 0.9, 0.0);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.dist, 0.0);
    ExpectNear(r.p1, ZVCoord(x, 1, 0));
    ExpectNear(r.p2, ZVCoord(x, 1, 0));
    r = Nearest(chord, circle, false, nullptr, 0.1, 0.0);
    ExpectNear(r.p1, ZVCoord(-x, 1, 0));
    // Arc first: the outputs follow the order of the entities.
    r = Nearest(circle, chord, false, nullptr, 0.0, 0.1);
    ExpectNear(r.p1, ZVCoord(-x, 1, 0));
    // The crossing (-sqrt(3), 1) has sine 1/2 and lies on the left, so its angle is 150 degrees
    // and the parameter is 150 / 360, about 0.417.
    EXPECT_NEAR(r.t1, (PI - PI / 6) / (2 * PI), kTol);

    // Missing the circle: the foot of the centre and the circle point towards it.
    ZVLine* outside = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-3, 5, 0), ZVCoord(3, 5, 0));
    r = Nearest(outside, circle, false);
    EXPECT_NEAR(r.dist, 3.0, kTol);
    ExpectNear(r.p1, ZVCoord(0, 5, 0));
    ExpectNear(r.p2, ZVCoord(0, 2, 0));

    // Out of the arc's plane the method declines and the general solver answers.
    ZVLine* above = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-3, 0, 1), ZVCoord(3, 0, 1));
    double dist = 0, t1 = 0.5, t2 = 0.25;
    ZVCoord p1, p2;
    // The line runs parallel to the circle's plane at height 1. It passes straight above the
    // circle at x = 2 and x = -2, which is why the distance found below is 1.
    EXPECT_EQ(ZVMathEntity::MinDistLineArc(*above, ZVMatrix(), *circle, ZVMatrix(), dist, p1, t1, p2, t2, false,
                                           nullptr),
              29);
    r = Nearest(above, circle, false, nullptr, 0.5, 0.25);
    EXPECT_EQ(r.rc, 0);
    EXPECT_NEAR(r.dist, 1.0, 1e-7);
}

TEST_F(ZVMathEntityTest, ArcsCrossTouchOrKeepApart) {
    ZVStore store;
    ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 2.0, 0.0, 0.0);
    struct Case {
        const char* what;
        double cx, r;
        double dist;
    };
    // The first circle has radius 2, and the distances follow from the centres: apart 5 - 2 - 1 =
    // 2, inside 2 - 0.5 - 1 = 0.5, around 4 - 0.5 - 2 = 1.5. When crossing, the centres are 2
    // apart, between 2 - 1 and 2 + 1, so the distance is 0.
    const Case cases[] = {
        {"apart", 5, 1, 2},   {"touching outside", 3, 1, 0}, {"inside", 0.5, 1, 0.5},
        {"around", 0.5, 4, 1.5}, {"crossing", 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(c.cx, 0), c.r, 0.0, 0.0);
        double dist = -1, t1 = 0, t2 = 0;
        ZVCoord p1, p2;
        ASSERT_EQ(ZVMathEntity::MinDistArcArc(*a, ZVMatrix(), *b, ZVMatrix(), dist, p1, t1, p2, t2, false, nullptr),
                  0);
        EXPECT_NEAR(dist, c.dist, kTol);
        // No particular points are demanded, because crossing circles have two equally good
        // answers. It is enough that the points are as far apart as reported and that each lies on
        // its own circle.
        EXPECT_NEAR((p1 - p2).Magnitude(), c.dist, 1e-9);
        EXPECT_NEAR(p1.Magnitude(), 2.0, 1e-12);
        EXPECT_NEAR((p2 - ZVCoord(c.cx, 0, 0)).Magnitude(), c.r, 1e-12);
    }
    // Concentric circles have no line of centres: the method declines, the general solver answers.
    ZVArc* inner = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.3, 0.0);
    double dist = -1, t1 = 0.1, t2 = 0.1;
    ZVCoord p1, p2;
    EXPECT_EQ(ZVMathEntity::MinDistArcArc(*a, ZVMatrix(), *inner, ZVMatrix(), dist, p1, t1, p2, t2, false, nullptr),
              29);
    // The gap between radius 2 and radius 1 is the same all the way round, so the distance is
    // checked but not the points.
    Result r = Nearest(a, inner, false, nullptr, 0.1, 0.1);
    EXPECT_EQ(r.rc, 0);
    EXPECT_NEAR(r.dist, 1.0, 1e-7);
}

TEST_F(ZVMathEntityTest, OpenArcsDeclineOutsideTheirSweepAndRunOppositeSensesRight) {
    ZVStore store;
    ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, PI / 2);  // first quadrant
    ZVArc* far = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(-5, 0), 1.0, 0.0, PI / 2);
    double dist = 0, t1 = 0, t2 = 0;
    ZVCoord p1, p2;
    // The facing sides lie outside both sweeps.
    EXPECT_EQ(ZVMathEntity::MinDistArcArc(*a, ZVMatrix(), *far, ZVMatrix(), dist, p1, t1, p2, t2, false, nullptr),
              29);
    // Taken as full circles the two are closest at (-1, 0) and (-4, 0), 3 apart. The first of
    // these is not on the quadrant that a covers, so the answer depends on the unbounded flag.
    EXPECT_EQ(ZVMathEntity::MinDistArcArc(*a, ZVMatrix(), *far, ZVMatrix(), dist, p1, t1, p2, t2, true, nullptr), 0);
    EXPECT_NEAR(dist, 3.0, kTol);

    // A second arc turned upside down runs clockwise in the first one's frame.
    ZVMatrix flipped;
    flipped.Rotate(PI, 0, 0);
    flipped.Translate(ZVCoord(3, 0, 0));
    ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), flipped, 1.0, PI / 2, PI);  // faces -x
    ASSERT_EQ(ZVMathEntity::MinDistArcArc(*a, ZVMatrix(), *b, ZVMatrix(), dist, p1, t1, p2, t2, false, nullptr), 0);
    EXPECT_NEAR(dist, 1.0, kTol);
    ExpectNear(p1, ZVCoord(1, 0, 0));
    ExpectNear(p2, ZVCoord(2, 0, 0));
    ZVCoord check;
    // The right point alone would not show a parameter counted in the wrong sense, so t2 is
    // evaluated on the arc itself and has to lead back to the same place.
    b->Evaluate(false, false, 1, t2, nullptr, &check);
    ExpectNear(check, ZVCoord(2, 0, 0));
}

TEST_F(ZVMathEntityTest, AnalyticDistancesAgreeWithTheModellersExtrema) {
    ZVStore store;
    std::mt19937 rng(104);
    std::uniform_real_distribution<double> u(-5, 5), r(0.2, 3), ang(0, 2 * PI);
    for (int i = 0; i < 200; ++i) {
        const ZVCoord c1(u(rng), u(rng), 0), c2(u(rng), u(rng), 0);
        const double r1 = r(rng), r2 = r(rng);
        ZVArc* a = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(c1.x(), c1.y()), r1, ang(rng), 0.0);
        ZVArc* b = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(c2.x(), c2.y()), r2, ang(rng), 0.0);
        double dist = 0, t1 = 0, t2 = 0;
        ZVCoord p1, p2;
        // The arcs are treated as unbounded because the reference curves are complete circles.
        ASSERT_EQ(ZVMathEntity::MinDistArcArc(*a, ZVMatrix(), *b, ZVMatrix(), dist, p1, t1, p2, t2, true, nullptr), 0);
        GeomAPI_ExtremaCurveCurve ex(new Geom_Circle(gp_Ax2(G(c1), gp::DZ()), r1),
                                     new Geom_Circle(gp_Ax2(G(c2), gp::DZ()), r2));
        // Open Cascade may report no extremum for a pair, and asking for the lowest distance would
        // then raise an exception.
        if (ex.NbExtrema() > 0) {
            EXPECT_NEAR(dist, ex.LowerDistance(), 1e-8) << i;
        }

        const ZVCoord s(u(rng), u(rng), 0), e(u(rng), u(rng), 0);
        ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), s, e);
        // The reference line is infinite, so the entity has to be extended beyond s and e as well
        // for the distances to agree.
        ASSERT_EQ(ZVMathEntity::MinDistLineArc(*line, ZVMatrix(), *a, ZVMatrix(), dist, p1, t1, p2, t2, true,
                                               nullptr),
                  0);
        GeomAPI_ExtremaCurveCurve lx(new Geom_Line(gp_Lin(G(s), gp_Dir((e - s).x(), (e - s).y(), 0))),
                                     new Geom_Circle(gp_Ax2(G(c1), gp::DZ()), r1));
        if (lx.NbExtrema() > 0) {
            EXPECT_NEAR(dist, lx.LowerDistance(), 1e-8) << i;
        }
    }
}

TEST_F(ZVMathEntityTest, ARayCrossesLinesAndCurvesAtSortedDistances) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(4, -1, 0), ZVCoord(4, 1, 0));
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(8, 0), 1.0, 1.0, 0.0);
    std::vector<double> params;
    // The ray's direction has length 2 and the line stands at x = 4, so the parameter is 4 / 2 =
    // 2.
    EXPECT_EQ(ZVMathEntity::Intersect(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), EntityPtr(line), params, nullptr),
              0);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_NEAR(params[0], 2.0, kTol);  // in units of the direction
    EXPECT_EQ(ZVMathEntity::Intersect(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), zv_ptr<ZVEntity>(), params, nullptr), 33);
    // The call with a list measures differently from the one above: the direction has length 3,
    // yet the line at x = 4 is expected at 4.0 and not at 4 / 3. The circle is given first and
    // crosses at 7 and 9, so the values also have to be sorted.
    EXPECT_EQ(ZVMathEntity::Intersect(ZVCoord(0, 0, 0), ZVCoord(3, 0, 0),
                                      {EntityPtr(circle), EntityPtr(line)}, params, nullptr),
              0);
    // The vector is the one used by the earlier calls, so an exact size shows that nothing from
    // them is left in it.
    ASSERT_EQ(params.size(), 3u) << ::testing::PrintToString(params);
    EXPECT_NEAR(params[0], 4.0, 1e-7);
    EXPECT_NEAR(params[1], 7.0, 1e-7);
    EXPECT_NEAR(params[2], 9.0, 1e-7);
}

// An intersection reports the point on its first entity, whichever kind stands first, and it is
// the point and the parameters the distance finds; the distance still gives the second point.
TEST_F(ZVMathEntityTest, CurveIntersectionsReportTheDistancesPointOnTheFirstEntity) {
    ZVStore store;
    ZVArc* arc = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(1, 0), 2.0, 0.3, 4.0);
    ZVArc* other = store.create<ZVArc>(nullptr, ZVEntityAttrib(), At(2.5, 1), 1.5, 0.0, 0.0);
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-3, 0.5, 0), ZVCoord(4, 1.5, 0));
    struct Case {
        const char* name;
        ZVEntity* a;
        ZVEntity* b;
    };
    // The same crossings are asked for with the entities swapped, so a method that works in one
    // fixed order inside must hand its outputs back in the caller's order.
    for (const Case& c : {Case{"line-arc", line, arc}, Case{"arc-line", arc, line}, Case{"arc-arc", arc, other},
                          Case{"arc-arc swapped", other, arc}}) {
        for (const bool unbounded : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (unbounded ? " unbounded" : " bounded"));
            const Result r = Nearest(c.a, c.b, unbounded, nullptr, 0.5, 0.5);
            ASSERT_EQ(r.rc, 0);
            // The comparison below makes sense only for pairs that really meet, so the test stops
            // here if they do not.
            ASSERT_NEAR(r.dist, 0.0, kTol);
            ExpectNear(r.p1, r.p2, 1e-8);
            ZVCoord p(9, 9, 9);
            int s1 = 0, s2 = 0;
            // The start must match the 0.5 given to Nearest above. From another position the
            // intersection could settle on a different crossing.
            double t1 = 0.5, t2 = 0.5;
            EXPECT_EQ(ZVMathEntity::Intersect(EntityPtr(c.a), nullptr, EntityPtr(c.b), nullptr, p, s1, t1, s2,
                                              t2, unbounded, nullptr),
                      0);
            // Exact equality is intended: the intersection has to report the very numbers that the
            // distance call found for the first entity, not values close to them.
            EXPECT_EQ(p.x(), r.p1.x());
            EXPECT_EQ(p.y(), r.p1.y());
            EXPECT_EQ(p.z(), r.p1.z());
            EXPECT_EQ(t1, r.t1);
            EXPECT_EQ(t2, r.t2);
            ZVCoord onA;
            // Evaluating the first entity at t1 ties point and parameter together, so a parameter
            // that belonged to the second entity would be noticed.
            ASSERT_EQ(ZVMathEntity::Evaluate(c.a, nullptr, false, true, true, 1, t1, nullptr, &onA), 0);
            ExpectNear(p, onA, 1e-8);
        }
    }
}
