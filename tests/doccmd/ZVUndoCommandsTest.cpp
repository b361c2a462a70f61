// Undo and redo: one state each way with its statement and replay, the list of several states
// with its remembered direction, the purge question, the update rules and the database lock.
#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVMessageBoxes.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class UndoCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        start = Count();
        for (int n = 0; n < 3; ++n) AddState(n);
        // The buttons and highlight of every prompt the list command shows.
        wait.onWait = [this] {
            const ZVMenuState& s = frame.Bar().State();
            prompts.push_back({s.buttonMask & ZVMenuState::kMenuMask, s.highlight});
            if (s.buttonMask & ZVMenuState::kMenuMask) questions.push_back(s.prompt);
        };
    }
    struct Shown {
        unsigned long menus;
        int highlight;
        bool operator==(const Shown&) const = default;
    };
    // The prompts the list command showed: a prompt waits once per step of the script, so the
    // same buttons twice in a row are one prompt (a wait without menu buttons is another loop).
    std::vector<Shown> ListPrompts() const {
        std::vector<Shown> out;
        for (const Shown& s : prompts)
            if (s.menus != 0 && (out.empty() || !(out.back() == s))) out.push_back(s);
        return out;
    }
    std::size_t start = 0;
    std::vector<Shown> prompts;
    std::vector<std::string> questions;  // the list command's prompt texts
};

}  // namespace

TEST_F(UndoCommands, UndoAndRedoMoveOneStateRecordAndReplayAlike) {
    StartRecording();
    Run("command 57643\ncommand 57643\ncommand 57644\ncommand 57643\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Count(), start + 1);
    EXPECT_TRUE(doc->CanUndoRedo(false));
    EXPECT_EQ(Recorded(), "UNDO 1\n\nUNDO 1\n\nREDO 1\n\nUNDO 1\n\n");
    const std::vector<std::string> comments = Comments();
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "// Undo the last change"), 3);
    EXPECT_EQ(std::count(comments.begin(), comments.end(), "// Redo the change last undone"), 1);

    // The interpreter replays the statements over a part with the same three states.
    ZVPartDoc fresh;
    auto* l = fresh.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
    fresh.GetDatabase()->AddLevel(l);
    ASSERT_EQ(fresh.SetActiveLevel(l, nullptr), 0);
    fresh.PurgeUndo(true);
    for (int n = 0; n < 3; ++n) {
        l->add_entity(fresh.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(n, 10, 0), ZVCoord(n, 11, 0)));
        fresh.NoteState(true);
    }
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(text, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(l->entities().size(), 1u);
    EXPECT_TRUE(fresh.CanUndoRedo(false));
}

// The part's views are told to draw again after each state moved, and not when nothing moved: a
// view left alone went on showing an undone line until something else repainted it.
TEST_F(UndoCommands, TheViewsDrawAgainAfterEachStateMoved) {
    int updates = doc->ViewUpdateCount();
    Run("command 57643\n");
    EXPECT_GT(doc->ViewUpdateCount(), updates);
    updates = doc->ViewUpdateCount();
    Run("command 57644\n");
    EXPECT_GT(doc->ViewUpdateCount(), updates);
    updates = doc->ViewUpdateCount();
    Run("command 57644\n");  // nothing left to redo
    EXPECT_EQ(doc->ViewUpdateCount(), updates);
}

TEST_F(UndoCommands, NothingToUndoStillRecordsTheCommand) {
    doc->PurgeUndo(true);
    StartRecording();
    Run("command 57643\n");
    EXPECT_EQ(Count(), start + 3);
    EXPECT_EQ(Recorded(), "UNDO 1\n\n");
}

TEST_F(UndoCommands, TheUpdateRulesFollowTheStatesAndTheLock) {
    auto enabled = [this](unsigned id) { return core.UpdateCommand(id).enabled; };
    EXPECT_TRUE(enabled(57643));
    EXPECT_FALSE(enabled(57644));
    EXPECT_TRUE(enabled(43656));
    EXPECT_TRUE(enabled(43657));
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(enabled(57644));
    {
        ZVDBLock lock;
        for (unsigned id : {57643u, 57644u, 43656u, 43657u}) EXPECT_FALSE(enabled(id)) << id;
    }
    doc->PurgeUndo(true);
    for (unsigned id : {57643u, 57644u, 43656u, 43657u}) EXPECT_FALSE(enabled(id)) << id;
}

TEST_F(UndoCommands, WithTheDatabaseLockedNoneOfThemDoesAnything) {
    ASSERT_TRUE(doc->Undo());  // one to redo as well
    StartRecording();
    {
        ZVDBLock lock;
        boxes->QueueAnswer(ZVID::Yes);
        Run("command 57643\ncommand 57644\ncommand 43656\ncommand 43657\n");
    }
    EXPECT_EQ(Count(), start + 2);
    EXPECT_TRUE(doc->CanUndoRedo(true));
    EXPECT_TRUE(doc->CanUndoRedo(false));
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(Recorded(), "");
    for (const std::string& c : Comments()) EXPECT_EQ(c.find("Undo"), std::string::npos) << c;
    EXPECT_TRUE(ListPrompts().empty());
}

TEST_F(UndoCommands, TheListOffersTheDirectionsThereAreAndRemembersTheLastOne) {
    StartRecording();
    // Three to undo, none to redo: only the undo button, highlighted; 2 undoes two states.
    Run("command 43657\ntype 0 2\naccept\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Count(), start + 1);
    ASSERT_EQ(ListPrompts().size(), 1u);
    EXPECT_EQ(ListPrompts()[0], (Shown{0x1, 1}));
    // The question tells how many changes there are each way.
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.front(), "How many changes? (3 can be undone, 0 can be redone)");
    // Now both ways: redo chosen by its button, then one state redone.
    prompts.clear();
    questions.clear();
    Run("command 43657\nmenu 2\naccept\n");
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.front(), "How many changes? (1 can be undone, 2 can be redone)");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Count(), start + 2);
    ASSERT_EQ(ListPrompts().size(), 2u);
    EXPECT_EQ(ListPrompts()[0], (Shown{0x3, 1}));
    EXPECT_EQ(ListPrompts()[1], (Shown{0x3, 2}));
    EXPECT_EQ(ZVUndoCommands::s_listMode, 2);
    ASSERT_TRUE(doc->Redo());
    // The last use chose redo and there is nothing to redo: it opens in undo mode.
    prompts.clear();
    Run("command 43657\nescape\n");
    ASSERT_EQ(ListPrompts().size(), 1u);
    EXPECT_EQ(ListPrompts()[0], (Shown{0x1, 1}));
    EXPECT_EQ(Count(), start + 3);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("UNDO 2\n\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("REDO 1\n\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("UNDO 2\n\n"), recorded.rfind("UNDO"));
}

TEST_F(UndoCommands, TheListEndsAtOnceWithNothingEitherWayAndBelowOne) {
    Run("command 43657\ntype 0 0\naccept\n");
    EXPECT_EQ(Count(), start + 3) << "a count below 1 changes nothing";
    EXPECT_TRUE(doc->CanUndoRedo(true));
    doc->PurgeUndo(true);
    prompts.clear();
    StartRecording();
    Run("command 43657\n");
    EXPECT_TRUE(ListPrompts().empty());
    EXPECT_EQ(Recorded(), "MASKCLEAR\n\n");  // no statement of its own
    EXPECT_EQ(Count(), start + 3);
}

TEST_F(UndoCommands, PurgeAsksAndNoKeepsEveryState) {
    ASSERT_TRUE(doc->Undo());
    boxes->QueueAnswer(ZVID::No);
    Run("command 43656\n");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].type & ZVMB::YesNo, 0u);
    EXPECT_TRUE(doc->CanUndoRedo(true));
    EXPECT_TRUE(doc->CanUndoRedo(false));
    StartRecording();
    boxes->QueueAnswer(ZVID::Yes);
    Run("command 43656\n");
    EXPECT_FALSE(doc->CanUndoRedo(true));
    EXPECT_FALSE(doc->CanUndoRedo(false));
    EXPECT_EQ(Count(), start + 2);
    EXPECT_EQ(Recorded(), "");
}

TEST_F(UndoCommands, CtrlZAndCtrlYReachTheHandlers) {
    ZVShortcutTable table;
    table.Entries() = ZVShortcutTable::Defaults();
    constexpr std::uint8_t ctrl = ZVWinKeys::kVirtKey | ZVWinKeys::kControl;
    // An accelerator delivers its command with step 1.
    ASSERT_TRUE(core.OnCommand(table.Find(ctrl, 'Z'), 1));
    EXPECT_EQ(Count(), start + 2);
    ASSERT_TRUE(core.OnCommand(table.Find(ctrl, 'Y'), 1));
    EXPECT_EQ(Count(), start + 3);
}
