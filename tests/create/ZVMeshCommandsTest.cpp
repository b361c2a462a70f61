// The mesh commands of picked curves, played by input scripts in the small input part: the sweep
// of a line along a line, the question that builds nothing on No, the patch and the mesh between
// two curves, the counts they refuse, and the recording replayed into a fresh part.
#include "create/geometry/ZVMeshCommands.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kMeshTol = 1e-9;

class MeshCommands : public ZVCreateFixture {
protected:
    template <class T>
    std::vector<T*> BuiltOf() const {
        std::vector<T*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    void AddLine(const ZVCoord& a, const ZVCoord& b) {
        level->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
        doc->PurgeUndo(true);  // part of the part, not of the command's undo step
        before = Entities();
    }
};

// Line A (0,0)-(4,4) as the generator, a path from (10,-6) to (10,-2) picked near its start: two
// divisions each way give 3 x 3 points and 12 lines, the last row the generator moved by (0, 4).
const char* const kSweep =
    "command 41154\nmenu 1\nmenu 1\nclick active 1 1 0\nanswer 2\nclick active 10 -5.5 0\nanswer 2\n";

}  // namespace

TEST_F(MeshCommands, ASweepOfTwoLinesGivesTwelveLinesAndNoBuildsNothing) {
    AddLine({10, -6, 0}, {10, -2, 0});
    boxes->QueueAnswer(ZVID::No);
    Run(std::string(kSweep) + "escape\n");
    EXPECT_EQ(MessagesOf(ZVMeshCommands::kCreateQuestion), 1u);
    EXPECT_TRUE(Built().empty());
    EXPECT_FALSE(doc->CanUndoRedo(true));

    boxes->QueueAnswer(ZVID::Yes);
    Run(std::string(kSweep) + "escape\n");
    const std::vector<ZVLine*> lines = BuiltOf<ZVLine>();
    ASSERT_EQ(lines.size(), 12u) << Player()->Error();
    bool lastRow = false;
    for (ZVLine* l : lines)
        lastRow |= (l->GetWorldStart() - ZVCoord(0, 4, 0)).Magnitude() < kMeshTol &&
                   (l->GetWorldEnd() - ZVCoord(2, 6, 0)).Magnitude() < kMeshTol;
    EXPECT_TRUE(lastRow);
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(Built().empty());  // one undo step for the mesh
}

// Divisions below 1 are refused and asked again.
TEST_F(MeshCommands, ACountBelowOneIsAskedAgain) {
    AddLine({10, -6, 0}, {10, -2, 0});
    boxes->QueueAnswer(ZVID::Yes);
    Run("command 41154\nmenu 1\nmenu 1\nclick active 1 1 0\nanswer 0\nanswer 1\nclick active 10 -5.5 "
        "0\nanswer 1\n"
        "escape\n");
    EXPECT_EQ(MessagesOf(ZVMeshCommands::kNoSize), 1u);
    EXPECT_EQ(BuiltOf<ZVLine>().size(), 4u) << Player()->Error();
}

// Between two parallel lines by count: points only on the curves when the answer to 10142 is Yes.
TEST_F(MeshCommands, PointsBetweenTwoCurves) {
    AddLine({10, -6, 0}, {14, -6, 0});
    AddLine({10, -2, 0}, {14, -2, 0});
    boxes->QueueAnswer(ZVID::Yes);  // only on the curves
    boxes->QueueAnswer(ZVID::Yes);  // make the mesh
    Run("command 41155\nmenu 2\nmenu 1\nanswer 4\nclick active 11 -6 0\nclick active 11 -2 0\nescape\n");
    const std::vector<ZVPoint*> points = BuiltOf<ZVPoint>();
    ASSERT_EQ(points.size(), 10u) << Player()->Error();
    for (ZVPoint* p : points) {
        const double y = p->GetWorldCoord().y();
        EXPECT_TRUE(std::abs(y + 6) < kMeshTol || std::abs(y + 2) < kMeshTol) << y;
    }
}

// The recording holds the picks and the mesh's entities as export statements.
TEST_F(MeshCommands, TheRecordingReplaysTheMesh) {
    AddLine({10, -6, 0}, {10, -2, 0});
    boxes->QueueAnswer(ZVID::Yes);
    StartRecording();
    Run(std::string(kSweep) + "escape\n");
    const std::string recorded = Recorded();
    const std::vector<ZVLine*> lines = BuiltOf<ZVLine>();
    ASSERT_EQ(lines.size(), 12u) << Player()->Error();
    EXPECT_NE(recorded.find("GETENT"), std::string::npos);
    // The picks are asked again at replay: answered by the IDs of the same lines in the fresh part.
    ZVPartDoc fresh;
    {
        ZVMLInterpreter builder(fresh);
        ASSERT_TRUE(builder.RunText("LINE 0, 0, 0, 4, 4, 0\nLINE 10, -6, 0, 10, -2, 0\n", "setup.zml").ok());
    }
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_EQ(active->entities().size(), 2u);
    ZVMLInterpreter::Options options;
    options.answers = {std::to_string(active->entities()[0]->GetID()) + ", 1, 0.25",
                       std::to_string(active->entities()[1]->GetID()) + ", 1, 0.125"};
    ZVMLInterpreter replay(fresh, options);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ASSERT_EQ(active->entities().size(), 14u);
    for (std::size_t k = 0; k < 12; ++k) {
        auto* again = dynamic_cast<ZVLine*>(active->entities()[k + 2]);
        ASSERT_NE(again, nullptr);
        EXPECT_LT((again->GetWorldStart() - lines[k]->GetWorldStart()).Magnitude(), kMeshTol);
        EXPECT_LT((again->GetWorldEnd() - lines[k]->GetWorldEnd()).Magnitude(), kMeshTol);
    }
}
