// The polyline and sketch commands, played by input scripts in the small input part: vertices,
// back-up, the closing and building questions, a repeated position, and the sketch's increment.
#include "create/geometry/ZVPolylineCommands.h"
#include "entities/curves/ZVPolyline.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-9;

class PolylineCommands : public ZVCreateFixture {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    static std::vector<ZVCoord> Vertices(const ZVEntity* e) {
        std::vector<ZVCoord> out;
        const auto* poly = dynamic_cast<const ZVPolyline*>(e);
        if (!poly) return out;
        const int n = poly->SegmentCount();
        for (int seg = 1; seg <= n; ++seg) {
            ZVCoord p;
            EXPECT_EQ(poly->Evaluate(false, false, seg, 0.0, nullptr, &p), 0);
            out.push_back(p);
        }
        ZVCoord end;
        EXPECT_EQ(poly->Evaluate(false, false, n, 1.0, nullptr, &end), 0);
        out.push_back(end);
        return out;
    }
    static void ExpectVertices(const std::vector<ZVCoord>& got, const std::vector<ZVCoord>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_LT((got[i] - want[i]).Magnitude(), kTol) << i;
    }
};

}  // namespace

// Three vertices (the second given twice, refused), done, closed: one closed polyline; the
// recording's DISTANCE blocks and closing question replay it.
TEST_F(PolylineCommands, ThreeVerticesClosedReplayWithTheClosingAnswer) {
    StartRecording();
    Run("command 41090\nclick active 1 1 0\nclick active 3 1 0\nclick active 3 1 0\nclick active 3 4 0\nmenu "
        "11\n"
        "menu 2\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVPolylineCommands::kRepeated)});
    ASSERT_EQ(Built().size(), 1u);
    auto* poly = dynamic_cast<ZVPolyline*>(Built()[0]);
    ASSERT_TRUE(poly);
    EXPECT_TRUE(poly->Closed());
    ExpectVertices(Vertices(poly), {{1, 1, 0}, {3, 1, 0}, {3, 4, 0}, {1, 1, 0}});
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find(":PolylineString"), std::string::npos);
    ReplayHere(recorded, "menu 2\n");
    ASSERT_EQ(Built().size(), 2u);
    ExpectSame({Built()[0]}, {Built()[1]});
}

// Back-up removes the last vertex; with one vertex left it asks for the first again.
TEST_F(PolylineCommands, BackUpRemovesVerticesAndThenTheFirst) {
    StartRecording();
    Run("command 41090\nclick active 1 1 0\nclick active 3 1 0\nclick active 3 4 0\nbackup\nbackup\n"
        "click active -2 5 0\nmenu 11\nmenu 1\n"
        "click active 5 5 0\nbackup\nclick active 6 6 0\nclick active 7 5 0\nmenu 11\nmenu 1\nescape\n");
    ASSERT_EQ(Built().size(), 2u);
    ExpectVertices(Vertices(Built()[0]), {{1, 1, 0}, {-2, 5, 0}});
    ExpectVertices(Vertices(Built()[1]), {{6, 6, 0}, {7, 5, 0}});
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("nLen = nLen - 3\nARRAY adPoints[nLen]\n"), std::string::npos);
    ReplayHere(recorded, "menu 1\nmenu 1\n");
    ASSERT_EQ(Built().size(), 4u);
    ExpectSame({Built()[0], Built()[1]}, {Built()[2], Built()[3]});
}

// Another command chosen while two vertices are open: its cancel asks whether to build, the cancel
// of its next restart answers, nothing is built and the new command runs.
TEST_F(PolylineCommands, AnotherCommandWhileVerticesAreOpenBuildsNothing) {
    // (The question is answered before it ever waits: the restart's cancel is already queued.)
    Run("command 41090\nclick active 1 1 0\nclick active 3 1 0\ncommand 41058\nclick active 2 2 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Built().size(), 1u);
    EXPECT_EQ(Built()[0]->GetMaskType(), ZVMask_Point);
    const std::vector<unsigned> history = core.HistoryBar();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1], 41058u);
}

// The sketch keeps a point whenever the pointer moved more than the increment (0.1); a button-up
// without its button-down builds nothing.
TEST_F(PolylineCommands, SketchKeepsPointsBeyondTheIncrement) {
    Run("command 41092\nrelease active 0 0 0\npress active 0 0 0\nmove active 0.05 0 0\nmove active 0.5 0 0\n"
        "move active 0.55 0 0\nmove active 1 0 0\nrelease active 1 0 0\nbackup\n");
    ASSERT_EQ(Built().size(), 1u);
    ExpectVertices(Vertices(Built()[0]), {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}});
}
