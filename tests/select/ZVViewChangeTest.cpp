// The display-view change of a model viewport (43603) run through the frame's loop by input
// scripts: a plane defined, a typed number, the list, the construction plane, typed turns and the
// save of a turned view, with the statements they record and their replay.
#include "tests/select/ZVInputPartFixture.h"

#include "app/views/ZVMacroViews.h"
#include "app/views/ZVModelViewCore.h"
#include "app/views/ZVPartViewMacroViews.h"
#include "entities/document/ZVController.h"
#include "entities/planes/ZVDispView.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <deque>
#include <fstream>
#include <string>
#include <utility>

namespace {

// Sends the display-view change to the viewport, as the part window routes it.
class ViewChangeRoute : public ZVController {
public:
    ZVModelViewCore* viewport = nullptr;
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI*) override {
        if (id != ZVModelViewCore::kViewChange || code == ZVCmdCode::UpdateUI || !viewport) return false;
        viewport->OnViewChange();
        return true;
    }
};

class ViewChange : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVMLVars::ClearAllVariables(nullptr);
        viewHView = std::make_unique<HBaseView>(model.get(), 0);
        viewHView->Init(false, false);
        viewport = std::make_unique<ZVModelViewCore>(doc.get(), &core);
        viewport->SetHView(viewHView.get());
        viewport->SetPixelSize(kPixels, kPixels);
        viewport->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
        viewport->SetCamera(&target, &position, &field, &up);
        ASSERT_EQ(viewport->SetDisplayView(1, false), 0);
        doc->SetActiveView(viewport.get());
        route.viewport = viewport.get();
        core.AddController(&route);
        ZVModelViewCore::SetViewListRunner([this](ZVPartDoc&, unsigned long& number) {
            ++listShown;
            if (listAnswers.empty()) return 2;
            const auto [result, chosen] = listAnswers.front();
            listAnswers.pop_front();
            number = chosen;
            return result;
        });
        boxes->Clear();
    }
    void TearDown() override {
        ZVModelViewCore::SetViewListRunner(nullptr);
        ZVMacroInput::Set(nullptr);
        ZVMacroViews::Set(nullptr);
        core.RemoveController(&route);
        doc->SetActiveView(view.get());
        viewport.reset();
        viewHView.reset();
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }

    // Plays the script outside any prompt, as the program's own loop would.
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, text;
        while (std::getline(in, text))
            if (text.rfind("// ", 0) != 0) out += text + "\n";
        return out;
    }
    void Replay(const std::string& text) {
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message;
    }
    // The direction the viewport looks from (its display matrix's third row).
    ZVCoord Eye() const {
        ZVMatrix m;
        viewport->GetDisplayMatrix(m);
        double v[4][4];
        m.GetValues(v);
        return {v[2][0], v[2][1], v[2][2]};
    }

    std::unique_ptr<HBaseView> viewHView;
    std::unique_ptr<ZVModelViewCore> viewport;
    ViewChangeRoute route;
    std::deque<std::pair<int, unsigned long>> listAnswers;
    int listShown = 0;
};

}  // namespace

// A plane by origin and direction: the viewport looks along it with its own view, and the
// statements recorded carry the plane's values, so that the replay turns a viewport back there.
// The plane made for the view's matrix leaves nothing in the part.
TEST_F(ViewChange, ADefinedPlaneTurnsTheViewAndReplays) {
    StartRecording();
    const std::size_t atoms = store().live_count();
    Run("command 43603\nmenu 5\nclick active 8 -8 0\nclick active 8 -6 0\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(store().live_count(), atoms) << "the plane made for the view's matrix stays behind";
    EXPECT_EQ(viewport->GetViewNumber(), 0u);
    EXPECT_TRUE(viewport->ShowsTemporaryView());
    EXPECT_LT((Eye() - ZVCoord(0, 1, 0)).Magnitude(), 1e-6);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("CLEAR plane\nDOUBLE plane[0]\nARRAY plane[16]\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SETDISPVIEW plane\n\n"), std::string::npos) << recorded;

    ASSERT_EQ(viewport->SetDisplayView(1, false), 0);
    EXPECT_LT((Eye() - ZVCoord(0, 0, 1)).Magnitude(), 1e-6);
    Replay(recorded);
    EXPECT_LT((Eye() - ZVCoord(0, 1, 0)).Magnitude(), 1e-6);

    // The list's button for a new plane turns the view the same way and goes back to the list.
    ASSERT_EQ(viewport->SetDisplayView(1, false), 0);
    const std::size_t before = store().live_count();
    listAnswers = {{1140, 0}, {1, 3}};
    Run("command 43603\nmenu 8\nmenu 5\nclick active 8 -8 0\nclick active 8 -6 0\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(listShown, 2);
    EXPECT_EQ(viewport->GetViewNumber(), 3u);
    EXPECT_EQ(store().live_count(), before) << "the list's new plane stays behind";
}

// A typed number shows that view and records it; a number that names no view prompts again and
// is not recorded. The list's choice does the same; its Cancel goes back to the prompt.
TEST_F(ViewChange, ATypedNumberOrTheListsChoiceShowsThatView) {
    StartRecording();
    Run("command 43603\nanswer 40\nanswer 2\n");
    EXPECT_EQ(viewport->GetViewNumber(), 2u);
    listAnswers = {{2, 0}, {1, 5}};
    Run("command 43603\nmenu 8\nmenu 8\n");
    EXPECT_EQ(listShown, 2);
    EXPECT_EQ(viewport->GetViewNumber(), 5u);
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded.find("SET DISPVIEW, 40"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET DISPVIEW, 2\n\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SET DISPVIEW, 5\n\n"), std::string::npos) << recorded;
}

// With a standard construction plane active the viewport shows the display view of its number.
TEST_F(ViewChange, TheConstructionPlaneShowsItsStandardView) {
    ASSERT_EQ(doc->SetCPlaneByNumber(6), 0);
    Run("command 43603\nmenu 7\n");
    EXPECT_EQ(viewport->GetViewNumber(), 6u);
}

// Saving is offered only for a turned view: on Top the save button posts nothing. After a turn the
// view saved becomes display view 9, shown by the viewport, and the recording names it through
// the variable the name prompt recorded.
TEST_F(ViewChange, ATurnedViewSavedBecomesViewNine) {
    Run("command 43603\nmenu 9\nescape\n");
    EXPECT_EQ(doc->GetDatabase()->GetDispView(9), nullptr);
    viewport->OnViewRotateUp();
    ASSERT_TRUE(viewport->ShowsTemporaryView());
    const ZVCoord turned = Eye();
    StartRecording();
    Run("command 43603\nmenu 9\nanswer Above front\n");
    EXPECT_EQ(Player()->Error(), "");
    ZVDispView* saved = doc->GetDatabase()->GetDispView(9);
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->GetName(), "Above front");
    EXPECT_EQ(viewport->GetViewNumber(), 9u);
    EXPECT_LT((Eye() - turned).Magnitude(), 1e-6);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("$name = \"Above front\"\n\nSAVEDISPVIEW $name\n\n"), std::string::npos) << recorded;
}

// Typed turns: the direction chosen, then the angle, as often as wanted; 11 ends the turning.
TEST_F(ViewChange, TypedTurnsTurnTheViewInTheChosenDirection) {
    Run("command 43603\nmenu 6\nmenu 2\nanswer 90\nmenu 11\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(viewport->GetViewNumber(), 0u);
    // Down by 90 degrees from the top: the eye goes round to the front (-y).
    EXPECT_LT((Eye() - ZVCoord(0, -1, 0)).Magnitude(), 1e-5);
}
