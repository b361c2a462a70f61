/*
 * Tests polylines as chains of straight segments numbered from 1, with a parameter from 0 to 1 on
 * each, while vertices count from 0. A closed polyline has one segment more, from the last vertex
 * back to vertex 0, and many cases are aimed at it. The expected values are worked out mostly from
 * two small shapes, an L and a square. Result codes recur: 68 for a segment that does not exist or
 * is out of order, 69 for a parameter that may not be used, 76 for a clamped one and 65 for no
 * crossing.
 */
#include "entities/curves/ZVPolyline.h"

#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVUserIndex.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "services/ZVStdioFile.h"

#include <array>
#include <cmath>

using ZVPolylineTest = ZVEntityTestFixture;
using ZVPolylineOnLevelTest = ZVPartTestFixture;

namespace {

constexpr double kTol = 1e-9;

// Two sides of 10. Closing the shape adds a diagonal of root 200, about 14.14, so its length is 20
// when open and about 34.14 when closed.
const std::vector<ZVCoord> kL = {ZVCoord(0, 0, 0), ZVCoord(10, 0, 0), ZVCoord(10, 10, 0)};
const std::vector<ZVCoord> kSquare = {ZVCoord(0, 0, 0), ZVCoord(4, 0, 0), ZVCoord(4, 4, 0), ZVCoord(0, 4, 0)};

}  // namespace

TEST_F(ZVPolylineTest, SegmentsRunBetweenVerticesAndOnlyTheEndsClampOrExtend) {
    ZVStore store;
    ZVPolyline* square = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, true, false);
    ZVPolyline* open = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, false, false);
    EXPECT_EQ(square->SegmentCount(), 4);
    EXPECT_EQ(open->SegmentCount(), 3);
    struct Case {
        const char* what;
        const ZVPolyline* p;
        bool extendStart;
        int segment;
        double t;
        ZVCoord point;
        int want;
    };
    // The first segment runs 4 along x, so extending it to t = -0.5 lands at -0.5 * 4 = -2. The
    // same t on segment 2 is refused even with the extension on, since another segment joins it
    // there.
    const Case cases[] = {
        {"closing segment of a closed polyline", square, false, 4, 0.5, ZVCoord(0, 2, 0), 0},
        {"before the start is clamped", open, false, 1, -0.5, ZVCoord(0, 0, 0), 76},
        {"before the start extends", open, true, 1, -0.5, ZVCoord(-2, 0, 0), 0},
        {"an inner end may not be left", open, true, 2, -0.5, ZVCoord(), 69},
        {"beyond the last segment", open, true, 4, 0.5, ZVCoord(), 68},
        {"the closing segment of an open polyline does not exist", open, false, 4, 0.5, ZVCoord(), 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCoord p, d1;
        EXPECT_EQ(c.p->LocalEvaluate(c.extendStart, false, c.segment, c.t, &p, &d1, nullptr, nullptr), c.want);
        if (c.want == 0 || c.want == 76) ExpectNear(p, c.point);
    }
}

TEST_F(ZVPolylineTest, VertexAccessOutsideTheListFallsBackOrIsRefused) {
    ZVStore store;
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, false, false);
    ExpectNear(p->GetPoint(4), kSquare[0]);
    // The fallback is vertex 0 and not a wrap: 9 modulo 4 would be vertex 1.
    ExpectNear(p->GetPoint(9), kSquare[0]);
    // Writing is stricter than reading: an index past the end gives 29 and leaves the list as it
    // was, so it does not overwrite vertex 0.
    EXPECT_EQ(p->SetPoint(4, ZVCoord(7, 7, 7)), 29);
    EXPECT_EQ(p->GetPoints(), kSquare);
    EXPECT_EQ(p->SetPoint(1, ZVCoord(5, 0, 0)), 0);
    ExpectNear(p->GetPoint(1), ZVCoord(5, 0, 0));
}

TEST_F(ZVPolylineTest, WalkingAlongStopsAtTheEndOfAnOpenPolylineAndGoesRoundAClosedOne) {
    ZVStore store;
    ZVPolyline* open = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kL, false, false);
    ZVPolyline* closed = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kL, true, false);
    EXPECT_NEAR(open->Length(), 20.0, kTol);
    EXPECT_NEAR(closed->Length(), 20.0 + std::sqrt(200.0), kTol);
    ZVCoord mid;
    int seg = 0;
    double t = 0.0;
    ASSERT_EQ(open->MidPt(mid, seg, t, nullptr), 0);
    // Half of 20 falls on the corner, which is reported as the end of segment 1 and not as the
    // start of segment 2.
    ExpectNear(mid, ZVCoord(10, 0, 0));
    EXPECT_EQ(seg, 1);
    EXPECT_NEAR(t, 1.0, kTol);
    struct Case {
        const char* what;
        const ZVPolyline* p;
        double dist;
        int want, wantSeg;
        double wantT;
    };
    const double diagonal = std::sqrt(200.0);
    // Negative distances are walked back from the end, which on a closed polyline is vertex 0. On
    // the closed shape, 30 leaves 10 for the diagonal, so t = 10 / 14.14 = 0.71, and 35 goes 0.86
    // past vertex 0, so t on segment 1 is 0.086. On the open one, 25 exceeds the length of 20 and
    // is refused.
    const Case cases[] = {
        {"forwards onto the second segment", open, 15, 0, 2, 0.5},
        {"backwards from the end", open, -5, 0, 2, 0.5},
        {"the whole length", open, 20, 0, 2, 1.0},
        {"past the end of an open polyline", open, 25, 29, 0, 0},
        {"no distance", open, 0, 29, 0, 0},
        {"onto the closing segment", closed, 30, 0, 3, 10 / diagonal},
        {"past vertex 0 onto the first segment again", closed, 35, 0, 1, (35 - 20 - diagonal) / 10},
        {"backwards onto the closing segment", closed, -1, 0, 3, 1 - 1 / diagonal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCoord p;
        seg = 0;
        t = -1.0;
        ASSERT_EQ(c.p->Along(c.dist, p, seg, t, false, nullptr, 0.0), c.want);
        if (c.want != 0) continue;
        EXPECT_EQ(seg, c.wantSeg);
        EXPECT_NEAR(t, c.wantT, kTol);
    }
    double len = 0.0;
    // Half of segment 1 and half of segment 2 make 5 + 5. The range has to run forwards, so the
    // swapped segments below give 68.
    ASSERT_EQ(open->Length(1, 0.5, 2, 0.5, len, nullptr, nullptr), 0);
    EXPECT_NEAR(len, 10.0, kTol);
    EXPECT_EQ(open->Length(2, 0.5, 1, 0.5, len, nullptr, nullptr), 68);
    EXPECT_EQ(open->Length(1, 1.5, 2, 0.5, len, nullptr, nullptr), 69);
}

TEST_F(ZVPolylineTest, NearestPointFindsVerticesAndExtendsOnlyOpenEnds) {
    ZVStore store;
    ZVPolyline* open = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kL, false, false);
    ZVPolyline* closed = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kL, true, false);
    struct Case {
        const char* what;
        const ZVPolyline* p;
        ZVCoord pick;
        bool extend;
        int wantSeg;
        double wantT, wantDist;
    };
    // A pick on the shared corner goes to the earlier segment, at t = 1. From (-3, 4, 0) the
    // clamped start is root(9 + 16) = 5 away, while the extended line has its foot at x = -3, so t
    // = -0.3 and the distance is 4. The closing segment runs from (10, 10, 0) to the origin, and
    // (4, 6, 0) projects to its middle, (5, 5, 0).
    const Case cases[] = {
        {"exactly on a vertex", open, ZVCoord(10, 0, 0), false, 1, 1.0, 0.0},
        {"beside the second segment", open, ZVCoord(12, 4, 0), false, 2, 0.4, 2.0},
        {"before the start, clamped", open, ZVCoord(-3, 4, 0), false, 1, 0.0, 5.0},
        {"before the start, extended", open, ZVCoord(-3, 4, 0), true, 1, -0.3, 4.0},
        {"near the closing segment", closed, ZVCoord(4, 6, 0), false, 3, 0.5, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCoord out;
        int seg = 1;
        double t = 0.0, dist = 0.0;
        ASSERT_EQ(c.p->NearPt(c.pick, false, out, seg, t, dist, c.extend, c.extend, nullptr, nullptr), 0);
        EXPECT_EQ(seg, c.wantSeg);
        EXPECT_NEAR(t, c.wantT, kTol);
        EXPECT_NEAR(dist, c.wantDist, kTol);
    }
}

// On a closed polyline a start that lies after the end is valid: the kept piece runs on from the
// start over vertex 0 to the end. The result is open, with the cut points as its first and last
// vertices.
TEST_F(ZVPolylineTest, TrimsLeaveAnOpenPolylineAndRefuseACutOfNoLength) {
    struct Case {
        const char* what;
        bool closed;
        bool trimStart;
        int s1;
        double t1;
        bool trimEnd;
        int s2;
        double t2;
        std::vector<ZVCoord> want;
    };
    // With start and end both on segment 1, at 0.75 and 0.25, the piece begins at (3, 0, 0),
    // passes the other three corners and vertex 0, and stops at (1, 0, 0). An end at t = 1 adds no
    // second copy of the vertex. Without an end trim, a closed polyline is kept up to vertex 0.
    const Case cases[] = {
        {"open, both ends", false, true, 1, 0.5, true, 2, 0.5, {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}}},
        {"open, within one segment", false, true, 2, 0.25, true, 2, 0.75, {{4, 1, 0}, {4, 3, 0}}},
        {"open, end at a vertex", false, false, 1, 0, true, 2, 1.0, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}},
        {"closed, kept over vertex 0",
         true, true, 3, 0.5, true, 1, 0.5,
         {{2, 4, 0}, {0, 4, 0}, {0, 0, 0}, {2, 0, 0}}},
        {"closed, one segment the long way",
         true, true, 1, 0.75, true, 1, 0.25,
         {{3, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {1, 0, 0}}},
        {"closed, end on the closing segment", true, true, 2, 0.5, true, 4, 0.5,
         {{4, 2, 0}, {4, 4, 0}, {0, 4, 0}, {0, 2, 0}}},
        // Opening a closed polyline at its start must keep the closing segment.
        {"closed, start only on the closing segment", true, true, 4, 0.5, false, 0, 0, {{0, 2, 0}, {0, 0, 0}}},
        {"closed, start only", true, true, 2, 0.5, false, 0, 0,
         {{4, 2, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, c.closed, false);
        ASSERT_EQ(p->DoTrim(c.trimStart, c.s1, c.t1, c.trimEnd, c.s2, c.t2), 0);
        EXPECT_FALSE(p->Closed());
        ASSERT_EQ(p->GetPoints().size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) ExpectNear(p->GetPoints()[i], c.want[i]);
    }
    ZVStore store;
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, false, false);
    // Start and end coincide, so nothing would remain: the result is 40 with one message, and the
    // vertices stay as they were. One box in total also means that no trim in the table showed a
    // message.
    EXPECT_EQ(p->DoTrim(true, 2, 0.5, true, 2, 0.5), 40);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(p->GetPoints(), kSquare);
    EXPECT_EQ(p->DoTrim(true, 3, 0.5, true, 1, 0.5), 68);  // reversed on an open polyline
    EXPECT_EQ(p->DoTrim(true, 5, 0.5, false, 1, 0.5), 68);
    EXPECT_EQ(p->DoTrim(true, 2, -0.5, false, 1, 0.5), 69);
}

TEST_F(ZVPolylineTest, PlaneCutsReportEverySegmentOrTheSide) {
    ZVStore store;
    const std::vector<ZVCoord> triangle = {ZVCoord(0, -1, 0), ZVCoord(4, -1, 0), ZVCoord(2, 3, 0)};
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), triangle, true, false);
    ZVMatrix xz;  // the world XZ plane, y = 0
    xz.Rotate(ZVMath::PI / 2, 0, 0);
    std::vector<ZVCoord> points;
    std::vector<int> segs;
    std::vector<double> params;
    ASSERT_EQ(p->IntersectPlane(xz, false, points, segs, params, nullptr), 0);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(segs, (std::vector<int>{2, 3}));  // the second crossing is on the closing segment
    // Segment 2 climbs from y = -1 to 3 and meets y = 0 a quarter of the way along, at x = 4 -
    // 0.25 * 2 = 3.5. Segment 3 comes down from (2, 3, 0) and meets it at three quarters, at x =
    // 0.5.
    ExpectNear(points[0], ZVCoord(3.5, 0, 0));
    ExpectNear(points[1], ZVCoord(0.5, 0, 0));
    // The polyline lies in this plane. That counts as no crossing, with side 0, and points keeps
    // the marker put in beforehand.
    const ZVMatrix own;
    points = {ZVCoord(9, 9, 9)};
    int side = 5;
    EXPECT_EQ(p->IntersectPlane(own, false, points, segs, params, &side), 65);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(points.size(), 1u);  // untouched
    ZVMatrix low;
    // Seen from a plane 2 below, the whole polyline is on the positive side, hence 1.
    low.Translate(ZVCoord(0, 0, -2));
    EXPECT_EQ(p->IntersectPlane(low, false, points, segs, params, &side), 65);
    EXPECT_EQ(side, 1);
}

TEST_F(ZVPolylineTest, DistancesAndCrossingsRecordTheSegmentsTheyLieOn) {
    ZVStore store;
    ZVPolyline* square = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, true, false);
    const std::vector<ZVCoord> bar = {ZVCoord(-1, 1, 0), ZVCoord(2, 1, 0), ZVCoord(2, 6, 0)};
    ZVPolyline* other = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), bar, false, false);
    std::vector<ZVCoord> points;
    std::vector<int> s1, s2;
    std::vector<double> u1, u2;
    ASSERT_EQ(square->Intersect(other, points, s1, u1, s2, u2, false, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(points.size(), 2u);
    // The crossings come in the order of the square's segments. The bar enters through the left,
    // which is the closing segment 4, on its own segment 1, and leaves through the top, segment 3,
    // on its segment 2.
    EXPECT_EQ(s1, (std::vector<int>{3, 4}));
    EXPECT_EQ(s2, (std::vector<int>{2, 1}));
    ExpectNear(points[0], ZVCoord(2, 4, 0));
    ExpectNear(points[1], ZVCoord(0, 1, 0));

    // Against a circle through the square's corners' midpoints: one crossing on each side.
    ZVMatrix centre;
    centre.Translate(ZVCoord(2, 2, 0));
    // The sides lie 2 from the centre and the corners root 8, about 2.83, so a radius of 2.5 cuts
    // a side twice, 1.5 to either side of its middle: 4 * 2 = 8 points. The last argument, a sweep
    // of 0, gives the full circle.
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), centre, 2.5, 0.3, 0.0);
    points.clear();
    s1.clear();
    s2.clear();
    u1.clear();
    u2.clear();
    ASSERT_EQ(square->Intersect(circle, points, s1, u1, s2, u2, false, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(points.size(), 8u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR((points[i] - ZVCoord(2, 2, 0)).Magnitude(), 2.5, 1e-8);
        ZVCoord on;
        // Feeding the segment and parameter back in shows that they describe the same place as the
        // returned point.
        ASSERT_EQ(square->Evaluate(false, false, s1[i], u1[i], nullptr, &on), 0);
        ExpectNear(on, points[i], 1e-8);
    }

    double dist = 0.0;
    ZVCoord p1, p2;
    int a = 1, b = 1;
    double t1 = 0.0, t2 = 0.0;
    ZVMatrix away;
    away.Translate(ZVCoord(10, 0, 0));
    // The matrix applies to the square for this call and does not change it. Its left side then
    // lies at x = 10 and the bar's upright at 2. As the two are parallel, the nearest pair may sit
    // at any y they share, so only x is checked.
    ASSERT_EQ(square->MinDist(other, dist, p1, a, t1, p2, b, t2, false, nullptr, &away, nullptr), 0);
    // The moved square's left side runs 8 from the bar's upright, parallel to it.
    EXPECT_NEAR(dist, 8.0, 1e-9);
    EXPECT_NEAR(p1.x(), 10.0, 1e-9);
    EXPECT_NEAR(p2.x(), 2.0, 1e-9);
    EXPECT_EQ(b, 2);
    ZVArc* ring = store.create<ZVArc>(nullptr, ZVEntityAttrib(), centre, 1.0, 0.0, 0.0);
    a = 1;
    t1 = 0.5;
    t2 = 0.0;
    ASSERT_EQ(square->MinDist(ring, dist, p1, a, t1, p2, b, t2, false, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(dist, 1.0, 1e-7);  // the square's sides lie 2 from the centre
}

TEST_F(ZVPolylineTest, ExportWritesTheVertexArrayAndTheKind) {
    ZVWinApp::s_nExportPrecision = 2;
    struct Case {
        const char* what;
        bool closed, filled;
        int kind;
    };
    const Case cases[] = {
        {"open", false, false, 1}, {"closed", true, false, 2}, {"closed and filled", true, true, 3},
        {"filled alone is still open", false, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        ZVEntityAttrib a;
        a.basic.colour = 6;
        // Red is the lowest byte, so this fill is exported as 17, 34, 51, which are 0x11, 0x22 and
        // 0x33.
        a.fill = 0x00332211;
        ZVPolyline* p = store.create<ZVPolyline>(
            nullptr, a, std::vector<ZVCoord>{ZVCoord(1, 2, 3), ZVCoord(-4.5, 0, 0.25)}, c.closed, c.filled);
        const std::string path = dir / "pl.zml";
        {
            ZVStdioFile file;
            ASSERT_TRUE(file.Open(path).ok());
            EXPECT_EQ(p->Export(&file, 0, 0), -1);
        }
        const std::string text = ZVScratchFolder::ReadFile(path);
        const std::string body = text.substr(text.find("CLEAR adPoints"));
        EXPECT_EQ(body, "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[6] = { \\\n\t1.00, 2.00, 3.00, \\\n"
                        "\t-4.50, 0.00, 0.25}\n\nPOLYLINE 2, adPoints, " +
                            std::to_string(c.kind) + ", 9, , 6, 255, 0, 0, 255, 255, 17, 34, 51\n\n");
    }
}

TEST_F(ZVPolylineTest, EdgesAndTransformsFollowTheSegments) {
    ZVStore store;
    std::vector<ZVCoord> withRepeat = kSquare;
    // Copying vertex 1 to index 2 gives 5 vertices and, when closed, 5 segments, the second
    // without length. Only 4 become edges, but the repeated vertex still counts in the list, so
    // index 3 is now the corner (4, 4, 0).
    withRepeat.insert(withRepeat.begin() + 2, kSquare[1]);  // a segment of no length
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), withRepeat, true, false);
    std::vector<ZVModellerShape> edges;
    ASSERT_EQ(p->MakeSegmentEdges(edges), 0);
    EXPECT_EQ(edges.size(), 4u);
    EXPECT_TRUE(boxes->Shown().empty());  // the empty segment is left out quietly
    std::vector<ZVModellerShape> collected;
    p->MakeEdges(collected, nullptr);  // what callers collecting any curve's edges get
    EXPECT_EQ(collected.size(), 4u);
    ZVMatrix scale;
    scale.SetScale(2.0);
    std::vector<ZVCoord> before, after;
    ASSERT_EQ(p->XForm(scale, ZVS::Scale, &before, &after), 0);
    ASSERT_EQ(after.size(), withRepeat.size());
    ExpectNear(after[3], ZVCoord(8, 8, 0));
    ExpectNear(p->GetPoint(3), ZVCoord(8, 8, 0));
    ExpectNear(before[3], ZVCoord(4, 4, 0));
}

TEST_F(ZVPolylineTest, VerifyPublishesTheCountAndEveryVertexAndTheFill) {
    ZVStore store;
    ZVEntityAttrib a;
    a.fill = 0x00030201;
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, a, kL, true, true);
    // The numbered values are shared and not owned by the polyline, so what was left there before
    // has to go first.
    ZVMLSystemVars::ClearNumberedValues();
    std::string text;
    int line = 1;
    ASSERT_EQ(p->OnVerifyEntity(text, line), 0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(8), 3.0);  // after the entity base's seven values
    // A vertex takes 6 values, so vertex i starts at 9 + 6 * i and three vertices fill 9 to 26.
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(9 + 6 + 0), 10.0);   // second vertex, world x
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(9 + 12 + 1), 10.0);  // third vertex, world y
    // The three channels of the fill take 27 to 29, which leaves 30 as the next free number.
    EXPECT_EQ(line, 9 + 18 + 3);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(27), 1.0);  // red
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(29), 3.0);  // blue
}

TEST_F(ZVPolylineTest, StoredFormReadsBackAndRefusesAnImpossibleVertexCount) {
    ZVStore store;
    ZVEntityAttrib a;
    a.fill = 0x00ABCDEF;
    store.create<ZVPolyline>(nullptr, a, kL, true, true);
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore back;
        auto read = back.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVPolyline* p = ZVPolyline::downcast((*read)[0]);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsClosed());
        EXPECT_TRUE(p->IsFilled());
        EXPECT_EQ(p->FillColor(), 0x00ABCDEFu);
        EXPECT_EQ(p->GetPoints(), kL);
    }
    // The vertex count is read from the file: one far beyond what the file holds is refused.
    std::string text = store.write(g_encoding::text);
    // Searches for the count 3 together with the first two vertices, (0, 0, 0) and (10, 0, 0), so
    // that no other 3 in the text is taken for it.
    const std::size_t at = text.find(" 3 0 0 0 10 0 0");
    ASSERT_NE(at, std::string::npos) << text;
    // Replaces only the blank and the 3. The vertices behind them stay, so the count promises far
    // more than follows.
    text.replace(at, 2, " 4000000000");
    ZVStore back;
    EXPECT_FALSE(back.read(text).ok());
}

TEST_F(ZVPolylineTest, DrawsOnePolylineOrAFilledPolygonWithTheMatrixBakedIn) {
    ZVStore store;
    OpenRoot();
    ZVBase* holder = store.create<ZVBase>();
    ASSERT_NE(holder->CreateSegment(false), 0);
    ZVMatrix m;
    m.Translate(ZVCoord(10, 0, 0));
    struct Case {
        const char* what;
        bool closed, filled;
        zvg::GeomKind kind;
        std::size_t points;
    };
    // A closed outline drawn as a line needs vertex 0 again as its fifth point; a polygon closes
    // itself, so 4 are enough.
    const Case cases[] = {
        {"open", false, false, zvg::GeomKind::Polyline, 4},
        {"closed repeats vertex 0", true, false, zvg::GeomKind::Polyline, 5},
        {"closed and filled", true, true, zvg::GeomKind::Polygon, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPolyline* p = store.create<ZVPolyline>(holder, ZVEntityAttrib(), m, kSquare, c.closed, c.filled);
        ASSERT_EQ(p->AddToHDB(false), 0);
        const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(p->GetGeometryKey(false));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->kind, c.kind);
        ASSERT_EQ(g->points.size(), c.points);
        // Vertex 2 is (4, 4, 0) in the polyline's own coordinates, and the matrix's shift by 10
        // makes its x 14 in the stored geometry.
        EXPECT_FLOAT_EQ(g->points[2].x, 14.0f);
        EXPECT_FLOAT_EQ(g->points[2].y, 4.0f);
    }
    // A piece on the closing segment of a closed polyline is drawn to its true end.
    ZVPolyline* p = store.create<ZVPolyline>(holder, ZVEntityAttrib(), kSquare, true, false);
    // The piece runs from the middle of segment 2, (4, 2), over (4, 4) and (0, 4) to the middle of
    // the closing segment, (0, 2), which makes 4 points.
    const long key = p->AddToHDB(2, 0.5, 4, 0.5);
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(key);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->points.size(), 4u);
    EXPECT_FLOAT_EQ(g->points.front().y, 2.0f);
    EXPECT_FLOAT_EQ(g->points.back().x, 0.0f);
    EXPECT_FLOAT_EQ(g->points.back().y, 2.0f);
}

// A polyline drawn filled shows a face in its own fill colour, whatever its line colour; an
// entity whose colour is locked carries the part's value of that colour with it.
TEST_F(ZVPolylineOnLevelTest, AFilledPolylineIsDrawnInItsFillColour) {
    ZVEntityAttrib a;
    // The line colour differs from the fill, so a face that took the line's colour would fail the
    // check.
    a.basic.colour = 3;
    a.fill = 0x000000FF;  // red
    ZVPolyline* p = Add(store().create<ZVPolyline>(nullptr, a, kSquare, true, true));
    ASSERT_EQ(p->FillColor(), 0x000000FFu);
    ASSERT_TRUE(p->DrawAsFilled());
    OpenRoot();
    ASSERT_NE(level->CreateSegment(false), 0);
    ASSERT_EQ(p->AddToHDB(false), 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long owner = db.ShowOwner(p->GetGeometryKey(false));
    const auto net = db.NetRendition(owner);
    ASSERT_TRUE(net.has_value());
    EXPECT_EQ(net->Rgb(zvg::kFaces), (ZVGRgb{1.0f, 0.0f, 0.0f})) << db.ShowSegmentPath(owner);

    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> palette{};
    // This is the value expected back from the drawn entity below, whose own attribute holds only
    // the index 5.
    palette[5] = 0x00563412;
    doc.SetPalette(palette);
    ZVEntityAttrib locked;
    locked.basic.colour = 5;
    ZVPolyline* own = Add(store().create<ZVPolyline>(nullptr, locked, kSquare, true, false));
    own->SetColorFlags(static_cast<unsigned char>(own->GetAttrib().GetColorFlags() | ZVAttrib::kLock));
    ASSERT_EQ(own->AddToHDB(false), 0);
    const auto ownNet = db.NetRendition(db.ShowOwner(own->GetGeometryKey(false)));
    ASSERT_TRUE(ownNet.has_value());
    const auto rgb = ownNet->UserIndex(ZVUserIndex::kRgb);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(rgb->integer, 0x00563412);
}

TEST_F(ZVPolylineTest, BurstsIntoOneLinePerSegmentWithTheNetAttributes) {
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 9;
    ZVMatrix m;
    m.Translate(ZVCoord(0, 0, 2));
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, a, m, kSquare, true, false);
    ZVAtomSet<ZVEntity> pieces(2);
    ASSERT_EQ(p->BurstTo(pieces), 0);
    const std::vector<ZVEntity*> lines = pieces.elements();
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const ZVLine* line = ZVLine::downcast(lines[i]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetNetColor(), 9);
        ZVCoord s, e;
        ASSERT_EQ(line->EndPts(s, e, nullptr), 0);
        ExpectNear(s, p->GetWorldPoint(static_cast<unsigned long>(i)));
        // The modulus joins the last line, i = 3, back to vertex 0. The comparison is with world
        // vertices, so the matrix's shift of 2 in z must reach the lines.
        ExpectNear(e, p->GetWorldPoint(static_cast<unsigned long>((i + 1) % 4)));
    }
    // One vertex makes no segment, so there is nothing to burst into and the result is 29.
    ZVPolyline* lone = store.create<ZVPolyline>(nullptr, a, std::vector<ZVCoord>{ZVCoord(1, 1, 1)}, false, false);
    EXPECT_EQ(lone->BurstTo(pieces), 29);
}

TEST_F(ZVPolylineTest, EndsSamplesBoxMovesAndAttributesWorkOnVertices) {
    ZVStore store;
    ZVEntityAttrib a;
    a.fill = 0x00102030;
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, a, kL, false, false);
    ZVEntityAttrib back;
    p->GetAttrib(back);
    EXPECT_EQ(back.fill, 0x00102030);

    // The nearest vertex: the last one is the end of the last segment.
    const ZVMatrix top;
    ZVCoord out;
    int seg = 0;
    double t = -1.0;
    // The pick is nearest to the last vertex, (10, 10, 0), which has no segment after it and is
    // therefore given as segment 2 at t = 1. The corner in the next call is given as the start of
    // the segment after it, whereas MidPt and NearPt report the same corner as the end of segment
    // 1.
    ASSERT_EQ(p->EndEnt(ZVCoord(9, 9, 5), top, out, seg, t, nullptr), 0);
    EXPECT_EQ(seg, 2);
    EXPECT_EQ(t, 1.0);
    ASSERT_EQ(p->EndEnt(ZVCoord(9, 1, 0), top, out, seg, t, nullptr), 0);
    EXPECT_EQ(seg, 2);
    EXPECT_EQ(t, 0.0);
    ExpectNear(out, ZVCoord(10, 0, 0));

    // Samples at equal lengths along the whole polyline.
    std::vector<ZVCoord> pts, dirs;
    ASSERT_EQ(p->SegmentCurve(4, pts, &dirs, nullptr), 0);
    ASSERT_EQ(pts.size(), 5u);
    // A length of 20 in 4 steps puts the samples 5 apart, with the corner as sample 2.
    ExpectNear(pts[1], ZVCoord(5, 0, 0));
    ExpectNear(pts[3], ZVCoord(10, 5, 0));
    ExpectNear(pts[4], ZVCoord(10, 10, 0));
    // The direction is the whole segment vector of length 10, not a unit vector.
    ExpectNear(dirs[3], ZVCoord(0, 10, 0));
    EXPECT_EQ(p->SegmentCurve(0, pts, nullptr, nullptr), 70);

    // A box round the corner vertex moves only that vertex.
    const std::vector<ZVCoord> box = {ZVCoord(8, -2, 0), ZVCoord(12, -2, 0), ZVCoord(12, 2, 0), ZVCoord(8, 2, 0)};
    EXPECT_TRUE(p->InBox(top, box));
    // Only the corner (10, 0, 0) lies within x 8 to 12 and y -2 to 2. It goes to (11, 1, 0), and
    // both sides stretch to follow it.
    ASSERT_EQ(p->BoxMove(top, box, ZVCoord(1, 1, 0)), 0);
    EXPECT_EQ(p->GetPoints(), (std::vector<ZVCoord>{ZVCoord(0, 0, 0), ZVCoord(11, 1, 0), ZVCoord(10, 10, 0)}));
    const std::vector<ZVCoord> empty = {ZVCoord(20, 20, 0), ZVCoord(30, 20, 0), ZVCoord(30, 30, 0)};
    EXPECT_FALSE(p->InBox(top, empty));
}
