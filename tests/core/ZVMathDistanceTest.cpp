/*
 * Checks the distance, projection and intersection routines of ZVMath on small figures whose
 * answers can be worked out by hand. Most routines hand back a result code and write parameters
 * and points through references, so the tests check both. Where a routine takes a matrix, it
 * measures in that matrix's XY plane, and a null matrix means plain space. The last tests cover
 * the numbering of segments along a curve and the helpers for lines, arcs and planes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "tests/support/ZVTestSupport.h"

namespace {
constexpr double kTol = 1e-12;

}  // namespace

TEST(ZVMathDistance, ProjectionFlattensIntoThePlaneOfTheMatrix) {
    ZVMatrix front;
    front.SetStandardView(2);  // local (x, y, z) is world (x, -z, y)
    ZVCoord p(1, 2, 3);
    ZVMath::Project(p, &front);
    // World (1, 2, 3) is local (1, 3, -2) in this view, and flattening drops the -2. The result
    // stays in local coordinates and is not turned back to world.
    EXPECT_EQ(p, ZVCoord(1, 3, 0));
    ZVCoord unchanged(1, 2, 3);
    ZVMath::Project(unchanged, nullptr);
    EXPECT_EQ(unchanged, ZVCoord(1, 2, 3));

    // Seen in the front view, two points differing only in world y coincide.
    EXPECT_EQ(ZVMath::Distance(ZVCoord(0, 0, 0), ZVCoord(0, 5, 0), &front), 0.0);
    EXPECT_EQ(ZVMath::Distance(ZVCoord(0, 0, 0), ZVCoord(0, 5, 0), nullptr), 5.0);
    // The points become (1, 0) and (0, 1) in the view, so the squared distance is 1 + 1.
    EXPECT_EQ(ZVMath::DistanceSq(ZVCoord(1, 0, 0), ZVCoord(0, 0, 1), &front), 2.0);
}

TEST(ZVMathDistance, PointToSegmentClampsUnlessUnbounded) {
    const ZVCoord p(2, 1, 0), a(0, 0, 0), b(1, 0, 0);
    double t = 0, dist = 0;
    ZVCoord q;
    // The foot of the perpendicular lies at t = 2, past the end. The bounded call moves it to t =
    // 1 and says so with 76; the unbounded call below keeps t = 2 and returns 0.
    EXPECT_EQ(ZVMath::MinDist(p, a, b, t, q, dist, false, nullptr), 76);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(q, ZVCoord(1, 0, 0));

    EXPECT_EQ(ZVMath::MinDist(p, a, b, t, q, dist, true, nullptr), 0);
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(q, ZVCoord(2, 0, 0));
    EXPECT_EQ(dist, 1.0);

    EXPECT_EQ(ZVMath::MinDist(ZVCoord(0.5, 3, 0), a, b, t, q, dist, false, nullptr), 0);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(dist, 3.0);

    // A segment of no length answers with its start.
    EXPECT_EQ(ZVMath::MinDist(p, a, a, t, q, dist, false, nullptr), 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(q, a);
}

TEST(ZVMathDistance, SegmentToSegment) {
    // The first segment runs from a to b and the second from c to d. t1 and p1 belong to the
    // first, t2 and p2 to the second, and t runs from 0 to 1 along a segment.
    struct Case {
        const char* what;
        ZVCoord a, b, c, d;
        int flags;
        int result;
        double t1, t2;
        ZVCoord p1, p2;
        double dist;
    };
    // 76 means that a parameter had to be moved back to an end. In "both clamped" the lines meet
    // at (2, 0), where t1 = 2 and t2 = -0.5; they become 1 and 0, and the ends are sqrt(2) apart.
    // Parallel segments return 0 even when they do not overlap. If they do overlap, many pairs are
    // equally near, and the case here expects the one at the end of the first segment.
    const Case cases[] = {
        {"crossing",
         {0, 0, 0},
         {1, 0, 0},
         {0.5, -1, 0},
         {0.5, 1, 0},
         0,
         0,
         0.5,
         0.5,
         {0.5, 0, 0},
         {0.5, 0, 0},
         0},
        {"first clamped",
         {0, 0, 0},
         {1, 0, 0},
         {2, -1, 0},
         {2, 1, 0},
         0,
         76,
         1,
         0.5,
         {1, 0, 0},
         {2, 0, 0},
         1},
        {"first may extend",
         {0, 0, 0},
         {1, 0, 0},
         {2, -1, 0},
         {2, 1, 0},
         ZVMath::kBeyondB,
         0,
         2,
         0.5,
         {2, 0, 0},
         {2, 0, 0},
         0},
        {"second clamped",
         {0, 0, 0},
         {2, 0, 0},
         {1, 1, 0},
         {1, 3, 0},
         0,
         76,
         0.5,
         0,
         {1, 0, 0},
         {1, 1, 0},
         1},
        {"both clamped",
         {0, 0, 0},
         {1, 0, 0},
         {2, 1, 0},
         {2, 3, 0},
         0,
         76,
         1,
         0,
         {1, 0, 0},
         {2, 1, 0},
         std::sqrt(2.0)},
        {"skew lines in 3D",
         {0, 0, 0},
         {1, 0, 0},
         {0, 0, 1},
         {0, 1, 1},
         ZVMath::kInfiniteLines,
         0,
         0,
         0,
         {0, 0, 0},
         {0, 0, 1},
         1},
        {"parallel apart",
         {0, 0, 0},
         {1, 0, 0},
         {2, 1, 0},
         {3, 1, 0},
         0,
         0,
         1,
         0,
         {1, 0, 0},
         {2, 1, 0},
         std::sqrt(2.0)},
        {"parallel overlapping",
         {0, 0, 0},
         {2, 0, 0},
         {1, 1, 0},
         {3, 1, 0},
         0,
         0,
         1,
         0.5,
         {2, 0, 0},
         {2, 1, 0},
         1},
        {"parallel reversed",
         {3, 1, 0},
         {2, 1, 0},
         {0, 0, 0},
         {1, 0, 0},
         0,
         0,
         1,
         1,
         {2, 1, 0},
         {1, 0, 0},
         std::sqrt(2.0)},
        // Parallel segments off the XY plane are compared along their own direction.
        {"parallel along z",
         {0, 0, 0},
         {0, 0, 1},
         {1, 0, 2},
         {1, 0, 3},
         0,
         0,
         1,
         0,
         {0, 0, 1},
         {1, 0, 2},
         std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects -9, so an output that is left unwritten fails the check.
        double t1 = -9, t2 = -9, dist = -9;
        ZVCoord p1, p2;
        EXPECT_EQ(ZVMath::MinDist(c.a, c.b, c.c, c.d, t1, t2, p1, p2, dist, c.flags, nullptr), c.result);
        EXPECT_NEAR(t1, c.t1, kTol);
        EXPECT_NEAR(t2, c.t2, kTol);
        ExpectNear(p1, c.p1, kCoordTol);
        ExpectNear(p2, c.p2, kCoordTol);
        EXPECT_NEAR(dist, c.dist, kTol);
    }
}

TEST(ZVMathDistance, SegmentToSegmentMeasuresInThePlaneOfTheMatrix) {
    // Two lines far apart in z cross when seen from the top.
    ZVMatrix top;
    top.Translate(0, 0, 0.5);  // any plane parallel to XY
    double t1 = 0, t2 = 0, dist = -1;
    ZVCoord p1, p2;
    // The segments are 9 apart in space, yet the distance is 0 because the plane of the matrix
    // ignores z.
    EXPECT_EQ(ZVMath::MinDist(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(1, -1, 9), ZVCoord(1, 1, 9), t1, t2,
                              p1, p2, dist, 0, &top),
              0);
    EXPECT_NEAR(dist, 0.0, kTol);
    ExpectNear(p1, {1, 0, 0}, kCoordTol);
    ExpectNear(p2, {1, 0, 9}, kCoordTol);  // the points themselves stay on the unprojected segments
}

TEST(ZVMathDistance, LinesIntersectOnlyWithin1e8) {
    ZVCoord p;
    double t1 = 0, t2 = 0;
    // The lines pass each other at 1e-7, which is too far, so the answer is 65; at 1e-9 they count
    // as meeting.
    EXPECT_EQ(ZVMath::Intersect(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(5, 1, 1e-7), ZVCoord(5, 2, 1e-7),
                                p, &t1, &t2, nullptr),
              65);
    EXPECT_EQ(ZVMath::Intersect(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(5, 1, 1e-9), ZVCoord(5, 2, 1e-9),
                                p, &t1, &t2, nullptr),
              0);
    // The point has z = 0, not 1e-9, so it is taken from the first line. Halfway between the lines
    // would miss by 5e-10, far more than the tolerance.
    ExpectNear(p, {5, 0, 0}, kCoordTol);
    // Both lines are unbounded: they meet at five lengths along the first and one length before
    // the start of the second.
    EXPECT_NEAR(t1, 5.0, kTol);
    EXPECT_NEAR(t2, -1.0, kTol);
    // The parameters are optional, and null pointers leave them out.
    EXPECT_EQ(ZVMath::Intersect(ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(0, 1, 0), ZVCoord(1, 0, 0), p,
                                nullptr, nullptr, nullptr),
              0);
    ExpectNear(p, {0.5, 0.5, 0}, kCoordTol);
}

TEST(ZVMathDistance, LineMeetsThePlaneOfAMatrix) {
    ZVMatrix plane;
    plane.Translate(0, 0, 2);  // the plane z = 2
    ZVCoord p;
    EXPECT_EQ(ZVMath::Intersect(plane, ZVCoord(1, 1, 0), ZVCoord(2, 3, 1), p), 0);
    // The direction is (1, 2, 1), so z = 2 is reached at t = 2, past the second point: (1 + 2, 1 +
    // 4, 2).
    ExpectNear(p, {3, 5, 2}, kCoordTol);
    EXPECT_EQ(ZVMath::Intersect(plane, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), p), 29);  // parallel
    EXPECT_EQ(ZVMath::Intersect(plane, ZVCoord(1, 1, 1), ZVCoord(1, 1, 1), p), 29);  // no direction

    ZVMatrix side;
    side.SetStandardView(5);  // local XY is the world plane x = 0
    EXPECT_EQ(ZVMath::Intersect(side, ZVCoord(-1, 2, 3), ZVCoord(1, 2, 3), p), 0);
    ExpectNear(p, {0, 2, 3}, kCoordTol);
}

TEST(ZVMathDistance, SegmentParametersStepIntoNeighbours) {
    struct Case {
        const char* what;
        int segment;
        double t;
        int count;
        bool outside;
        int wantSegment;
        double wantT;
    };
    // Segments count from 1. Whole steps of t move to a neighbour: segment 1 with t = 2.5 is
    // segment 3 with t = 0.5, and segment 2 with t = -0.25 is segment 1 with t = 0.75. Beyond the
    // first or last segment t is cut to 0 or 1, unless outside is set, which keeps it.
    const Case cases[] = {
        {"back one", 2, -0.25, 3, false, 1, 0.75},
        {"clamped at start", 1, -0.25, 3, false, 1, 0},
        {"left outside at start", 1, -0.25, 3, true, 1, -0.25},
        {"forward two", 1, 2.5, 3, false, 3, 0.5},
        {"clamped at end", 3, 1.5, 3, false, 3, 1},
        {"left outside at end", 3, 1.5, 3, true, 3, 1.5},
        {"in range", 2, 0.5, 3, false, 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int segment = c.segment;
        double t = c.t;
        ZVMath::NormalizeSegParam(segment, t, c.count, c.outside);
        EXPECT_EQ(segment, c.wantSegment);
        EXPECT_DOUBLE_EQ(t, c.wantT);
    }
}

TEST(ZVMathDistance, SegmentVisitingOrder) {
    std::vector<int> list;
    EXPECT_EQ(ZVMath::BuildSegList(1, 5, 3, list), 0);
    // Starting at 3, the list spreads to both sides and swaps the side that goes first: 2 then 4,
    // next 5 then 1. When one side is used up, the other simply runs on.
    EXPECT_EQ(list, (std::vector<int>{3, 2, 4, 5, 1}));
    EXPECT_EQ(ZVMath::BuildSegList(1, 1, 1, list), 0);
    // A call that succeeds replaces the old contents of the list.
    EXPECT_EQ(list, std::vector<int>{1});
    EXPECT_EQ(ZVMath::BuildSegList(1, 5, 1, list), 0);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ZVMath::BuildSegList(1, 5, 5, list), 0);
    EXPECT_EQ(list, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(ZVMath::BuildSegList(1, 5, 0, list), -1);
    // A start outside the range is refused and leaves the list from the call before untouched.
    EXPECT_EQ(list, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(ZVMath::BuildSegList(3, 2, 3, list), -1);
}

TEST(ZVMathDistance, ModellerPositionHelpers) {
    double t = 0;
    EXPECT_DOUBLE_EQ(ZVMath::SegmentDistance(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(1, 3, 0), t), 3.0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    // The distance is to the line, not to the segment: the nearest end is sqrt(2) away, but the
    // answer is 1. The parameter is not cut to 0..1 either.
    EXPECT_DOUBLE_EQ(ZVMath::SegmentDistance(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(-1, 1, 0), t), 1.0);
    EXPECT_DOUBLE_EQ(t, -0.5);  // behind a, within one segment length
    EXPECT_DOUBLE_EQ(ZVMath::SegmentDistance(ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(5, 1, 0), t), 1.0);
    EXPECT_DOUBLE_EQ(t, 2.5);
    // Without a direction the distance is measured to the start and t is 0.
    EXPECT_DOUBLE_EQ(ZVMath::SegmentDistance(ZVCoord(1, 1, 1), ZVCoord(1, 1, 1), ZVCoord(1, 1, 3), t), 2.0);
    EXPECT_EQ(t, 0.0);

    const ZVCoord centre(0, 0, 0), normal(0, 0, 1), start(1, 0, 0), end(0, 1, 0);
    double angle = 0, sweep = 0;
    // The angle and the sweep are both measured from the start, in the turning sense given by the
    // normal. The distance is the gap to the circle: 2 from the centre less the radius of 1.
    EXPECT_DOUBLE_EQ(ZVMath::ArcDistance(start, end, centre, normal, ZVCoord(0, 2, 0), angle, sweep), 1.0);
    EXPECT_DOUBLE_EQ(angle, M_PI / 2);
    EXPECT_DOUBLE_EQ(sweep, M_PI / 2);
    ZVMath::ArcDistance(start, end, centre, ZVCoord(0, 0, -1), ZVCoord(0, -3, 0), angle, sweep);
    EXPECT_DOUBLE_EQ(sweep, 1.5 * M_PI);  // seen from below, the arc runs the long way
    EXPECT_DOUBLE_EQ(angle, M_PI / 2);
    // The centre has no direction of its own, so its angle is 0 and its distance is the radius.
    EXPECT_DOUBLE_EQ(ZVMath::ArcDistance(start, end, centre, normal, centre, angle, sweep), 1.0);
    EXPECT_EQ(angle, 0.0);

    // The normal need not have unit length, since 5 works like 1. A zero normal defines no plane
    // and gives the point back unchanged.
    ExpectNear(ZVMath::ProjectToPlane(ZVCoord(0, 0, 2), ZVCoord(0, 0, 5), ZVCoord(3, 4, 9)), {3, 4, 2}, kCoordTol);
    ExpectNear(ZVMath::ProjectToPlane(ZVCoord(0, 0, 2), ZVCoord(0, 0, 0), ZVCoord(3, 4, 9)), {3, 4, 9}, kCoordTol);
    // The start is (2, 0) from the centre; a quarter turn makes that (0, 2), which gives (1, 3).
    ExpectNear(ZVMath::ArcEval(ZVCoord(3, 1, 0), ZVCoord(1, 1, 0), ZVCoord(0, 0, 1), M_PI / 2), {1, 3, 0}, kCoordTol);
}
