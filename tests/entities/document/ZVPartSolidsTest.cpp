// The solids states of a part document: nesting, naming, abort and roll back, and the bodies
// following the document's undo and redo through the recorded state name.
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/solids/ZVPartSolids.h"
#include "entities/document/solids/ZVSolidUnits.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"
#include "services/ZVSolidsSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
ZVModellerShape Edge(double x) {
    auto made = ZVModellerEdgeMaker::Line(ZVCoord(0, 0, 0), ZVCoord(x, 0, 0));
    EXPECT_TRUE(made.ok());
    return std::move(made).value();
}

bool SameBodies(const std::vector<ZVModellerShape>& a, const std::vector<ZVModellerShape>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].IsSame(b[i])) return false;
    }
    return true;
}

class ZVPartSolidsTest : public ::testing::Test {
protected:
    void SetUp() override { ZVWinApp::Reset(); }
    void TearDown() override { ZVWinApp::Reset(); }

    // One operation that leaves `bodies` in the part.
    void Operation(const char* name, std::vector<ZVModellerShape> bodies, bool noteState = true) {
        ASSERT_EQ(solids_.BeginState(), 0);
        solids_.GetPart()->SetBodies(std::move(bodies));
        ASSERT_EQ(solids_.EndState(name, noteState, false), 0);
    }
    bool Shown(const std::string& number) const {
        for (const auto& box : boxes_->Shown()) {
            if (box.text.find(number) != std::string::npos) return true;
        }
        return false;
    }

    ZVTestHost host_;
    ZVHeadlessMessageBoxes* boxes_ = &host_.boxes;
    ZVPartDoc doc_;
    ZVPartSolids& solids_ = doc_.GetSolids();
    const ZVModellerShape a_ = Edge(1), b_ = Edge(2);
};

TEST_F(ZVPartSolidsTest, NestedStatesMakeOneStateNamedByTheOuterEnd) {
    ASSERT_EQ(solids_.BeginState(), 0);
    ASSERT_NE(solids_.GetPart(), nullptr);  // the first state makes the part
    const std::string init = solids_.GetAcisStateName();
    EXPECT_EQ(init.rfind("Init", 0), 0u) << init;
    ASSERT_EQ(solids_.BeginState(), 0);
    EXPECT_EQ(solids_.GetDepth(), 2);
    solids_.GetPart()->SetBodies({a_});
    ASSERT_EQ(solids_.EndState("Inner", false, false), 0);
    EXPECT_EQ(solids_.GetAcisStateName(), init);  // nothing noted yet
    ASSERT_EQ(solids_.EndState("Extrude", false, false), 0);
    EXPECT_EQ(solids_.GetDepth(), 0);
    const std::string named = solids_.GetAcisStateName();
    EXPECT_EQ(named.rfind("Extrude", 0), 0u) << named;
    EXPECT_EQ(named, solids_.GetPart()->CurrentStateName());
    // One state between: rolling back to the first state is a single step.
    auto rolled = solids_.GetPart()->RollToState(init);
    ASSERT_TRUE(rolled.ok());
    EXPECT_EQ(rolled.value(), -1);
}

TEST_F(ZVPartSolidsTest, UnbalancedEndOrAbortIsReportedAndResetsTheDepth) {
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "end");
        boxes_->Clear();
        EXPECT_EQ(abort ? solids_.AbortState() : solids_.EndState("X", false, false), -1);
        EXPECT_TRUE(Shown("4374"));
        EXPECT_EQ(solids_.GetDepth(), 0);
    }
}

TEST_F(ZVPartSolidsTest, AbortBringsBackTheRecordedBodies) {
    Operation("Add", {a_});
    const std::string recorded = solids_.GetAcisStateName();
    ASSERT_EQ(solids_.BeginState(), 0);
    ASSERT_EQ(solids_.BeginState(), 0);
    solids_.GetPart()->SetBodies({a_, b_});
    EXPECT_EQ(solids_.AbortState(), 0);  // inner: nothing rolls yet
    EXPECT_EQ(solids_.GetPart()->Bodies().size(), 2u);
    EXPECT_EQ(solids_.AbortState(), 0);
    EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {a_}));
    EXPECT_EQ(solids_.GetAcisStateName(), recorded);
    EXPECT_EQ(solids_.GetPart()->CurrentStateName(), recorded);
}

TEST_F(ZVPartSolidsTest, AnExceptionAbortsTheWholeNesting) {
    Operation("Add", {a_});
    for (bool commandEndedNormally : {false, true}) {
        SCOPED_TRACE(commandEndedNormally);
        boxes_->Clear();
        ASSERT_EQ(solids_.BeginState(), 0);
        ASSERT_EQ(solids_.BeginState(), 0);
        solids_.GetPart()->SetBodies({b_});
        solids_.AbortOpenState(commandEndedNormally);
        EXPECT_EQ(solids_.GetDepth(), 0);
        EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {a_}));
        EXPECT_EQ(Shown("11102"), commandEndedNormally);
    }
}

TEST_F(ZVPartSolidsTest, BodiesFollowTheDocumentsUndoAndRedo) {
    Operation("Add", {a_});
    Operation("Add", {a_, b_});
    ASSERT_TRUE(doc_.Undo());
    EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {a_}));
    EXPECT_EQ(solids_.GetPart()->CurrentStateName(), solids_.GetAcisStateName());
    EXPECT_FALSE(solids_.SyncToDatabase());  // already there
    ASSERT_TRUE(doc_.Redo());
    EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {a_, b_}));
    // While a state is open the bodies are the operation's: nothing rolls under it.
    ASSERT_EQ(solids_.BeginState(), 0);
    solids_.GetPart()->SetBodies({b_});
    ASSERT_TRUE(doc_.Undo());
    EXPECT_FALSE(solids_.SyncToDatabase());
    EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {b_}));
    solids_.AbortOpenState(false);
}

TEST_F(ZVPartSolidsTest, APurgedUndoLeavesNoStepBehindTheNewState) {
    Operation("Add", {a_});
    doc_.PurgeUndo(true);
    EXPECT_FALSE(doc_.CanUndoRedo(true));
    EXPECT_EQ(solids_.GetAcisStateName().rfind("SolidsPurgeUndo", 0), 0u);
    EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {a_}));
}

TEST_F(ZVPartSolidsTest, RollingWhileAStateIsOpenWarnsAndStillRolls) {
    Operation("Add", {a_});
    const std::string first = solids_.GetAcisStateName();
    Operation("Add", {b_});
    ASSERT_EQ(solids_.BeginState(), 0);
    EXPECT_EQ(solids_.RollToState(first, true), 0);
    EXPECT_TRUE(Shown("4373"));
    EXPECT_TRUE(SameBodies(solids_.GetPart()->Bodies(), {a_}));
    EXPECT_EQ(solids_.GetAcisStateName(), first);
    solids_.AbortOpenState(false);

    boxes_->Clear();
    EXPECT_EQ(solids_.RollToState("NoSuchState", true), -1);
    EXPECT_TRUE(Shown("api_part_roll_to_state"));
    EXPECT_EQ(solids_.GetAcisStateName(), first);
}

// The windows hear from the solids through the host: a redraw when an operation asks for one or a
// roll changed the bodies, and a beep after a state that lasted longer than the set limit (a
// warning for one that ended, a plain one for one aborted), none while beeping is off.
TEST_F(ZVPartSolidsTest, TheHostRedrawsWhenBodiesChangeAndBeepsAfterLongStates) {
    ZVScratchFolder dir;
    host_.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", "");
    ASSERT_TRUE(host_.settings->PutInt("Solids", "nBeepSeconds", 0, 60));  // every state lasts too long
    (void)ZVSolidsSettings::LoadCfgVars();
    ASSERT_EQ(solids_.BeginState(), 0);
    solids_.GetPart()->SetBodies({a_});
    ASSERT_EQ(solids_.EndState("Add", true, true), 0);
    const std::string first = solids_.GetAcisStateName();
    EXPECT_EQ(host_.redrawn, std::vector<const ZVPartDoc*>{&doc_});
    Operation("Add", {b_});  // no redraw asked for
    EXPECT_EQ(host_.redrawn.size(), 1u);
    ASSERT_EQ(solids_.RollToState(first, true), 0);
    EXPECT_EQ(host_.redrawn.size(), 2u);
    ASSERT_EQ(solids_.RollToState(first, true), 0);  // already there: nothing to draw again
    EXPECT_EQ(host_.redrawn.size(), 2u);
    ASSERT_EQ(solids_.BeginState(), 0);
    ASSERT_EQ(solids_.AbortState(), 0);
    EXPECT_EQ(host_.beeps, (std::vector<unsigned>{ZVMB::IconWarning, ZVMB::IconWarning, 0}));

    ASSERT_TRUE(host_.settings->PutBool("Solids", "bBeep", false, true));
    (void)ZVSolidsSettings::LoadCfgVars();
    Operation("Add", {a_});
    EXPECT_EQ(host_.beeps.size(), 3u);
}

TEST_F(ZVPartSolidsTest, DestroyingThePartClosesItsStates) {
    EXPECT_EQ(solids_.DestroyPart(), -1);  // none yet
    Operation("Add", {a_});
    ASSERT_EQ(solids_.BeginState(), 0);
    EXPECT_EQ(solids_.DestroyPart(), 0);
    EXPECT_EQ(solids_.GetPart(), nullptr);
    EXPECT_EQ(solids_.GetDepth(), 0);
}
}  // namespace

// Lengths between the part's units and inches by the rounded factors; without a part, and in custom
// units, as they are.
TEST_F(ZVPartSolidsTest, LengthsGoBetweenThePartsUnitsAndInchesByRoundedFactors) {
    struct Case {
        unsigned char units;
        double toInch, fromInch;  // of 2
    } cases[] = {{0, 2, 2}, {1, 0.08, 50}, {2, 20, 0.2}, {3, 0.8, 5}, {4, 80, 0.05}, {5, 80, 0.05}, {9, 2, 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(doc_.GetDatabase()->SetUnits(c.units), 0) << int(c.units);
        EXPECT_DOUBLE_EQ(CurrentUnitToInch(&doc_, 2), c.toInch) << int(c.units);
        EXPECT_DOUBLE_EQ(InchToCurrentUnit(&doc_, 2), c.fromInch) << int(c.units);
    }
    EXPECT_DOUBLE_EQ(CurrentUnitToInch(nullptr, 2), 2);
    EXPECT_DOUBLE_EQ(InchToCurrentUnit(nullptr, 2), 2);
}
