// The view commands a viewport is chosen for: render modes, silhouettes, screw threads, autoscale,
// double and half zoom, the display scale, the pan and the display-view change. Each asks the part
// for a viewport once and applies its operation once; accept, where it is offered, applies it to
// every viewport, and the recording replays into the views it was made in.
#include "doccmd/ZVViewportCommands.h"
#include "services/ZVWinApp.h"
#include "tests/doccmd/ZVDocViewportFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ViewportCommands : public ZVDocViewportFixture {
protected:
    // Four model viewports in all.
    void AddThree() {
        for (int i = 0; i < 3; ++i) AddViewport();
    }
    std::vector<double> Scales() const {
        std::vector<double> out;
        for (const ZVPartViewCore* v : Views()) out.push_back(v->GetScale());
        return out;
    }
};

}  // namespace

TEST_F(ViewportCommands, ASingleViewportTakesTheCommandWithoutAPrompt) {
    StartRecording();
    Run("command 43578\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(view->GetRenderMode(), 4);
    EXPECT_EQ(Statements(), "CLEAR nVP\nINT nVP = 0\n");
}

// Every id of the family reaches the viewport prompt once: accept is offered where the command may
// go to every viewport, and backing up there changes no view and records nothing.
TEST_F(ViewportCommands, EveryCommandAsksForOneViewportAndBackingUpChangesNothing) {
    AddThree();
    struct Case {
        unsigned id;
        bool all;
    };
    const Case cases[] = {
        {43583, true}, {43580, true}, {43579, true},  {43578, true},  {43582, true},
        {43763, true}, {43762, true}, {43796, true},  {43581, true},  {43785, true},
        {43786, true}, {43787, true}, {43788, true},  {43789, true},  {43601, true},
        {43624, true}, {43625, true}, {43628, false}, {43607, false}, {43603, false},
    };
    const std::string anyView = ZVWinApp::LoadString(10276), oneView = ZVWinApp::LoadString(10043);
    const std::vector<double> scales = Scales();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.id);
        bars.clear();
        StartRecording();
        Run("command " + std::to_string(c.id) + "\nbackup\n");
        EXPECT_EQ(Player()->Error(), "");
        ASSERT_EQ(bars.size(), 1u) << "one viewport prompt";
        EXPECT_EQ(bars[0].prompt, c.all ? anyView : oneView);
        EXPECT_EQ(bars[0].accept, c.all);
        EXPECT_TRUE(bars[0].backup);
        EXPECT_EQ(Statements(), "");
        EXPECT_EQ(Scales(), scales);
        for (const ZVPartViewCore* v : Views()) {
            EXPECT_EQ(v->GetRenderMode(), 1);
            EXPECT_FALSE(v->GetSilhouette());
        }
    }
}

// Accept doubles every viewport once, and the recording names each viewport before its statement,
// so that a replay doubles each once too (not each four times).
TEST_F(ViewportCommands, AcceptAppliesToEveryViewportAndTheRecordingReplaysOncePerView) {
    AddThree();
    const std::vector<double> before = Scales();
    StartRecording();
    Run("command 43624\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    std::vector<double> after = Scales();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], 2 * before[i], 1e-9) << "view " << i + 1;
    const std::string recorded = Statements();
    EXPECT_EQ(recorded,
              "CLEAR nVP\nINT nVP = -1\nnVP = 1\nDBLSCL nVP\n\nnVP = 2\nDBLSCL nVP\n\nnVP = 3\nDBLSCL nVP\n\n"
              "nVP = 4\nDBLSCL nVP\n\n");
    Replay(recorded);
    after = Scales();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], 4 * before[i], 1e-9) << "view " << i + 1;

    StartRecording();
    Run("command 43601\naccept\n");
    EXPECT_EQ(Statements(),
              "CLEAR nVP\nINT nVP = -1\nnVP = 1\nAUTO nVP\n\nnVP = 2\nAUTO nVP\n\nnVP = 3\nAUTO nVP\n\n"
              "nVP = 4\nAUTO nVP\n\n");
}

TEST_F(ViewportCommands, SilhouettesOnEveryViewportToggleEachFromItsOwnState) {
    AddThree();
    viewports[0].view->SetSilhouette(true);  // the second view
    Run("command 43581\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVPartViewCore*> views = Views();
    EXPECT_TRUE(views[0]->GetSilhouette());
    EXPECT_FALSE(views[1]->GetSilhouette());
    EXPECT_TRUE(views[2]->GetSilhouette());
    EXPECT_TRUE(views[3]->GetSilhouette());
}

// A click chooses the viewport; the others stay as they were.
TEST_F(ViewportCommands, AClickAppliesTheCommandToThatViewportOnly) {
    AddThree();
    const std::vector<double> before = Scales();
    StartRecording();
    Run("command 43625\nclick 3 1 1 0\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<double> after = Scales();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], i == 2 ? before[i] / 2 : before[i], 1e-9) << "view " << i + 1;
    EXPECT_EQ(Statements(), "CLEAR nVP\nINT nVP = 3\nHALF nVP\n\n");

    Run("command 43582\nclick 2 1 1 0\n");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Views()[i]->GetRenderMode(), i == 1 ? 5 : 1) << "view " << i + 1;
}

// The display-view change needs a model viewport: a plain part view chosen ends the command, a
// model viewport chosen asks for its display view.
TEST_F(ViewportCommands, TheDisplayViewChangeGoesToModelViewportsOnly) {
    AddViewport();
    const std::string changePrompt = ZVWinApp::LoadString(10164);
    Run("command 43603\nclick 1 1 1 0\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(bars.size(), 1u);  // the viewport prompt only
    bars.clear();
    Run("command 43603\nclick 2 1 1 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].prompt.rfind(changePrompt.substr(0, 10), 0), 0u) << bars[1].prompt;
}

// A part that is not the active one asks nothing and changes none of its views.
TEST_F(ViewportCommands, APartThatIsNotActiveChangesNoView) {
    AddThree();
    const std::vector<double> before = Scales();
    frame.SetActivePartDoc(nullptr);
    core.OnCommand(43624, ZVMainFrameCore::kRestartStep);
    core.DrainQueue();
    frame.SetActivePartDoc(doc.get());
    EXPECT_EQ(Scales(), before);
}

// Chosen from a menu while a position prompt waits, a render command comes back once through the
// queue and then runs inside that prompt, which goes on waiting.
TEST_F(ViewportCommands, ARenderCommandRunsInsideAWaitingPrompt) {
    Play("command 43580\nclick active 2 2 0\n");
    int method = 1;
    ZVCoord p;
    EXPECT_EQ(doc->GetPos("End of the line", method, p), 1);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(view->GetRenderMode(), 2);
    EXPECT_LT((p - ZVCoord(2, 2, 0)).Magnitude(), 1e-9);
}
