// The input modes: the world-coordinate and 3D toggles, grid and snap (toggles and dialog), the
// construction depth typed, by increment and from a position, the check marks, and the status
// panes' texts.
#include "base/ZVNumText.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVModeCommands.h"
#include "doccmd/ZVStatusPanes.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using ModeCmds = ZVModeCommands;

class ModeCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        ZVStatusPanes::Reset();
        ModeCmds::s_depthMethod = 0;
    }
    void TearDown() override {
        ZVDocDialogs::ClearRunners();
        ZVStatusPanes::Reset();
        ZVDocCommandFixture::TearDown();
    }
    int Flag(int id) const {
        int v = -1;
        EXPECT_EQ(doc->Get(id, v, true), 0);
        return v;
    }
    double Depth(const ZVPartDoc& d) const {
        double v = 0;
        EXPECT_EQ(d.Get(ModeCmds::kDepthSetting, v, true), 0);
        return v;
    }
    std::string RecordedWhole() {
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Replays the recording in a fresh part whose depth starts at `depth`.
    std::unique_ptr<ZVPartDoc> Replay(double depth = 0.0) {
        auto fresh = std::make_unique<ZVPartDoc>();
        EXPECT_EQ(fresh->Set(ModeCmds::kDepthSetting, depth, true), 0);
        ZVMLInterpreter replay(*fresh);
        const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
        EXPECT_TRUE(st.ok()) << st.error().message;
        return fresh;
    }
};

}  // namespace

TEST_F(ModeCommands, TheTogglesFlipTheirModeRecordAndReplay) {
    struct Case {
        unsigned id;
        int setting;
        const char* statement;  // %d: the new state
    };
    const Case cases[] = {
        {ModeCmds::kWorldCoord, ModeCmds::kWorldSetting, "SET WORLD_COORD, !@vwwld\n\n"},
        {ModeCmds::kConst3D, ModeCmds::kConst3DSetting, "SET CONST_3D, !@const\n\n"},
        {ModeCmds::kGrid, ModeCmds::kGridSetting, "SET GRID, %d\n\n"},
        {ModeCmds::kSnap, ModeCmds::kSnapSetting, "SET SNAP, %d\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.id);
        const int first = Flag(c.setting) ? 1 : 0;
        auto statement = [&](int state) {
            std::string s = c.statement;
            if (const auto at = s.find("%d"); at != std::string::npos) s.replace(at, 2, std::to_string(state));
            return s;
        };
        StartRecording();
        core.OnCommand(c.id, 0);
        EXPECT_EQ(Flag(c.setting) ? 1 : 0, 1 - first);
        EXPECT_EQ(core.UpdateCommand(c.id).check, 1 - first);
        EXPECT_EQ(Recorded(), statement(1 - first));
        // The statement turns a fresh part's mode the same way.
        auto fresh = Replay();
        int replayed = -1;
        ASSERT_EQ(fresh->Get(c.setting, replayed, true), 0);
        EXPECT_EQ(replayed ? 1 : 0, 1 - first);
        // Twice: back where it began.
        StartRecording();
        core.OnCommand(c.id, 0);
        EXPECT_EQ(Flag(c.setting) ? 1 : 0, first);
        EXPECT_EQ(core.UpdateCommand(c.id).check, first);
        EXPECT_EQ(Recorded(), statement(first));
    }
}

TEST_F(ModeCommands, TheDepthTypedOrByIncrementAndItsReplay) {
    StartRecording();
    Run("command 43604\ntype 0 5\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_DOUBLE_EQ(Depth(*doc), 5);
    Run("command 43604\nmenu 2\ntype 0 -2\naccept\n");
    EXPECT_DOUBLE_EQ(Depth(*doc), 3);
    const std::string recorded = Statements();
    EXPECT_NE(recorded.find("SET DEPTH, depth\n\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET DEPTH, @depth + depth\n\n"), std::string::npos) << recorded;
    EXPECT_DOUBLE_EQ(Depth(*Replay(-7)), 3);
}

TEST_F(ModeCommands, EscapeAndOutOfBoundsDepthsChangeNothing) {
    ASSERT_EQ(doc->Set(ModeCmds::kDepthSetting, 5.0, true), 0);
    StartRecording();
    Run("command 43604\nmenu 2\nescape\n");
    Run("command 43604\ntype 0 1e39\naccept\nescape\n");
    Run("command 43604\nbackup\n");
    EXPECT_DOUBLE_EQ(Depth(*doc), 5);
    EXPECT_EQ(Statements().find("SET DEPTH"), std::string::npos);
}

TEST_F(ModeCommands, TheDepthFromAPositionPicksInSpaceForThePickOnly) {
    // The top plane, 1 above it, positions laid onto it.
    ASSERT_EQ(doc->SetCPlaneByNumber(1), 0);
    ASSERT_EQ(doc->Set(ModeCmds::kDepthSetting, 1.0, true), 0);
    ASSERT_EQ(doc->Set(ModeCmds::kConst3DSetting, 0, true), 0);
    std::vector<int> during;
    wait.onWait = [&] {
        int v = -1;
        (void)doc->Get(ModeCmds::kConst3DSetting, v, true);
        during.push_back(v);
    };
    // The picked point in the plane's terms, as the part holds it before the command.
    ZVCoord p(2, 3, 4);
    doc->WorldToCPlane(p);
    StartRecording();
    Run("command 43604\nmenu 1\nclick active 2 3 4\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_GE(during.size(), 2u);
    EXPECT_EQ(during.front(), 0) << "the first prompt in 2D";
    EXPECT_EQ(during.back(), 1) << "the pick in 3D";
    EXPECT_EQ(Flag(ModeCmds::kConst3DSetting), 0);
    EXPECT_NEAR(p.z(), 3.0, 1e-9);
    EXPECT_NEAR(Depth(*doc), 4.0, 1e-9) << "the working plane through the picked point";
    const std::string recorded = Statements();
    EXPECT_NE(recorded.find("WORLDTOCPLANE xp, yp, zp\nSET DEPTH, zp + @depth\n\n"), std::string::npos) << recorded;
    // A part with the same plane, mode and depth takes the same depth from the recorded position.
    auto fresh = std::make_unique<ZVPartDoc>();
    ASSERT_EQ(fresh->SetCPlaneByNumber(1), 0);
    ASSERT_EQ(fresh->Set(ModeCmds::kDepthSetting, 1.0, true), 0);
    ASSERT_EQ(fresh->Set(ModeCmds::kConst3DSetting, 0, true), 0);
    ZVMLInterpreter replay(*fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_NEAR(Depth(*fresh), 4.0, 1e-9);
}

TEST_F(ModeCommands, TheGridAndSnapDialogStoresAndRecordsWhatItAnswers) {
    ZVDocDialogs::SetGridSnapRunner([](ZVPartDoc&, ZVDocDialogs::GridSnap& v) {
        v.grid = true;
        v.gridValues[0] = 2.5, v.gridValues[1] = 0.1, v.gridValues[2] = -1, v.gridValues[3] = 3;
        v.snap = false;
        v.snapValues[0] = 0.5, v.snapValues[1] = 0.25, v.snapValues[2] = 0, v.snapValues[3] = 1e-7;
        return true;
    });
    StartRecording();
    Run("command 43606\n");
    EXPECT_EQ(Flag(ModeCmds::kGridSetting), 1);
    EXPECT_EQ(Flag(ModeCmds::kSnapSetting), 0);
    EXPECT_EQ(Statements(), "SET GRID, 1\nSET GRIDINC, 2.5, 0.1, -1, 3\nSET SNAP, 0\n"
                            "SET SNAPINC, 0.5, 0.25, 0, 1e-07\n\n");
    auto fresh = Replay();
    double a[4], b[4];
    ASSERT_EQ(doc->Get(ModeCmds::kSnapValues, a[0], a[1], a[2], a[3], true), 0);
    ASSERT_EQ(fresh->Get(ModeCmds::kSnapValues, b[0], b[1], b[2], b[3], true), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k], b[k]) << k;
    ASSERT_EQ(doc->Get(ModeCmds::kGridValues, a[0], a[1], a[2], a[3], true), 0);
    ASSERT_EQ(fresh->Get(ModeCmds::kGridValues, b[0], b[1], b[2], b[3], true), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a[k], b[k]) << k;

    // Cancelled: nothing.
    ZVDocDialogs::SetGridSnapRunner([](ZVPartDoc&, ZVDocDialogs::GridSnap& v) {
        v.grid = false;
        return false;
    });
    StartRecording();
    Run("command 43606\n");
    EXPECT_EQ(Flag(ModeCmds::kGridSetting), 1);
    EXPECT_EQ(Statements(), "");
}

TEST_F(ModeCommands, ThePanesShowTheModesAndTheCursor) {
    using P = ZVStatusPanes;
    P::Input in;
    in.cursor = ZVCoord(5e-9, -2.5, 7.25);
    ZVCoord c = in.cursor;
    doc->WorldToCPlaneDisplay(c);
    in.index = 3;
    ASSERT_LE(std::abs(c.x()), 1e-8);
    EXPECT_EQ(P::Text(P::kCoordinates, *doc, in), "XC: 0.0000");  // never "-0.0000" or 5e-9
    in.index = 4;
    EXPECT_EQ(P::Text(P::kCoordinates, *doc, in), "YC: " + zv::FormatFixed(c.y(), 4));
    for (const auto& [units, text] : {std::pair{0, "IN"}, {1, "mm"}, {9, "UD"}}) {
        ASSERT_EQ(doc->Set(147, units, true), 0);
        EXPECT_EQ(P::Text(P::kUnits, *doc, in), text);
    }
    // Snap: Ctrl turns the smart cursor's snapping the other way.
    in.positionSnap = false;
    in.ctrl = true;
    EXPECT_EQ(P::Text(P::kSnap, *doc, in), ZVWinApp::LoadString(59156));
    in.ctrl = false;
    ASSERT_EQ(doc->Set(ModeCmds::kSnapSetting, 0, true), 0);
    EXPECT_EQ(P::Text(P::kSnap, *doc, in), ZVWinApp::LoadString(59158));
    // Depth: a new text only for a new depth.
    ASSERT_EQ(doc->Set(ModeCmds::kDepthSetting, 2.5, true), 0);
    EXPECT_EQ(P::Text(P::kDepth, *doc, in), "Depth: 2.5000");
    EXPECT_EQ(P::Text(P::kDepth, *doc, in), std::nullopt);
    // Level: the active level's number once.
    EXPECT_EQ(P::Text(P::kLevel, *doc, in), "Level 1");
    EXPECT_EQ(P::Text(P::kLevel, *doc, in), std::nullopt);
    EXPECT_EQ(P::Text(P::kWorld, *doc, in),
              ZVWinApp::LoadString(Flag(ModeCmds::kWorldSetting) ? 59147 : 59148));
}

// The panes as the status bar asks for them: by id and index through the part's controller, with
// the frame's cursor record, the held keys and the smart cursor.
TEST_F(ModeCommands, ThePanesAnswerTheStatusBarThroughTheController) {
    const auto pane = [&](unsigned id, int index = -1) {
        ZVCmdUI ui;
        ui.id = id;
        ui.element = ZVCmdUI::Element::Pane;
        ui.index = index;
        return core.UpdateCommand(ui);
    };
    core.SetLastWorldCoord(nullptr, ZVCoord(1.25, -3.5, 0.75));
    ZVCoord shown(1.25, -3.5, 0.75);
    doc->WorldToCPlaneDisplay(shown);
    const struct {
        int index;
        std::string text;
    } coordinates[] = {{3, "XC: " + zv::FormatFixed(shown.x(), 4)},
                       {4, "YC: " + zv::FormatFixed(shown.y(), 4)},
                       {5, "ZC: " + zv::FormatFixed(shown.z(), 4)}};
    for (const auto& c : coordinates) {
        const ZVCmdUI ui = pane(ZVStatusPanes::kCoordinates, c.index);
        EXPECT_TRUE(ui.enabled);
        EXPECT_EQ(ui.text, c.text) << c.index;
    }
    // The held Ctrl key turns snapping the other way while it is held.
    ZVHeldKeys::Set(true, false);
    EXPECT_EQ(pane(ZVStatusPanes::kSnap).text, ZVWinApp::LoadString(59156));
    ZVHeldKeys::Set(false, false);
    EXPECT_NE(pane(ZVStatusPanes::kSnap).text, ZVWinApp::LoadString(59156));
    // The depth pane changes its text only for a new depth.
    ASSERT_EQ(doc->Set(ModeCmds::kDepthSetting, 4.0, true), 0);
    EXPECT_EQ(pane(ZVStatusPanes::kDepth).text, "Depth: 4.0000");
    EXPECT_EQ(pane(ZVStatusPanes::kDepth).text, std::nullopt);
    EXPECT_TRUE(pane(ZVStatusPanes::kDepth).enabled);
}

// A level that comes back after a time without an active level is shown again, though its number
// is the one the pane showed before the pause.
TEST_F(ModeCommands, TheLevelPaneShowsALevelAgainAfterNoLevel) {
    using P = ZVStatusPanes;
    const P::Input in;
    EXPECT_EQ(P::Text(P::kLevel, *doc, in), "Level 1");
    ASSERT_EQ(doc->SetActiveLevel(nullptr, nullptr), 0);
    ASSERT_EQ(doc->GetActiveLevel(false, true), nullptr);
    EXPECT_EQ(P::Text(P::kLevel, *doc, in), ZVWinApp::LoadString(59164));
    ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
    EXPECT_EQ(P::Text(P::kLevel, *doc, in), "Level 1");
}
