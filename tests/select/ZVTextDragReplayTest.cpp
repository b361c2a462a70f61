// A text and a balloon's leader dragged through the program's own position prompt, recorded while
// an input script played the user, then undone and replayed by the interpreter with the same script
// answering the recorded prompt: the same part. Removing a leader and stacking record statements
// that need no input.
#include "app/commands/ZVTextAnim.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextMoves.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test plays an input script while recording, reads the statements back, undoes the change
// and runs the statements through an interpreter. StartRecording comes before the action and
// Recorded after it, since Recorded stops the recorder.
class TextDragReplay : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        // The variables and the remembered method are static state that outlives a fixture, so
        // both are reset here; otherwise an earlier test could change what this one records or
        // replays.
        ZVMLVars::ClearAllVariables(nullptr);
        doc->Record().worldCoordDisplay = true;
        ZVTextAnim::RememberedMethod() = 0;
    }
    void TearDown() override {
        // Replay installs a process-wide input handler and leaves it in place, so it is taken out
        // here before the base fixture goes down.
        ZVMacroInput::Set(nullptr);
        ZVMLVars::ClearAllVariables(nullptr);
        ZVInputPartFixture::TearDown();
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
        ZVWinApp::Recorder()->TogglePause();  // input-recording mode
    }
    // Stopping comes first so that the file is complete when read. Lines starting with "// " are
    // dropped, leaving only statements to compare and replay.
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
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_TRUE(st.ok()) << st.error().message;
        // The player is null when a test has played no script, as with statements that need no
        // input.
        ASSERT_TRUE(!Player() || Player()->Error().empty()) << Player()->Error();
    }
    static ZVCoord Origin(const ZVEntity& e) {
        ZVCoord p(0, 0, 0);
        e.ToWorld(p);
        return p;
    }
    // Leader tips are stored in the balloon's own coordinates, so each is converted to world. The
    // leaders' order is kept, and comparisons therefore check it too.
    static std::vector<ZVCoord> WorldTips(const ZVBalloon& b) {
        std::vector<ZVCoord> out;
        for (const ZVLeader& l : b.GetLeaders()) {
            ZVCoord p = l.GetTip();
            b.ToWorld(p);
            out.push_back(p);
        }
        return out;
    }
    ZVBalloon* Balloon(const ZVCoord& at, unsigned char leaderType) {
        ZVMatrix m;
        m.Translate(at);
        return Add(store().create<ZVBalloon>(nullptr, ZVTextAttrib(), m, nullptr, 0, leaderType, 1.0,
                                             zv_string("4"), zv_string(), nullptr));
    }
};

TEST_F(TextDragReplay, ATextDraggedToAPositionReplaysToTheSamePlace) {
    auto* note =
        Add(store().create<ZVNote>(nullptr, ZVNoteAttrib(), ZVMatrix(), zv_string("N"), nullptr, nullptr));
    ZVMatrix at;
    at.Translate(ZVCoord(7, -6, 0));
    ASSERT_EQ(note->XForm(at, ZVS::Rigid, nullptr, nullptr), 0);
    // Purging here makes the drag the only step to undo: Undo then returns the note to (7, -6) and
    // keeps the entity whose ID the recorded statement names.
    doc->PurgeUndo(true);
    const std::string script = "move active 7.5 -7 0\nmove active 8 -8.5 0\nclick active 8 -8.5 0\n";
    StartRecording();
    Play(script);
    // The note is grabbed exactly at its origin, so the origin should land on the clicked point
    // (8, -8.5) with no offset.
    ASSERT_EQ(note->Move(ZVCoord(7, -6, 0)), static_cast<Events>(0));
    ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_EQ(Origin(*note), ZVCoord(8, -8.5, 0));
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("GETPOS "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("SETENTLOC " + std::to_string(note->GetID()) + ", 0, hTextPlace\n"),
              std::string::npos)
        << recorded;

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Origin(*note), ZVCoord(7, -6, 0));
    // The recorded GETPOS asks for the position again, so the script must be queued before the
    // statements run.
    Play(script);
    Replay(recorded);
    EXPECT_EQ(Origin(*note), ZVCoord(8, -8.5, 0));
}

TEST_F(TextDragReplay, ALeadersTipDraggedAndALeaderRemovedReplay) {
    ZVBalloon* b = Balloon(ZVCoord(6, -5, 0), 4);
    b->SetLocation(0, store().create<ZVLocation>(ZVCoord(8, -8, 0), nullptr, nullptr));
    b->SetLocation(1, store().create<ZVLocation>(ZVCoord(9, -3, 0), nullptr, nullptr));
    doc->PurgeUndo(true);
    const std::string script = "move active 8.5 -7 0\nclick active 8.5 -7 0\n";
    StartRecording();
    Play(script);
    // The pick lies 0.05 from the first tip at (8, -8), so the drag moves that tip and leaves the
    // second at (9, -3).
    ASSERT_EQ(b->Move(ZVCoord(8.05, -8, 0)), static_cast<Events>(0));
    ASSERT_TRUE(Player()->Error().empty()) << Player()->Error();
    const std::vector<ZVCoord> moved{{8.5, -7, 0}, {9, -3, 0}};
    EXPECT_EQ(WorldTips(*b), moved);
    Play("menu 11\n");
    ASSERT_EQ(b->Move(ZVCoord(9, -3.05, 0)), static_cast<Events>(13));
    EXPECT_EQ(WorldTips(*b), std::vector<ZVCoord>{moved[0]});
    const std::string recorded = Recorded();
    // Leaders are numbered from 1 in the statement: 2 means the one set at index 1.
    EXPECT_NE(recorded.find("REMOVELEADER " + std::to_string(b->GetID()) + ", 2\n"), std::string::npos)
        << recorded;

    // One undo for each Move: first the removal, then the drag.
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(WorldTips(*b), (std::vector<ZVCoord>{{8, -8, 0}, {9, -3, 0}}));
    // Only the drag's script is needed again; the removal replays from its own statement, without
    // the menu choice.
    Play(script);
    Replay(recorded);
    EXPECT_EQ(WorldTips(*b), std::vector<ZVCoord>{moved[0]});
}

TEST_F(TextDragReplay, StackTextReplaysOntoTheSameText) {
    ZVBalloon* host = Balloon(ZVCoord(6, -6, 0), 0);
    ZVBalloon* b = Balloon(ZVCoord(-8, -8, 0), 0);
    doc->PurgeUndo(true);
    const std::string text = "STACKTEXT " + std::to_string(b->GetID()) + ", " +
                             std::to_string(host->GetID()) + ", 2\nREMOVELEADER " +
                             std::to_string(b->GetID()) + ", 1\n";
    Replay("STACKTEXT " + std::to_string(b->GetID()) + ", " + std::to_string(host->GetID()) + ", 2\n");
    b->SetLeaderType(3);
    auto* on = ZVEntityLoc::downcast(b->GetBaseLoc());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->GetEntity().get(), host);
    // The host's centre x of 6 plus the two radii gives 6 + 0.5 + 0.5 = 7; y stays the host's -6.
    EXPECT_EQ(Origin(*b), ZVCoord(7, -6, 0));  // against the host's right side, radius 0.5 each
    // A statement the part cannot carry out stops the run.
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    // The interpreter is used directly because Replay asserts success. The balloon has no leaders,
    // so the accepted range "1 to 0" is empty and even leader 1 is refused.
    ZVMLInterpreter replay(*doc);
    EXPECT_FALSE(replay.RunText(text, "bad.zml").ok());
    EXPECT_NE(replay.ErrorReason().find("a leader from 1 to 0 expected"), std::string::npos)
        << replay.ErrorReason();
}

}  // namespace
