// The elbow layouts of geometric tolerance leaders (types 1 and 4): the default leader, the
// string of elbows, the boundary block and its witness line (including the line pairs that never
// meet), fixed start points used once, and the empty layout.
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

}  // namespace
