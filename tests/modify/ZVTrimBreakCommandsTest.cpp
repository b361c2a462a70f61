// The trim and break commands answered by input scripts over the shared input part: what each variant
// leaves of LineA (0, 0)-(4, 4), which LineB (0, 4)-(4, 0) crosses at (2, 2), the pieces a break
// adds, and the refusals on the way.
#include "modify/ZVTrimBreakCommands.h"

#include "app/commands/ZVDBController.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVDatabase.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TrimBreak : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);
        ZVTrimBreakCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        // A second boundary across LineA at (1.5, 1.5), and a full circle about (8, -6).
        other = AddLine(ZVCoord(0, 3, 0), ZVCoord(3, 0, 0));
        ZVMatrix at;
        at.Translate(ZVCoord(8, -6, 0));
        circle = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 2 * ZVMath::PI));
        doc->PurgeUndo(true);
        before = level->entities().size();
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVTrimBreakCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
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

TEST_F(TrimBreak, EachVariantLeavesWhatItsPicksSayAndTellsWhatItRefuses) {
    struct Case {
        const char* name;
        std::string script;
        ZVCoord start, end;  // LineA afterwards
        std::size_t added;   // new entities
        std::vector<unsigned> told;
        int steps;
    };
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
        boxes->Clear();
        Play(c.script + "escape\n");
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        const ZVCoord s = line->GetWorldStart(), e = line->GetWorldEnd();
        // Either direction of the line kept.
        const bool same = (s - c.start).Magnitude() < 1e-9 && (e - c.end).Magnitude() < 1e-9;
        const bool swapped = (s - c.end).Magnitude() < 1e-9 && (e - c.start).Magnitude() < 1e-9;
        EXPECT_TRUE(same || swapped) << s.x() << " " << s.y() << " - " << e.x() << " " << e.y();
        EXPECT_EQ(level->entities().size(), before + c.added);
        std::vector<std::string> told, shown;
        for (unsigned id : c.told) told.push_back(ZVWinApp::LoadString(id));
        for (const auto& box : boxes->Shown()) shown.push_back(box.text);
        EXPECT_EQ(shown, told);
        EXPECT_EQ(UndoSteps(), c.steps);
        EXPECT_EQ(level->entities().size(), before);
        EXPECT_LT((line->GetWorldEnd() - ZVCoord(4, 4, 0)).Magnitude(), 1e-9);
    }
}

// A circle, which trim entity refuses, is cut by trim double between two boundaries, or at the
// two crossings of one boundary picked twice: the part picked stays, as an arc between them.
TEST_F(TrimBreak, TrimDoubleCutsACircleBetweenTwoBoundariesOrAtOneBoundaryPickedTwice) {
    AddLine(ZVCoord(6, -6, 0), ZVCoord(10, -6, 0));  // across the circle at (7, -6) and (9, -6)
    AddLine(ZVCoord(8, -8, 0), ZVCoord(8, -4, 0));   // and at (8, -7) and (8, -5)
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
        EXPECT_NEAR(std::fabs(arc->GetDeltaAngle()), c.sweep, 1e-9);
        EXPECT_EQ(level->entities().size(), count);
        EXPECT_EQ(UndoSteps(), 1);
        EXPECT_NEAR(std::fabs(arc->GetDeltaAngle()), 2 * ZVMath::PI, 1e-9);
    }
}

// The break settings decide where a new piece goes: "GroupOption" 2 asks a name once per run (an
// empty one: no group; a new one: that group, sub-group 1); "UseActiveLevel" 0 with "Attributes" 1
// keeps the broken line's level and colour.
TEST_F(TrimBreak, BreakPiecesFollowTheBreakSettings) {
    const CKey key = ZVWinApp::GetSettingSectionKey("Break", true);
    ZVLevel* own = store().create<ZVLevel>(nullptr, "Own", 7, true, true, true);
    doc->GetDatabase()->AddLevel(own);
    auto* line = As<ZVLine>(Role::LineA);
    level->remove_entity(line);
    own->add_entity(line);
    (void)line->SetColor(5);
    doc->SetActiveColor(9);
    doc->PurgeUndo(true);
    const std::string breakAtLineB = "click active 1 1 0\nclick active 3 1 0\nescape\n";
    struct Case {
        const char* name;
        int groupOption, useActiveLevel, attributes;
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
        const std::vector<ZVEntity*> ownBefore = own->entities(), activeBefore = level->entities();
        Play("command 41202\n" + c.answers + breakAtLineB);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        ZVLevel* where = c.onOwnLevel ? own : level;
        const std::size_t was = c.onOwnLevel ? ownBefore.size() : activeBefore.size();
        ASSERT_EQ(where->entities().size(), was + 1);
        ZVEntity* piece = where->entities().back();
        EXPECT_EQ(piece->GetNetColor(), c.colour);
        ZVGroup* group =
            std::string(c.group).empty() ? nullptr : doc->GetDatabase()->GetGroupByName(c.group, false);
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
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    Play(
        "command 41202\nclick active 1 1 0\nclick active 3 1 0\nescape\n"
        "command 41186\nclick active 0.5 2.5 0\nclick active 1 1 0\nescape\n");
    Player()->Play(core);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Player()->Error(), "");
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("BREAKOPTIONS 1, 0, 0, \"\"\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("TRIMBREAK 0, 0, adTrimPicks\nNoteState\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("TRIMBREAK 0, 1, adTrimPicks\nNoteState\n"), std::string::npos) << recorded;
    auto ends = [&] {
        std::vector<ZVCoord> out;
        for (ZVEntity* e : level->entities())
            if (auto* l = dynamic_cast<ZVLine*>(e)) {
                out.push_back(l->GetWorldStart());
                out.push_back(l->GetWorldEnd());
            }
        return out;
    };
    const std::vector<ZVCoord> want = ends();
    EXPECT_EQ(UndoSteps(), 2);
    ASSERT_EQ(level->entities().size(), before);
    // Only the statements of ours, the picks' recorded prompts left aside.
    std::string ours;
    std::istringstream lines(recorded);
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
    EXPECT_EQ(UndoSteps(), 2);

    const std::string lineA = std::to_string(Entity(Role::LineA)->GetID());
    const std::string lineB = std::to_string(Entity(Role::LineB)->GetID());
    const std::string picks = "CLEAR adP\nDOUBLE adP[0]\nARRAY adP[14] = {" + lineA +
                              ", 0, 1, 1, 0, 1, 0.25, " + lineB + ", 0, 3, 1, 0, 1, 0.75}\n";
    struct Case {
        std::string text;
        const char* reason;
    };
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
        ZVMLInterpreter bad(*doc);
        const ZVStatus failed = bad.RunText(c.text, "bad.zml");
        ASSERT_FALSE(failed.ok());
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
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Play(script);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        for (ZVEntity* e : level->entities()) EXPECT_FALSE(e->IsHighlighted()) << e->GetTypeString();
    }
}

}  // namespace
