// The group commands in the small input part, answered by input scripts: groups made, filled as
// new sub-groups, renamed, emptied and deleted, each change one undo step; refused names show
// their message and the same prompt takes the next answer.
#include "create/references/ZVGroupCommands.h"

#include "entities/curves/ZVLine.h"
#include "entities/structure/ZVGroup.h"
#include "modeller/ZVInterruptChecker.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A window around the two crossing lines (nothing else of the part lies inside).
const char* const kWindow = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";

class GroupCommands : public ZVCreateFixture {
protected:
    ZVDatabase& Db() { return *doc->GetDatabase(); }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
    std::uint16_t CodeA() { return As<ZVLine>(Role::LineA)->GetGroup(); }
    std::uint16_t CodeB() { return As<ZVLine>(Role::LineB)->GetGroup(); }
};

}  // namespace

// A new name makes group 1 and fills sub-group 1; the same name again asks first and, on Yes,
// fills sub-group 2; on No nothing changes. Three undo steps: the group, then each assignment.
TEST_F(GroupCommands, AddingToAGroupTwiceUsesTheNextSubGroupAfterAsking) {
    boxes->QueueAnswer(ZVID::Yes);
    boxes->QueueAnswer(ZVID::No);
    Run(std::string("command 41874\nanswer Bolts\n") + kWindow + "answer bolts\n" + kWindow +
        "answer Bolts\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>(2, Text(ZVGroupCommands::kExistsQuestion)));
    ZVGroup* group = Db().GetGroupByName("Bolts", false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetID(), 1);
    EXPECT_EQ(CodeA(), (1 << 8) | 2);
    EXPECT_EQ(CodeB(), (1 << 8) | 2);
    EXPECT_EQ(group->entity_list_size(), 2u);
    EXPECT_EQ(UndoSteps(*doc), 3);
}

// Refused names: each shows its message, and the same prompt takes the next answer, which then
// does its work.
TEST_F(GroupCommands, RefusedNamesShowTheirMessageAndThePromptWaits) {
    const std::string tooLong(10000, 'g');
    Run(std::string("command 41874\nanswer Bolts\n") + kWindow + "escape\n");
    ASSERT_NE(Db().GetGroupByName("Bolts", false), nullptr);
    boxes->Clear();
    struct Case {
        const char* what;
        std::string script;
        std::vector<unsigned> messages;
        const char* groupAfter;  // a group that must exist afterwards (null: none checked)
    };
    const Case cases[] = {
        {"add: empty, too long, then a new name", "command 41874\nanswer\nanswer " + tooLong +
                                                      "\nanswer Nuts\n" + kWindow + "escape\n",
         {ZVGroupCommands::kEmptyName, ZVGroupCommands::kNameTooLong}, "Nuts"},
        {"add to existing: unknown, then a known one",
         "command 41875\nanswer Washers\nanswer Nuts\n" + std::string(kWindow) + "escape\n",
         {ZVGroupCommands::kNoSuchGroup}, "Nuts"},
        {"rename: unknown old name, empty and too long new names",
         "command 41877\nanswer Washers\nanswer Nuts\ntype 0\nanswer\nanswer " + tooLong +
             "\nanswer Screws\nescape\n",
         {ZVGroupCommands::kUnknownName, ZVGroupCommands::kEmptyName, ZVGroupCommands::kNameTooLong},
         "Screws"},
        {"delete: empty and unknown, then a known one", "command 41879\nanswer\nanswer Washers\nanswer Bolts\nescape\n",
         {ZVGroupCommands::kEmptyName, ZVGroupCommands::kUnknownName}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.script);
        EXPECT_EQ(Player()->Error(), "");
        std::vector<std::string> want;
        for (unsigned m : c.messages) want.push_back(Text(m));
        EXPECT_EQ(Boxes(), want);
        if (c.groupAfter) {
            EXPECT_NE(Db().GetGroupByName(c.groupAfter, false), nullptr);
        }
    }
    // Nothing took the long name; Bolts is gone, Nuts became Screws.
    EXPECT_EQ(Db().GetGroupByName(tooLong.c_str(), false), nullptr);
    EXPECT_EQ(Db().GetGroupByName("Bolts", false), nullptr);
    EXPECT_EQ(Db().GetGroupByName("Nuts", false), nullptr);
    EXPECT_EQ(Db().group_list().elements().size(), 1u);
}

// Deleting a group leaves its members in no group; removing takes entities out; both undo.
TEST_F(GroupCommands, DeletingAndRemovingLeaveTheMembersInNoGroup) {
    Run(std::string("command 41874\nanswer Bolts\n") + kWindow + "escape\n");
    ASSERT_NE(CodeA(), 0);
    Run("command 41879\nanswer BOLTS\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Db().GetGroupByName("Bolts", false), nullptr);
    EXPECT_EQ(CodeA(), 0);
    EXPECT_EQ(CodeB(), 0);
    ASSERT_TRUE(doc->Undo());
    ASSERT_NE(Db().GetGroupByName("Bolts", false), nullptr);
    EXPECT_EQ(CodeA(), 1 << 8 | 1);

    Run(std::string("command 41878\n") + kWindow + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(CodeA(), 0);
    EXPECT_EQ(Db().GetGroupByName("Bolts", false)->entity_list_size(), 0u);
}

// While a transaction holds the lock, the commands that change groups do nothing at all; the
// group list still shows, for this part.
TEST_F(GroupCommands, NothingRunsWhileTheDatabaseIsLocked) {
    std::vector<ZVPartDoc*> listed;
    ZVGroupCommands::SetListRunner([&](ZVPartDoc& part) { listed.push_back(&part); });
    Run("command 41880\n");
    EXPECT_EQ(listed.size(), 1u) << Player()->Error();
    ZVWinApp::LockDB();
    Run("command 41880\n");
    EXPECT_EQ(listed, std::vector<ZVPartDoc*>(2, doc.get()));
    ZVGroupCommands::SetListRunner(nullptr);
    for (unsigned id : {41874u, 41875u, 41877u, 41878u, 41879u}) {
        SCOPED_TRACE(id);
        Run("command " + std::to_string(id) + "\n");
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(core.RunningCommands(), 0u);
    }
    ZVWinApp::UnlockDB();
    EXPECT_TRUE(Db().group_list().elements().empty());
    EXPECT_TRUE(Boxes().empty());
}

// Names and selections are not recorded: the recording names no group, and it replays here (the
// selection answered again) without error and without making a group.
TEST_F(GroupCommands, TheRecordingNamesNoGroupAndReplays) {
    StartRecording();
    Run(std::string("command 41874\nanswer Bolts\n") + kWindow + "escape\ncommand 41877\nanswer Bolts\n"
        "answer Nuts\nescape\ncommand 41879\nanswer Nuts\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded.find("Bolts"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Nuts"), std::string::npos) << recorded;
    ASSERT_TRUE(Db().group_list().elements().empty());
    ReplayHere(recorded, kWindow);
    EXPECT_TRUE(Db().group_list().elements().empty());
    EXPECT_EQ(CodeA(), 0);
}

// A group whose members use every sub-group gives 10309 and the name is asked again; renaming to
// the name another group has is taken.
TEST_F(GroupCommands, AFullGroupIsRefusedAndRenamingToATakenNameIsTaken) {
    ZVGroup* full = Db().GetGroupByName("Full", true);
    ASSERT_NE(full, nullptr);
    for (int sub = 1; sub <= 255; ++sub) {
        auto* point = store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(-9, -9, 0));
        level->add_entity(point);
        ASSERT_EQ(point->AddToGroup(full->GetID(), static_cast<unsigned char>(sub)), 0);
    }
    ASSERT_EQ(full->GetNewSubGroup(), 0);
    Run(std::string("command 41875\nanswer Full\nanswer\nescape\n"));
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Text(ZVGroupCommands::kNoSubGroup),
                                                 Text(ZVGroupCommands::kEmptyName)}));
    EXPECT_EQ(CodeA(), 0);

    ASSERT_NE(Db().GetGroupByName("Other", true), nullptr);
    Run("command 41877\nanswer Other\ntype 0\nanswer Full\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Boxes().empty());
    std::vector<std::string> names;
    for (const ZVGroup* g : Db().group_list().elements()) names.push_back(g->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Full", "Full"}));
}

// A large assignment asks now and then whether the user stopped it. Stopped, it is taken back whole:
// no line in a group, the group made for it empty, no step beyond the group's own; not stopped,
// every line of the window joins the group in one step after the group's own.
TEST_F(GroupCommands, AStoppedLargeAssignmentLeavesThePartAsItWas) {
    ZVStore& store = doc->GetGDoc();
    std::vector<ZVLine*> lines;
    for (int i = 0; i < 9000; ++i) {
        const double x = 0.1 + (i % 90) * 0.05, y = 0.1 + (i / 90) * 0.04;
        lines.push_back(store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(x, y, 0), ZVCoord(x + 0.02, y, 0)));
        level->add_entity(lines.back());
    }
    doc->PurgeUndo(true);
    const std::string script = std::string("command 41874\nanswer Bolts\n") + kWindow + "escape\n";
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "run to the end");
        int asked = 0;
        auto former = ZVInterruptChecker::Install([&](const char*) { return ++asked, stop; });
        Run(script);
        (void)ZVInterruptChecker::Install(std::move(former));
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_GE(asked, 1);
        std::size_t grouped = 0;
        for (const ZVLine* l : lines) grouped += l->GetGroup() == ((1 << 8) | 1) ? 1 : 0;
        ZVGroup* group = Db().GetGroupByName("Bolts", false);
        if (stop) {
            EXPECT_EQ(grouped, 0u);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->entity_list_size(), 0u);
            EXPECT_EQ(CodeA(), 0);
            EXPECT_EQ(UndoSteps(*doc), 1);  // the group's making, undone here
            ASSERT_EQ(Db().GetGroupByName("Bolts", false), nullptr);
            doc->PurgeUndo(true);
        } else {
            EXPECT_EQ(grouped, lines.size());
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->entity_list_size(), lines.size() + 2);  // and the two crossing lines
            EXPECT_EQ(UndoSteps(*doc), 2);
        }
    }
}

// With the selection list on, what the window took becomes the part's last selection in place of
// the one before, after adding and after removing alike, and each command works on what was taken;
// with the list off the last selection stays as it was.
TEST_F(GroupCommands, TheSelectionTakenBecomesTheLastSelectionWhileTheListIsOn) {
    struct Restore {
        bool was = ZVWinApp::IsSelListEnabled();
        ~Restore() { ZVWinApp::EnableSelList(was); }
    } restore;
    ZVEntity* a = Entity(Role::LineA);
    ZVEntity* b = Entity(Role::LineB);
    const auto last = [this] {
        std::set<ZVEntity*> out;
        for (auto it = doc->GetLastSelection().begin(); it.valid(); ++it)
            out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    };
    for (const bool list : {true, false}) {
        SCOPED_TRACE(list ? "selection list on" : "selection list off");
        ZVWinApp::EnableSelList(list);
        const std::set<ZVEntity*> expected = list ? std::set<ZVEntity*>{a, b} : std::set<ZVEntity*>{a};
        doc->GetLastSelection().clear();
        doc->GetLastSelection().insert(Ptr(Role::LineA));
        Run(std::string("command 41874\nanswer ") + (list ? "Bolts" : "Nuts") + "\n" + kWindow + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_NE(CodeA(), 0);
        EXPECT_NE(CodeB(), 0);
        EXPECT_EQ(last(), expected);

        doc->GetLastSelection().clear();
        doc->GetLastSelection().insert(Ptr(Role::LineA));
        Run(std::string("command 41878\n") + kWindow + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(CodeA(), 0);
        EXPECT_EQ(CodeB(), 0);
        EXPECT_EQ(last(), expected);
    }
}
