// The part controller: its table of ids and frame kinds, each kind's elements as a running
// command meets them, every way out leaving the frame as it was, and the update rules.
#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "services/ZVRes.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Kind = ZVPartController::Kind;

struct State {
    std::size_t status = 0, barStates = 0, masks = 0;
    unsigned long maskUsers = 0;
    const ZVLanguageCatalog* texts = nullptr;
    bool operator==(const State&) const = default;
};

class PartController : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        // The probes stand for the commands of these tests alone.
        ZVDocCommands::Uninstall();
        core.SetSolidsAbort([this](bool report) { (report ? solidsReported : solidsQuiet)++; });
    }
    void TearDown() override {
        for (unsigned id : probed) ZVPartController::WithdrawCommands(id, id);
        core.SetSolidsAbort({});
        ZVDocCommandFixture::TearDown();
    }
    State Now() {
        return {core.StatusDepth(), frame.Bar().SavedStates(), ZVSystemMask::Depth(), ZVUserMask::GetRefCount(),
                ZVRes::Current()};
    }
    // Registers a probe for `id`: it runs its body in the controller's frame, notes the state
    // inside, then does what `action` says.
    void Probe(unsigned id, std::function<void()> action = {}) {
        probed.push_back(id);
        ZVPartController::ProvideCommands(id, id, [this, action](ZVPartController& c, unsigned cmd) {
            (void)c.Run(cmd, [&] {
                ++runs;
                inside = Now();
                if (action) action();
            });
        });
    }

    std::vector<unsigned> probed;
    int runs = 0, solidsReported = 0, solidsQuiet = 0;
    State inside;
};

// The Part's table: one id of each kind with the kind's elements.
struct KindCase {
    Kind kind;
    unsigned id;
    bool lockGuard;
    ZVPartController::Restart restart;
    bool inputState, masks, status, solids;
};
using R = ZVPartController::Restart;
const KindCase kKinds[] = {
    {Kind::Full, 43652, false, R::Full, true, true, true, true},
    {Kind::Prompt, 43578, false, R::Short, true, true, true, false},
    {Kind::LockedPrompt, 43768, true, R::Short, true, true, true, true},
    {Kind::Dialog, 41442, false, R::None, true, false, true, false},
    {Kind::LockedDialog, 43663, true, R::None, true, false, true, true},
    {Kind::Control, 43731, false, R::None, false, false, true, false},
    {Kind::LockedControl, 57643, true, R::None, false, false, true, true},
};

}  // namespace

TEST(PartControllerTable, IsOrderedWithoutOverlapsAndNamesTheSettledIds) {
    const auto table = ZVPartController::Table();
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_LE(table[i].first, table[i].last);
        if (i > 0) {
            EXPECT_LT(table[i - 1].last, table[i].first) << table[i].first;
        }
    }
    const std::pair<unsigned, Kind> ids[] = {
        {41272, Kind::Full},          {41275, Kind::Full},         {43690, Kind::Prompt},
        {43586, Kind::Prompt},        {43587, Kind::Dialog},       {43591, Kind::Dialog},
        {43648, Kind::LockedPrompt},  {43657, Kind::LockedPrompt}, {43656, Kind::LockedDialog},
        {43554, Kind::Control},       {57644, Kind::LockedControl}, {0x465, Kind::Message},
    };
    for (const auto& [id, kind] : ids) {
        ASSERT_TRUE(ZVPartController::KindOf(id).has_value()) << id;
        EXPECT_EQ(*ZVPartController::KindOf(id), kind) << id;
    }
    // The database controller keeps 43745; ids between ranges belong to nobody.
    for (unsigned id : {43745u, 43552u, 43592u, 41446u, 57645u, 0u})
        EXPECT_FALSE(ZVPartController::KindOf(id).has_value()) << id;
    EXPECT_EQ(ZVPartController::DescriptionId(43554), 43553u);
    EXPECT_EQ(ZVPartController::DescriptionId(0x465), 43552u);
    EXPECT_EQ(ZVPartController::DescriptionId(43657), 43657u);
}

TEST(PartControllerTable, PartsMakeThePartControllerFirst) {
    ZVPartDoc::SetPartControllerClass(&ZVPartController::Create);
    ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
    {
        ZVPartDoc part;
        ASSERT_EQ(part.GetControllers().size(), 2u);
        EXPECT_NE(dynamic_cast<ZVPartController*>(part.GetControllers().front().get()), nullptr);
        EXPECT_EQ(part.GetControllers().front()->GetPartDoc(), &part);
        EXPECT_NE(dynamic_cast<ZVDBController*>(part.GetControllers().back().get()), nullptr);
    }
    ZVPartDoc::SetPartControllerClass(nullptr);
    ZVPartDoc::SetDatabaseControllerClass(nullptr);
}

TEST_F(PartController, EachKindHasTheElementsOfItsRow) {
    // The recorder's own comment lines.
    StartRecording();
    (void)Recorded();
    const std::size_t header = Comments().size();
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(testing::Message() << "command " << c.id);
        const ZVPartController::Elements e = ZVPartController::ElementsOf(c.kind);
        EXPECT_EQ(e.lockGuard, c.lockGuard);
        EXPECT_EQ(e.restart, c.restart);
        Probe(c.id);
        const State before = Now();
        const std::size_t queued = core.Queue().Size();

        // From a menu (step 0).
        StartRecording();
        runs = solidsReported = 0;
        ASSERT_TRUE(core.OnCommand(c.id, 0));
        switch (c.restart) {
            case R::Full:  // the cancel event, then the command at step 3
                EXPECT_EQ(runs, 0);
                EXPECT_EQ(core.Queue().Size(), queued + 2);
                break;
            case R::Short:  // only the command at step 3
                EXPECT_EQ(runs, 0);
                EXPECT_EQ(core.Queue().Size(), queued + 1);
                break;
            case R::None:
                EXPECT_EQ(runs, 1);
                EXPECT_EQ(core.Queue().Size(), queued);
                break;
        }
        // A re-post alone already checks the solids.
        if (c.restart != R::None) {
            EXPECT_EQ(solidsReported, c.solids ? 1 : 0);
        }
        core.DrainQueue();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(solidsReported, c.solids ? (c.restart != R::None ? 2 : 1) : 0);
        EXPECT_EQ(solidsQuiet, 0);

        EXPECT_EQ(inside.status, before.status + (c.status ? 1 : 0));
        EXPECT_EQ(inside.barStates, before.barStates + (c.inputState ? 1 : 0));
        EXPECT_EQ(inside.masks, before.masks + (c.masks ? 1 : 0));
        EXPECT_EQ(inside.maskUsers, before.maskUsers + (c.masks ? 1 : 0));
        ASSERT_FALSE(core.HistoryBar().empty());
        EXPECT_EQ(core.HistoryBar().back(), c.id);
        // The last user of the user's mask clears it.
        EXPECT_EQ(Recorded(), c.masks ? "MASKCLEAR\n\n" : "");
        EXPECT_EQ(Comments().size(), header + 1) << "the description is written once";
        EXPECT_EQ(Now(), before);

        // An accelerator (step 1): short restarts run at once.
        runs = 0;
        ASSERT_TRUE(core.OnCommand(c.id, 1));
        EXPECT_EQ(runs, c.restart == R::Full ? 0 : 1);
        core.DrainQueue();

        // The database locked: the guarded kinds do nothing at all, not even the solids check.
        runs = solidsReported = 0;
        {
            ZVDBLock lock;
            ASSERT_TRUE(core.OnCommand(c.id, ZVMainFrameCore::kRestartStep));
        }
        EXPECT_EQ(runs, c.lockGuard ? 0 : 1);
        if (c.lockGuard) {
            EXPECT_EQ(solidsReported, 0);
        }
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(PartController, TheMessageKindWritesItsDescriptionAndHistoryOnly) {
    StartRecording();
    (void)Recorded();
    const std::size_t header = Comments().size();
    StartRecording();
    Probe(ZVPartController::kColourMessage);
    const State before = Now();
    std::intptr_t colour = 0;
    ZVPartController::WithdrawCommands(0x465, 0x465);
    ZVPartController::ProvideCommands(0x465, 0x465, [&](ZVPartController& c, unsigned id) {
        (void)c.Run(id, [&] {
            ++runs;
            inside = Now();
            colour = c.MessageParam();
        });
    });
    std::intptr_t result = -1;
    // The part offers the window message to its controllers; this is the part's.
    ASSERT_TRUE(controller.OnWndMsg(0x465, 0, 12, &result));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(colour, 12);
    EXPECT_EQ(controller.MessageParam(), 0);
    EXPECT_EQ(inside.status, before.status);  // no status text
    EXPECT_EQ(inside.barStates, before.barStates);
    EXPECT_EQ(inside.masks, before.masks);
    // Its history entry is the colour well's, which the history bar keeps out as it keeps every
    // toolbar picker out.
    EXPECT_TRUE(core.HistoryBar().empty());
    EXPECT_EQ(Recorded(), "");
    EXPECT_EQ(Comments().size(), header + 1);
    EXPECT_EQ(Now(), before);
}

TEST_F(PartController, EveryWayOutLeavesTheFrameAsItWas) {
    struct Way {
        const char* what;
        int ending;  // 0 normal, -1 an exception, else the ending event
        std::size_t posted;
    };
    const Way ways[] = {
        {"normal end", 0, 0},           {"back up", EvBackup, 0}, {"escape", EvEscape, 1},
        {"cancel", EvCancel, 0},        {"close", EvClose, 1},    {"deactivate", EvDeactivate, 1},
        {"exception", -1, 0},
    };
    for (const KindCase& c : kKinds) {
        for (const Way& w : ways) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << ", " << w.what);
            ZVPartController::WithdrawCommands(c.id, c.id);
            Probe(c.id, [this, &c, &w] {
                if (w.ending < 0) throw std::runtime_error("in the middle of the command");
                if (w.ending > 0) ZVCommandChain::Leave(core, c.id, static_cast<Events>(w.ending));
            });
            const State before = Now();
            const std::size_t shown = boxes->Shown().size();
            const std::size_t queued = core.Queue().Size();
            solidsQuiet = 0;
            ASSERT_TRUE(core.OnCommand(c.id, ZVMainFrameCore::kRestartStep));
            EXPECT_EQ(Now(), before);
            EXPECT_EQ(core.Queue().Size(), queued + w.posted);
            EXPECT_EQ(boxes->Shown().size(), shown + (w.ending < 0 ? 1 : 0)) << "the exception told once";
            EXPECT_EQ(solidsQuiet, w.ending < 0 ? 1 : 0);
        }
    }
}

TEST_F(PartController, LayoutRuleCommandsAreDisabledInALayout) {
    for (unsigned id : {41906u, 43612u, 43553u, 43800u, 43578u}) Probe(id);
    for (bool layout : {false, true}) {
        doc->SetLayoutMode(layout);
        for (unsigned id : {41906u, 43612u, 43553u, 43800u}) {
            const ZVCmdUI ui = core.UpdateCommand(id);
            EXPECT_TRUE(ui.handled) << id;
            EXPECT_EQ(ui.enabled, !layout) << id;
        }
        EXPECT_TRUE(core.UpdateCommand(43578).enabled) << "no layout rule";
    }
    doc->SetLayoutMode(false);
    // An id without a handler is not answered by the controller.
    EXPECT_FALSE(controller.OnCmdMsg(43579, ZVCmdCode::Command, nullptr));
}
