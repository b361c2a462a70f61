// The construction plane commands: a typed number, no plane, the save button's offer, key-in
// rotations with their statements and replay, and the popup of planes.
#include "app/views/ZVModelViewCore.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "doccmd/ZVCPlaneCommands.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/planes/ZVCPlane.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using CPlaneCmds = ZVCPlaneCommands;

// Fixture for scripted runs of the plane command. It samples the menu buttons at every wait and
// reads back the recorded file, so a test can check the prompt, the part and the replay of one
// run.
class CPlaneCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        // Runs at each wait and appends that moment's button mask. The masks pile up over several
        // runs, so a test that looks at them clears them just before its own Run.
        wait.onWait = [this] { masks.push_back(frame.Bar().State().buttonMask); };
    }
    void TearDown() override {
        // The runners set by these tests capture locals of the test body by reference. They have
        // to go before another test could call one.
        ZVDocDialogs::ClearRunners();
        ZVDocCommandFixture::TearDown();
    }
    std::string RecordedWhole() {
        // Binary mode hands the interpreter the recorded bytes without any newline translation.
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Where the active plane's display matrix takes three points.
    static std::vector<ZVCoord> Axes(const ZVPartDoc& d) {
        ZVMatrix m;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(d.GetActiveCPlaneDisplayMatrix(m), 0);
        std::vector<ZVCoord> out;
        // The origin gives the position, and the unit points on X and Z give two directions.
        // Together they fix a rigid plane, so comparing them compares whole placements. Multiply
        // changes the copy p in place.
        for (ZVCoord p : {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 0, 1)}) {
            m.Multiply(p);
            out.push_back(p);
        }
        return out;
    }
    // Adds a named plane with an identity matrix. No number is passed in: the tests expect the
    // first one saved to come out as 9 and the next as 10.
    ZVCPlane* AddSaved(const char* name) {
        auto* plane = store().create<ZVPlane>(nullptr, ZVEntityAttrib(), ZVMatrix(), 1.0);
        auto* cplane = store().create<ZVCPlane>(nullptr, name, plane);
        doc->GetDatabase()->AddCPlane(cplane);
        return cplane;
    }
    std::vector<unsigned long> masks;
};

}  // namespace

TEST_F(CPlaneCommands, ATypedNumberActivatesThatPlaneAndNoneClearsIt) {
    StartRecording();
    Run("command 43553\ntype 0 3\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(doc->GetCPlaneNumber(), 3);
    // The fraction is dropped, not rounded: 2.9 activates plane 2.
    Run("command 43553\ntype 0 2.9\naccept\n");
    EXPECT_EQ(doc->GetCPlaneNumber(), 2);
    Run("command 43553\nmenu 10\n");
    // With no plane active the part reports -1, while the recorded statement writes the same state
    // as 0.
    EXPECT_EQ(doc->GetCPlaneNumber(), -1);
    EXPECT_EQ(Statements(), "SET CPLANE, 3\n\nSET CPLANE, 2\n\nSET CPLANE, 0\n\n");
}

TEST_F(CPlaneCommands, SavingIsOfferedOnlyForAPlaneWithoutNumber) {
    ZVCPlane* saved = AddSaved("Saved");
    ASSERT_GE(saved->GetNumber(), 9u);
    struct Case {
        long number;
        bool offered;
    };
    for (const Case& c : {Case{static_cast<long>(saved->GetNumber()), false}, Case{1, false}, Case{-1, true}}) {
        SCOPED_TRACE(testing::Message() << "plane " << c.number);
        // The getter's -1 for no plane is passed to the setter as 0.
        ASSERT_EQ(doc->SetCPlaneByNumber(c.number < 0 ? 0 : c.number), 0);
        masks.clear();
        Run("command 43553\nescape\n");
        // The buttons of the plane prompt (other waits show no menu buttons).
        const bool offered =
            std::any_of(masks.begin(), masks.end(), [](unsigned long m) { return (m & (1u << 8)) != 0; });
        // Menu button n is bit n - 1 of the mask, so the save button, 9, is bit 8, or 256.
        EXPECT_EQ(offered, c.offered) << testing::PrintToString(masks);
        // Bit 9 is the no-plane button, number 10. Without this check the cases that expect no
        // offer would also pass if the plane prompt had never appeared.
        EXPECT_TRUE(std::any_of(masks.begin(), masks.end(), [](unsigned long m) { return (m & (1u << 9)) != 0; }))
            << "the plane prompt showed";
    }
}

TEST_F(CPlaneCommands, KeyInNinetyTwiceAboutYTurnsThePlaneHalfWayAndReplays) {
    // Set before recording starts, so the recorded text does not contain this step. The replay
    // must reach the same result from a new part's own starting state.
    ASSERT_EQ(doc->SetCPlaneByNumber(1), 0);
    ZVMatrix start;
    ASSERT_EQ(doc->GetActiveCPlaneDisplayMatrix(start), 0);
    ZVMatrix want = start;
    // Two turns of 90 degrees about the local Y axis make one of PI.
    want.RotateLocal(0, ZVMath::PI, 0);
    StartRecording();
    // Menu 6 opens the key-in rotation and 3 picks the Y axis. That choice holds for both typed
    // angles.
    Run("command 43553\nmenu 6\nmenu 3\ntype 0 90\naccept\ntype 0 90\naccept\nmenu 11\n");
    EXPECT_EQ(Player()->Error(), "");
    // 0 means a plane is active but has no number, as opposed to -1 for none at all.
    EXPECT_EQ(doc->GetCPlaneNumber(), 0) << "an unnamed plane";
    const std::vector<ZVCoord> got = Axes(*doc);
    std::vector<ZVCoord> expected;
    for (ZVCoord p : {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 0, 1)}) {
        want.Multiply(p);
        expected.push_back(p);
    }
    for (std::size_t k = 0; k < 3; ++k) EXPECT_LT((got[k] - expected[k]).Magnitude(), 1e-9) << k;
    const std::string statements = Statements();
    // The first and last occurrence differ only if the statement appears at least twice. If it
    // were absent, both searches would give npos and the check would fail.
    EXPECT_NE(statements.rfind("SETCPLANE cplane\n\n"), statements.find("SETCPLANE cplane\n\n")) << "two turns";

    // The interpreter makes the same plane active.
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    const std::vector<ZVCoord> replayed = Axes(fresh);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_LT((replayed[k] - expected[k]).Magnitude(), 1e-9) << k;
}

TEST_F(CPlaneCommands, ThePopupActivatesTheChosenPlaneAndTheActiveOneRecordsNothing) {
    AddSaved("Saved");
    ASSERT_EQ(doc->SetCPlaneByNumber(1), 0);
    const std::vector<CPlaneCmds::Item> items = CPlaneCmds::PopupItems(*doc);
    // Numbers 1 to 8 plus the one saved plane, which comes last as 9.
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items.front().number, 1);
    EXPECT_TRUE(items.front().checked);
    EXPECT_EQ(items.back().number, 9);
    EXPECT_NE(items.back().text.find("Saved"), std::string::npos);
    int choice = 5;
    // The runner reads choice by reference, so assigning a new value later changes its answer
    // without setting another runner.
    ZVDocDialogs::SetRunner(CPlaneCmds::kPopup,
                            [&](ZVPartDoc&, unsigned, int) -> std::optional<int> { return choice; });
    StartRecording();
    core.OnCommand(CPlaneCmds::kPopup, 0);
    EXPECT_EQ(doc->GetCPlaneNumber(), 5);
    EXPECT_EQ(Statements(), "SET CPLANE, 5\n\n");
    // Starting again leaves the earlier SET CPLANE, 5 out of what Statements returns next.
    StartRecording();
    core.OnCommand(CPlaneCmds::kPopup, 0);  // the active plane again
    EXPECT_EQ(Statements().find("CPLANE"), std::string::npos);
    choice = 9;
    StartRecording();
    core.OnCommand(CPlaneCmds::kPopup, 0);
    EXPECT_EQ(doc->GetCPlaneNumber(), 9);
    EXPECT_EQ(Statements(), "SET CPLANE, 9\n\n");
    // Described as the set-plane command.
    ASSERT_FALSE(core.HistoryBar().empty());
    EXPECT_EQ(core.HistoryBar().back(), CPlaneCmds::kSetPlane);
}

TEST_F(CPlaneCommands, SavingNumbersTheUnnamedPlaneAndReplays) {
    AddSaved("First");  // number 9
    ASSERT_EQ(doc->SetCPlaneByNumber(0), 0);
    StartRecording();
    masks.clear();
    // After the C++ escapes the script holds "Work \"one\"", and the saved name is Work "one" with
    // its inner quotes.
    Run("command 43553\nmenu 9\ntype 0 \"Work \\\"one\\\"\"\naccept\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ZVCPlane* saved = doc->GetActiveCPlane();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetNumber(), 10u) << "one above the highest saved";
    EXPECT_STREQ(saved->GetName(), "Work \"one\"");
    EXPECT_EQ(doc->GetDatabase()->GetCPlaneByNumber(10), saved);
    // The menu came back without the save button.
    ASSERT_GE(masks.size(), 2u);
    EXPECT_EQ(masks.back() & (1u << 8), 0u);
    const std::string statements = Statements();
    // The statement passes the name through a variable, so the quotes must also survive the
    // recorded assignment. The replayed name below checks that.
    EXPECT_NE(statements.find("SAVECPLANE $name\n\n"), std::string::npos) << statements;

    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    ZVCPlane* replayed = fresh.GetActiveCPlane();
    ASSERT_NE(replayed, nullptr);
    // The number is not recorded but given afresh: the new part lacks "First", so the same plane
    // becomes 9 here instead of 10.
    EXPECT_EQ(replayed->GetNumber(), 9u);
    EXPECT_STREQ(replayed->GetName(), "Work \"one\"");
}

TEST_F(CPlaneCommands, APlaneOfAViewShowingAStandardViewTakesThatStandardPlane) {
    // The part's one viewport shows standard view 5.
    doc->SetActiveView(nullptr);
    doc->RemoveView(view.get());
    // This view lives on the stack, so it must be taken out of the part again before the test
    // ends.
    ZVModelViewCore shown(doc.get(), &frame.Core());
    shown.SetHView(hview.get());
    shown.SetPixelSize(kPixels, kPixels);
    doc->AddView(&shown);
    doc->SetActiveView(&shown);
    ASSERT_EQ(shown.SetDisplayView(5, false), 0);
    StartRecording();
    Run("command 43553\nmenu 7\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(doc->GetCPlaneNumber(), 5);
    const std::string statements = Statements();
    // The record carries the view's matrix, whose last element has index 15, and not the number 5.
    // That is why a replay depends on the view it finds.
    EXPECT_NE(statements.find("@dispviewmat[15] }\nSETCPLANE cplane\n\n"), std::string::npos) << statements;
    // Replayed where no viewport shows anything, the plane of the top view.
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(RecordedWhole(), "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    ASSERT_NE(fresh.GetActiveCPlane(), nullptr);
    ZVMatrix m;
    ASSERT_EQ(fresh.GetActiveCPlaneMatrix(m), 0);
    ZVCoord x(1, 0, 0);
    m.Multiply(x);
    EXPECT_LT((x - ZVCoord(1, 0, 0)).Magnitude(), 1e-9);
    // The active view is cleared before its view is removed, as at the start. Then the fixture's
    // own view goes back in for the teardown.
    doc->SetActiveView(nullptr);
    doc->RemoveView(&shown);
    doc->AddView(view.get());
    doc->SetActiveView(view.get());
}

TEST_F(CPlaneCommands, TheListOfNamedPlanesActivatesTheChosenOneOrBringsTheMenuBack) {
    ZVCPlane* saved = AddSaved("Saved");
    ASSERT_EQ(doc->SetCPlaneByNumber(1), 0);
    std::optional<int> answer;  // cancelled first
    int shownWith = -1;
    // The runner is handed the active plane's number, 1 here, and an empty answer counts as a
    // cancel.
    ZVDocDialogs::SetRunner(CPlaneCmds::kPlaneList, [&](ZVPartDoc&, unsigned, int current) {
        shownWith = current;
        return answer;
    });
    masks.clear();
    Run("command 43553\nmenu 8\nescape\n");
    EXPECT_EQ(shownWith, 1);
    EXPECT_EQ(doc->GetCPlaneNumber(), 1);
    EXPECT_GE(masks.size(), 2u) << "the menu came back after the list";
    answer = static_cast<int>(saved->GetNumber());
    StartRecording();
    // No escape is needed this time: a chosen plane ends the command, while the cancel above
    // returned to the menu.
    Run("command 43553\nmenu 8\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(doc->GetActiveCPlane(), saved);
    EXPECT_EQ(Statements(), "SET CPLANE, " + std::to_string(saved->GetNumber()) + "\n\n");
}
