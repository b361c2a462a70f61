// The symbol placing loop and its coordinate dimension member: when each member's sheet comes back,
// the pick of a placed symbol to edit or move, and the coordinate dimension command played by input
// scripts with a stand-in sheet.
#include "app/commands/ZVMask.h"
#include "create/dimensions/ZVCoordDimCommand.h"
#include "create/symbols/ZVEditMoveSelect.h"
#include "create/detail/ZVCreateFrame.h"
#include "create/detail/ZVSymbolLoop.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVWinApp.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "display/ZVDisplayDB.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using zv_create::ShowState;
using zv_create::SymbolMember;

constexpr double kLoopTol = 1e-9;

// When the sheet is shown again: every member against the same states.
TEST(SymbolLoop, ShowRuleOfEveryMember) {
    const ShowState fresh{};                                 // nothing placed yet
    const ShowState placedNoRepeat{true, false, 0, true};    // placed, repeat off
    const ShowState placedRepeat{true, true, 0, true};       // placed, repeat on
    const ShowState backedUp{true, false, 13, true};         // placed, repeat off, backed up
    const ShowState flagOff{false, false, 0, false};         // the datum's flag down
    struct Case {
        SymbolMember member;
        unsigned id;
        int mask;
        bool fresh, placedNoRepeat, placedRepeat, backedUp, flagOff;
    };
    const Case cases[] = {
        {SymbolMember::Balloon, 41417, 18, true, false, true, false, true},
        {SymbolMember::CoordinateDim, 41360, 17, true, true, true, true, true},
        {SymbolMember::Datum, 41397, 20, true, true, true, true, false},
        {SymbolMember::DatumTarget, 41399, 21, true, false, true, true, true},
        {SymbolMember::PointTarget, 41396, 29, true, false, true, false, true},
        {SymbolMember::GeoTol, 41394, 23, true, false, true, true, true},
        {SymbolMember::SurfaceTexture, 41395, 28, true, false, true, false, true},
        {SymbolMember::Welding, 41398, 31, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.id);
        EXPECT_EQ(zv_create::Row(c.member).id, c.id);
        EXPECT_EQ(static_cast<int>(zv_create::Row(c.member).mask), c.mask);
        EXPECT_EQ(zv_create::ShowSheet(c.member, fresh), c.fresh);
        EXPECT_EQ(zv_create::ShowSheet(c.member, placedNoRepeat), c.placedNoRepeat);
        EXPECT_EQ(zv_create::ShowSheet(c.member, placedRepeat), c.placedRepeat);
        EXPECT_EQ(zv_create::ShowSheet(c.member, backedUp), c.backedUp);
        EXPECT_EQ(zv_create::ShowSheet(c.member, flagOff), c.flagOff);
    }
}

// A stand-in sheet: the answers it gives in turn (Cancel when they run out), the point option and
// a level; it counts its showings and can change the template when shown.
struct FakeSheet final : ZVCoordDimSheetPort {
    std::deque<int>* answers = nullptr;
    int* shown = nullptr;
    bool point = false;
    ZVLevel* level = nullptr;
    ZVCoordinateDim* templ = nullptr;
    std::vector<ZVCoordinateDim*>* seen = nullptr;

    int Show() override {
        ++*shown;
        seen->push_back(templ);
        if (answers->empty()) return 2;
        const int a = answers->front();
        answers->pop_front();
        return a;
    }
    bool Point() const override { return point; }
    ZVLevel* Level() override { return level; }
};

class CoordDimCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVWinApp::s_nDimAssociativity = 2;
        ZVCoordDimCommand::s_method = 0;
        ZVCoordDimCommand::SetSheetFactory([this](ZVPartDoc&, ZVCoordinateDim& templ) {
            auto sheet = std::make_unique<FakeSheet>();
            sheet->answers = &answers;
            sheet->shown = &shown;
            sheet->point = point;
            sheet->templ = &templ;
            sheet->seen = &seen;
            templ.SetShrink(0.25);  // as a sheet's page would
            return std::unique_ptr<ZVCoordDimSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVCoordDimCommand::SetSheetFactory(nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::CoordinateDimension, nullptr);
        ZVWinApp::s_nDimAssociativity = 0;
        ZVCreateFixture::TearDown();
    }
    template <typename T>
    std::vector<T*> Made() {
        std::vector<T*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }

    std::deque<int> answers;
    int shown = 0;
    bool point = false;
    std::vector<ZVCoordinateDim*> seen;  // the template of every showing
};

// One origin serves every dimension after it; backing up from the next position asks a new origin,
// backing up again shows the sheet (Cancel there ends). Each dimension is one undo step and takes
// the sheet's shrink.
TEST_F(CoordDimCommand, DimensionsMeasureFromOneOriginUntilTheUserBacksUp) {
    answers = {1};
    Run("command 41360\nclick active 10 10 0\n"
        "click active 12 11 0\nclick active 13 13 0\n"
        "click active 14 9 0\nclick active 15 8 0\n"
        "backup\nclick active 20 20 0\nclick active 21 22 0\nclick active 23 23 0\n"
        "backup\nbackup\n");
    EXPECT_EQ(shown, 2);  // OK, then Cancel after the back-ups
    const std::vector<ZVCoordinateDim*> dims = Made<ZVCoordinateDim>();
    ASSERT_EQ(dims.size(), 3u);
    const ZVCoord origins[] = {{10, 10, 0}, {10, 10, 0}, {20, 20, 0}};
    const ZVCoord offsets[] = {{2, 1, 0}, {4, -1, 0}, {1, 2, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT((dims[i]->GetOriginCoord() - origins[i]).Magnitude(), kLoopTol);
        EXPECT_LT((dims[i]->GetDimensionCoord() - origins[i] - offsets[i]).Magnitude(), kLoopTol);
        EXPECT_EQ(dims[i]->GetShrink(), 0.25);
        EXPECT_NE(dims[i]->GetOriginLoc(), nullptr);
    }
    // Every dimension keeps its own origin.
    EXPECT_NE(dims[0]->GetOriginLoc(), dims[1]->GetOriginLoc());
    EXPECT_EQ(dims[1]->GetOriginLoc()->Parent(), dims[1]);
    EXPECT_TRUE(Made<ZVPoint>().empty());
    EXPECT_EQ(UndoSteps(*doc), 3);
}

// Cancel in the first sheet leaves the part as it was; a text prompt left by escape leaves no
// dimension behind.
TEST_F(CoordDimCommand, NothingReachesThePartWithoutAPlacedText) {
    answers = {};
    Run("command 41360\n");
    EXPECT_EQ(shown, 1);
    answers = {1};
    Run("command 41360\nclick active 10 10 0\nclick active 12 11 0\nescape\n");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Entities(), before);
    EXPECT_EQ(UndoSteps(*doc), 0);
}

// Without free dimensions a position on no entity is refused (866) and asked again. The point option
// skips that check and puts a point at every dimensioned position; a dimension that refuses the free
// position then ends the command with nothing of it left in the part.
TEST_F(CoordDimCommand, FreePositionsOnlyWithThePointOption) {
    ZVWinApp::s_nDimAssociativity = 0;
    answers = {1};
    Run("command 41360\nclick active 10 10 0\nclick active 12 11 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVCoordDimCommand::kBadLocation)});
    EXPECT_TRUE(Made<ZVCoordinateDim>().empty());

    point = true;
    answers = {1};
    Run("command 41360\nclick active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\n");
    EXPECT_EQ(Messages().size(), 2u) << "the refusal is told";
    EXPECT_EQ(Entities(), before);

    ZVWinApp::s_nDimAssociativity = 2;
    answers = {1};
    Run("command 41360\nclick active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\n"
        "click active 14 9 0\nclick active 15 8 0\nescape\n");
    ASSERT_EQ(Made<ZVCoordinateDim>().size(), 2u);
    const std::vector<ZVPoint*> points = Made<ZVPoint>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_LT((points[0]->GetWorldCoord() - ZVCoord(12, 11, 0)).Magnitude(), kLoopTol);
    EXPECT_LT((points[1]->GetWorldCoord() - ZVCoord(14, 9, 0)).Magnitude(), kLoopTol);
    EXPECT_EQ(UndoSteps(*doc), 2) << "a dimension and its point are one step";
}

// A dimension whose construction refuses its position (no free dimensions, the point option on)
// ends the whole command: the frame tells the failure once, the sheet is not shown again, the
// clicks after it reach no prompt, and the part, its undo steps and the display are as before.
TEST_F(CoordDimCommand, ARefusedConstructionEndsTheCommandAndLeavesThePartAsItWas) {
    ZVWinApp::s_nDimAssociativity = 0;
    point = true;
    answers = {1, 1};
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::string tree = db.Dump(db.RootKey());
    const std::size_t status = core.StatusDepth(), masks = ZVSystemMask::Depth();
    const auto freeLocations = [this] {
        std::size_t n = 0;
        for (GAtom* atom : doc->GetGDoc().live_atoms())
            if (auto* loc = dynamic_cast<ZVLocation*>(atom); loc && !loc->Parent()) ++n;
        return n;
    };
    const std::size_t locations = freeLocations();
    StartRecording();
    Run("command 41360\nclick active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\n"
        "click active 14 9 0\n");
    const std::string recorded = Recorded();
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(388)});
    EXPECT_EQ(shown, 1) << "the command went on after the refusal";
    EXPECT_EQ(Player()->RunOutEscapes(), 0) << "a prompt still waited";
    EXPECT_EQ(Entities(), before);
    EXPECT_TRUE(Made<ZVPoint>().empty()) << "the point of the refused dimension stayed";
    EXPECT_EQ(freeLocations(), locations) << "the picks stayed in the part";
    EXPECT_EQ(UndoSteps(*doc), 0);
    EXPECT_EQ(core.StatusDepth(), status);
    EXPECT_EQ(ZVSystemMask::Depth(), masks);
    EXPECT_EQ(db.Dump(db.RootKey()), tree) << "a marker was left behind";
    EXPECT_EQ(recorded.find("NoteState"), std::string::npos) << recorded;
}

// The loop's order: Move repeats until the pick is backed out of, then the sheet; Edit returns to the
// sheet after one edit; a back-up from the position steps returns to the sheet; an ending leaves.
TEST_F(CoordDimCommand, TheLoopGoesBackToTheSheetAsEachBranchEnds) {
    struct Case {
        const char* what;
        std::vector<int> sheets;     // the sheet's answers in turn
        std::vector<Events> picks;   // what edit, move or the position steps answer in turn
        std::string trail;           // what ran: s sheet, e edit, m move, p position steps
    };
    const Case cases[] = {
        {"moves", {1024, 2}, {EvNone, EvNone, EvBackup}, "smmms"},
        {"edit", {1023, 2}, {EvNone}, "ses"},
        {"edit backed out", {1023, 2}, {EvBackup}, "ses"},
        {"placing backed out", {1, 2}, {EvBackup}, "sps"},
        // With its repeat option off the balloon's sheet does not come back after a placement.
        {"placed, then escape", {1, 1}, {EvNone, EvEscape}, "spp"},
        {"escape in a move", {1024}, {EvEscape}, "sm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string trail;
        std::size_t sheet = 0, pick = 0;
        const auto next = [&]() { return pick < c.picks.size() ? c.picks[pick++] : EvEscape; };
        zv_create::SymbolHooks hooks;
        hooks.sheet = [&] {
            trail += 's';
            return sheet < c.sheets.size() ? c.sheets[sheet++] : 2;
        };
        hooks.edit = [&](ZVMaskTypes, unsigned) {
            trail += 'e';
            return next();
        };
        hooks.move = [&](ZVMaskTypes, unsigned) {
            trail += 'm';
            return next();
        };
        hooks.place = [&](bool& placed) {
            trail += 'p';
            const Events r = next();
            placed = r == EvNone;
            return r;
        };
        // Run as a command of its own, the balloon's id standing in.
        static zv_create::SymbolHooks* running = nullptr;
        running = &hooks;
        zv_create::Provide({41417}, [](ZVDBController& controller, unsigned id) {
            (void)zv_create::Run(controller, id, [](zv_create::Command& cmd) {
                zv_create::RunSymbolLoop(cmd, SymbolMember::Balloon, *running);
            });
        });
        Run("command 41417\n");
        zv_create::Withdraw({41417});
        EXPECT_EQ(trail, c.trail);
    }
}

// Edit in the sheet: a pick of nothing and a back-up bring the same sheet back; a picked dimension
// opens its own sheet, whose cancel leaves it as it was and offers the pick again, whose OK keeps
// the change as one undo step.
TEST_F(CoordDimCommand, EditFromTheSheetEditsAPlacedDimension) {
    answers = {1};
    Run("command 41360\nclick active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\nescape\n");
    ASSERT_EQ(Made<ZVCoordinateDim>().size(), 1u);
    ZVCoordinateDim* dim = Made<ZVCoordinateDim>()[0];
    doc->PurgeUndo(true);

    static int edits = 0;
    edits = 0;
    ZVTextEdit::Register(ZVTextEdit::Sheet::CoordinateDimension, [](ZVEntity& e) {
        auto& d = dynamic_cast<ZVCoordinateDim&>(e);
        d.SetShrink(0.5);
        return ++edits == 2;  // cancel, then OK
    });
    shown = 0;
    answers = {1023, 1023};
    seen.clear();
    // Edit, a pick on nothing, back-up: the same sheet again, its template as it was.
    Run("command 41360\nclick active 30 30 0\nbackup\n");
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(dim->GetShrink(), 0.25);

    // Edit, the dimension at its dimensioned position: cancelled once (unchanged), then OK.
    shown = 0;
    answers = {1023};
    Run("command 41360\nclick active 12 11 0\nclick active 12 11 0\n");
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(dim->GetShrink(), 0.5);
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(dim->GetShrink(), 0.25);
}

// EditSelect and MoveSelect pick only the kind asked for; an edit the user cancels offers the pick
// again, and one that ends with OK ends the pick with 0.
TEST_F(CoordDimCommand, EditSelectPicksOneKindAndRepeatsAfterCancel) {
    static int sheets = 0;
    sheets = 0;
    ZVEntityEditSheet::SetRunner([](ZVEntity&, ZVPropertyPage*, bool) { return ++sheets == 2; });
    // The point at (-5, -3) is no line: passed over; the line through (1, 1) twice.
    Play("click active -5 -3 0\nclick active 1 1 0\nclick active 1 1 0\n");
    EXPECT_EQ(EditSelect(*doc, static_cast<ZVMaskTypes>(2), 10870), static_cast<Events>(0));
    EXPECT_EQ(sheets, 2);
    Play("backup\n");
    EXPECT_EQ(EditSelect(*doc, static_cast<ZVMaskTypes>(2), 10870), EvBackup);
    EXPECT_EQ(sheets, 2);
    ZVEntityEditSheet::SetRunner(nullptr);
}

}  // namespace
