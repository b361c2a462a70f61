// The spline commands, played by input scripts in the small input part: the nodes they take, the
// point-entity chain, the end vectors, what they refuse, and the recording replayed into a fresh
// part.
#include "create/geometry/ZVSplineCommands.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVSpline.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kSplineTol = 1e-9;

class SplineCommands : public ZVCreateFixture {
protected:
    std::vector<ZVSpline*> Splines() const {
        std::vector<ZVSpline*> out;
        for (ZVEntity* e : Built())
            if (auto* s = dynamic_cast<ZVSpline*>(e)) out.push_back(s);
        return out;
    }
    // The spline's nodes in the world.
    static std::vector<ZVCoord> Nodes(const ZVSpline& s) {
        g_array<ZVCoord> local;
        ZVCoord a, b;
        s.GetNodes(local, a, b);
        std::vector<ZVCoord> out;
        for (ZVCoord p : local) {
            s.ToWorld(p);
            out.push_back(p);
        }
        return out;
    }
    static ZVCoord StartDirection(const ZVSpline& s) {
        ZVCoord d;
        EXPECT_EQ(s.Evaluate(false, false, 1, 0.0, nullptr, nullptr, &d), 0);
        d.Normalize();
        return d;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    void AddPoint(const ZVCoord& p) {
        level->add_entity(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), p));
    }
};

void ExpectNodes(const std::vector<ZVCoord>& got, const std::vector<ZVCoord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_LT((got[k] - want[k]).Magnitude(), kSplineTol)
            << "node " << k << ": " << got[k].x() << ", " << got[k].y();
}

}  // namespace

TEST_F(SplineCommands, AnOpenSplineRunsThroughItsNodesAndAPassIsOneUndoStep) {
    Run("command 41106\nclick active 0 0 0\nclick active 2 1 0\nclick active 4 0 0\nmenu 11\n"
        "menu 1\nmenu 1\nescape\n");
    ASSERT_EQ(Splines().size(), 1u) << Player()->Error();
    ExpectNodes(Nodes(*Splines()[0]), {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}});
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(Built().empty());
}

// Done is offered from the second node on; the closed spline gets the first node again at its end.
TEST_F(SplineCommands, AClosedSplineFinishedAfterTwoNodesHasThree) {
    Run("command 41111\nclick active 0 0 0\nclick active 3 0 0\naccept\nescape\n");
    ASSERT_EQ(Splines().size(), 1u) << Player()->Error();
    EXPECT_TRUE(Splines()[0]->IsClosed());
    ExpectNodes(Nodes(*Splines()[0]), {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}});
}

// Nodes that all coincide give no spline: the message, and the nodes stay to be backed up or added to.
TEST_F(SplineCommands, NodesThatAllCoincideShowTheMessageAndStay) {
    Run("command 41106\nclick active 1 1 0\nclick active 1 1 0\nmenu 11\nmenu 1\nmenu 1\n"
        "click active 5 1 0\nmenu 11\nmenu 1\nmenu 1\nescape\n");
    EXPECT_EQ(MessagesOf(ZVSplineCommands::kNoCoefficients), 1u);
    ASSERT_EQ(Splines().size(), 1u) << Player()->Error();
    const std::vector<ZVCoord> nodes = Nodes(*Splines()[0]);
    ASSERT_FALSE(nodes.empty());
    EXPECT_LT((nodes.front() - ZVCoord(1, 1, 0)).Magnitude(), kSplineTol);
    EXPECT_LT((nodes.back() - ZVCoord(5, 1, 0)).Magnitude(), kSplineTol);
}

// Back-up at the start vector drops every node; back-up at the end vector returns to the start vector.
TEST_F(SplineCommands, BackUpAtTheStartVectorStartsTheNodesAgain) {
    Run("command 41106\nclick active 0 0 0\nclick active 1 1 0\nmenu 11\nbackup\n"
        "click active 2 0 0\nclick active 3 1 0\nmenu 11\nmenu 1\nbackup\nmenu 1\nmenu 1\nescape\n");
    ASSERT_EQ(Splines().size(), 1u) << Player()->Error();
    ExpectNodes(Nodes(*Splines()[0]), {{2, 0, 0}, {3, 1, 0}});
}

// The point-entity variant: the shown points join by the nearest-neighbour chain from the second
// node; with an end position the chain stops where the end is nearest and drops the rest.
TEST_F(SplineCommands, PointEntitiesJoinByTheNearestNeighbourChain) {
    level->remove_entity(roles[Role::Point]);
    for (const ZVCoord& p : {ZVCoord(1, 0, 0), ZVCoord(3, 0, 0), ZVCoord(2, 0, 0)}) AddPoint(p);
    struct Case {
        const char* what;
        const char* third;
        std::vector<ZVCoord> nodes;
    };
    const Case cases[] = {
        {"all the points", "menu 10", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"up to an end position",
         "click active 2.5 0 0",
         {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t had = Splines().size();
        Run(std::string("command 41115\nclick active 0 0 0\nclick active 0.5 0 0\n") + c.third +
            "\nmenu 1\nmenu 1\nescape\n");
        ASSERT_EQ(Splines().size(), had + 1) << Player()->Error();
        ExpectNodes(Nodes(*Splines().back()), c.nodes);
    }
    // A second node on the first is refused.
    Run("command 41115\nclick active 7 7 0\nclick active 7 7 0\nescape\n");
    EXPECT_EQ(MessagesOf(ZVSplineCommands::kSameNode), 1u);
}

// The end vector by an angle (clockwise from x) and by a picked line's nearer end; two coincident
// positions give no direction and are refused.
TEST_F(SplineCommands, EndVectorsByAngleByEntityAndByPositions) {
    Run("command 41106\nclick active 0 0 0\nclick active 3 -3 0\nmenu 11\nmenu 5\nanswer 90\nanswer 2\nmenu "
        "1\n"
        "escape\n");
    ASSERT_EQ(Splines().size(), 1u) << Player()->Error();
    EXPECT_LT((StartDirection(*Splines()[0]) - ZVCoord(0, -1, 0)).Magnitude(), 1e-9);

    // Line A runs from (0, 0) to (4, 4): picked near its end, its direction.
    Run("command 41106\nclick active 10 10 0\nclick active 13 13 0\nmenu 11\nmenu 3\nclick active 3.9 3.9 0\n"
        "answer 1\nmenu 1\nescape\n");
    ASSERT_EQ(Splines().size(), 2u) << Player()->Error();
    EXPECT_LT((StartDirection(*Splines()[1]) - ZVCoord(std::sqrt(0.5), std::sqrt(0.5), 0)).Magnitude(), 1e-9);

    Run("command 41106\nclick active 20 0 0\nclick active 22 0 0\nmenu 11\nmenu 2\nclick active 1 2 0\n"
        "click active 1 2 0\nclick active 1 5 0\nanswer 1\nmenu 1\nescape\n");
    EXPECT_EQ(MessagesOf(ZVSplineCommands::kTooShort), 1u);
    ASSERT_EQ(Splines().size(), 3u) << Player()->Error();
    EXPECT_LT((StartDirection(*Splines()[2]) - ZVCoord(0, 1, 0)).Magnitude(), 1e-9);
}

// The recording holds the spline's export statement without level and attributes: replayed into a
// fresh part it builds the same spline on that part's active level.
TEST_F(SplineCommands, TheRecordingReplaysTheSameSpline) {
    StartRecording();
    Run("command 41107\nclick active 0 0 0\nclick active 2 1 0\nclick active 4 0 0\nclick active 5 3 0\n"
        "menu 11\nmenu 1\nmenu 1\nescape\n");
    const std::string recorded = Recorded();
    ASSERT_EQ(Splines().size(), 1u) << Player()->Error();
    EXPECT_NE(recorded.find("SPLINE C3, adCoeffs, 3,9\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("MASKENTITY 1\n"), std::string::npos);
    EXPECT_NE(recorded.find("NoteState\n"), std::string::npos);

    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason();
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(active->entities().size(), 1u);
    auto* again = dynamic_cast<ZVSpline*>(active->entities()[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Is3D(), Splines()[0]->Is3D());
    for (double t = 0; t <= 1.0; t += 0.125) {
        ZVCoord a, b;
        ASSERT_EQ(Splines()[0]->Evaluate(false, false, 1, t, nullptr, &a), 0);
        ASSERT_EQ(again->Evaluate(false, false, 1, t, nullptr, &b), 0);
        EXPECT_LT((a - b).Magnitude(), kSplineTol) << t;
    }
}
