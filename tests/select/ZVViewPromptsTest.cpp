// The view commands that ask for input, answered by input scripts as a user answers them: the
// display scale with and without a centre and the pan's picks, nested in a waiting position
// prompt or on their own, their recorded SCALE statements replayed through the interpreter; the
// choice of solids before a shaded view; the viewport picked for the preview after a save.
#include "app/commands/ZVPartController.h"
#include "app/documents/ZVFileCommands.h"
#include "app/commands/ZVInputScript.h"
#include "app/views/ZVMacroViews.h"
#include "app/views/ZVPartViewMacroViews.h"
#include "doccmd/ZVViewportCommands.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMacroText.h"
#include "tests/select/ZVInputPartFixture.h"
#include "services/ZVSolidsSettings.h"
#include "entities/solids/ZVSolid.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "modeller/bodies/ZVModellerPrimitives.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kTol = 1e-6;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ViewPrompts : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);  // picks land where they are clicked
        ZVHeldKeys::Set(false, false);
        // The part chooses the viewport (its only one) and calls the view's operation.
        ZVViewportCommands::Install();
        viewports.SetPartDoc(doc.get());
        core.AddController(&viewports);
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "view.zml").ok());
        // The view looks at (3, 1): a kept centre is not the origin.
        view->SetScale(view->GetScale(), ZVCoord(3, 1, 0));
        view->GetCamera(&before.target, &before.position, &before.field, &before.up);
        startScale = view->GetScale();
    }
    void TearDown() override {
        if (ZVWinApp::Recorder()->IsRecording()) ZVWinApp::Recorder()->Stop();
        core.RemoveController(&viewports);
        ZVViewportCommands::Uninstall();
        ZVMacroViews::Set(nullptr);
        ZVInputPartFixture::TearDown();
    }

    // What was recorded (the recorder stops).
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "view.zml", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // A waiting command's prompt (a line's second point) while the script runs.
    Events OuterPrompt(ZVCoord& p) {
        int method = 1;
        return doc->GetPos("End of the line", method, p);
    }
    HPoint Target() const {
        HPoint t;
        view->GetCamera(&t, nullptr, nullptr, nullptr);
        return t;
    }
    void ExpectTarget(double x, double y) const {
        const HPoint t = Target();
        EXPECT_NEAR(t.x, x, kTol);
        EXPECT_NEAR(t.y, y, kTol);
    }
    // Plays recorded text against the view as it was before the command.
    void Replay(const std::string& text) {
        view->SetCamera(&before.target, &before.position, &before.field, &before.up);
        ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "view.zml");
        ASSERT_TRUE(st.ok()) << st.error().message << "\n" << text;
    }

    struct {
        HPoint target, position, field, up;
    } before;
    double startScale = 0;
    ZVPartController viewports;
};

TEST_F(ViewPrompts, AScaleAcceptedWithoutACentreKeepsTheCentreAndTheWaitingCommandGoesOn) {
    Play(
        "command 43628\n"
        "answer 2\n"
        "accept\n"
        "click active 7 -7 0\n");
    ZVCoord end;
    EXPECT_EQ(OuterPrompt(end), EvMenu1);  // the line's prompt took the click after the scale
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_NEAR(end.x(), 7, kTol);
    EXPECT_NEAR(end.y(), -7, kTol);
    EXPECT_NEAR(view->GetScale(), 2, kTol);
    ExpectTarget(3, 1);

    const std::string text = Recorded();
    EXPECT_EQ(Count(text, "SCALE nVP, dScale\n\n"), 1u) << text;
    EXPECT_EQ(Count(text, "xc"), 0u) << text;
    Replay(text);
    EXPECT_NEAR(view->GetScale(), 2, kTol);
    ExpectTarget(3, 1);
}

TEST_F(ViewPrompts, AScaleWithACentreMovesTheViewThereAndReplaysTheSame) {
    Play(
        "command 43628\n"
        "answer 0.5\n"
        "click active -2 7 0\n");
    Player()->Play(core);
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_NEAR(view->GetScale(), 0.5, kTol);
    ExpectTarget(-2, 7);

    const std::string text = Recorded();
    EXPECT_EQ(Count(text, "SCALE nVP, dScale, xc, yc\n\n"), 1u) << text;
    Replay(text);
    EXPECT_NEAR(view->GetScale(), 0.5, kTol);
    ExpectTarget(-2, 7);
}

TEST_F(ViewPrompts, ThePanRecentresOnEachPickUntilAccepted) {
    Play(
        "command 43607\n"
        "click active -2 7 0\n"
        "click active 1 -6 0\n"
        "accept\n");
    Player()->Play(core);
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_NEAR(view->GetScale(), startScale, kTol);
    ExpectTarget(1, -6);
    // Each pick is one view of the history.
    EXPECT_EQ(view->SavedViews().size(), 3u);

    const std::string text = Recorded();
    const std::string first =
        "SCALE nVP, , " + FormatMacroNumber(-2, 0) + ", " + FormatMacroNumber(7, 0) + "\n\n";
    const std::string second =
        "SCALE nVP, , " + FormatMacroNumber(1, 0) + ", " + FormatMacroNumber(-6, 0) + "\n\n";
    EXPECT_EQ(Count(text, "SCALE nVP"), 2u) << text;
    EXPECT_LT(text.find(first), text.find(second)) << text;
    EXPECT_NE(text.find(second), std::string::npos) << text;
    Replay(text);
    ExpectTarget(1, -6);
}

// Backing up ends a view command quietly; an escape ends it and the command that waits.
TEST_F(ViewPrompts, EndingsReachTheWaitingCommandAsTheyShould) {
    struct Case {
        const char* what;
        const char* script;
        Events outer;
    };
    const Case cases[] = {
        {"backing out of the scale", "command 43628\nbackup\nclick active 7 -7 0\n", EvMenu1},
        {"escape at the centre", "command 43628\nanswer 3\nescape\n", EvEscape},
        {"backing out of the pan", "command 43607\nbackup\nclick active 7 -7 0\n", EvMenu1},
        {"escape in the pan", "command 43607\nescape\n", EvEscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.script);
        ZVCoord end;
        EXPECT_EQ(OuterPrompt(end), c.outer);
        EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
        EXPECT_NEAR(view->GetScale(), startScale, kTol);
        ExpectTarget(3, 1);
    }
    EXPECT_EQ(Count(Recorded(), "SCALE"), 0u);
}

TEST_F(ViewPrompts, ShadingAsksForTheSolidsOnlyWhenTheSettingSaysSo) {
    // Off (the default): nothing is asked.
    Play("");
    EXPECT_FALSE(view->OptionalSelectAndFacetSolids(true));
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();

    // On: the solids prompt waits; escaped, nothing is faceted.
    ZVWinApp::PutSetting("Solids", "RenderPromptToSelect", 1, 0);
    (void)ZVSolidsSettings::LoadCfgVars();
    Play("");
    EXPECT_FALSE(view->OptionalSelectAndFacetSolids(true));
    EXPECT_NE(Player()->Error().find(ZVWinApp::LoadString(10506)), std::string::npos) << Player()->Error();
    // Lines cannot be chosen: the pick finds nothing, and accepting selects nothing.
    Play("click active 2 2 0\naccept\n");
    EXPECT_FALSE(view->OptionalSelectAndFacetSolids(true));
    ZVWinApp::PutSetting("Solids", "RenderPromptToSelect", 0, 0);
    (void)ZVSolidsSettings::LoadCfgVars();
}

// The solids picked before a shaded view are the ones shown shaded (once faceted); picking again
// lets the earlier ones go.
TEST_F(ViewPrompts, ThePickedSolidsAreTheOnesShaded) {
    const ZVSolidsSettingsOverride onDemand(&ZVSolidsCfgVars::bAlwaysFacet, 0);
    const ZVSolidsSettingsOverride prompt(&ZVSolidsCfgVars::RenderPromptToSelect, 1);
    ZVSolid* first = doc->InsertBody(*ZVModellerPrimitives::Box({-9, -9, 0}, 2, 2, 2));
    ZVSolid* second = doc->InsertBody(*ZVModellerPrimitives::Box({6, 6, 0}, 2, 2, 2));
    ASSERT_TRUE(first && second);
    // What each solid's segment tells the drawing (unset counts as 0).
    const auto told = [](const ZVSolid* solid) -> long long {
        const long key = solid->GetSegmentKey(false);
        if (key == 0) return -1;
        ZVOpenSegment open(key);
        const std::optional<ZVGUserValue> v = ZVDisplayDB::Get().ShowUserIndex(ZVUserIndex::kRenderSelected);
        return v ? v->AsInt() : 0;
    };
    const auto shaded = [&] { return std::pair<int, int>(told(first), told(second)); };
    EXPECT_EQ(shaded(), (std::pair<int, int>{0, 0}));
    Play("click active -8 -9 0\naccept\n");
    EXPECT_TRUE(view->OptionalSelectAndFacetSolids(true));
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_TRUE(first->IsCompletelyFacetted(false));
    EXPECT_EQ(shaded(), (std::pair<int, int>{1, 0}));

    Play("click active 7 6 0\naccept\n");
    EXPECT_TRUE(view->OptionalSelectAndFacetSolids(true));
    EXPECT_EQ(shaded(), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(doc->GetDatabase()->GetSelectedSolids(), std::vector<ZVSolid*>{second});
}

// Shading with faceting on demand: the solids without facets are faceted, in one undo step; shading
// again has nothing left to facet.
TEST_F(ViewPrompts, ShadingFacetsTheSolidsOnDemandInOneStep) {
    const ZVSolidsSettingsOverride onDemand(&ZVSolidsCfgVars::bAlwaysFacet, 0);
    ZVSolid* first = doc->InsertBody(*ZVModellerPrimitives::Box({-9, -9, 0}, 2, 2, 2));
    ZVSolid* second = doc->InsertBody(*ZVModellerPrimitives::Cylinder({6, 6, 0}, {0, 0, 1}, 1, 2));
    ASSERT_TRUE(first && second);
    const auto faceted = [](const ZVSolid& solid) {
        int n = 0;
        for (const ZVSolidFace* f : solid.GetFaces()) n += f->NeedsToBeFacetted() ? 0 : 1;
        return n;
    };
    ASSERT_EQ(faceted(*first) + faceted(*second), 0) << "made without facets";
    Play("");
    EXPECT_TRUE(view->OptionalSelectAndFacetSolids(true));
    EXPECT_EQ(faceted(*first), 6);
    EXPECT_EQ(faceted(*second), 3);
    EXPECT_FALSE(view->OptionalSelectAndFacetSolids(true)) << "nothing left to facet";
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(faceted(*first) + faceted(*second), 0) << "the faceting is one undo step";
    EXPECT_EQ(doc->GetDatabase()->solid_list().size(), 2u) << "and only that";
}

TEST_F(ViewPrompts, ThePreviewAfterASaveTakesTheOnlyViewOrThePickedOne) {
    Play("");
    EXPECT_EQ(ZVFileCommands::PickViewport(*doc), view.get());
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();

    HBaseView hview2(model.get(), 0);
    hview2.Init(false, false);
    ZVPartViewCore second(ZVPartView::Kind::Model, doc.get(), &frame.Core());
    second.SetHView(&hview2);
    second.SetPixelSize(kPixels, kPixels);
    second.InitSegment();
    doc->AddView(&second);
    // The pick says what it is for; a save left waiting at it is not stuck at a bare "pick a view".
    Play("");
    EXPECT_EQ(ZVFileCommands::PickViewport(*doc), nullptr);
    EXPECT_NE(Player()->Error().find(ZVWinApp::LoadString(ZVFileCommands::kPreviewPrompt)), std::string::npos)
        << Player()->Error();
    EXPECT_NE(Player()->Error().find("preview"), std::string::npos) << Player()->Error();
    Play("click 2 0 0 0\n");
    EXPECT_EQ(ZVFileCommands::PickViewport(*doc), &second);
    Play("escape\n");
    EXPECT_EQ(ZVFileCommands::PickViewport(*doc), nullptr);
    doc->RemoveView(&second);
}

}  // namespace
