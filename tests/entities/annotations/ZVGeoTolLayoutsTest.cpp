// The elbow layouts of geometric tolerance leaders (types 1 and 4): the default leader, the
// string of elbows, the boundary block and its witness line (including the line pairs that never
// meet), fixed start points used once, and the empty layout.
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/text/ZVNote.h"
#include "entities/locations/ZVLocation.h"
#include "tests/entities/annotations/ZVGdtFixture.h"

#include <gtest/gtest.h>

namespace {

class ZVGeoTolLayoutsTest : public ZVGdtTestFixture {
protected:
    ZVGeoTol* OneRow() {
        ZVGeoTol* t = Tolerance();
        EXPECT_EQ(t->AddFrame(Row(), -1), 0);
        return t;
    }
    ZVLocation* Fixed(double x, double y) {
        return store().create<ZVLocation>(ZVCoord(x, y, 0), nullptr, nullptr);
    }
    static void ExpectPoints(const ZVWitness& w, const std::vector<ZVCoord>& expected) {
        ASSERT_EQ(w.GetNumPoints(), expected.size());
        for (unsigned i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(w.GetPoint(i).x(), expected[i].x(), 1e-12) << i;
            EXPECT_NEAR(w.GetPoint(i).y(), expected[i].y(), 1e-12) << i;
            EXPECT_NEAR(w.GetPoint(i).z(), expected[i].z(), 1e-12) << i;
        }
    }
};

TEST_F(ZVGeoTolLayoutsTest, ASingleElbowWithoutStartRunsFromTheDefaultPoint) {
    ZVGeoTol* t = OneRow();
    ASSERT_EQ(t->SetLeaderType(1), 0);
    ASSERT_EQ(t->GetNumLeaders(), 1u);
    ExpectPoints(t->GetLeader(0), {{-8 * h, -4 * h, 0}, {-2 * h, -h, 0}, {0, -h, 0}});
    EXPECT_TRUE(t->GetLeader(0).GetBlanks().empty()) << "a filled arrowhead meets the line at its tip";
    EXPECT_EQ(t->GetLeader(0).GetTip(), ZVCoord(-8 * h, -4 * h, 0));

    // An arrowhead that sets the line back gets the set-back point and a hidden first segment.
    t->SetArrowStyle(6);
    t->SetWitnessGap(0.5);  // lays the leaders out again
    ASSERT_EQ(t->GetLeader(0).GetNumPoints(), 4u);
    EXPECT_EQ(t->GetLeader(0).GetBlanks(), g_array<int>{0});

    // On the right of the frame's middle the elbow stands 2h right of the box.
    ZVGeoTol* right = OneRow();
    ZVCoord ul, ur, ll, lr;
    right->GetTextBox(ul, ur, ll, lr);
    ASSERT_EQ(right->SetLeaderType(1), 0);
    right->SetLocation(0, Fixed(lr.x() + 10 * h, 3 * h));
    ExpectPoints(right->GetLeader(0),
                 {{lr.x() + 10 * h, 3 * h, 0}, {lr.x() + 2 * h, -h, 0}, {lr.x(), -h, 0}});
}

TEST_F(ZVGeoTolLayoutsTest, AnElbowStringStepsOutwardsFromTheFrame) {
    ZVGeoTol* t = OneRow();
    for (const double y : {2.0, -6.0, -14.0}) t->AppendLocation(Fixed(-12 * h, y));
    ASSERT_EQ(t->SetLeaderType(4), 0);
    ASSERT_EQ(t->GetNumLeaders(), 3u);
    ExpectPoints(t->GetLeader(0), {{-12 * h, 2, 0}, {-2 * h, -h, 0}, {0, -h, 0}});
    ExpectPoints(t->GetLeader(1), {{-12 * h, -6, 0}, {-4 * h, -h, 0}, {-2 * h, -h, 0}});
    ExpectPoints(t->GetLeader(2), {{-12 * h, -14, 0}, {-6 * h, -h, 0}, {-4 * h, -h, 0}});
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_EQ(t->GetLocation(i), nullptr) << "fixed points are used once";

    // Type 1 keeps only the first.
    ASSERT_EQ(t->SetLeaderType(1), 0);
    EXPECT_EQ(t->GetNumLeaders(), 1u);
    EXPECT_LE(t->GetNumLocations(), 1u);

    // A composite first row lowers the left attach point to the middle of the shared symbol.
    ZVGeoTol* two = Tolerance();
    ASSERT_EQ(two->AddFrame(Row(ZVGdt::FirstOfTwo), -1), 0);
    ASSERT_EQ(two->AddFrame(Row(ZVGdt::LastOfTwo), -1), 0);
    ASSERT_EQ(two->SetLeaderType(1), 0);
    two->SetLocation(0, Fixed(-10 * h, -10 * h));
    ExpectPoints(two->GetLeader(0), {{-10 * h, -10 * h, 0}, {-2 * h, -2 * h, 0}, {0, -2 * h, 0}});

    // Type 0 empties leaders, witnesses and locations.
    ASSERT_EQ(two->SetLeaderType(0), 0);
    EXPECT_EQ(two->GetNumLeaders(), 0u);
    EXPECT_EQ(two->GetNumLocations(), 0u);
}

TEST_F(ZVGeoTolLayoutsTest, TheBoundaryBlockGetsAWitnessAlongTheOtherRow) {
    struct Case {
        const char* name;
        ZVCoord start;
        ZVCoord frameMove;  // of the matrix origin
        std::vector<ZVCoord> leader, witness;
    } cases[] = {
        {"below the block: the witness runs out to the leader",
         {-6 * h, -8 * h, 0},
         {0, 0, 0},
         {{-6 * h, -8 * h, 0}, {-2 * h, -h, 0}, {0, -h, 0}},
         {{0, -4 * h, 0}, {-26 * h / 7, -4 * h, 0}}},
        {"level with the first row: the frame moves onto it and the leader takes the second row",
         {-6 * h, -h, 0},
         {0, -h, 0},
         {{-6 * h, 0, 0}, {-2 * h, -4 * h, 0}, {0, -4 * h, 0}},
         {{0, -h, 0}, {-5 * h, -h, 0}}},
        // The line from the start point to the witness's end runs parallel to the elbow's run:
        // they never meet, and the elbow stays.
        {"parallel lines leave the elbow",
         {-h, -4 * h, 0},
         {0, 0, 0},
         {{-h, -4 * h, 0}, {-2 * h, -h, 0}, {0, -h, 0}},
         {{0, -4 * h, 0}, {-2 * h, -4 * h, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVGeoTol* t = OneRow();
        ASSERT_EQ(t->AddFrame(Row(), -1), 0);
        t->SetBoundary(true);
        t->SetLocation(0, Fixed(c.start.x(), c.start.y()));
        ExpectPoints(t->GetLeader(0), c.leader);
        ASSERT_EQ(t->GetNumWitnesses(), 1);
        ExpectPoints(t->GetWitness(0), c.witness);
        const ZVCoord origin = t->GetMatrix().GetOffset();
        EXPECT_NEAR(origin.y(), c.frameMove.y(), 1e-12);
        for (const ZVCoord& p : t->GetLeader(0).GetPoints()) {
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
    }
}

// Both features' world points, in the order of the witnesses, and the connecting leader in world.
struct Linear {
    std::vector<ZVCoord> feet, connect;
    std::vector<ZVCoord> arrowTips;
};

Linear LinearInWorld(const ZVGeoTol& t) {
    Linear out;
    for (int k = 0; k < t.GetNumWitnesses(); ++k) {
        ZVCoord p = t.GetWitness(k).GetPoint(0);
        t.ToWorld(p);
        out.feet.push_back(p);
    }
    for (ZVCoord p : t.GetLeader(2).GetPoints()) {
        t.ToWorld(p);
        out.connect.push_back(p);
    }
    for (unsigned long l = 0; l < 2; ++l) {
        ZVCoord p = t.GetLeader(l).GetTip();
        t.ToWorld(p);
        out.arrowTips.push_back(p);
    }
    return out;
}

TEST_F(ZVGeoTolLayoutsTest, ALinearLayoutIsTheSameWhicheverFeatureComesFirst) {
    const ZVCoord a(-20, -12, 0), b(-6, -16, 0);
    for (const unsigned char orientation : {0, 1, 2}) {
        SCOPED_TRACE(int(orientation));
        Linear runs[2];
        for (int order = 0; order < 2; ++order) {
            ZVGeoTol* t = OneRow();
            ASSERT_EQ(t->SetLeaderType(6), 0);
            t->SetOrientation(orientation);
            t->AppendLocation(Fixed((order == 0 ? a : b).x(), (order == 0 ? a : b).y()));
            t->AppendLocation(Fixed((order == 0 ? b : a).x(), (order == 0 ? b : a).y()));
            t->BuildLeaders();
            ASSERT_EQ(t->GetNumWitnesses(), 2);
            ASSERT_EQ(t->GetNumLeaders(), 3u);
            runs[order] = LinearInWorld(*t);
        }
        // The features stay where they are in the world, in either order.
        EXPECT_NEAR((runs[0].feet[0] - a).Magnitude(), 0, 1e-9);
        EXPECT_NEAR((runs[1].feet[0] - b).Magnitude(), 0, 1e-9);
        ASSERT_EQ(runs[0].connect.size(), runs[1].connect.size());
        for (std::size_t i = 0; i < runs[0].connect.size(); ++i)
            EXPECT_NEAR((runs[0].connect[i] - runs[1].connect[i]).Magnitude(), 0, 1e-9) << i;
        EXPECT_NEAR((runs[0].arrowTips[0] - runs[1].arrowTips[1]).Magnitude(), 0, 1e-9);
        EXPECT_NEAR((runs[0].arrowTips[1] - runs[1].arrowTips[0]).Magnitude(), 0, 1e-9);
    }
}

TEST_F(ZVGeoTolLayoutsTest, AlignedLinearArrowsGoInsideWhenThereIsRoom) {
    struct Case {
        double apart;
        bool inside;
    } cases[] = {{10 * h, true}, {3 * h, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        ZVGeoTol* t = OneRow();
        ASSERT_EQ(t->SetLeaderType(6), 0);
        t->SetOrientation(2);
        t->SetArrowDirection(2);
        // Along a line rising at 30 degrees.
        const ZVCoord a(-40, -30, 0), b = a + ZVCoord(std::cos(0.5236), std::sin(0.5236), 0) * c.apart;
        t->AppendLocation(Fixed(a.x(), a.y()));
        t->AppendLocation(Fixed(b.x(), b.y()));
        t->BuildLeaders();
        const Linear run = LinearInWorld(*t);
        ZVCoord tail = t->GetLeader(0).GetPoint(t->GetLeader(0).GetNumPoints() - 1);
        t->ToWorld(tail);
        // Inside: from each witness line to the middle; outside: tails pointing away.
        const double towardsOther =
            (tail - run.arrowTips[0]).x() * (b - a).x() + (tail - run.arrowTips[0]).y() * (b - a).y();
        EXPECT_EQ(towardsOther > 0, c.inside);
        EXPECT_NEAR((run.arrowTips[1] - run.arrowTips[0]).Magnitude(), c.apart, 1e-9)
            << "the line spans the features";
    }
}

TEST_F(ZVGeoTolLayoutsTest, RemovingALeaderTakesItsLocationWithIt) {
    ZVGeoTol* t = OneRow();
    ASSERT_EQ(t->SetLeaderType(4), 0);
    ZVLine* first = Line(ZVCoord(-30, -5, 0), ZVCoord(-40, -5, 0));
    ZVLine* second = Line(ZVCoord(-30, -15, 0), ZVCoord(-40, -15, 0));
    t->AppendLocation(store().create<ZVEndEntLoc>(E(first), true, 1, nullptr, nullptr));
    t->AppendLocation(store().create<ZVEndEntLoc>(E(second), true, 1, nullptr, nullptr));
    t->BuildLeaders();
    ASSERT_EQ(t->GetNumLeaders(), 2u);
    t->RemoveLeader(5);
    EXPECT_EQ(t->GetNumLeaders(), 2u) << "neither a leader nor a location";
    ZVLocation* kept = t->GetLocation(1);
    t->RemoveLeader(0);
    ASSERT_EQ(t->GetNumLeaders(), 1u);
    ASSERT_EQ(t->GetNumLocations(), 1u);
    EXPECT_EQ(t->GetLocation(0), kept);
    EXPECT_EQ(t->GetLeader(0).GetTip(), ZVCoord(-30, -15, 0));
    t->ClearLeaders();
    EXPECT_EQ(t->GetNumLeaders() + t->GetNumLocations(), 0u);
}

TEST_F(ZVGeoTolLayoutsTest, AHorizontalLinearLineBelowTheFrameStaysAtTheFramesLevel) {
    ZVGeoTol* t = OneRow();
    ASSERT_EQ(t->SetLeaderType(6), 0);
    // Both features well below the frame and left of it: the line runs at the attach level.
    t->AppendLocation(Fixed(-30, -20));
    t->AppendLocation(Fixed(-12, -24));
    t->BuildLeaders();
    const ZVCoord moved = t->GetMatrix().GetOffset();
    EXPECT_NEAR(moved.y(), 0, 1e-12) << "only horizontal movement";
    EXPECT_NEAR(moved.x(), 0, 1e-12) << "the nearer feature is 2h clear of the frame already";
    const ZVLeader& connect = t->GetLeader(2);
    ASSERT_EQ(connect.GetNumPoints(), 2u);
    EXPECT_NEAR(connect.GetPoint(0).y(), -h, 1e-12);
    EXPECT_NEAR(connect.GetPoint(0).x(), -12, 1e-12);
    EXPECT_NEAR(connect.GetPoint(1).x(), 0, 1e-12);
    // Witnesses from wg off the feature to wg past the line; arrows inside (18 apart, direction 0).
    ExpectPoints(t->GetWitness(0), {{-30, -20, 0}, {-30, -20 + 0.5, 0}, {-30, -h + 0.5, 0}});
    EXPECT_EQ(t->GetLeader(0).GetTip(), ZVCoord(-30, -h, 0));
    EXPECT_NEAR(t->GetLeader(0).GetPoint(1).x(), -21, 1e-12);
}

TEST_F(ZVGeoTolLayoutsTest, CircularArrowsGoInsideOrOutsideByTheRadius) {
    struct Case {
        double radius;
        unsigned char direction;
        bool inside;
    } cases[] = {{3 * h, 2, true}, {1.5 * h, 2, false}, {1.5 * h, 0, true}, {3 * h, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + " " + std::to_string(c.direction));
        ZVGeoTol* t = OneRow();
        ASSERT_EQ(t->SetLeaderType(7), 0);
        t->SetArrowDirection(c.direction);
        t->SetCircularLeaders(ZVCoord(-20, -20, 0), c.radius);
        ASSERT_EQ(t->GetNumLeaders(), 3u);
        ZVCoord centre(-20, -20, 0);
        t->FromWorld(centre);
        const ZVCoord tip = t->GetLeader(0).GetTip();
        EXPECT_NEAR((tip - centre).Magnitude(), c.radius, 1e-9) << "on the circle";
        if (c.inside) {
            ASSERT_EQ(t->GetLeader(1).GetNumPoints(), 2u);
            EXPECT_NEAR((t->GetLeader(1).GetTip() - centre).Magnitude(), c.radius, 1e-9);
            EXPECT_NEAR((t->GetLeader(0).GetPoint(1) - centre).Magnitude(), 0, 1e-9) << "to the centre";
        } else {
            EXPECT_EQ(t->GetLeader(1).GetNumPoints(), 0u) << "one outside arrow";
            EXPECT_NEAR((t->GetLeader(0).GetPoint(1) - centre).Magnitude(), c.radius + 2 * h, 1e-9);
        }
        // The connecting leader runs from the circle through the elbow to the frame's edge.
        const ZVLeader& connect = t->GetLeader(2);
        ASSERT_EQ(connect.GetNumPoints(), 3u);
        EXPECT_EQ(connect.GetPoint(0), tip);
        EXPECT_NEAR(connect.GetPoint(2).x(), 0, 1e-12);
        EXPECT_NEAR(connect.GetPoint(1).x(), -2 * h, 1e-12);
    }

    // An elbow too near the circle pushes the frame out; the circle stays where it is.
    ZVGeoTol* t = OneRow();
    ASSERT_EQ(t->SetLeaderType(7), 0);
    t->SetCircularLeaders(ZVCoord(-3 * h, -h, 0), h);
    ZVCoord centre(-3 * h, -h, 0);
    t->FromWorld(centre);
    EXPECT_NEAR(t->GetMatrix().GetOffset().x(), 2 * h, 1e-9) << "pushed out along the elbow's direction";
    ASSERT_EQ(t->GetLeader(2).GetNumPoints(), 3u);
    EXPECT_NEAR((t->GetLeader(2).GetPoint(1) - centre).Magnitude(), 2 * h + h, 1e-9)
        << "H + r from the centre";
    EXPECT_NEAR((t->GetLeader(0).GetTip() - centre).Magnitude(), h, 1e-9);
}

TEST_F(ZVGeoTolLayoutsTest, AHorizontalWitnessMovesTheFrameLevelWithItsStart) {
    ZVGeoTol* t = OneRow();
    ZVCoord ul, ur, ll, lr;
    t->GetTextBox(ul, ur, ll, lr);
    ASSERT_EQ(t->SetLeaderType(5), 0);
    t->SetLocation(0, Fixed(lr.x() + 10 * h, 0.5 * h));
    ASSERT_EQ(t->GetNumWitnesses(), 1);
    EXPECT_EQ(t->GetNumLeaders(), 0u);
    const ZVWitness& w = t->GetWitness(0);
    ASSERT_EQ(w.GetNumPoints(), 3u);
    EXPECT_NEAR(w.GetPoint(0).y(), -h, 1e-12) << "level with the middle of the right side";
    EXPECT_NEAR(w.GetPoint(2).x(), lr.x(), 1e-12);
    EXPECT_NEAR(w.GetPoint(2).y(), -h, 1e-12);
    EXPECT_NEAR(w.GetPoint(1).x(), lr.x() + 10 * h - 0.5 * h, 1e-12) << "the gap is witness gap times h";
    EXPECT_EQ(w.GetBlanks(), g_array<int>{0});
    ZVCoord start = w.GetPoint(0);
    t->ToWorld(start);
    EXPECT_NEAR((start - ZVCoord(lr.x() + 10 * h, 0.5 * h, 0)).Magnitude(), 0, 1e-9) << "the start stays";
}

TEST_F(ZVGeoTolLayoutsTest, AStackedFrameStandsAgainstItsTextOnTheSideAskedAndFollowsIt) {
    ZVNoteAttrib a;
    a.height = h;
    a.lineSpacing = 0.5;
    ZVNote* note = Add(store().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string("NOTE"), nullptr, nullptr));
    ZVCoord c0, c1, c2, c3;
    note->GetTextBox(c0, c1, c2, c3);
    const double g = 0.5 * h;
    struct Case {
        unsigned char align;
        ZVCoord corner;  // of the frame, in its own coordinates
        ZVCoord at;      // where that corner stands, in the note's
    } cases[] = {
        {1, {0, -2 * h, 0}, {c0.x(), c0.y() + g, 0}},
        {2, {0, 0, 0}, {c3.x(), c0.y(), 0}},
        {3, {0, 0, 0}, {c0.x(), c3.y() - g, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        ZVGeoTol* t = Add(OneRow());
        ASSERT_EQ(t->SetBaseLoc(store().create<ZVEntityLoc>(E(note), nullptr, nullptr)), 0);
        ASSERT_EQ(t->SetLeaderType(3), 0);
        t->SetStackingAlign(c.align);
        ZVCoord corner = c.corner;
        t->ToWorld(corner);
        EXPECT_NEAR((corner - c.at).Magnitude(), 0, 1e-9);
    }
    // The note moves: the frame below it goes along.
    ZVGeoTol* below = Add(OneRow());
    ASSERT_EQ(below->SetBaseLoc(store().create<ZVEntityLoc>(E(note), nullptr, nullptr)), 0);
    ASSERT_EQ(below->SetLeaderType(3), 0);
    below->SetStackingAlign(3);
    note->MoveBase(ZVCoord(10, 20, 0));
    ZVCoord origin(0, 0, 0);
    below->ToWorld(origin);
    EXPECT_NEAR((origin - ZVCoord(c0.x() + 10, c3.y() - g + 20, 0)).Magnitude(), 0, 1e-9);
}

}  // namespace
