// The trim and break commands answered by input scripts over the shared input part: what each variant
// leaves of LineA (0, 0)-(4, 4), which LineB (0, 4)-(4, 0) crosses at (2, 2), the pieces a break
// adds, and the refusals on the way.
#include "modify/ZVTrimBreakCommands.h"

#include "app/commands/ZVDBController.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "display/ZVOpenSegment.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared set-up for tests that drive the trim and break commands through input scripts and then
// look at the geometry, the boxes shown and the undo stack. The undo stack is purged once the
// starting entities exist, so undoing as far as it goes brings back exactly that state. Tests that
// run several cases on the same lines depend on this.
class TrimBreak : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);
        ZVTrimBreakCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        // With "UseActiveLevel" on, new pieces go to the active level, and most checks count the
        // entities of `level`, so the two must be the same.
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        // A second boundary across LineA at (1.5, 1.5), and a full circle about (8, -6).
        other = AddLine(ZVCoord(0, 3, 0), ZVCoord(3, 0, 0));
        ZVMatrix at;
        at.Translate(ZVCoord(8, -6, 0));
        // Radius 1 and a full turn, so the circle runs through (7, -6), (9, -6), (8, -7) and (8,
        // -5). Later picks and expected arc ends use these points.
        circle = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 2 * ZVMath::PI));
        // Must come after the entities are added. Otherwise UndoSteps would count their creation
        // as well and take them out of the level.
        doc->PurgeUndo(true);
        // Counted last, so it includes `other` and the circle. A derived fixture that adds more
        // lines needs its own count.
        before = level->entities().size();
    }
    // Undoes SetUp in reverse: the controller leaves the core while both still exist, and the base
    // class goes last.
    void TearDown() override {
        core.RemoveController(&controller);
        ZVTrimBreakCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    // Undoes until nothing is left and returns how many steps that took. It is a check and a reset
    // in one: afterwards the part is back at the last PurgeUndo, so call it after looking at the
    // result of a command. The limit of 100 keeps an Undo that goes on succeeding from hanging the
    // test.
    int UndoSteps() {
        int n = 0;
        while (doc->Undo() && n < 100) ++n;
        return n;
    }

    ZVDBController controller;
    ZVEntity* other = nullptr;
    ZVEntity* circle = nullptr;
    std::size_t before = 0;
};

// The cases run one after another on the same LineA, each relying on the undo at the end of the
// one before. The kept part is the one the first click lies on; the later clicks name the
// boundaries, or the cut point for the position variant.
TEST_F(TrimBreak, EachVariantLeavesWhatItsPicksSayAndTellsWhatItRefuses) {
    struct Case {
        const char* name;
        std::string script;
        ZVCoord start, end;  // LineA afterwards
        std::size_t added;   // new entities
        // String ids of the boxes expected, in the order they appear; empty when the command
        // should say nothing.
        std::vector<unsigned> told;
        // One step for a whole command, however many lines it changed or added, and none when it
        // was refused.
        int steps;
    };
    // In the double cases x + y = 4 is LineB and x + y = 3 is `other`, so (3, 1) picks the first
    // and (0.5, 2.5) the second. They cut LineA at (2, 2) and (1.5, 1.5), and the pick at (1.75,
    // 1.75) lies between. Trim keeps just that middle. Break divide leaves (0, 0)-(1.5, 1.5) in
    // LineA and adds two lines for the rest, hence 2 added.
    const std::vector<Case> cases = {
        {"trim at LineB, kept where picked",
         "command 41186\nclick active 1 1 0\nclick active 3 1 0\n",
         {0, 0, 0},
         {2, 2, 0},
         0,
         {},
         1},
        {"break at LineB: the far part is a new line",
         "command 41202\nclick active 1 1 0\nclick active 3 1 0\n",
         {0, 0, 0},
         {2, 2, 0},
         1,
         {},
         1},
        {"a circle cannot be trimmed at one boundary",
         "command 41186\nclick active 9 -6 0\n",
         {0, 0, 0},
         {4, 4, 0},
         0,
         {10235},
         0},
        {"a point is no boundary: nothing is found there, and the line picked next is",
         "command 41186\nclick active 1 1 0\nclick active -5 -3 0\nclick active 3 1 0\n",
         {0, 0, 0},
         {2, 2, 0},
         0,
         {672},
         1},
        {"curves that do not meet",
         "command 41186\nclick active 1 1 0\nclick active -3 2 0\n",
         {0, 0, 0},
         {4, 4, 0},
         0,
         {655},
         0},
        {"double, backing up at the third prompt to the first boundary",
         "command 41188\nclick active 1.75 1.75 0\nclick active 3 1 0\nbackup\nclick active 3 1 0\n"
         "click active 0.5 2.5 0\n",
         {1.5, 1.5, 0},
         {2, 2, 0},
         0,
         {},
         1},
        {"break divide: the middle and the far end become lines of their own",
         "command 41207\nclick active 1.75 1.75 0\nclick active 3 1 0\nclick active 0.5 2.5 0\n",
         {0, 0, 0},
         {1.5, 1.5, 0},
         2,
         {},
         1},
        {"position",
         "command 41190\nclick active 1 1 0\nclick active 3 3 0\n",
         {0, 0, 0},
         {3, 3, 0},
         0,
         {},
         1},
    };
    auto* line = As<ZVLine>(Role::LineA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown boxes pile up from case to case, so they are cleared before each run.
        boxes->Clear();
        // The closing escape ends the command, which otherwise stays ready for another pick after
        // a cut or a refusal.
        Play(c.script + "escape\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        const ZVCoord s = line->GetWorldStart(), e = line->GetWorldEnd();
        // Either direction of the line kept.
        const bool same = (s - c.start).Magnitude() < 1e-9 && (e - c.end).Magnitude() < 1e-9;
        const bool swapped = (s - c.end).Magnitude() < 1e-9 && (e - c.start).Magnitude() < 1e-9;
        EXPECT_TRUE(same || swapped) << s.x() << " " << s.y() << " - " << e.x() << " " << e.y();
        EXPECT_EQ(level->entities().size(), before + c.added);
        // The full lists are compared, so a box too many fails as much as a missing one. Texts
        // come from the string table by id, which keeps their wording out of the test.
        std::vector<std::string> told, shown;
        for (unsigned id : c.told) told.push_back(ZVWinApp::LoadString(id));
        for (const auto& box : boxes->Shown()) shown.push_back(box.text);
        EXPECT_EQ(shown, told);
        // Called after the checks of the result because it takes the cut back. The two lines below
        // confirm that LineA and the entity count are as the next case needs them.
        EXPECT_EQ(UndoSteps(), c.steps);
        EXPECT_EQ(level->entities().size(), before);
        EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
    }
}

// A circle, which trim entity refuses, is cut by trim double between two boundaries, or at the
// two crossings of one boundary picked twice: the part picked stays, as an arc between them.
TEST_F(TrimBreak, TrimDoubleCutsACircleBetweenTwoBoundariesOrAtOneBoundaryPickedTwice) {
    // Both lines run past the circle on either side, so each one crosses it twice and the command
    // has to choose between crossings.
    AddLine(ZVCoord(6, -6, 0), ZVCoord(10, -6, 0));  // across the circle at (7, -6) and (9, -6)
    AddLine(ZVCoord(8, -8, 0), ZVCoord(8, -4, 0));   // and at (8, -7) and (8, -5)
    // Purged again so that the undo in each case does not reach the two boundaries just added.
    doc->PurgeUndo(true);
    auto* arc = dynamic_cast<ZVArc*>(circle);
    ASSERT_NE(arc, nullptr);
    struct Case {
        const char* name;
        std::string boundaries;
        ZVCoord end1, end2;  // the arc's ends afterwards, either way round
        double sweep;
    } cases[] = {
        {"two boundaries", "click active 6.5 -6 0\nclick active 8 -7.5 0\n", {9, -6, 0}, {8, -5, 0}, ZVMath::PI / 2},
        {"one boundary picked twice", "click active 6.5 -6 0\nclick active 9.5 -6 0\n", {7, -6, 0}, {9, -6, 0},
         ZVMath::PI},
    };
    // The first click is on the circle at 45 degrees: 8 + 0.7071 and -6 + 0.7071. With two
    // boundaries there are four crossings, and the quarter around the pick stays, from (9, -6) to
    // (8, -5), although the boundary clicks are nearer the opposite crossings. With one boundary
    // clicked at both ends the cuts are (7, -6) and (9, -6), and the upper half with the pick
    // stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        const std::size_t count = level->entities().size();
        Play("command 41188\nclick active 8.70710678 -5.29289322 0\n" + c.boundaries + "escape\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_TRUE(boxes->Shown().empty());
        ZVCoord s, e;
        ASSERT_EQ(arc->EndPts(s, e, nullptr), 0);
        const bool same = (s - c.end1).Magnitude() < 1e-9 && (e - c.end2).Magnitude() < 1e-9;
        const bool swapped = (s - c.end2).Magnitude() < 1e-9 && (e - c.end1).Magnitude() < 1e-9;
        EXPECT_TRUE(same || swapped) << s.x() << " " << s.y() << " - " << e.x() << " " << e.y();
        // The sweep is compared without its sign, since the arc may be left running either way
        // round. It also tells the kept part from the rest of the circle, which has the same two
        // ends.
        EXPECT_NEAR(std::fabs(arc->GetDeltaAngle()), c.sweep, 1e-9);
        // The circle is cut in place: the same entity becomes the arc, and nothing is added.
        EXPECT_EQ(level->entities().size(), count);
        EXPECT_EQ(UndoSteps(), 1);
        // After the undo the same object is a full circle again, ready for the next case.
        EXPECT_NEAR(std::fabs(arc->GetDeltaAngle()), 2 * ZVMath::PI, 1e-9);
    }
}

// The break settings decide where a new piece goes: "GroupOption" 2 asks a name once per run (an
// empty one: no group; a new one: that group, sub-group 1); "UseActiveLevel" 0 with "Attributes" 1
// keeps the broken line's level and colour.
TEST_F(TrimBreak, BreakPiecesFollowTheBreakSettings) {
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", true);
    // LineA is moved to a level of its own and coloured 5, while the active level stays `level`
    // and the active colour becomes 9. Level and colour therefore both show whether a piece
    // followed its line or the active settings.
    ZVLevel* own = store().create<ZVLevel>(nullptr, "Own", 7, true, true, true);
    doc->GetDatabase()->AddLevel(own);
    auto* line = As<ZVLine>(Role::LineA);
    level->remove_entity(line);
    own->add_entity(line);
    (void)line->SetColor(5);
    doc->SetActiveColor(9);
    // Keeps the move and the recolouring out of the undo in each case, which would otherwise put
    // LineA back in the active level.
    doc->PurgeUndo(true);
    const std::string breakAtLineB = "click active 1 1 0\nclick active 3 1 0\nescape\n";
    struct Case {
        const char* name;
        int groupOption, useActiveLevel, attributes;
        // Script lines for the group name prompt. They go before the clicks because the name is
        // asked as the command starts, and stay empty when "GroupOption" is not 2 and nothing is
        // asked.
        std::string answers;
        const char* group;  // the piece's group, "" none
        bool onOwnLevel;
        int colour;
    };
    const Case cases[] = {
        {"a new group name", 2, 1, 0, "answer Pieces\n", "Pieces", false, 9},
        {"an empty group name", 2, 1, 0, "answer\n", "", false, 9},
        {"the line's level and attributes", 0, 0, 1, "", "", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)ZVWinApp::PutSetting(key, "GroupOption", c.groupOption, 0);
        (void)ZVWinApp::PutSetting(key, "UseActiveLevel", c.useActiveLevel, 1);
        (void)ZVWinApp::PutSetting(key, "Attributes", c.attributes, 0);
        // Copies taken before the command runs, as the levels' own lists change with the break.
        const std::vector<ZVEntity*> ownBefore = own->entities(), activeBefore = level->entities();
        Play("command 41202\n" + c.answers + breakAtLineB);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        ZVLevel* where = c.onOwnLevel ? own : level;
        const std::size_t was = c.onOwnLevel ? ownBefore.size() : activeBefore.size();
        ASSERT_EQ(where->entities().size(), was + 1);
        // A new piece is added at the end of its level's list. The size check before it makes sure
        // that the last entity is that piece and not an old one.
        ZVEntity* piece = where->entities().back();
        EXPECT_EQ(piece->GetNetColor(), c.colour);
        ZVGroup* group =
            std::string(c.group).empty() ? nullptr : doc->GetDatabase()->GetGroupByName(c.group, false);
        // GetGroup holds the group number above the low eight bits and the sub-group in them.
        // Group 3 with sub-group 1 gives 3 * 256 + 1 = 769, and 769 >> 8 is 3 again.
        if (group)
            EXPECT_EQ(piece->GetGroup(), group->GetID() * 256 + 1);
        else
            EXPECT_EQ(piece->GetGroup() >> 8, 0) << piece->GetGroup();
        EXPECT_EQ(UndoSteps(), 1);
    }
}

// A break and a trim recorded, taken back and replayed give the same lines; a TRIMBREAK with
// a wrong field stops the macro with its reason and changes nothing.
TEST_F(TrimBreak, RecordedCutsReplayAndAWrongOneStopsTheMacro) {
    // Runs two cuts with a recorder in place, undoes them, then replays just the recorded cut
    // statements and compares the lines end by end. The second half feeds faulty statements to the
    // interpreter.
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    // The second cut builds on the first. The break leaves LineA as (0, 0)-(2, 2), which still
    // crosses `other` at (1.5, 1.5), so the trim can use it as its boundary there.
    Play(
        "command 41202\nclick active 1 1 0\nclick active 3 1 0\nescape\n"
        "command 41186\nclick active 0.5 2.5 0\nclick active 1 1 0\nescape\n");
    Player()->Play(core);
    // Recording is stopped before the file is read, so that the text is complete.
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Player()->Error(), "");
    // Read in binary so that line ends come through unconverted; the searches below include the
    // newline.
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("BREAKOPTIONS 1, 0, 0, \"\"\n"), std::string::npos) << recorded;
    // The first field is the variant, 0 for both commands here. The second separates the break, 0,
    // from the trim, 1.
    EXPECT_NE(recorded.find("TRIMBREAK 0, 0, adTrimPicks\nNoteState\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("TRIMBREAK 0, 1, adTrimPicks\nNoteState\n"), std::string::npos) << recorded;
    // Lists the start and end of each line in level order. The comparison further down goes by
    // index, so a replay has to give the same lines in the same order and direction.
    auto ends = [&] {
        std::vector<ZVCoord> out;
        for (ZVEntity* e : level->entities())
            if (auto* l = dynamic_cast<ZVLine*>(e)) {
                out.push_back(l->GetWorldStart());
                out.push_back(l->GetWorldEnd());
            }
        return out;
    };
    // Has to be taken before the undo below, which removes the result.
    const std::vector<ZVCoord> want = ends();
    EXPECT_EQ(UndoSteps(), 2);
    ASSERT_EQ(level->entities().size(), before);
    // Only the statements of ours, the picks' recorded prompts left aside.
    std::string ours;
    std::istringstream lines(recorded);
    // The statements kept carry the picks as arrays of values, so the replay needs no clicks.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("CLEAR adTrim", 0) == 0 || line.rfind("DOUBLE adTrim", 0) == 0 ||
            line.rfind("ARRAY adTrim", 0) == 0 || line.rfind("TRIMBREAK", 0) == 0 ||
            line.rfind("BREAKOPTIONS", 0) == 0 || line == "NoteState")
            ours += line + "\n";
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(ours, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    const std::vector<ZVCoord> got = ends();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_LT((got[i] - want[i]).Magnitude(), 1e-9) << i;
    // The replay leaves one undo step for each cut, as the commands did. Undoing them also makes
    // LineA whole again for the faulty statements.
    EXPECT_EQ(UndoSteps(), 2);

    // The ids are read from the entities at run time, so the script does not depend on the order
    // in which the fixture creates them.
    const std::string lineA = std::to_string(Entity(Role::LineA)->GetID());
    const std::string lineB = std::to_string(Entity(Role::LineB)->GetID());
    // A pick takes seven values. Among them are the entity's id, the picked point and the position
    // along the curve: (1, 1) is 0.25 of the way along LineA, and (3, 1) is 0.75 of the way along
    // LineB. Two picks make the 14 values.
    const std::string picks = "CLEAR adP\nDOUBLE adP[0]\nARRAY adP[14] = {" + lineA +
                              ", 0, 1, 1, 0, 1, 0.25, " + lineB + ", 0, 3, 1, 0, 1, 0.75}\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    // Variant 2 needs three picks, 3 * 7 = 21 values, but gets 14; 6 is no variant; 999999 is the
    // id of no entity; and a second array is accepted just for a position cut.
    const Case cases[] = {
        {picks + "TRIMBREAK 2, 1, adP\n", "21 values expected"},
        {picks + "TRIMBREAK 6, 1, adP\n", "a trim variant"},
        {"CLEAR adP\nDOUBLE adP[0]\nARRAY adP[14] = {999999, 0, 1, 1, 0, 1, 0.25, " + lineB +
             ", 0, 3, 1, 0, 1, 0.75}\nTRIMBREAK 0, 1, adP\n",
         "no entity with ID 999999"},
        {picks + "TRIMBREAK 0, 1, adP, adP\n", "only a position cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new interpreter for each text, so that no variable or error reason is left from the
        // one before.
        ZVMLInterpreter bad(*doc);
        const ZVStatus failed = bad.RunText(c.text, "bad.zml");
        ASSERT_FALSE(failed.ok());
        // The status message names the script where the run stopped, while ErrorReason holds the
        // cause, so the two are checked apart.
        EXPECT_NE(failed.error().message.find("bad.zml:"), std::string::npos) << failed.error().message;
        EXPECT_NE(bad.ErrorReason().find(c.reason), std::string::npos) << bad.ErrorReason();
        EXPECT_LT((As<ZVLine>(Role::LineA)->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
    }
}

}  // namespace

namespace {

// The picks are highlighted while the command holds them and not after it: neither after an
// operation, nor when the command ends at a prompt.
TEST_F(TrimBreak, NothingStaysHighlightedAfterTheCommand) {
    const char* scripts[] = {
        "command 41186\nclick active 1 1 0\nclick active 3 1 0\nbackup\n",  // after a trim
        "command 41186\nclick active 1 1 0\nescape\n",                        // at the boundary prompt
        "command 41187\nclick active 1 1 0\nclick active 1 3 0\nbackup\n",  // both
    };
    // Nothing is undone between the scripts. The first leaves LineA as (0, 0)-(2, 2), which still
    // passes through (1, 1), so the later picks find it.
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Play(script);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        // Covers the boundaries as well as the curves cut, since both are picked and highlighted.
        for (ZVEntity* e : level->entities()) EXPECT_FALSE(e->IsHighlighted()) << e->GetTypeString();
    }
}

}  // namespace

namespace {

// "QuickTrim" on: trim both takes its two curves from one click near their crossing, under one
// prompt (10277); break both still asks for each curve under its own.
TEST_F(TrimBreak, QuickTrimAsksOnceForTrimBothAndBreakBothAsksTwice) {
    const CKey misc = ZVWinApp::GetSettingSectionKey("Misc", true);
    (void)ZVWinApp::PutSetting(misc, "QuickTrim", 1, 0);
    (void)ZVWinApp::PutSetting(ZVWinApp::GetSettingSectionKey("Break", true), "GroupOption", 0, 0);
    const std::string quick = ZVWinApp::LoadString(ZVTrimBreakCommands::kQuickTrimPrompt);
    // The text that follows the second prompt of break both, after a space.
    const std::string append = " " + ZVWinApp::LoadString(ZVTrimBreakCommands::kPickAppend);
    struct Case {
        unsigned id;
        std::string clicks;
        std::vector<std::string> prompts;  // those the picks were made under
        std::size_t added;
    };
    // The single click at (2.2, 2.15) lies on neither line but close to their crossing at (2, 2),
    // which is enough for the quick trim to find both. Break both adds one piece per line, hence
    // 2.
    const Case cases[] = {
        {41187, "click active 2.2 2.15 0\n", {quick}, 0},
        {41203, "click active 1 1 0\nclick active 1 3 0\n",
         {ZVWinApp::LoadString(10066), ZVWinApp::LoadString(10067) + append}, 2},
    };
    auto* lineA = As<ZVLine>(Role::LineA);
    auto* lineB = As<ZVLine>(Role::LineB);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        boxes->Clear();
        std::vector<std::string> prompts;
        // Notes the prompt each time the command waits for input. After the last click it waits
        // once more, so there is at least one prompt more than there are clicks.
        wait.onWait = [&] { prompts.push_back(frame.Bar().State().prompt); };
        Play("command " + std::to_string(c.id) + "\n" + c.clicks + "escape\n");
        Player()->Play(core);
        // The hook refers to `prompts`, which ends with this pass of the loop, so it must not stay
        // set.
        wait.onWait = nullptr;
        EXPECT_EQ(Player()->Error(), "");
        for (const auto& box : boxes->Shown()) ADD_FAILURE() << box.text;
        // The prompts the clicks were answered under; the next is the first prompt again.
        ASSERT_GT(prompts.size(), c.prompts.size());
        // Just the first prompts are compared, those the clicks answered. The size check above
        // keeps this range inside the list.
        EXPECT_EQ(std::vector<std::string>(prompts.begin(), prompts.begin() + c.prompts.size()), c.prompts);
        // Both lines end at the crossing either way.
        for (ZVLine* l : {lineA, lineB})
            EXPECT_LT(std::min((l->GetWorldStart() - ZVCoord(2, 2, 0)).Magnitude(),
                               (l->GetWorldEnd() - ZVCoord(2, 2, 0)).Magnitude()),
                      1e-9);
        EXPECT_EQ(level->entities().size(), before + c.added);
        EXPECT_EQ(UndoSteps(), 1);
    }
    (void)ZVWinApp::PutSetting(misc, "QuickTrim", 0, 0);
}

// "GroupOption" 1: each piece a break makes stays in its line's group, in a sub-group of its own.
TEST_F(TrimBreak, BreakGroupOptionOneGivesEachPieceItsOwnSubGroup) {
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", true);
    (void)ZVWinApp::PutSetting(key, "GroupOption", 1, 0);
    (void)ZVWinApp::PutSetting(key, "UseActiveLevel", 1, 1);
    (void)ZVWinApp::PutSetting(key, "Attributes", 0, 0);
    ZVGroup* group = doc->GetDatabase()->GetGroupByName("Cross", true);
    ASSERT_NE(group, nullptr);
    const unsigned char g = static_cast<unsigned char>(group->GetID());
    // Both lines start in the same sub-group, so a piece that merely copied its line's group value
    // would show up below.
    for (Role r : {Role::LineA, Role::LineB}) ASSERT_EQ(Entity(r)->AddToGroup(g, 1), 0);
    doc->PurgeUndo(true);
    Play("command 41203\nclick active 1 1 0\nclick active 1 3 0\nescape\n");
    Player()->Play(core);
    (void)ZVWinApp::PutSetting(key, "GroupOption", 0, 0);
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(level->entities().size(), before + 2);
    // New pieces follow the old entities in the level's list, so the first two places after the
    // old count are theirs.
    const ZVEntity* p1 = level->entities()[before];
    const ZVEntity* p2 = level->entities()[before + 1];
    for (const ZVEntity* p : {p1, p2}) {
        // If the group's number were 3, both lines would hold 769, and each piece would need 3 *
        // 256 plus a sub-group other than 0 and 1.
        EXPECT_EQ(p->GetGroup() >> 8, g);
        EXPECT_NE(p->GetGroup() & 0xFF, 0);
        EXPECT_NE(p->GetGroup() & 0xFF, 1) << "a sub-group of its own, not the line's";
    }
    // The two pieces come from one command, yet must not share a sub-group with each other either.
    EXPECT_NE(p1->GetGroup(), p2->GetGroup());
    for (Role r : {Role::LineA, Role::LineB}) EXPECT_EQ(Entity(r)->GetGroup(), g * 256 + 1);
    EXPECT_EQ(UndoSteps(), 1);
}

// The same commands in a layout whose active drawing view shows three model lines: a trim picked
// in the view trims the line in that view only, and the model's line stays whole; every break
// there is refused with 10275; divide acts as double.
class TrimBreakInView : public TrimBreak {
protected:
    void SetUp() override {
        TrimBreak::SetUp();
        // The upright lines cross `across` at x = 7 and x = 9. As it runs from 6 to 10, these are
        // the positions (7 - 6) / 4 = 0.25 and (9 - 6) / 4 = 0.75 expected as trims.
        across = AddLine(ZVCoord(6, -9, 0), ZVCoord(10, -9, 0));
        left = AddLine(ZVCoord(7, -10, 0), ZVCoord(7, -8, 0));
        right = AddLine(ZVCoord(9, -10, 0), ZVCoord(9, -8, 0));
        inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
        // The model's own graphics are hidden: the view shows the instance's copy of the lines, in
        // a segment keyed so that a pick through it finds the instance.
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        {
            ZVOpenSegment open(level->GetSegmentKey(false));
            db.SetVisibility("off");
        }
        {
            ZVOpenSegment modelSeg(model->GetModelKey());
            ZVOpenSegment sheetSeg("sheet");
            sheet.SetSegmentKey(sheetSeg.Key());
            ZVOpenSegment instSeg("instance");
            inst->SetModelKeys(instSeg.Key(), instSeg.Key());
            db.SetUserIndex(26, ZVGUserValue::Int(inst->GenerateKey(false)));
        }
        for (ZVLine* l : {across, left, right}) l->AddToDrawInst(inst, false, false, false);
        // The sheet gets an active level of its own, apart from the model's, so that an entity
        // wrongly made in the layout can be told from one made in the model.
        sheetLevel = store().create<ZVLevel>(nullptr, "Sheet", 2, true, true, true);
        ASSERT_EQ(sheet.AddLevel(sheetLevel), 0);
        ASSERT_EQ(sheet.SetActiveLevel(sheetLevel), 0);
        sheet.SetActiveInstance(inst);
        doc->SetLayoutMode(true);
        doc->SetActiveLayout(&sheet);
        (void)ZVWinApp::PutSetting(ZVWinApp::GetSettingSectionKey("Break", true), "GroupOption", 0, 0);
        doc->PurgeUndo(true);
        // The fixture's `before` was counted without these three lines, so the tests in a view
        // compare with this count.
        count = level->entities().size();
    }
    // The document lets go of the sheet, which belongs to this fixture, and leaves layout mode
    // before the base class takes the document down.
    void TearDown() override {
        doc->SetActiveLayout(nullptr);
        doc->SetLayoutMode(false);
        TrimBreak::TearDown();
    }
    // Compares the ends in their stored direction, with no allowance for a reversed line: a cut in
    // a view must not touch the model's line at all.
    bool ModelWhole() const {
        return (across->GetWorldStart() - ZVCoord(6, -9, 0)).Magnitude() < 1e-9 &&
               (across->GetWorldEnd() - ZVCoord(10, -9, 0)).Magnitude() < 1e-9;
    }

    ZVLine* across = nullptr;
    ZVLine* left = nullptr;
    ZVLine* right = nullptr;
    ZVDrawInst* inst = nullptr;
    ZVLayout sheet;
    ZVLevel* sheetLevel = nullptr;
    std::size_t count = 0;
};

// The cut is read from the trim the instance keeps for `across`, as positions from 0 to 1 along
// the line, not from the line's own ends.
TEST_F(TrimBreakInView, ATrimInAViewTrimsThatViewOnly) {
    struct Case {
        const char* name;
        std::string script;
        bool trimStart, trimEnd;  // of `across` in the view
        double startT, endT;
    };
    // In the first case the pick at x = 9.5 lies between the boundary at x = 9 and the end at x =
    // 10, so just the start moves, to 0.75. In the others the pick at x = 8 lies between both
    // boundaries, giving 0.25 to 0.75.
    const Case cases[] = {
        {"trim entity, kept where picked", "command 41186\nclick active 9.5 -9 0\nclick active 9 -9.5 0\n", true,
         false, 0.75, 1},
        {"trim double, kept between", "command 41188\nclick active 8 -9 0\nclick active 7 -9.5 0\nclick active 9 -9.5 0\n",
         true, true, 0.25, 0.75},
        {"divide acts as double", "command 41191\nclick active 8 -9 0\nclick active 7 -9.5 0\nclick active 9 -9.5 0\n",
         true, true, 0.25, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        Play(c.script + "escape\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        for (const auto& box : boxes->Shown()) ADD_FAILURE() << box.text;
        EXPECT_TRUE(ModelWhole());
        // Neither the model's level nor the sheet's gains an entity: the result exists just as a
        // trim of the instance.
        EXPECT_EQ(level->entities().size(), count);
        EXPECT_TRUE(sheetLevel->entities().empty());
        const auto t = inst->FindTrim(across);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->trimStart, c.trimStart);
        EXPECT_EQ(t->trimEnd, c.trimEnd);
        // A position counts only when its flag is set, so an end left untrimmed is not compared.
        if (c.trimStart) {
            EXPECT_NEAR(t->startT, c.startT, 1e-9);
        }
        if (c.trimEnd) {
            EXPECT_NEAR(t->endT, c.endT, 1e-9);
        }
        // A line picked as boundary gets no trim of its own.
        EXPECT_FALSE(inst->FindTrim(left).has_value());
        EXPECT_EQ(UndoSteps(), 1);
        // Runs after the undo. The instance may still hold an entry for the line, but its start
        // must no longer be trimmed; all three cases trim the start, so a cut left over would show
        // here.
        EXPECT_FALSE(inst->FindTrim(across).has_value() && inst->FindTrim(across)->trimStart);
    }
}

TEST_F(TrimBreakInView, EveryBreakPickedInAViewIsRefused) {
    const std::string inView = "click active 8 -9 0\n";
    // Boundary clicks that follow the refusal. They are still played, which is why the checks look
    // at the first box and not at the number of boxes.
    const std::string more = "click active 7 -9.5 0\nclick active 9 -9.5 0\n";
    // Break multiple, 41205, is left out because it takes its boundary before the entity; it has a
    // script of its own below.
    const unsigned ids[] = {41202, 41203, 41204, 41206, 41207};
    for (const unsigned id : ids) {
        SCOPED_TRACE(id);
        boxes->Clear();
        Play("command " + std::to_string(id) + "\n" + inView + more + "escape\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        ASSERT_FALSE(boxes->Shown().empty());
        EXPECT_EQ(boxes->Shown().front().text, ZVWinApp::LoadString(ZVTrimBreakCommands::kBreakInView));
        EXPECT_TRUE(ModelWhole());
        EXPECT_EQ(level->entities().size(), count);
        EXPECT_FALSE(inst->FindTrim(across).has_value());
        EXPECT_EQ(UndoSteps(), 0);
    }
    // Break multiple: the boundary first, then the entity in the view.
    boxes->Clear();
    Play("command 41205\nclick active 7 -9.5 0\n" + inView + "escape\n");
    Player()->Play(core);
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Shown().front().text, ZVWinApp::LoadString(ZVTrimBreakCommands::kBreakInView));
    EXPECT_TRUE(ModelWhole());
    EXPECT_EQ(UndoSteps(), 0);
}

}  // namespace

namespace {

// Trim double on polylines with one boundary picked twice: each pick names the crossing near it,
// so the cut runs between two different crossings. The shared polyline (1, -2), (3, -4), (5, -2)
// is crossed by y = -3 at (2, -3) and (4, -3); a closed square by y = -1 on its two upright sides.
TEST_F(TrimBreak, TrimDoubleCutsAPolylineBetweenTheTwoCrossingsOfOneBoundary) {
    AddLine(ZVCoord(0, -3, 0), ZVCoord(6, -3, 0));
    AddLine(ZVCoord(-10, -1, 0), ZVCoord(-6, -1, 0));
    // Four points with the closed flag set, so the side from the last point back to the first is
    // not stored. That side, x = -9.5, is one of the two the boundary crosses.
    auto* square = Add(store().create<ZVPolyline>(
        nullptr, ZVEntityAttrib(), std::vector<ZVCoord>{{-9.5, -2, 0}, {-6.5, -2, 0}, {-6.5, 0.5, 0}, {-9.5, 0.5, 0}},
        true, false));
    doc->PurgeUndo(true);
    auto* open = As<ZVPolyline>(Role::Polyline);
    struct Case {
        const char* name;
        ZVPolyline* polyline;
        std::string picks;  // the polyline, then the boundary twice
        // The points expected after the cut: a crossing at either end and the old corners between
        // them.
        std::vector<ZVCoord> kept;
    };
    const Case cases[] = {
        {"open, the middle picked", open, "click active 3.5 -3.5 0\nclick active 0.5 -3 0\nclick active 5.5 -3 0\n",
         {{2, -3, 0}, {3, -4, 0}, {4, -3, 0}}},
        {"closed, the bottom picked", square,
         "click active -8 -2 0\nclick active -9.8 -1 0\nclick active -6.2 -1 0\n",
         {{-9.5, -1, 0}, {-9.5, -2, 0}, {-6.5, -2, 0}, {-6.5, -1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        // Remembered because the polyline is cut in place, to compare with after the undo.
        const std::vector<ZVCoord> was = c.polyline->GetPoints();
        const bool wasClosed = c.polyline->IsClosed();
        Play("command 41188\n" + c.picks + "escape\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        for (const auto& box : boxes->Shown()) ADD_FAILURE() << box.text;
        std::vector<ZVCoord> got;
        c.polyline->GetWorldPoints(got);
        // A closed polyline becomes an open one when it is cut, as the part kept has two ends.
        EXPECT_FALSE(c.polyline->IsClosed());
        std::string text;
        for (const ZVCoord& p : got) text += " (" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")";
        // Stops here on a wrong count, since the comparison below uses one index for both lists.
        ASSERT_EQ(got.size(), c.kept.size()) << text;
        // Compares point by point, taking the result from its end when reversed, because the
        // direction of the part kept is left open.
        auto matches = [&](bool reversed) {
            for (std::size_t i = 0; i < got.size(); ++i)
                if ((got[reversed ? got.size() - 1 - i : i] - c.kept[i]).Magnitude() > 1e-9) return false;
            return true;
        };
        EXPECT_TRUE(matches(false) || matches(true)) << text;
        // The undo has to bring back the closed flag along with the points, which the two checks
        // after it confirm.
        EXPECT_EQ(UndoSteps(), 1);
        EXPECT_EQ(c.polyline->GetPoints().size(), was.size());
        EXPECT_EQ(c.polyline->IsClosed(), wasClosed);
    }
}

}  // namespace
