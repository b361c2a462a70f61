// The composite commands over the shared input part: members keep their place in world when they
// join or leave a turned composite, a new composite takes the selection, and a removal with nothing
// to remove changes nothing.
#include "modify/ZVCompositeCommands.h"

#include "app/commands/ZVDBController.h"
#include "entities/curves/ZVLine.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "app/commands/ZVMacroInput.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Script fragment that answers one selection, with clicks at opposite corners (-1, -1) and (5, 5)
// and then accept. It takes in LineA and LineB, and the composite picked at (-6, -6) lies outside
// it. The closing escape is left to the callers, because a replay needs the selection alone.
const char* const kWindow = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";

class CompositeCommands : public ZVInputPartFixture {
protected:
    // The base set-up comes first because the later lines use its doc, core and level.
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);
        ZVCompositeCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        // A new composite lands on this level, and the tests expect LineA back on it after an undo
        // or a removal.
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        // Purging comes last, so that the set-up's own changes are not counted by UndoSteps.
        doc->PurgeUndo(true);
    }
    // Undoes SetUp in reverse: the controller leaves core while both still exist, and the base
    // fixture goes last.
    void TearDown() override {
        core.RemoveController(&controller);
        ZVCompositeCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    // Counts the steps by undoing them, so a call also puts the part back to its state before the
    // commands. Checks on a command's result must come before it, and the replay tests use it to
    // get their starting state back. The limit of 100 ends the loop should Undo keep returning
    // true.
    int UndoSteps() {
        int n = 0;
        while (doc->Undo() && n < 100) ++n;
        return n;
    }
    // Registered with core by address, so TearDown has to remove it before the fixture is
    // destroyed.
    ZVDBController controller;
};

// Calls AddMembers and RemoveMembers directly, without a script. The world ends are taken before
// the first call and compared after each, so an error in joining cannot be hidden by an opposite
// one in leaving.
TEST_F(CompositeCommands, AMemberOfATurnedCompositeStaysPutInWorldWhenItJoinsAndLeaves) {
    ZVMatrix turned;
    // A turn of 60 degrees plus a shift: a member that merely kept its local coordinates would
    // visibly move in world.
    turned.Rotate(std::acos(-1.0) / 3, ZVCoord(0, 0, 1));
    turned.Translate(ZVCoord(10, 5, 0));
    auto* composite = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "Turned", turned);
    level->add_entity(composite);
    auto* line = As<ZVLine>(Role::LineB);
    const ZVCoord s = line->GetWorldStart(), e = line->GetWorldEnd();
    ASSERT_EQ(ZVCompositeCommands::AddMembers(*composite, {line}), 0);
    EXPECT_EQ(line->Parent(), composite);
    EXPECT_LT((line->GetWorldStart() - s).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - e).Magnitude(), 1e-9);
    ASSERT_EQ(ZVCompositeCommands::RemoveMembers({line}), 0);
    EXPECT_NE(line->Parent(), composite);
    EXPECT_LT((line->GetWorldStart() - s).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - e).Magnitude(), 1e-9);
}

TEST_F(CompositeCommands, CreateTakesTheSelectionAndARemovalOfNonMembersChangesNothing) {
    // Play only loads the script; Player()->Play(core) runs it. The answer line supplies the name
    // before the window makes the selection.
    Play(std::string("command 41858\nanswer Bolts\n") + kWindow + "escape\n");
    Player()->Play(core);
    EXPECT_EQ(Player()->Error(), "");
    auto* line = As<ZVLine>(Role::LineA);
    // The cast gives null if the line is still directly on the level, and the assertion then stops
    // the test before the name is read.
    auto* composite = dynamic_cast<ZVComposite*>(line->Parent());
    ASSERT_NE(composite, nullptr);
    EXPECT_STREQ(composite->GetName(), "Bolts");
    EXPECT_EQ(As<ZVLine>(Role::LineB)->Parent(), composite);
    // The whole creation is one undo step. Counting it also takes it back, so the second half
    // starts with LineA outside any composite.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(line->Parent(), level);

    // Nothing selected is a member: the selection is recorded, nothing changes, and the part keeps
    // no empty undo step.
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    Play(std::string("command 41862\n") + kWindow + "escape\n");
    Player()->Play(core);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Player()->Error(), "");
    // Binary mode keeps line ends as written, so searches containing \n match the file's exact
    // bytes.
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Shows that the command got as far as its selection; otherwise zero undo steps could just
    // mean that it did not run.
    EXPECT_NE(recorded.find("GENSEL"), std::string::npos) << recorded;
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(line->Parent(), level);
}

// Making a composite records the selection, then COMPOSITE and ADDCOMPOSITE of it; taken back and
// replayed with the same selection, the composite comes back with its name and members.
TEST_F(CompositeCommands, CreateReplaysFromItsRecording) {
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    Play(std::string("command 41858\nanswer Bolt \"A\" \\ 2\n") + kWindow + "escape\n");
    Player()->Play(core);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Player()->Error(), "");
    auto* line = As<ZVLine>(Role::LineA);
    auto* made = dynamic_cast<ZVComposite*>(line->Parent());
    ASSERT_NE(made, nullptr);
    const std::string name = made->GetName();
    EXPECT_EQ(name, "Bolt \"A\" \\ 2");  // a quote or backslash in the name cannot end its literal
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("ADDCOMPOSITE hComposite\nNoteState\n"), std::string::npos) << recorded;
    EXPECT_EQ(UndoSteps(), 1);
    ASSERT_EQ(line->Parent(), level);

    // Loaded but not run through the player: the replay draws its selection from here. No name is
    // answered, since the recorded text carries it.
    Play(kWindow);
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    // The input is a global setting, so it is cleared before the assertion, which could otherwise
    // leave the test with it still set.
    ZVMacroInput::Set(nullptr);
    ASSERT_TRUE(st.ok()) << st.error().message << "\n" << recorded;
    // Looked up afresh from the line, because the undo took back the composite that made points
    // to.
    auto* again = dynamic_cast<ZVComposite*>(line->Parent());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Parent(), level);
    EXPECT_EQ(again->GetName(), name);
    EXPECT_EQ(As<ZVLine>(Role::LineB)->Parent(), again);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
}

// Adding to a composite and renaming it record ADDCOMPOSITE and COMPOSITENAME after their picks;
// taken back and replayed (the picks and the selection answered as before) they give the same part.
TEST_F(CompositeCommands, AddAndRenameReplayFromTheirRecording) {
    auto* composite = As<ZVComposite>(Role::Composite);
    auto* line = As<ZVLine>(Role::LineA);
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    // Two commands in one script, each picking the composite at (-6, -6) for itself; hence the two
    // undo steps expected below.
    Play(std::string("command 41859\nclick active -6 -6 0\n") + kWindow +
         "escape\ncommand 41861\nclick active -6 -6 0\n" + "answer Renamed\nescape\n");
    Player()->Play(core);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(line->Parent(), composite);
    EXPECT_STREQ(composite->GetName(), "Renamed");
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("ADDCOMPOSITE Comp\nNoteState\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("COMPOSITENAME Comp, \"Renamed\"\nNoteState\n"), std::string::npos) << recorded;
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_NE(line->Parent(), composite);

    // The answers follow the order of the recorded statements: composite, selection, then
    // composite again for the rename.
    Play(std::string("click active -6 -6 0\n") + kWindow + "click active -6 -6 0\n");
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ZVMacroInput::Set(nullptr);
    ASSERT_TRUE(st.ok()) << st.error().message << "\n" << recorded;
    EXPECT_EQ(line->Parent(), composite);
    EXPECT_STREQ(composite->GetName(), "Renamed");
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);

    // Taking them out again records REMOVECOMPOSITE, which replays on the same selection.
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "removed.zml").ok());
    Play(std::string("command 41862\n") + kWindow + "escape\n");
    Player()->Play(core);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(line->Parent(), level);
    std::ifstream again(dir / "removed.zml", std::ios::binary);
    const std::string removed((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(removed.find("REMOVECOMPOSITE\nNoteState\n"), std::string::npos) << removed;
    // A single Undo rather than UndoSteps, which would go on past the removal and take the line's
    // joining back too.
    EXPECT_EQ(doc->Undo(), true);
    EXPECT_EQ(line->Parent(), composite);
    Play(kWindow);
    ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    ZVMLInterpreter replayRemoval(*doc);
    const ZVStatus out = replayRemoval.RunText(removed, "removed.zml");
    ZVMacroInput::Set(nullptr);
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_EQ(line->Parent(), level);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
}

}  // namespace

namespace {

// The list shows the dialog once on the part and ends, changing nothing; without a dialog it only
// runs its frame.
TEST_F(CompositeCommands, TheListShowsItsDialogOnThePartAndChangesNothing) {
    std::vector<ZVPartDoc*> shown;
    // The runner holds shown by reference, so it must be replaced before this test's locals go;
    // the reset below does that.
    ZVCompositeCommands::SetListRunner([&shown](ZVPartDoc& part) { shown.push_back(&part); });
    const std::size_t before = level->entities().size();
    Play("command 41863\n");
    Player()->Play(core);
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], doc.get());
    EXPECT_EQ(level->entities().size(), before);
    EXPECT_EQ(UndoSteps(), 0);
    ZVCompositeCommands::SetListRunner(nullptr);
    Play("command 41863\n");
    Player()->Play(core);
    EXPECT_EQ(Player()->Error(), "");
    // Still one entry: the second command finished without an error and without reaching the old
    // runner.
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
