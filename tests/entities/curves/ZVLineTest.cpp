/*
 * Checks a straight line entity, held as two local points and a matrix, by building lines with
 * small round coordinates and comparing results with values worked out by hand. Positions along a
 * line are a segment number, which must be 1, and a parameter from 0 at the start to 1 at the end.
 * Calls answer with a code: 0 for success, 76 when a position was clamped to an end, and others
 * for refusals. Later tests follow the line into the export file, the modeller and the display,
 * where the root and the holder's segment must be open before a line is drawn.
 */
#include "entities/curves/ZVLine.h"

#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVStreamImage.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVStdioFile.h"

#include <cmath>

using ZVLineTest = ZVEntityTestFixture;


namespace {

// An absolute tolerance that suits coordinates of a few units, where double rounding is far
// smaller. Comparisons that pass through the modeller use 1e-9 instead.
constexpr double kLineTol = 1e-12;

}  // namespace

// The point is start + t * (end - start). With the direction (2, 2, 0), t = -0.5 gives (0, -1, 0)
// when extended and the start (1, 0, 0) when not. Code 76 still comes with a usable, clamped
// point.
TEST_F(ZVLineTest, EvaluationClampsOutsideTheSegmentUnlessExtended) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 0, 0), ZVCoord(3, 2, 0));
    struct Case {
        const char* what;
        // Each flag frees its own end only: with just the start extended, t = 1.5 is still
        // clamped.
        bool extendStart, extendEnd;
        int segment;
        double t;
        int rc;
        ZVCoord want;
    };
    const Case cases[] = {
        {"inside", false, false, 1, 0.25, 0, ZVCoord(1.5, 0.5, 0)},
        {"before the start", false, false, 1, -0.5, 76, ZVCoord(1, 0, 0)},
        {"before the start, extended", true, false, 1, -0.5, 0, ZVCoord(0, -1, 0)},
        {"beyond the end", false, false, 1, 1.5, 76, ZVCoord(3, 2, 0)},
        {"beyond the end, start extended only", true, false, 1, 1.5, 76, ZVCoord(3, 2, 0)},
        {"beyond the end, extended", false, true, 1, 1.5, 0, ZVCoord(4, 3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The higher derivatives start at 9 so that the zeros expected below prove they were
        // written.
        ZVCoord p, d1, d2(9, 9, 9), d3(9, 9, 9);
        EXPECT_EQ(line->LocalEvaluate(c.extendStart, c.extendEnd, c.segment, c.t, &p, &d1, &d2, &d3), c.rc);
        ExpectNear(p, c.want, kLineTol);
        // The first derivative is the full vector from start to end, the same even where the point
        // was clamped.
        ExpectNear(d1, ZVCoord(2, 2, 0), kLineTol);
        ExpectNear(d2, ZVCoord(0, 0, 0), kLineTol);
        ExpectNear(d3, ZVCoord(0, 0, 0), kLineTol);
    }
    ZVCoord untouched(7, 7, 7);
    // A wrong segment number is refused before any output is written, unlike a parameter out of
    // range.
    EXPECT_EQ(line->LocalEvaluate(false, false, 2, 0.5, &untouched, nullptr, nullptr, nullptr), 68);
    ExpectNear(untouched, ZVCoord(7, 7, 7), kLineTol);
}

TEST_F(ZVLineTest, WorldEvaluationGoesThroughTheMatrixThenThePlacement) {
    ZVStore store;
    const ZVMatrix m = TiltedFrame();
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), m, ZVCoord(0, 0, 0), ZVCoord(2, 0, 0));
    ZVMatrix place;
    place.Translate(ZVCoord(0, 0, 10));
    ZVCoord p, d;
    // t = 1.5 is first clamped to the local end (2, 0, 0); that point then goes through the line's
    // matrix and last through the placement. Swapping the two would give another point, as the
    // matrix is tilted.
    EXPECT_EQ(line->Evaluate(false, false, 1, 1.5, &place, &p, &d), 76);
    ExpectNear(p, ZVCoord(2, 0, 0) * m * place, kLineTol);
    ZVCoord axis(2, 0, 0);
    // A derivative is a direction, so the placement, a pure move, leaves it alone and only the
    // line's own matrix turns it.
    m.VectorMultiply(axis);
    ExpectNear(d, axis, kLineTol);
    // The parent's evaluation stops after the line's matrix and takes no placement.
    EXPECT_EQ(line->ParentEvaluate(false, false, 1, 0.5, &p), 0);
    ExpectNear(p, ZVCoord(1, 0, 0) * m, kLineTol);
    ExpectNear(line->GetWorldEnd(), ZVCoord(2, 0, 0) * m, kLineTol);
}

// The parameter is the pick's projection over the length: (1, 3, 0) on a line of length 4 gives t
// = 1/4 at distance 3. Past the end, (6, 0, 0) is clamped to t = 1 at distance 2 with code 76.
TEST_F(ZVLineTest, NearestPointSnapsToEndsAndClampsUnlessExtended) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
    struct Case {
        const char* what;
        ZVCoord pick;
        bool extendEnd;
        int rc;
        double t, dist;
    };
    const Case cases[] = {
        {"on the start", ZVCoord(0, 0, 0), false, 0, 0.0, 0.0},
        {"on the end", ZVCoord(4, 0, 0), false, 0, 1.0, 0.0},
        {"beside the middle", ZVCoord(1, 3, 0), false, 0, 0.25, 3.0},
        {"beyond the end", ZVCoord(6, 0, 0), false, 76, 1.0, 2.0},
        {"beyond the end, extended", ZVCoord(6, 1, 0), true, 0, 1.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCoord out;
        // Starting values that no case expects, so an output left unset fails the checks.
        int seg = 0;
        double t = -1, dist = -1;
        EXPECT_EQ(line->NearPt(c.pick, false, out, seg, t, dist, false, c.extendEnd, nullptr, nullptr), c.rc);
        EXPECT_EQ(seg, 1);
        EXPECT_NEAR(t, c.t, kLineTol);
        EXPECT_NEAR(dist, c.dist, kLineTol);
    }
    // Seen from above, a pick high over the line is on it.
    ZVMatrix top;
    ZVCoord out;
    int seg = 0;
    double t = 0, dist = -1;
    // With a view matrix the distance is measured in the view's plane, so the height of 50 drops
    // out and t = 2 / 4.
    EXPECT_EQ(line->NearPt(ZVCoord(2, 0, 50), false, out, seg, t, dist, false, false, &top, nullptr), 0);
    EXPECT_NEAR(dist, 0.0, kLineTol);
    EXPECT_NEAR(t, 0.5, kLineTol);

    ZVLine* dot = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 1, 1), ZVCoord(1, 1, 1));
    // With no length there is no direction to project on; the answer is the start at t = 0, and it
    // counts as success.
    EXPECT_EQ(dot->NearPt(ZVCoord(5, 5, 5), true, out, seg, t, dist, false, false, nullptr, nullptr), 0);
    EXPECT_EQ(t, 0.0);
    ExpectNear(out, ZVCoord(1, 1, 1), kLineTol);
}

TEST_F(ZVLineTest, LengthsAndDistancesAlong) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0, 4, 0));
    EXPECT_EQ(line->Length(), 4.0);
    double len = 0;
    // Half of a line of length 4: (0.75 - 0.25) * 4 = 2.
    EXPECT_EQ(line->Length(1, 0.25, 1, 0.75, len, nullptr, nullptr), 0);
    EXPECT_NEAR(len, 2.0, kLineTol);
    // A wrong segment at the first position gives 68, while a parameter past 1 at the second gives
    // 69.
    EXPECT_EQ(line->Length(2, 0.25, 1, 0.75, len, nullptr, nullptr), 68);
    EXPECT_EQ(line->Length(1, 0.25, 1, 1.5, len, nullptr, nullptr), 69);
    // Seen in a plane tilted 60 degrees about x, the line along y shows half its length.
    ZVMatrix tilted;
    tilted.Rotate(ZVMath::PI / 3, 0, 0);
    // The projected length is 4 * cos 60° = 2.
    EXPECT_EQ(line->Length(1, 0.0, 1, 1.0, len, &tilted, nullptr), 0);
    EXPECT_NEAR(len, 2.0, 1e-12);

    ZVCoord p;
    int seg = 0;
    double t = 0;
    // A negative distance is counted back from the end: 4 - 1 = 3 along the line, so t = 3 / 4.
    EXPECT_EQ(line->Along(-1.0, p, seg, t, false, nullptr, 0.0), 0);
    EXPECT_NEAR(t, 0.75, kLineTol);
    ExpectNear(p, ZVCoord(0, 3, 0), kLineTol);
    // 6 is more than the length of 4, so it is clamped with code 76 unless extension is allowed,
    // which reaches y = 6.
    EXPECT_EQ(line->Along(6.0, p, seg, t, false, nullptr, 0.0), 76);
    EXPECT_EQ(line->Along(6.0, p, seg, t, true, nullptr, 0.0), 0);
    ExpectNear(p, ZVCoord(0, 6, 0), kLineTol);

    // A line of no length has no distance along it (rather than a division by zero).
    ZVLine* dot = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 1, 1), ZVCoord(1, 1, 1));
    EXPECT_EQ(dot->Along(1.0, p, seg, t, false, nullptr, 0.0), 41);
}

TEST_F(ZVLineTest, PlaneIntersectionGivesTheCrossingOrTheSide) {
    ZVStore store;
    ZVMatrix plane;  // the XY plane lifted to z = 1
    plane.Translate(ZVCoord(0, 0, 1));
    struct Case {
        const char* what;
        ZVCoord s, e;
        // Whether an end that just touches the plane counts as a crossing. The same line, from z =
        // 3 down to 1, gives code 65 and side 1 without it, and a hit at t = 1 with it.
        bool touching;
        int rc, side;
        double t;
    };
    const Case cases[] = {
        {"crossing", ZVCoord(0, 0, 0), ZVCoord(0, 0, 4), false, 0, 9, 0.25},
        {"in the plane", ZVCoord(0, 0, 1), ZVCoord(3, 0, 1), true, 65, 0, 0},
        {"above", ZVCoord(0, 0, 2), ZVCoord(3, 0, 5), true, 65, 1, 0},
        {"below", ZVCoord(0, 0, -2), ZVCoord(3, 0, 0), true, 65, -1, 0},
        {"end touching, not asked", ZVCoord(0, 0, 3), ZVCoord(0, 0, 1), false, 65, 1, 0},
        {"end touching", ZVCoord(0, 0, 3), ZVCoord(0, 0, 1), true, 0, 9, 1.0},
        {"start touching", ZVCoord(0, 0, 1), ZVCoord(0, 0, -3), true, 0, 9, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), c.s, c.e);
        std::vector<ZVCoord> pts;
        std::vector<int> segs;
        std::vector<double> params;
        // Sides are -1, 0 or 1, so a 9 that survives the call shows that a crossing leaves the
        // side unwritten.
        int side = 9;
        EXPECT_EQ(line->IntersectPlane(plane, c.touching, pts, segs, params, &side), c.rc);
        EXPECT_EQ(side, c.side);
        // Code 65 means there is no crossing point, so there is nothing to index below.
        if (c.rc != 0) continue;
        ASSERT_EQ(pts.size(), 1u);
        EXPECT_EQ(segs, std::vector<int>{1});
        EXPECT_NEAR(params[0], c.t, kLineTol);
        EXPECT_NEAR(pts[0].z(), 1.0, kLineTol);
    }
}

TEST_F(ZVLineTest, TrimMovesFlaggedEndsAndRefusesADegenerateLine) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
    // Positions of unflagged ends are not looked at, so segment 5 does no harm here; the next call
    // flags a wrong segment and is refused.
    EXPECT_EQ(line->DoTrim(false, 5, 0.0, false, 5, 0.0), 0);
    EXPECT_EQ(line->DoTrim(true, 2, 0.5, false, 1, 0.0), 68);
    // A quarter of the way from 0 to 4 moves the start to x = 1.
    EXPECT_EQ(line->DoTrim(true, 1, 0.25, false, 1, 0.0), 0);
    ExpectNear(line->GetStart(), ZVCoord(1, 0, 0), kLineTol);
    // Positions are read on the line as it is, with extension: this trim lengthens it.
    EXPECT_EQ(line->DoTrim(false, 1, 0.0, true, 1, 1.5), 0);
    ExpectNear(line->GetEnd(), ZVCoord(5.5, 0, 0), kLineTol);

    // Through the entity base's trim, which keeps the part before the position.
    EXPECT_EQ(line->Trim(false, 1, 0.8), 0);
    ExpectNear(line->GetEnd(), ZVCoord(4.6, 0, 0), kLineTol);
    // Puts the end back at 5.5, which the checks after the refused trim expect.
    line->SetEnd(ZVCoord(5.5, 0, 0));

    // Both ends would land on x = 3.25. The trim is refused with one message box, and neither end
    // may have moved.
    EXPECT_EQ(line->DoTrim(true, 1, 0.5, true, 1, 0.5), 40);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(10750));
    ExpectNear(line->GetStart(), ZVCoord(1, 0, 0), kLineTol);
    ExpectNear(line->GetEnd(), ZVCoord(5.5, 0, 0), kLineTol);
}

TEST_F(ZVLineTest, TransformsOtherThanAMoveBakeIntoThePoints) {
    ZVStore store;
    const ZVMatrix m = TiltedFrame();
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), m, ZVCoord(0, 0, 0), ZVCoord(2, 1, 0));
    // Copied before the transform, which rewrites the line they are compared with.
    const ZVCoord s = line->GetWorldStart(), e = line->GetWorldEnd();
    ZVMatrix mirror;
    mirror.SetScale(1.0);
    double v[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The array negates x, a reflection that no rotation and move can express.
    mirror = v;
    std::vector<ZVCoord> before, after;
    EXPECT_EQ(line->XForm(mirror, ZVS::Mirror, &before, &after), 0);
    // After the mirror the matrix is identity and the points themselves hold the world positions.
    EXPECT_TRUE(line->GetMatrix().IsIdentity());
    ExpectNear(line->GetWorldStart(), ZVCoord(-s.x(), s.y(), s.z()), 1e-12);
    ExpectNear(line->GetWorldEnd(), ZVCoord(-e.x(), e.y(), e.z()), 1e-12);
    // Both lists hold world ends in the order start, end, so index 1 is the end before and after.
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    ExpectNear(before[1], e, kLineTol);
    ExpectNear(after[1], line->GetWorldEnd(), kLineTol);

    // A plain move keeps the points and moves the matrix.
    ZVMatrix shift;
    shift.Translate(ZVCoord(1, 2, 3));
    const ZVCoord local = line->GetEnd();
    // The two lists may be null. The end seen in the world moves by (1, 2, 3) from where the
    // mirror left it, while the local end stays put.
    EXPECT_EQ(line->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
    ExpectNear(line->GetEnd(), local, kLineTol);
    ExpectNear(line->GetWorldEnd(), after[1] + ZVCoord(1, 2, 3), 1e-12);
}

TEST_F(ZVLineTest, BoxQueriesUseTheWorldEnds) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(3, 1, 0), ZVCoord(-1, 5, 2));
    ZVCoord min, max;
    // Each axis is taken separately: the smallest x comes from the end, the smallest y and z from
    // the start.
    EXPECT_EQ(line->BBox(min, max, nullptr, nullptr), 0);
    ExpectNear(min, ZVCoord(-1, 1, 0), kLineTol);
    ExpectNear(max, ZVCoord(3, 5, 2), kLineTol);

    const ZVMatrix axes;
    const std::vector<ZVCoord> square = {ZVCoord(2, 0, 0), ZVCoord(4, 0, 0), ZVCoord(4, 2, 0), ZVCoord(2, 2, 0)};
    // The square holds the start (3, 1) but not the end (-1, 5), so one end inside is enough.
    EXPECT_TRUE(line->InBox(axes, square));
    // Only the end inside the square moves, so the line is stretched rather than shifted.
    EXPECT_EQ(line->BoxMove(axes, square, ZVCoord(0, 0, 7)), 0);
    ExpectNear(line->GetStart(), ZVCoord(3, 1, 7), kLineTol);
    ExpectNear(line->GetEnd(), ZVCoord(-1, 5, 2), kLineTol);
    const std::vector<ZVCoord> elsewhere = {ZVCoord(10, 0, 0), ZVCoord(12, 0, 0), ZVCoord(12, 2, 0)};
    EXPECT_FALSE(line->InBox(axes, elsewhere));
}

TEST_F(ZVLineTest, ExportWritesTheMatrixBlockOnlyForAPlacedLine) {
    // The precision is a static setting shared by all exports, so each export test sets its own
    // before writing.
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 4;
    a.basic.pen = 2;
    a.basic.style = 1;
    a.basic.width = 3;
    ZVLine* plain = store.create<ZVLine>(nullptr, a, 1.5, -2, 0, 3, 4.25, 1);
    // The group is written as two numbers, high byte first: 0x0302 appears as "3, 2" between the
    // style and the pen. The placed line has no group and shows "0, 0" there.
    plain->SetGroup(0x0302);
    ZVMatrix turned;
    turned.Rotate(0, 0, ZVMath::PI / 2);
    ZVLine* placed = store.create<ZVLine>(nullptr, a, turned, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    const std::string path = dir / "line.zml";
    {
        // The inner scope closes the file before its text is read back.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Export answers -1 whether or not it writes anything, so only the file's text shows the
        // difference.
        EXPECT_EQ(plain->Export(&file, 0, 0), -1);
        EXPECT_EQ(plain->Export(&file, 2, 0), -1);  // other modes write nothing
        EXPECT_EQ(placed->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    const std::string first = "LINE 1.500, -2.000, 0.000, 3.000, 4.250, 1.000, 1, , 4, 1, 3, 2, 2, 3\n\n";
    ASSERT_EQ(text.substr(0, first.size()), first);
    const std::string rest = text.substr(first.size());
    // The placed line's block must follow the first line's text at once, which also proves that
    // the call with mode 2 wrote nothing.
    EXPECT_EQ(rest.rfind("CLEAR adValues\n", 0), 0u);
    // The matrix is stored in slot 9, and the line then names 9 where the plain one has 1. Its
    // points stay local, (0, 0, 0) to (1, 0, 0), since the matrix block carries the turn.
    EXPECT_NE(rest.find("MATRIXA 9, adValues\n\n"
                        "LINE 0.000, 0.000, 0.000, 1.000, 0.000, 0.000, 9, , 4, 1, 0, 0, 2, 3\n\n"),
              std::string::npos);
}

TEST_F(ZVLineTest, ExportNamesTheLevelHandle) {
    ZVWinApp::s_nExportPrecision = 2;
    ZVPartDoc doc;
    ZVLevel* level = doc.GetGDoc().create<ZVLevel>(nullptr, "L", 3, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    ZVLine* line = doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    // The line must belong to the level before it is exported, or the name field stays empty as in
    // the test above.
    level->add_entity(line);
    const std::string path = dir / "level.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        line->Export(&file, 0, 0);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    // Searching backwards from position 0 matches only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("LINE 0.00, 0.00, 0.00, 1.00, 0.00, 0.00, 1, " + level->GetZVMLLevelName() + ", ", 0), 0u);
}

TEST_F(ZVLineTest, ModellerEdgeRunsFromStartToEndInTheWorld) {
    ZVStore store;
    const ZVMatrix m = TiltedFrame();
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), m, ZVCoord(1, 0, 0), ZVCoord(3, 2, -1));
    ZVModellerShape edge;
    ASSERT_EQ(line->MakeEdge(edge), 0);
    ASSERT_TRUE(edge.IsEdge());
    ExpectNear(*ZVModellerEdgeQuery::StartPoint(edge), line->GetWorldStart(), 1e-9);
    ExpectNear(*ZVModellerEdgeQuery::EndPoint(edge), line->GetWorldEnd(), 1e-9);

    // Read back, a line takes the edge's end as its start, whichever way the edge runs.
    for (const ZVModellerShape& e : {edge, edge.Reversed()}) {
        auto back = ZVLine::FromEdge(nullptr, ZVEntityAttrib(), e);
        ASSERT_TRUE(back);
        ExpectNear(back->GetStart(), *ZVModellerEdgeQuery::EndPoint(e), 1e-9);
        ExpectNear(back->GetEnd(), *ZVModellerEdgeQuery::StartPoint(e), 1e-9);
    }

    ZVLine* dot = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 1, 1), ZVCoord(1, 1, 1 + 1e-9));
    // The ends are 1e-9 apart, which is too short for an edge. The shape still held a good edge
    // from above and must come back empty, not stale.
    EXPECT_EQ(dot->MakeEdge(edge), 29);
    EXPECT_TRUE(edge.IsNull());
    EXPECT_TRUE(boxes->Shown().empty());  // a degenerate line is refused quietly
    EXPECT_FALSE(ZVLine::FromEdge(nullptr, ZVEntityAttrib(), ZVModellerShape()));
}

TEST_F(ZVLineTest, DisplayHoldsThePointsWithTheMatrixApplied) {
    ZVStore store;
    OpenRoot();
    ZVMatrix shift;
    shift.Translate(ZVCoord(0, 0, 5));
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), shift, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    // The returned key is what finds the stored geometry in the display database.
    const long key = line->AddToHDB();
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(key);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->points.size(), 2u);
    // Display points are compared exactly; the values used here have no rounding in single
    // precision.
    EXPECT_EQ(g->points[0], ZVGPoint(0, 0, 5));
    EXPECT_EQ(g->points[1], ZVGPoint(1, 0, 5));

    // A piece between two positions, extended past the end.
    g = ZVDisplayDB::Get().Geometry(line->AddToHDB(1, 0.5, 1, 2.0));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points[0], ZVGPoint(0.5f, 0, 5));
    EXPECT_EQ(g->points[1], ZVGPoint(2, 0, 5));
}

TEST_F(ZVLineTest, AMovedLineIsDrawnAgainWhereItNowIs) {
    ZVStore store;
    OpenRoot();
    ZVBase* holder = store.create<ZVBase>();
    // The line is drawn into its holder's segment, so that segment has to exist first.
    ASSERT_NE(holder->CreateSegment(false), 0);
    ZVLine* line = store.create<ZVLine>(holder, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    line->AddToHDB(false);
    ASSERT_NE(line->GetGeometryKey(false), 0);
    ZVMatrix m;
    m.TranslateTo(0, 3, 0);
    ASSERT_EQ(line->SetNetMatrix(m, false), 0);
    // Setting the matrix comes first, then the update redraws; the key is fetched again afterwards
    // in case the redraw gave the line a new one.
    line->OnUpdate();
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(line->GetGeometryKey(false));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points[0], ZVGPoint(0, 3, 0));
    EXPECT_EQ(g->points[1], ZVGPoint(1, 3, 0));
}

TEST_F(ZVLineTest, APickOfItsDisplayLeadsBackToTheLine) {
    ZVStore store;
    OpenRoot();
    ZVBase* holder = store.create<ZVBase>();
    ASSERT_NE(holder->CreateSegment(false), 0);
    ZVLine* line = store.create<ZVLine>(holder, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    line->AddToHDB(false);
    ZVGPickHit hit;
    // The path goes from the root down to the holder's segment, and the geometry key then picks
    // the line within it.
    hit.path = {root, holder->GetSegmentKey(false)};
    hit.geometry = line->GetGeometryKey(false);
    zv_ptr<ZVEntity> picked;
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, false, nullptr), 0);
    EXPECT_EQ(picked.get(), line);
    // The holder is no entity, and a reference display's key (odd) is not the part's own pick.
    hit.geometry = kZVGNoKey;
    EXPECT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, false, nullptr), 33);
    // The pointer still held the line from the successful pick, so this shows that a failed one
    // clears it.
    EXPECT_EQ(picked.get(), nullptr);
    // The part's own keys are even, so adding one makes the odd key of a reference display.
    hit.geometry = line->GetGeometryKey(false) + 1;
    EXPECT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, false, nullptr), 33);
}

TEST_F(ZVLineTest, StoredFormKeepsBothPoints) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), TiltedFrame(), ZVCoord(1, 2, 3), ZVCoord(-4, 5, 6));
    ZVLine back;
    ReadStreamImage(StreamImage(*line), back);
    // The stored points must match bit for bit; only the world end, which is calculated through
    // the matrix, gets a tolerance.
    EXPECT_EQ(back.GetStart(), line->GetStart());
    EXPECT_EQ(back.GetEnd(), line->GetEnd());
    ExpectNear(back.GetWorldEnd(), line->GetWorldEnd(), kLineTol);
    // The downcast looks at the object's real type, so a plain entity gives null rather than a
    // wrong pointer.
    EXPECT_EQ(ZVLine::downcast(static_cast<GAtom*>(store.create<ZVEntity>())), nullptr);
}

TEST_F(ZVLineTest, VerifyShowsTheLengthAndBothEnds) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 0), ZVCoord(4, 6, 0));
    std::string text;
    int first = 1;
    ASSERT_EQ(line->OnVerifyEntity(text, first), 0);
    EXPECT_NE(text.find(ZVWinApp::LoadString(302)), std::string::npos);
    // The differences 3 and 4 make a length of 5. The second value is counted back 13 from first
    // as it stands after the call, so a change in the rows shown may shift that offset.
    EXPECT_NE(text.find(ZVWinApp::FormatString(590, {5.0, first - 13})), std::string::npos) << text;
}
