/*
 * Checks the solvers that build circles, lines and planes from picked entities, against values
 * worked out by hand, by finite differences or by Open Cascade. The tangency tests create entities
 * in a store, wrap them with Ptr and pass a segment number and a parameter for each one. The
 * solvers read these as the pick and overwrite them with the place of contact, so each call needs
 * fresh copies. A return of 0 goes with a solved circle or line and 29 with none, while the plane
 * builder answers 1 or 0. ExpectTouches confirms contact from the curve itself, without using the
 * parameters the solver returned.
 */
#include "entities/construct/ZVMathConstruct.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"

#include <GccAna_Circ2d2TanRad.hxx>
#include <GccAna_Circ2d3Tan.hxx>
#include <GccEnt_QualifiedCirc.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>

#include <cmath>
#include <random>

using ZVMathConstructTest = ZVEntityTestFixture;

namespace {

// Bridges the raw pointers that the store's create returns and the zv_ptr arguments that the
// tangency solvers take.
zv_ptr<ZVEntity> Ptr(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 2); }


// Sends the Z axis through VectorMultiply and scales the result to unit length, so the dot product
// of two such normals is the cosine of the angle between them. The plane test relies on this: 1 or
// -1 means parallel planes.
ZVCoord Normal(const ZVMatrix& m) {
    ZVCoord n(0, 0, 1);
    m.VectorMultiply(n);
    n.Normalize();
    return n;
}

// The circle of `radius` about circle's origin touches the curve at p: p lies on the circle and
// the curve's tangent there is perpendicular to the radius.
void ExpectTouches(const ZVEntity& e, const ZVCoord& p, const ZVMatrix& circle, double radius, const char* what) {
    const ZVCoord c = Origin(circle);
    EXPECT_NEAR((p - c).Magnitude(), radius, 1e-6) << what;
    ZVCoord near;
    int seg = 1;
    double t = 0.0, d = 0.0;
    // Both answers are followed by a check of seg, t and d. 76 is accepted as well as 0 because a
    // touching point may lie on the extension of a line segment: the random tests compare with
    // infinite lines. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(e.NearPt(p, true, near, seg, t, d, true, true, nullptr, nullptr) == 0 ||
                e.NearPt(p, true, near, seg, t, d, true, true, nullptr, nullptr) == 76)
        << what;
    // This shows that p is on the curve. Without it a point at the right distance from the centre
    // but off the curve could still pass the tangent check below.
    EXPECT_LT(d, 1e-6) << what;
    ZVCoord q, tan;
    (void)e.Evaluate(true, true, seg, t, nullptr, &q, &tan);
    // With both vectors at unit length the dot product is the cosine of the angle between them, so
    // the bound of 1e-6 means the same for a small arc and for a long line.
    tan.Normalize();
    ZVCoord r = p - c;
    r.Normalize();
    EXPECT_NEAR(r.Dot(tan), 0.0, 1e-6) << what;
}

}  // namespace

// Only coordinates go in, so this test and the next use plain TEST and need neither the fixture
// nor a store.
TEST(ZVMathConstruct, CentreOfThreePointsIsEquidistantAndFarButFiniteWhenCollinear) {
    struct Case {
        ZVCoord a, b, c, centre;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}},
        {{3, 2, 7}, {1, 4, 7}, {-1, 2, 7}, {1, 2, 0}},  // z is dropped
        {{5, 5, 0}, {7, 5, 0}, {6, 6, 0}, {6, 5, 0}},
    };
    // The centres can be checked by hand: in the second case (3, 2), (1, 4) and (-1, 2) are all 2
    // away from (1, 2), and in the third (5, 5), (7, 5) and (6, 6) are all 1 away from (6, 5).
    for (const Case& k : cases) {
        ZVCoord c;
        ZVMathConstruct::CenterThreePoints(k.a, k.b, k.c, c);
        EXPECT_NEAR(c.x(), k.centre.x(), 1e-12);
        EXPECT_NEAR(c.y(), k.centre.y(), 1e-12);
        EXPECT_EQ(c.z(), 0.0);
    }
    ZVCoord far;
    // The perpendicular bisectors here are x = 0.5 and x = 1.5, which never meet, so there is no
    // true centre. The result must still hold finite numbers, and lie far enough away that the
    // circle is almost straight near the points.
    ZVMathConstruct::CenterThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, far);
    EXPECT_TRUE(std::isfinite(far.x()) && std::isfinite(far.y()));
    EXPECT_GT(far.Magnitude(), 1e4);
}

// The longer overload also returns how fast the centre moves: dx[i] and dy[i] are its rates in x
// and y when point i travels along t[i] and the other two points stay put.
TEST(ZVMathConstruct, CentreRatesMatchFiniteDifferences) {
    // The fixed seed gives the same 200 triples on each run with a given library, so a failure can
    // be repeated from the index printed with it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-10, 10);
    auto rnd = [&] { return ZVCoord(u(rng), u(rng), 0); };
    for (int n = 0; n < 200; ++n) {
        const ZVCoord p[3] = {rnd(), rnd(), rnd()};
        const ZVCoord t[3] = {rnd(), rnd(), rnd()};
        ZVCoord c;
        double dx[3], dy[3];
        ZVMathConstruct::CenterThreePoints(p[0], t[0], p[1], t[1], p[2], t[2], c, dx[0], dx[1], dx[2], dy[0], dy[1],
                                           dy[2]);
        ZVCoord plain;
        ZVMathConstruct::CenterThreePoints(p[0], p[1], p[2], plain);
        // Asking for the rates must not change the centre, so the two overloads are compared
        // directly and not within a tolerance chosen here.
        EXPECT_EQ(c, plain);
        const double h = 1e-6;
        // One point is moved at a time, forwards in q and backwards in r. Moving two together
        // would mix their rates, and the difference could no longer be compared with a single
        // dx[i].
        for (int i = 0; i < 3; ++i) {
            ZVCoord q[3] = {p[0], p[1], p[2]}, r[3] = {p[0], p[1], p[2]};
            q[i] = p[i] + t[i] * h;
            r[i] = p[i] - t[i] * h;
            ZVCoord cq, cr;
            ZVMathConstruct::CenterThreePoints(q[0], q[1], q[2], cq);
            ZVMathConstruct::CenterThreePoints(r[0], r[1], r[2], cr);
            // Nearly collinear triples give very large rates, and the error of the difference
            // grows with them, so the bound does too. With dx = 99 and dy = 0 it is 1e-5 * 100 =
            // 1e-3, while for tiny rates it stays close to 1e-5.
            const double scale = 1e-5 * (1 + std::fabs(dx[i]) + std::fabs(dy[i]));
            // This is a central difference: the two steps lie 2h apart, and the error terms of
            // first order in h cancel.
            EXPECT_NEAR(dx[i], (cq.x() - cr.x()) / (2 * h), scale) << n << " " << i;
            EXPECT_NEAR(dy[i], (cq.y() - cr.y()) / (2 * h), scale) << n << " " << i;
        }
    }
}

TEST_F(ZVMathConstructTest, CommonPlaneOfTwoEntities) {
    ZVStore store;
    const ZVEntityAttrib at;
    // Lines and an arc in the plane z = 2 tilted about X; a line and an arc off it.
    ZVMatrix tilt;
    tilt.Rotate(0.3, ZVCoord(1, 0, 0));
    tilt.Translate(ZVCoord(0, 0, 2));
    // Takes plane coordinates to space through tilt, so whatever is built from its results is
    // coplanar by construction, up to rounding.
    auto onTilt = [&](double x, double y) {
        ZVCoord p(x, y, 0);
        tilt.Multiply(p);
        return p;
    };
    auto* l1 = store.create<ZVLine>(nullptr, at, onTilt(0, 0), onTilt(4, 0));
    auto* l2 = store.create<ZVLine>(nullptr, at, onTilt(1, -1), onTilt(1, 3));
    auto* parallel = store.create<ZVLine>(nullptr, at, onTilt(0, 2), onTilt(4, 2));
    auto* arc = store.create<ZVArc>(nullptr, at, tilt, ZVCoord(6, 6, 0), 2.0, 0.0, 2.0);
    // Created without a placement, this arc does not take part in the tilt. Its plane is turned
    // 0.3 radians away from that of arc, so the two have no plane in common.
    auto* flatArc = store.create<ZVArc>(nullptr, at, 1.0, 0.0, 3.0);
    auto* point = store.create<ZVPoint>(nullptr, at, onTilt(2, 5));

    const ZVCoord tiltNormal = Normal(tilt);
    // The field found is the expected return value: 1 when the pair fixes a plane, 0 when it does
    // not. Parallel lines count as 0 here even though a plane does pass through them, and the two
    // points are one and the same entity passed twice.
    struct Case {
        const char* what;
        ZVEntity* a;
        ZVEntity* b;
        int found;
    } cases[] = {
        {"crossing lines", l1, l2, 1},       {"parallel lines", l1, parallel, 0}, {"line and point", l1, point, 1},
        {"line and coplanar arc", l1, arc, 1}, {"arc and point", arc, point, 1},  {"two points", point, point, 0},
        {"arcs in two planes", arc, flatArc, 0},
    };
    ZVMatrix view;
    // The view is turned so that it differs from the identity. Otherwise the fallback checks below
    // would also pass for matrices that were left as they were constructed.
    view.Rotate(0.0, 0.0, 0.5);
    for (const Case& k : cases) {
        // The matrices are declared inside the loop, so a case cannot pass on results left over
        // from the one before.
        ZVMatrix plane, m1, m2;
        const int rc =
            ZVMathConstruct::BuildMatrixTwoEntities(true, k.a, 1, {}, true, k.b, 1, {}, &view, plane, m1, m2);
        EXPECT_EQ(rc, k.found) << k.what;
        if (rc == 1) {
            // A plane's normal may point to either side, so the sign is dropped and only the
            // direction is compared.
            EXPECT_NEAR(std::fabs(Normal(plane).Dot(tiltNormal)), 1.0, 1e-9) << k.what;
            // Both entities lie in the plane's XY plane when seen through the re-expressed placements.
            for (auto [e, m] : {std::pair{k.a, &m1}, std::pair{k.b, &m2}}) {
                // One position in the middle of each entity is enough to show that its placement
                // goes with the plane: seen through it, the height above the plane must vanish.
                ZVCoord p;
                (void)e->Evaluate(false, false, 1, 0.5, m, &p);
                EXPECT_NEAR(p.z(), 0.0, 1e-9) << k.what;
            }
        } else {
            // No plane: the view's plane, with the placements taken through the view.
            ZVMatrix inverse = view;
            // The view takes world coordinates to view coordinates, while plane works the other
            // way and takes its own coordinates to the world. That is why the inverse is expected
            // here, but the view itself for m1 below.
            inverse.Invert();
            EXPECT_EQ(ZVMath::CompareMatrices(plane, inverse), 1) << k.what;
            // Two matrices are compared by what they do to one point. Its three coordinates differ
            // and none is zero, so swapped axes or a lost shift would show.
            ZVCoord p(1, 2, 3), q(1, 2, 3);
            m1.Multiply(p);
            view.Multiply(q);
            EXPECT_NEAR((p - q).Magnitude(), 0.0, 1e-12) << k.what;
        }
    }
    // A plain point stands for a point entity.
    ZVMatrix plane, m1, m2;
    // The flag false goes with a null entity, and the coordinates that follow it are used instead.
    // They are those of the point entity above, so the answer matches the line and point case. The
    // view may be null here because a plane is found without it.
    EXPECT_EQ(ZVMathConstruct::BuildMatrixTwoEntities(true, l1, 1, {}, false, nullptr, 1, onTilt(2, 5), nullptr,
                                                      plane, m1, m2),
              1);
    EXPECT_NEAR(std::fabs(Normal(plane).Dot(tiltNormal)), 1.0, 1e-9);
}

TEST_F(ZVMathConstructTest, TangentCircleOfTwoCrossingLinesLiesInThePickedSector) {
    ZVStore store;
    auto* a = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-5, 0, 0), ZVCoord(5, 0, 0));
    auto* b = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, -5, 0), ZVCoord(0, 5, 0));
    const double r = 1.5;
    // The lines cross at the origin and the picks choose one of four sectors. For the first case
    // 0.8 on a is x = -5 + 10 * 0.8 = 3 and 0.9 on b is y = 4, so the centre belongs in the
    // quadrant where both are positive, at (1.5, 1.5).
    struct Case {
        double t1, t2;
        double cx, cy;
    } cases[] = {
        {0.8, 0.9, r, r}, {0.2, 0.9, -r, r}, {0.1, 0.3, -r, -r}, {0.7, 0.2, r, -r},
    };
    // Both lines lie in the XY plane and the view is the identity, so the two settings of the flag
    // must lead to the same circle.
    for (const bool inPlane : {true, false}) {
        for (const Case& k : cases) {
            // Segment and parameter go in as the pick and come back as the contact, so they are
            // copied from the case for each call.
            int s1 = 1, s2 = 1;
            double t1 = k.t1, t2 = k.t2;
            ZVCoord p1, p2;
            ZVMatrix circle, view;
            ASSERT_EQ(ZVMathConstruct::Circle2TanPtRad(inPlane, r, Ptr(a), Ptr(b), s1, t1, p1, s2, t2, p2, circle,
                                                       nullptr, nullptr, &view),
                      0);
            const ZVCoord c = Origin(circle);
            EXPECT_NEAR(c.x(), k.cx, 1e-9) << k.t1 << " " << k.t2;
            EXPECT_NEAR(c.y(), k.cy, 1e-9) << k.t1 << " " << k.t2;
            // A circle touching the two axes meets them straight below and straight beside its
            // centre, which gives (cx, 0) on the first line and (0, cy) on the second.
            EXPECT_NEAR(p1.x(), k.cx, 1e-9);
            EXPECT_NEAR(p1.y(), 0.0, 1e-9);
            EXPECT_NEAR(p2.x(), 0.0, 1e-9);
            EXPECT_NEAR(p2.y(), k.cy, 1e-9);
            // The parameter must have moved from the pick to the contact. For cx = 1.5 it becomes
            // 6.5 / 10 = 0.65, although the pick was 0.8 or 0.7.
            EXPECT_NEAR(t1, (k.cx + 5) / 10, 1e-9);
        }
    }
}

TEST_F(ZVMathConstructTest, UnsolvableTangentCirclesAnswer29) {
    ZVStore store;
    const ZVEntityAttrib at;
    auto* a = store.create<ZVLine>(nullptr, at, ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
    auto* b = store.create<ZVLine>(nullptr, at, ZVCoord(0, 3, 0), ZVCoord(10, 3, 0));
    auto* onLine = store.create<ZVPoint>(nullptr, at, ZVCoord(4, 0, 0));
    auto* p = store.create<ZVPoint>(nullptr, at, ZVCoord(4, 5, 0));
    auto* q = store.create<ZVPoint>(nullptr, at, ZVCoord(6, 5, 0));
    // Some of these pairs do have circles in plain geometry, and 29 is expected all the same.
    // Circles of radius 1 about (4, 1) and (4, -1) touch the first line at onLine, and p and q, 2
    // apart, both lie on circles of radius 2 about (5, 5 + sqrt(3)) and (5, 5 - sqrt(3)).
    struct Case {
        const char* what;
        ZVEntity* e1;
        ZVEntity* e2;
        double radius;
    } cases[] = {
        // A circle of radius 1.5 fits between them, but parallel lines have no corner to round.
        {"parallel lines", a, b, 1.5},
        {"point on the line", onLine, a, 1.0},
        {"two points", p, q, 2.0},
        {"radius zero", a, p, 0.0},
    };
    for (const Case& k : cases) {
        int s1 = 1, s2 = 1;
        double t1 = 0.5, t2 = 0.5;
        ZVCoord p1, p2;
        ZVMatrix circle;
        EXPECT_EQ(ZVMathConstruct::Circle2TanPtRad(true, k.radius, Ptr(k.e1), Ptr(k.e2), s1, t1, p1, s2, t2, p2,
                                                   circle, nullptr, nullptr, nullptr),
                  29)
            << k.what;
    }
}

TEST_F(ZVMathConstructTest, CircleThroughAPointTouchingALine) {
    ZVStore store;
    const ZVEntityAttrib at;
    auto* line = store.create<ZVLine>(nullptr, at, ZVCoord(-10, 0, 0), ZVCoord(10, 0, 0));
    auto* point = store.create<ZVPoint>(nullptr, at, ZVCoord(0, 3, 0));
    // Both orders are run because the outputs follow the arguments: s1, t1 and p1 belong to
    // whichever entity is passed first.
    for (const bool pointFirst : {true, false}) {
        int s1 = 1, s2 = 1;
        double t1 = 0.6, t2 = 0.6;
        ZVCoord p1, p2;
        ZVMatrix circle;
        const int rc = pointFirst ? ZVMathConstruct::Circle2TanPtRad(true, 2.0, Ptr(point), Ptr(line), s1, t1, p1,
                                                                     s2, t2, p2, circle, nullptr, nullptr, nullptr)
                                  : ZVMathConstruct::Circle2TanPtRad(true, 2.0, Ptr(line), Ptr(point), s1, t1, p1,
                                                                     s2, t2, p2, circle, nullptr, nullptr, nullptr);
        ASSERT_EQ(rc, 0);
        const ZVCoord c = Origin(circle);
        // (x, 2) at distance 2 from (0, 3): x = +-sqrt(3); the pick right of the point gives +.
        EXPECT_NEAR(c.x(), std::sqrt(3.0), 1e-7);
        // The centre is on the point's side of the line. On the other side, at y = -2, it would be
        // at least 5 away from (0, 3), too far for a radius of 2.
        EXPECT_NEAR(c.y(), 2.0, 1e-7);
        const ZVCoord& onPoint = pointFirst ? p1 : p2;
        const ZVCoord& onLine = pointFirst ? p2 : p1;
        EXPECT_EQ(onPoint, ZVCoord(0, 3, 0));
        ExpectTouches(*line, onLine, circle, 2.0, "line");
        // A point entity reports segment 1 and parameter 0, whatever pick came in. The parameter
        // went in as 0.6, so the second check shows that it was written.
        EXPECT_EQ(pointFirst ? s1 : s2, 1);
        EXPECT_EQ(pointFirst ? t1 : t2, 0.0);
    }
}

// Open Cascade's analytic solutions of circles of a radius tangent to two lines or circles are the
// reference: every circle we find must be one of them, and touch both curves where we say.
TEST_F(ZVMathConstructTest, TangentCirclesOfArcsAndLinesAreAmongTheAnalyticSolutions) {
    ZVStore store;
    const ZVEntityAttrib at;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-5, 5);
    std::uniform_real_distribution<double> rr(1, 3);
    int solved = 0;
    for (int n = 0; n < 60; ++n) {
        // The remainder chooses the kinds: 0 puts a line first, 1 puts it second and 2 gives two
        // circles. Two lines never occur, which the three branches that build the reference depend
        // on.
        const bool lineFirst = n % 3 == 0;
        const bool lineSecond = n % 3 == 1;
        const double radius = rr(rng);
        ZVEntity* e[2];
        GccEnt_QualifiedLin* lines[2] = {nullptr, nullptr};
        GccEnt_QualifiedCirc* circs[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            const bool asLine = (i == 0 && lineFirst) || (i == 1 && lineSecond);
            if (asLine) {
                const ZVCoord a(u(rng), u(rng), 0), b(u(rng), u(rng), 0);
                e[i] = store.create<ZVLine>(nullptr, at, a, b);
                ZVCoord d = b - a;
                d.Normalize();
                // The reference line is infinite while the entity is a segment between a and b, so
                // a contact may lie beyond the ends of the segment.
                lines[i] = new GccEnt_QualifiedLin(gp_Lin2d(gp_Pnt2d(a.x(), a.y()), gp_Dir2d(d.x(), d.y())),
                                                   GccEnt_unqualified);
            } else {
                const ZVCoord c(u(rng), u(rng), 0);
                const double r = rr(rng);
                ZVMatrix m;
                m.Translate(c);
                e[i] = store.create<ZVArc>(nullptr, at, m, r, 0.0, ZVMath::PI2_0);
                circs[i] = new GccEnt_QualifiedCirc(gp_Circ2d(gp_Ax2d(gp_Pnt2d(c.x(), c.y()), gp_Dir2d(1, 0)), r),
                                                    GccEnt_unqualified);
            }
        }
        int s1 = 1, s2 = 1;
        double t1 = 0.3, t2 = 0.6;
        ZVCoord p1, p2;
        ZVMatrix circle;
        const int rc = ZVMathConstruct::Circle2TanPtRad(true, radius, Ptr(e[0]), Ptr(e[1]), s1, t1, p1, s2, t2, p2,
                                                        circle, nullptr, nullptr, nullptr);
        std::unique_ptr<GccAna_Circ2d2TanRad> ref;
        // The Open Cascade constructor takes the circle before the line, so the order differs from
        // the solver's when the line comes first. Tangency does not depend on the order, and the
        // set of circles is the same.
        if (lines[0] && circs[1])
            ref = std::make_unique<GccAna_Circ2d2TanRad>(*circs[1], *lines[0], radius, 1e-9);
        else if (circs[0] && lines[1])
            ref = std::make_unique<GccAna_Circ2d2TanRad>(*circs[0], *lines[1], radius, 1e-9);
        else
            ref = std::make_unique<GccAna_Circ2d2TanRad>(*circs[0], *circs[1], radius, 1e-9);
        // The reference solves in its constructor, so its inputs can be released now. Doing it
        // before the assertions avoids a leak when one of them ends the test early; for each index
        // one of the two pointers is null, and deleting null does nothing.
        for (int i = 0; i < 2; ++i) {
            delete lines[i];
            delete circs[i];
        }
        ASSERT_TRUE(ref->IsDone());
        // The check runs both ways: no analytic solution must mean 29, and at least one must mean
        // success. A solver that gave up on hard pairs would fail the assertion that follows.
        if (ref->NbSolutions() == 0) {
            EXPECT_EQ(rc, 29) << n;
            continue;
        }
        ASSERT_EQ(rc, 0) << n;
        ++solved;
        ExpectTouches(*e[0], p1, circle, radius, "first");
        ExpectTouches(*e[1], p2, circle, radius, "second");
        const ZVCoord c = Origin(circle);
        double best = 1e300;
        // Open Cascade counts its solutions from 1. The solver returns one circle and the
        // reference may hold several, so the nearest centre decides; the radius is an input to
        // both and needs no comparison.
        for (int k = 1; k <= ref->NbSolutions(); ++k) {
            const gp_Pnt2d o = ref->ThisSolution(k).Location();
            best = std::min(best, std::hypot(o.X() - c.x(), o.Y() - c.y()));
        }
        EXPECT_LT(best, 1e-6) << n;
    }
    EXPECT_GT(solved, 40);  // most random pairs have solutions: the comparison is not vacuous
}

TEST_F(ZVMathConstructTest, CircleOfThreePointEntitiesIsTheCircleThroughThem) {
    ZVStore store;
    const ZVEntityAttrib at;
    const ZVCoord a(1, 0, 0), b(3, 4, 0), c(-2, 2, 0);
    auto* pa = store.create<ZVPoint>(nullptr, at, a);
    auto* pb = store.create<ZVPoint>(nullptr, at, b);
    auto* pc = store.create<ZVPoint>(nullptr, at, c);
    // These picks are deliberately not what a point entity reports, so the checks at the end can
    // tell that segment and parameter were reset to 1 and 0.
    int s1 = 3, s2 = 3, s3 = 3;
    double t1 = 0.4, t2 = 0.4, t3 = 0.4, radius = 0;
    ZVCoord p1, p2, p3;
    ZVMatrix circle;
    ASSERT_EQ(ZVMathConstruct::Circle3TanPt(true, Ptr(pa), Ptr(pb), Ptr(pc), s1, t1, p1, s2, t2, p2, s3, t3, p3,
                                            circle, radius, nullptr, nullptr, nullptr, nullptr),
              0);
    double expectedRadius = 0;
    ZVMatrix expected;
    // The circle through the bare coordinates comes from a separate routine and serves as the
    // reference for both radius and centre.
    ASSERT_EQ(ZVMath::CircleThreePoints(a, b, c, expectedRadius, expected), 0);
    EXPECT_DOUBLE_EQ(radius, expectedRadius);
    EXPECT_NEAR((Origin(circle) - Origin(expected)).Magnitude(), 0.0, 1e-12);
    // One output is checked for each entity: the segment of the first, the parameter of the second
    // and the point of the third.
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(t2, 0.0);
    EXPECT_EQ(p3, c);
}

TEST_F(ZVMathConstructTest, CircleTangentToThreeEntitiesTouchesEach) {
    ZVStore store;
    const ZVEntityAttrib at;
    // A triangle's sides (its incircle from picks inside), two lines and a point, two arcs and a line.
    auto* l1 = store.create<ZVLine>(nullptr, at, ZVCoord(0, 0, 0), ZVCoord(8, 0, 0));
    auto* l2 = store.create<ZVLine>(nullptr, at, ZVCoord(8, 0, 0), ZVCoord(0, 6, 0));
    auto* l3 = store.create<ZVLine>(nullptr, at, ZVCoord(0, 6, 0), ZVCoord(0, 0, 0));
    // A circle touching both axes and passing through (2, 1) satisfies (2 - r)^2 + (1 - r)^2 =
    // r^2, so r is 1 or 5. The checks in the loop accept either one.
    auto* pt = store.create<ZVPoint>(nullptr, at, ZVCoord(2, 1, 0));
    ZVMatrix m1, m2;
    m1.Translate(ZVCoord(10, 10, 0));
    m2.Translate(ZVCoord(16, 10, 0));
    auto* a1 = store.create<ZVArc>(nullptr, at, m1, 2.0, 0.0, ZVMath::PI2_0);
    auto* a2 = store.create<ZVArc>(nullptr, at, m2, 2.0, 0.0, ZVMath::PI2_0);
    auto* l4 = store.create<ZVLine>(nullptr, at, ZVCoord(5, 14, 0), ZVCoord(20, 14, 0));
    struct Case {
        const char* what;
        ZVEntity* e[3];
        double t[3];
    } cases[] = {
        {"triangle", {l1, l2, l3}, {0.5, 0.5, 0.5}},
        {"two lines and a point", {l1, pt, l3}, {0.3, 0.0, 0.7}},
        {"two arcs and a line", {a1, a2, l4}, {0.2, 0.3, 0.5}},
    };
    for (const Case& k : cases) {
        int s[3] = {1, 1, 1};
        // The picks are copied out of the constant case because the solver overwrites them.
        double t[3] = {k.t[0], k.t[1], k.t[2]}, radius = 0;
        ZVCoord p[3];
        ZVMatrix circle;
        ASSERT_EQ(ZVMathConstruct::Circle3TanPt(true, Ptr(k.e[0]), Ptr(k.e[1]), Ptr(k.e[2]), s[0], t[0], p[0], s[1],
                                                t[1], p[1], s[2], t[2], p[2], circle, radius, nullptr, nullptr,
                                                nullptr, nullptr),
                  0)
            << k.what;
        // A circle shrunk to almost nothing at a common point could pass the distance checks, so a
        // tiny radius is ruled out first.
        EXPECT_GT(radius, 0.1) << k.what;
        for (int i = 0; i < 3; ++i) {
            // A point has no tangent to compare with the radius, so it is enough that the circle
            // passes through it.
            if (k.e[i]->GetMaskType() == ZVMask_Point)
                EXPECT_NEAR((p[i] - Origin(circle)).Magnitude(), radius, 1e-7) << k.what;
            else
                ExpectTouches(*k.e[i], p[i], circle, radius, k.what);
        }
    }
    // The incircle of the 6-8-10 triangle has radius 2 about (2, 2).
    int s[3] = {1, 1, 1};
    double t[3] = {0.5, 0.5, 0.5}, radius = 0;
    ZVCoord p[3];
    ZVMatrix circle;
    ASSERT_EQ(ZVMathConstruct::Circle3TanPt(true, Ptr(l1), Ptr(l2), Ptr(l3), s[0], t[0], p[0], s[1], t[1], p[1],
                                            s[2], t[2], p[2], circle, radius, nullptr, nullptr, nullptr, nullptr),
              0);
    // In a right triangle the radius of the incircle is half of the two short sides less the long
    // one: (6 + 8 - 10) / 2 = 2. Two sides lie on the axes, which puts the centre at (2, 2).
    EXPECT_NEAR(radius, 2.0, 1e-9);
    EXPECT_NEAR((Origin(circle) - ZVCoord(2, 2, 0)).Magnitude(), 0.0, 1e-9);
}

TEST_F(ZVMathConstructTest, LaterSegmentsOfAPolylineAreTriedWhenTheFirstFails) {
    ZVStore store;
    const ZVEntityAttrib at;
    // The picked first segment runs far from the point and the line; the second one allows the circle.
    auto* poly = store.create<ZVPolyline>(
        nullptr, at, std::vector{ZVCoord(0, 0, 0), ZVCoord(0, 4, 0), ZVCoord(8, 4, 0)}, false, false);
    auto* line = store.create<ZVLine>(nullptr, at, ZVCoord(0, 0, 0), ZVCoord(8, 0, 0));
    auto* point = store.create<ZVPoint>(nullptr, at, ZVCoord(6, 1, 0));
    int s[3] = {1, 1, 1};
    double t[3] = {0.9, 0.5, 0.0}, radius = 0;
    ZVCoord p[3];
    ZVMatrix circle;
    ASSERT_EQ(ZVMathConstruct::Circle3TanPt(true, Ptr(poly), Ptr(line), Ptr(point), s[0], t[0], p[0], s[1], t[1],
                                            p[1], s[2], t[2], p[2], circle, radius, nullptr, nullptr, nullptr,
                                            nullptr),
              0);
    // ExpectTouches looks up the segment at p[0] by itself, so this holds for whichever segment of
    // the polyline the solver settled on.
    ExpectTouches(*poly, p[0], circle, radius, "polyline");
    ExpectTouches(*line, p[1], circle, radius, "line");
    EXPECT_NEAR((ZVCoord(6, 1, 0) - Origin(circle)).Magnitude(), radius, 1e-7);
}

TEST_F(ZVMathConstructTest, TangentCirclesOfLinesAndArcsFollowThePicks) {
    ZVStore store;
    const ZVEntityAttrib at;
    auto* line = store.create<ZVLine>(nullptr, at, ZVCoord(-10, 0, 0), ZVCoord(10, 0, 0));
    ZVMatrix up, right;
    up.Translate(ZVCoord(0, 5, 0));
    right.Translate(ZVCoord(6, 0, 0));
    auto* high = store.create<ZVArc>(nullptr, at, up, 2.0, 0.0, ZVMath::PI2_0);
    auto* left = store.create<ZVArc>(nullptr, at, 1.0, 0.0, ZVMath::PI2_0);
    auto* other = store.create<ZVArc>(nullptr, at, right, 1.0, 0.0, ZVMath::PI2_0);
    const double s7 = std::sqrt(7.0);
    // Line and arc: radius 2 about (x, 2) at 4 from (0, 5), x = +-sqrt(7), on the side of the line pick.
    // Arcs 6 apart, radius 3: (3, +-sqrt(7)) touching both from outside, on the side of the arc picks.
    struct Case {
        const char* what;
        ZVEntity* e1;
        ZVEntity* e2;
        double radius, t1, t2, cx, cy;
    } cases[] = {
        {"line right", line, high, 2.0, 0.8, 0.5, s7, 2},
        {"line left", line, high, 2.0, 0.2, 0.5, -s7, 2},
        {"arc first, line right", high, line, 2.0, 0.5, 0.8, s7, 2},
        {"arcs picked on top", left, other, 3.0, 0.25, 0.25, 3, s7},
        {"arcs picked below", left, other, 3.0, 0.75, 0.75, 3, -s7},
    };
    for (const Case& k : cases) {
        int s1 = 1, s2 = 1;
        double t1 = k.t1, t2 = k.t2;
        ZVCoord p1, p2;
        ZVMatrix circle;
        ASSERT_EQ(ZVMathConstruct::Circle2TanPtRad(true, k.radius, Ptr(k.e1), Ptr(k.e2), s1, t1, p1, s2, t2, p2,
                                                   circle, nullptr, nullptr, nullptr),
                  0)
            << k.what;
        const ZVCoord c = Origin(circle);
        EXPECT_NEAR(c.x(), k.cx, 1e-9) << k.what;
        EXPECT_NEAR(c.y(), k.cy, 1e-9) << k.what;
        ExpectTouches(*k.e1, p1, circle, k.radius, k.what);
        ExpectTouches(*k.e2, p2, circle, k.radius, k.what);
        // The returned segment and parameter must lead back to the returned point. ExpectTouches
        // cannot show this, because it finds its own parameter.
        ZVCoord q1, q2;
        (void)k.e1->Evaluate(true, true, s1, t1, nullptr, &q1);
        (void)k.e2->Evaluate(true, true, s2, t2, nullptr, &q2);
        EXPECT_NEAR((q1 - p1).Magnitude(), 0.0, 1e-9) << k.what;
        EXPECT_NEAR((q2 - p2).Magnitude(), 0.0, 1e-9) << k.what;
    }
}

TEST_F(ZVMathConstructTest, LinesTangentOrPerpendicularToCurves) {
    ZVStore store;
    const ZVEntityAttrib at;
    auto* circle = store.create<ZVArc>(nullptr, at, 2.0, 0.0, ZVMath::PI2_0);
    ZVMatrix right;
    right.Translate(ZVCoord(10, 0, 0));
    auto* other = store.create<ZVArc>(nullptr, at, right, 2.0, 0.0, ZVMath::PI2_0);
    auto* point = store.create<ZVPoint>(nullptr, at, ZVCoord(4, 0, 0));
    auto* line = store.create<ZVLine>(nullptr, at, ZVCoord(0, 5, 0), ZVCoord(10, 5, 0));
    // From (4, 0) the tangent points of the circle of radius 2 are at angle +-60 degrees.
    const double h = std::sqrt(3.0);
    // The flags tan1 and tan2 ask for tangency when true and for a right angle when false. In the
    // last case the line must be vertical and touch the circle at x = 2 or x = -2; the pick 0.45
    // is at 162 degrees, so the left side wins, and the foot (-2, 5) lies before the start of the
    // line entity.
    struct Case {
        const char* what;
        ZVEntity* e1;
        ZVEntity* e2;
        bool tan1, tan2;
        double t1, t2;
        ZVCoord q1, q2;
    } cases[] = {
        {"tangent from a point, upper", point, circle, false, true, 0, 0.15, {4, 0, 0}, {1, h, 0}},
        {"tangent from a point, lower", point, circle, false, true, 0, 0.85, {4, 0, 0}, {1, -h, 0}},
        {"perpendicular from a point", point, circle, false, false, 0, 0.1, {4, 0, 0}, {2, 0, 0}},
        {"tangent to two circles", circle, other, true, true, 0.2, 0.2, {0, 2, 0}, {10, 2, 0}},
        {"perpendicular to a line, tangent to a circle", line, circle, false, true, 0.3, 0.45, {-2, 5, 0},
         {-2, 0, 0}},
    };
    for (const Case& k : cases) {
        int s1 = 1, s2 = 1;
        double t1 = k.t1, t2 = k.t2;
        ZVCoord p1, p2;
        ASSERT_EQ(ZVMathConstruct::LineTanPerp(true, Ptr(k.e1), Ptr(k.e2), k.tan1, s1, t1, p1, k.tan2, s2, t2, p2,
                                               nullptr, nullptr, nullptr),
                  0)
            << k.what;
        EXPECT_NEAR((p1 - k.q1).Magnitude(), 0.0, 1e-7) << k.what;
        EXPECT_NEAR((p2 - k.q2).Magnitude(), 0.0, 1e-7) << k.what;
    }
    // A point joined to itself gives no direction and no curve to be tangent to, so no line can be
    // built.
    int s1 = 1, s2 = 1;
    double t1 = 0, t2 = 0;
    ZVCoord p1, p2;
    EXPECT_EQ(ZVMathConstruct::LineTanPerp(true, Ptr(point), Ptr(point), true, s1, t1, p1, true, s2, t2, p2, nullptr,
                                           nullptr, nullptr),
              29);
}

// Every circle the three-entity solver finds must be one of Open Cascade's analytic solutions
// for the same circles and lines.
TEST_F(ZVMathConstructTest, CirclesTangentToThreeEntitiesAreAmongTheAnalyticSolutions) {
    ZVStore store;
    const ZVEntityAttrib at;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-6, 6);
    std::uniform_real_distribution<double> rr(0.5, 2);
    int solved = 0;
    for (int n = 0; n < 40; ++n) {
        // At most two entities are lines, so qc[0] exists in each of the branches below.
        const int lines = n % 3;  // the first `lines` entities are lines, the rest circles
        ZVEntity* e[3];
        std::vector<GccEnt_QualifiedLin> ql;
        std::vector<GccEnt_QualifiedCirc> qc;
        for (int i = 0; i < 3; ++i) {
            if (i < lines) {
                const ZVCoord a(u(rng), u(rng), 0), b(u(rng), u(rng), 0);
                e[i] = store.create<ZVLine>(nullptr, at, a, b);
                ZVCoord d = b - a;
                d.Normalize();
                ql.emplace_back(gp_Lin2d(gp_Pnt2d(a.x(), a.y()), gp_Dir2d(d.x(), d.y())), GccEnt_unqualified);
            } else {
                const ZVCoord c(u(rng), u(rng), 0);
                const double r = rr(rng);
                ZVMatrix m;
                m.Translate(c);
                e[i] = store.create<ZVArc>(nullptr, at, m, r, 0.0, ZVMath::PI2_0);
                qc.emplace_back(gp_Circ2d(gp_Ax2d(gp_Pnt2d(c.x(), c.y()), gp_Dir2d(1, 0)), r), GccEnt_unqualified);
            }
        }
        // Circles are handed to the reference before lines, although the solver gets the lines
        // first. The set of tangent circles is the same in either order.
        std::unique_ptr<GccAna_Circ2d3Tan> ref;
        if (lines == 0)
            ref = std::make_unique<GccAna_Circ2d3Tan>(qc[0], qc[1], qc[2], 1e-9);
        else if (lines == 1)
            ref = std::make_unique<GccAna_Circ2d3Tan>(qc[0], qc[1], ql[0], 1e-9);
        else
            ref = std::make_unique<GccAna_Circ2d3Tan>(qc[0], ql[0], ql[1], 1e-9);
        int s[3] = {1, 1, 1};
        double t[3] = {0.2, 0.5, 0.8}, radius = 0;
        ZVCoord p[3];
        ZVMatrix circle;
        const int rc = ZVMathConstruct::Circle3TanPt(true, Ptr(e[0]), Ptr(e[1]), Ptr(e[2]), s[0], t[0], p[0], s[1],
                                                     t[1], p[1], s[2], t[2], p[2], circle, radius, nullptr, nullptr,
                                                     nullptr, nullptr);
        // Giving up is allowed here, but only with 29. Unlike the test with a given radius, this
        // one does not ask whether the reference had a solution.
        if (rc != 0) {
            EXPECT_EQ(rc, 29) << n;
            continue;
        }
        ++solved;
        for (int i = 0; i < 3; ++i) ExpectTouches(*e[i], p[i], circle, radius, "three tangents");
        ASSERT_TRUE(ref->IsDone());
        const ZVCoord c = Origin(circle);
        // If the reference has no solutions the loop does not run and this value stays, so a
        // circle that Open Cascade does not know fails the check.
        double best = 1e300;
        for (int k = 1; k <= ref->NbSolutions(); ++k) {
            const gp_Circ2d sol = ref->ThisSolution(k);
            // The radius is a result here and not an input, so its error is added to that of the
            // centre. One reference circle has to match in both at once.
            best = std::min(best, std::hypot(sol.Location().X() - c.x(), sol.Location().Y() - c.y()) +
                                      std::fabs(sol.Radius() - radius));
        }
        EXPECT_LT(best, 1e-6) << n;
    }
    EXPECT_GT(solved, 10);  // the comparison is not vacuous
}
