/*
 * Exercises trimming and breaking of curves. A position on a curve is a segment number counted
 * from 1 plus a parameter t from 0 to 1 inside that segment, so (3, 0.5) on the row is x = 2.5.
 * The curve that is cut is changed in place and keeps one part; a trim drops the rest, while a
 * break returns it in a piece set. The first tests give the cut positions directly, the later ones
 * let the call find them from a plane, a point seen in a view or boundary curves. Vertex lists are
 * rounded before comparison, and a return value of 0 means the cut was made.
 */
#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVCopious.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>

using ZVEntityTrimTest = ZVEntityTestFixture;

namespace {

const double kTrimPi = ZVMath::PI;
using Points = std::vector<ZVCoord>;

// Five vertices along x: segments 1..4 of length 1.
const Points kRow = {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(2, 0, 0), ZVCoord(3, 0, 0), ZVCoord(4, 0, 0)};
// Created as a closed polyline below, which adds segment 4 from (0, 4) back to vertex 0.
const Points kSquare = {ZVCoord(0, 0, 0), ZVCoord(4, 0, 0), ZVCoord(4, 4, 0), ZVCoord(0, 4, 0)};

// The vertex lists of a polyline, rounded so that tables can compare them exactly.
Points Rounded(const ZVEntity* e) {
    // The entity must be a polyline, as the downcast result is used at once. Nine decimals absorb
    // the noise of computed cut points: 2.4999999999996 becomes 2.5 and then equals the literal in
    // the table.
    Points out;
    for (const ZVCoord& p : ZVPolyline::downcast(e)->GetPoints())
        out.emplace_back(std::round(p.x() * 1e9) / 1e9, std::round(p.y() * 1e9) / 1e9, std::round(p.z() * 1e9) / 1e9);
    return out;
}

// Keeps the order of the set, so comparing the result also checks the order in which a break
// returns its parts.
std::vector<Points> Pieces(const ZVAtomSet<ZVEntity>& pieces) {
    std::vector<Points> out;
    for (const ZVEntity* e : pieces.elements()) out.push_back(Rounded(e));
    return out;
}

}  // namespace

// PickAfter takes the cut first and the pick second. The expected answers follow from comparing
// the segments first and t only within the same segment: for a cut at (2, 0.9) the pick (3, 0.1)
// lies after it although its t is smaller. Equal positions count as not after.
TEST_F(ZVEntityTrimTest, ThePickDecidesWhichSideOfACutIsKept) {
    ZVStore store;
    ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, 0.0);
    struct Case {
        const char* what;
        const ZVEntity* e;
        int segment;
        double t;
        int pickSegment;
        double pickT;
        bool after;
    };
    const Case cases[] = {
        {"pick on a later segment", row, 2, 0.9, 3, 0.1, true},
        {"pick on an earlier segment", row, 2, 0.1, 1, 0.9, false},
        {"pick exactly at the cut keeps the start side", row, 2, 0.5, 2, 0.5, false},
        {"closed curve, pick beyond an inner cut", circle, 1, 0.3, 1, 0.6, true},
        {"closed curve, pick before an inner cut", circle, 1, 0.3, 1, 0.2, false},
        {"closed curve cut at 0, pick in the first half", circle, 1, 0.0, 1, 0.3, true},
        {"closed curve cut at 1, pick in the second half", circle, 1, 1.0, 1, 0.7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.e->PickAfter(c.segment, c.t, c.pickSegment, c.pickT), c.after);
    }
}

TEST_F(ZVEntityTrimTest, OneCutTrimsThePickedSideOrBreaksOffTheOther) {
    ZVStore store;
    ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    ZVAtomSet<ZVEntity> pieces(2);
    // Unlike PickAfter, this call takes the pick before the cut. The pick is x = 0.5 and the cut x
    // = 2.5, so the start side stays, and because it is a trim the end never reaches the set.
    ASSERT_EQ(row->TrimBreakAt(true, 1, 0.5, 3, 0.5, pieces), 0);
    EXPECT_EQ(Rounded(row), (Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}));
    EXPECT_TRUE(pieces.empty());

    ZVPolyline* other = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    // Pick at x = 3.5, cut at x = 1.5: the entity now starts at the cut, and the start side
    // becomes the single piece. The cut point is a vertex of both parts, so they still meet.
    ASSERT_EQ(other->TrimBreakAt(false, 4, 0.5, 2, 0.5, pieces), 0);
    EXPECT_EQ(Rounded(other), (Points{{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(Pieces(pieces), (std::vector<Points>{{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}}));
}

// For an open curve the two flags decide which part stays and which parts come back. The pick at x
// = 0.2 lies in the start part, yet the first and third cases keep the middle.
TEST_F(ZVEntityTrimTest, TheFourCutsBetweenTwoPositionsOfAnOpenCurve) {
    struct Case {
        const char* what;
        bool trim, divide;
        Points kept;
        std::vector<Points> pieces;
    };
    // The cuts are (2, 0.5), which is x = 1.5, and (4, 0.25), which is x = 3.25. They split the
    // row into these three parts.
    const Points start = {{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}};
    const Points middle = {{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3.25, 0, 0}};
    const Points end = {{3.25, 0, 0}, {4, 0, 0}};
    const Case cases[] = {
        {"trim keeps the middle whatever the pick", true, false, middle, {}},
        {"trim and divide drops the middle", true, true, start, {end}},
        {"break keeps the middle and returns both ends", false, false, middle, {start, end}},
        {"break and divide keeps the start", false, true, start, {end, middle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A cut changes the row in place, so each case needs a row of its own.
        ZVStore store;
        ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
        ZVAtomSet<ZVEntity> pieces(2);
        // Positions given in reverse order, the pick outside them.
        ASSERT_EQ(row->TrimBreakBetween(c.trim, c.divide, 1, 0.2, 4, 0.25, 2, 0.5, pieces), 0);
        EXPECT_EQ(Rounded(row), c.kept);
        // The order matters here: break and divide returns the end before the middle, not in the
        // direction of the curve.
        EXPECT_EQ(Pieces(pieces), c.pieces);
    }
}

// Two cuts split a closed curve into two parts, and here, unlike on the open row, the pick decides
// which one stays. With divide off, a trim drops the other part and a break returns it.
TEST_F(ZVEntityTrimTest, ClosedCurvesKeepThePartHoldingThePick) {
    struct Case {
        const char* what;
        bool trim;
        int pickSegment;
        double pickT;
        Points kept;
        std::vector<Points> pieces;
    };
    // Cuts at (1, 0.5) and (3, 0.5) of the closed square.
    const Points lower = {{2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 4, 0}};
    // Runs through the closing segment and vertex 0, so its points start at the second cut and end
    // at the first.
    const Points upper = {{2, 4, 0}, {0, 4, 0}, {0, 0, 0}, {2, 0, 0}};
    const Case cases[] = {
        {"trim, pick between the cuts", true, 2, 0.5, lower, {}},
        {"trim, pick outside them: kept over vertex 0", true, 4, 0.5, upper, {}},
        {"break, pick between the cuts", false, 2, 0.5, lower, {upper}},
        {"break, pick outside them", false, 4, 0.5, upper, {lower}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        ZVPolyline* square = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kSquare, true, false);
        ZVAtomSet<ZVEntity> pieces(2);
        // The picks are the middles of segments 2 and 4, the points (4, 2) and (0, 2), one on each
        // side of the cuts.
        ASSERT_EQ(square->TrimBreakBetween(c.trim, false, c.pickSegment, c.pickT, 1, 0.5, 3, 0.5, pieces), 0);
        // Whichever part stays, the square must become an open curve, or its ends would be joined
        // again by a closing segment.
        EXPECT_FALSE(square->Closed());
        EXPECT_EQ(Rounded(square), c.kept);
        EXPECT_EQ(Pieces(pieces), c.pieces);
    }
    // A circle cut at 0.25 and 0.75 with the pick at 0.9 keeps the arc over its start point.
    ZVStore store;
    ZVArc* circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), 1.0, 0.0, 0.0);
    ZVAtomSet<ZVEntity> pieces(2);
    // On the full circle t = 0.25 is the angle 0.5 pi and t = 0.75 is 1.5 pi. The pick at 0.9 is
    // outside them, so the kept arc starts at 1.5 pi and sweeps pi across angle 0, and the piece
    // is the other half.
    ASSERT_EQ(circle->TrimBreakBetween(false, false, 1, 0.9, 1, 0.25, 1, 0.75, pieces), 0);
    EXPECT_NEAR(circle->GetSAngle(), 1.5 * kTrimPi, 1e-12);
    EXPECT_NEAR(circle->GetDAngle(), kTrimPi, 1e-12);
    ASSERT_EQ(pieces.size(), 1u);
    const ZVArc* piece = ZVArc::downcast(pieces.elements().front());
    EXPECT_NEAR(piece->GetSAngle(), 0.5 * kTrimPi, 1e-12);
    EXPECT_NEAR(piece->GetDAngle(), kTrimPi, 1e-12);
}

TEST_F(ZVEntityTrimTest, ForbiddenTrimsChangeNothing) {
    ZVStore store;
    ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    // Only an entity with extension data can be held by its reference control.
    ASSERT_TRUE(row->add_copious(store.create<ZVCopious>(std::uint16_t{1})));
    // With both bits set, either call must answer 40 and leave the row as it was. The points are
    // compared without rounding because nothing may have been recomputed.
    row->SetRefControl(ZVS::RC_Trim | ZVS::RC_TrimDouble);
    EXPECT_EQ(row->Trim(true, 2, 0.5), 40);
    EXPECT_EQ(row->TrimDouble(1, 0.5, 2, 0.5), 40);
    EXPECT_EQ(row->GetPoints(), kRow);
    row->SetRefControl(0);
    // The same call succeeds once the bits are cleared, so the 40 above came from them and not
    // from the position. The first argument true keeps the part after the cut at x = 1.5.
    EXPECT_EQ(row->Trim(true, 2, 0.5), 0);
    EXPECT_EQ(Rounded(row), (Points{{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    // The base class has nothing to cut.
    ZVEntity* plain = store.create<ZVEntity>();
    // The return value 41 is distinct from the 40 of a forbidden trim.
    EXPECT_EQ(plain->Trim(true, 1, 0.5), 41);
}

TEST_F(ZVEntityTrimTest, APlaneCrossedTwiceKeepsThePickedMiddleAndBreaksOffTheEnds) {
    // A U shape dipping below the plane z = 0 in its middle: the pick below keeps the middle part.
    const Points u = {{0, 0, 1}, {1, 0, -1}, {2, 0, -1}, {3, 0, 1}};
    // Segment 1 falls from z = 1 to z = -1 and segment 3 rises back, so both cross the plane at
    // their middles, x = 0.5 and x = 2.5. The pick at z = -3 is on the side of the middle part,
    // which stays for trim and break alike.
    for (const bool trim : {true, false}) {
        SCOPED_TRACE(trim ? "trim" : "break");
        ZVStore store;
        ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), u, false, false);
        ZVAtomSet<ZVEntity> pieces(2);
        // Starts at -1 so that the 0 expected below can only have been written by the call.
        int count = -1;
        // Left as the identity, it stands for the plane z = 0.
        const ZVMatrix plane;
        ASSERT_EQ(p->TrimBreakPlane(trim, nullptr, plane, ZVCoord(1.5, 0, -3), pieces, &count), 0);
        EXPECT_EQ(Rounded(p), (Points{{0.5, 0, 0}, {1, 0, -1}, {2, 0, -1}, {2.5, 0, 0}}));
        EXPECT_EQ(count, 0);
        if (trim) {
            EXPECT_TRUE(pieces.empty());
        } else {
            EXPECT_EQ(Pieces(pieces),
                      (std::vector<Points>{{{0, 0, 1}, {0.5, 0, 0}}, {{2.5, 0, 0}, {3, 0, 1}}}));
        }
    }
    ZVStore store;
    ZVPolyline* p = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), u, false, false);
    ZVAtomSet<ZVEntity> pieces(2);
    ZVMatrix below;
    // The curve goes no lower than z = -1, so a plane moved to z = -5 misses it. The call then
    // returns 65 and the points stay exactly the same.
    below.Translate(ZVCoord(0, 0, -5));
    EXPECT_EQ(p->TrimBreakPlane(true, nullptr, below, ZVCoord(), pieces, nullptr), 65);
    EXPECT_EQ(p->GetPoints(), u);
}

TEST_F(ZVEntityTrimTest, APositionCutsAtTheNearestPointSeenInTheView) {
    ZVStore store;
    ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    ZVAtomSet<ZVEntity> pieces(2);
    const ZVMatrix view;
    // The position lies above the row in z: the top view sees it over x = 2.25.
    ASSERT_EQ(row->TrimBreakPos(false, nullptr, view, ZVCoord(), 1, 0.5, ZVCoord(2.25, 0, 7), pieces), 0);
    // The cut is (3, 0.25) on the row itself: the new vertex has z = 0, not the 7 of the given
    // position. The pick at x = 0.5 keeps the start.
    EXPECT_EQ(Rounded(row), (Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.25, 0, 0}}));
    EXPECT_EQ(Pieces(pieces), (std::vector<Points>{{{2.25, 0, 0}, {3, 0, 0}, {4, 0, 0}}}));
}

// Only one of the two crossings is used. A pick at (1, 0.8) is 0.7 from the crossing at 1.5 and
// 2.7 from the one at 3.5, so the first one cuts; a pick at x = 3.9 uses the second. In the break
// case the kept part therefore runs on across x = 3.5.
TEST_F(ZVEntityTrimTest, ABoundaryCutsAtTheCrossingNearestThePick) {
    ZVStore store;
    const ZVMatrix top;
    // A zigzag boundary crossing the row at x = 1.5 and x = 3.5.
    ZVPolyline* zigzag = store.create<ZVPolyline>(
        nullptr, ZVEntityAttrib(), Points{{1, 1, 0}, {2, -1, 0}, {3, -1, 0}, {4, 1, 0}}, false, false);
    struct Case {
        const char* what;
        bool trim;
        int segment;
        double t;
        Points kept;
        std::vector<Points> pieces;
    };
    const Case cases[] = {
        {"trim, picked near the first crossing on its start side", true, 1, 0.8,
         {{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}, {}},
        {"trim, picked beyond the second crossing", true, 4, 0.9, {{3.5, 0, 0}, {4, 0, 0}}, {}},
        {"break keeps the picked side and returns the other", false, 2, 0.8,
         {{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
        ZVAtomSet<ZVEntity> pieces(2);
        int segment = c.segment, segment2 = 1;
        double t = c.t, t2 = 0.0;
        ASSERT_EQ(row->TrimBreak(c.trim, true, nullptr, top, ZVCoord(), segment, t, zigzag, nullptr, ZVCoord(),
                                 segment2, t2, pieces),
                  0);
        EXPECT_EQ(Rounded(row), c.kept);
        EXPECT_EQ(Pieces(pieces), c.pieces);
    }
    // A boundary that passes above the row crosses it only as seen from the top.
    ZVPolyline* above = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), Points{{2.5, 1, 5}, {2.5, -1, 5}}, false,
                                                 false);
    ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    ZVAtomSet<ZVEntity> pieces(2);
    int segment = 1, segment2 = 1;
    double t = 0.5, t2 = 0.0;
    ASSERT_EQ(row->TrimBreak(true, true, nullptr, top, ZVCoord(), segment, t, above, nullptr, ZVCoord(), segment2, t2,
                             pieces),
              0);
    // The boundary is at z = 5, but the new vertex lies on the row, at z = 0.
    EXPECT_EQ(Rounded(row), (Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}));
    // No crossing even in the view: the failure comes back and nothing changes.
    ZVPolyline* away = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), Points{{9, 1, 0}, {9, -1, 0}}, false, false);
    ZVPolyline* untouched = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    // The pick is set again so that this call starts from x = 0.5 whatever the previous one left
    // in the variables.
    segment = 1;
    t = 0.5;
    EXPECT_EQ(untouched->TrimBreak(true, true, nullptr, top, ZVCoord(), segment, t, away, nullptr, ZVCoord(),
                                   segment2, t2, pieces),
              65);
    EXPECT_EQ(untouched->GetPoints(), kRow);
}

TEST_F(ZVEntityTrimTest, TwoBoundariesAndACornerCutBothWays) {
    ZVStore store;
    const ZVMatrix top;
    ZVPolyline* left = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), Points{{1.5, 1, 0}, {1.5, -1, 0}}, false,
                                                false);
    ZVPolyline* right = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), Points{{3.25, 1, 0}, {3.25, -1, 0}}, false,
                                                 false);
    ZVPolyline* row = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    ZVAtomSet<ZVEntity> pieces(2);
    // The right boundary is passed before the left one, yet the pieces come back in the direction
    // of the row, start before end. The pick at x = 2.5 lies between the cuts.
    ASSERT_EQ(row->TrimBreakDouble(false, false, nullptr, top, 3, 0.5, right, nullptr, left, nullptr, ZVCoord(), 1,
                                   0.5, ZVCoord(), 1, 0.5, pieces),
              0);
    EXPECT_EQ(Rounded(row), (Points{{1.5, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3.25, 0, 0}}));
    EXPECT_EQ(Pieces(pieces), (std::vector<Points>{{{0, 0, 0}, {1, 0, 0}, {1.5, 0, 0}}, {{3.25, 0, 0}, {4, 0, 0}}}));

    // A corner: the row and an upright meeting at (2.5, 0), each keeping its picked side.
    ZVPolyline* across = store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), kRow, false, false);
    ZVPolyline* upright =
        store.create<ZVPolyline>(nullptr, ZVEntityAttrib(), Points{{2.5, -2, 0}, {2.5, 0, 0}, {2.5, 2, 0}}, false,
                                 false);
    // The picks are x = 0.5 on the row and y = 1 on the upright, so the row keeps its start and
    // the upright its upper half. The upright already has a vertex at the corner, and the result
    // must not hold it twice.
    ASSERT_EQ(across->TrimBreakBoth(true, nullptr, top, ZVCoord(), 1, 0.5, upright, ZVCoord(), 2, 0.5, pieces), 0);
    EXPECT_EQ(Rounded(across), (Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}));
    EXPECT_EQ(Rounded(upright), (Points{{2.5, 0, 0}, {2.5, 2, 0}}));
    // The set still held the two pieces of the break above, so finding it empty shows that the
    // call also cleared it.
    EXPECT_TRUE(pieces.empty());
}
