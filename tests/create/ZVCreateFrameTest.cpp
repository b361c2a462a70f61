// The creation commands' frame, proven once for every family: each way out of a command (back up
// at the first prompt, escape, cancel, close, the part no longer active, an exception in the middle
// of a pass, a solids state left open) leaves the status bar, the mask stack, the user mask's
// users, the current texts, the conversation bar's saved states and the temporary display as they
// were before the command, passes on the event the Part says, and keeps the part as it was.
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVMask.h"
#include "create/geometry/ZVLineCommands.h"
#include "create/detail/ZVCreateFrame.h"
#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// A small command of the frame that fails as asked: after its position it throws, or leaves a
// solids state open.
constexpr unsigned kThrowing = 60991, kOpenSolids = 60992;

void SmallCommand(ZVDBController& controller, unsigned id) {
    (void)zv_create::Run(controller, id, [](zv_create::Command& cmd) {
        int method = 0;
        ZVCoord p;
        ZVCommandChain chain;
        if (chain.Take(zv_create::PositionAnswer(cmd.doc.GetPos("Where", method, p, "p"))) == 0) {
            chain.Leave(cmd.frame, cmd.id);
            return;
        }
        if (cmd.id == kThrowing) throw std::runtime_error("in the middle of a pass");
        (void)cmd.doc.GetSolids(true).BeginState();
    });
}

struct State {
    std::size_t status = 0, barStates = 0, masks = 0, entities = 0;
    unsigned long maskUsers = 0;
    const ZVLanguageCatalog* texts = nullptr;
    std::string tree;
    bool operator==(const State&) const = default;
};

class CreateFrame : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVDBController::ProvideCommands(kThrowing, kOpenSolids, &SmallCommand);
    }
    void TearDown() override {
        ZVDBController::WithdrawCommands(kThrowing, kOpenSolids);
        ZVCreateFixture::TearDown();
    }
    State Now() {
        State s;
        s.status = core.StatusDepth();
        s.barStates = frame.Bar().SavedStates();
        s.masks = ZVSystemMask::Depth();
        s.maskUsers = ZVUserMask::GetRefCount();
        s.texts = ZVRes::Current();
        s.tree = ZVDisplayDB::Get().Dump(ZVDisplayDB::Get().RootKey());
        s.entities = Entities().size();
        return s;
    }
};

}  // namespace

TEST_F(CreateFrame, EveryWayOutLeavesTheFrameAsItWasAndPassesOnItsEvent) {
    struct Case {
        const char* what;
        unsigned command;
        // After the first position (or at once, with `atFirst`), the event that ends the prompt.
        bool atFirst;
        Events ending;
        // What reaches the main window afterwards: an event, or the command again with step 3.
        Events passedOn;
        bool restarts;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"back up at the first prompt", ZVLineCommands::kTwoPoints, true, EvBackup, EvNone, false, 0},
        {"escape at the second", ZVLineCommands::kTwoPoints, false, EvEscape, EvEscape, false, 0},
        {"cancel at the second", ZVLineCommands::kTwoPoints, false, EvCancel, EvNone, false, 0},
        {"close at the second", ZVLineCommands::kTwoPoints, false, EvClose, EvClose, false, 0},
        {"the part no longer active", ZVLineCommands::kTwoPoints, false, EvDeactivate, EvNone, true, 0},
        {"an exception mid-pass", kThrowing, false, EvNone, EvNone, false, 1},
        {"a solids state left open", kOpenSolids, false, EvNone, EvNone, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wait.player = nullptr;
        boxes->Clear();
        const State before = Now();
        State inside;
        std::vector<int> queued;
        std::size_t restarts = 0;
        wait.own.Add([&](ZVMainFrameCore&) {
            inside = Now();
            if (c.atFirst)
                core.PostEvent(c.ending);
            else
                ClickAt(ZVCoord(1, 1, 0));
        });
        if (!c.atFirst && c.ending != EvNone)
            wait.own.Add([&](ZVMainFrameCore&) { core.PostEvent(c.ending); });
        if (c.restarts) {
            // The command starts over: its first prompt waits again, and is backed out of.
            wait.own.Add([&](ZVMainFrameCore&) {
                ++restarts;
                core.PostEvent(EvBackup);
            });
        }
        // Run as the frame runs a command re-posted by the restart protocol; what it passes on to
        // the main window stays queued.
        (void)core.OnCommand(c.command, ZVMainFrameCore::kRestartStep);
        ZVInputQueue left = core.Queue();
        while (!left.Empty()) {
            const ZVQueuedInput item = left.Take();
            if (item.kind == ZVQueuedInput::Kind::Event) queued.push_back(item.code);
            if (item.kind == ZVQueuedInput::Kind::Command) {
                EXPECT_EQ(item.id, c.command);
                EXPECT_EQ(item.step, ZVMainFrameCore::kRestartStep);
            }
        }
        // The restart runs in the part that is active now.
        core.DrainQueue();
        EXPECT_EQ(wait.own.StepsLeft(), 0u);
        // The frame was in force while the command waited ...
        EXPECT_EQ(inside.status, before.status + 1);
        // (the prompt pushes the bar's state and a mask of its own over the command's)
        EXPECT_GT(inside.barStates, before.barStates);
        EXPECT_GT(inside.masks, before.masks);
        EXPECT_EQ(inside.maskUsers, before.maskUsers + 1);
        // ... and is gone, whichever way the command left.
        const State after = Now();
        EXPECT_EQ(after.status, before.status);
        EXPECT_EQ(after.barStates, before.barStates);
        EXPECT_EQ(after.masks, before.masks);
        EXPECT_EQ(after.maskUsers, before.maskUsers);
        EXPECT_EQ(after.texts, before.texts);
        EXPECT_EQ(after.tree, before.tree) << "a marker or rubber band was left behind";
        EXPECT_EQ(after.entities, before.entities);
        EXPECT_EQ(doc->GetSolids(true).GetDepth(), 0);
        EXPECT_EQ(queued, c.passedOn == EvNone ? std::vector<int>{} : std::vector<int>{int(c.passedOn)});
        EXPECT_EQ(restarts, c.restarts ? 1u : 0u);
        ASSERT_EQ(boxes->Shown().size(), c.boxes);
        if (c.command == kThrowing) {
            EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(388));
        }
        if (c.command == kOpenSolids) {
            EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(11102));
        }
    }
}

// A command chosen while 40994 waits ends it (cancel) and runs once, at the restart step.
TEST_F(CreateFrame, ACommandChosenWhileALineWaitsEndsItAndRunsOnce) {
    Run("command 40994\nclick active 1 1 0\ncommand 40996\nclick active 2 3 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<unsigned> history = core.HistoryBar();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], 40994u);
    EXPECT_EQ(history[1], 40996u);
    // The horizontal line through (2, 3), and nothing of the line that was cancelled.
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 1u);
}

// The family's position method survives a run with "MaintainMenuDefaults" on, except the relative
// methods; with it off every run starts with method 1.
TEST_F(CreateFrame, ThePositionMethodIsKeptOrResetAsTheSettingSays) {
    struct Case {
        bool maintain;
        int last, next;
    };
    const Case cases[] = {{true, 5, 5}, {true, 7, 0}, {true, 8, 0}, {false, 5, 0}};
    const bool saved = ZVWinApp::s_bMaintainDefaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maintain << " " << c.last);
        ZVWinApp::s_bMaintainDefaults = c.maintain;
        ZVLineCommands::s_twoPointsMethod = c.last;
        int seen = -1;
        wait.player = nullptr;
        wait.own.Add([&](ZVMainFrameCore&) {
            seen = ZVLineCommands::s_twoPointsMethod;
            core.PostEvent(EvBackup);
        });
        core.PostCommand(ZVLineCommands::kTwoPoints, 0);
        core.DrainQueue();
        EXPECT_EQ(seen, c.next);
    }
    ZVWinApp::s_bMaintainDefaults = saved;
}
