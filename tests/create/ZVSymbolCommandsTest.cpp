// The symbol placing commands beyond the coordinate dimension, played by input scripts with
// stand-in sheets: what each placement makes, when the sheet comes back, what a run records and
// what its replay rebuilds (nothing: the symbols have no macro form).
#include "create/ZVBalloonCommand.h"
#include "create/ZVBalloonNumber.h"
#include "entities/dimensions/ZVBalloon.h"
#include "create/ZVTargetCommand.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/text/ZVNote.h"
#include "display/ZVFontManager.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

// The point target sheet's stand-in: the answers it gives in turn (Cancel when they run out), its
// repeat option, and a type and diameter it puts into the template when first shown.
struct FakeTargetSheet final : ZVTargetSheetPort {
    std::deque<int>* answers = nullptr;
    int* shown = nullptr;
    bool repeat = false;
    ZVTarget* templ = nullptr;

    int Show() override {
        if (++*shown == 1) {
            templ->SetType(ZVTarget::Quad);
            (void)templ->SetDiameter(0.5);
        }
        if (answers->empty()) return 2;
        const int a = answers->front();
        answers->pop_front();
        return a;
    }
    bool Repeat() const override { return repeat; }
    ZVLevel* Level() override { return nullptr; }
};

class TargetCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVTargetCommand::s_method = 0;
        ZVTargetCommand::SetSheetFactory([this](ZVPartDoc&, ZVTarget& templ) {
            auto sheet = std::make_unique<FakeTargetSheet>();
            sheet->answers = &answers;
            sheet->shown = &shown;
            sheet->repeat = repeat;
            sheet->templ = &templ;
            return std::unique_ptr<ZVTargetSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVTargetCommand::SetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVTarget*> Targets() {
        std::vector<ZVTarget*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<ZVTarget*>(e)) out.push_back(t);
        return out;
    }
    // Where the target sits: its own origin in the world.
    static ZVCoord At(const ZVTarget& t) {
        ZVCoord p(0, 0, 0);
        t.ToWorld(p);
        return p;
    }

    std::deque<int> answers;
    int shown = 0;
    bool repeat = false;
};

// Each position places a copy of the sheet's template; the sheet comes back after a placement
// only with its repeat option on, else only after a back-up from the position.
TEST_F(TargetCommand, EachPositionPlacesTheSheetsTargetAndTheSheetComesBackAsItsRepeatSays) {
    const std::string script = "command 41396\nclick active 1 1 0\nclick active 2 3 0\nbackup\n";
    struct Case {
        bool repeat;
        std::deque<int> answers;
        int shown;
    };
    for (const Case& c : {Case{false, {1}, 2}, Case{true, {1, 1, 1}, 4}}) {
        SCOPED_TRACE(c.repeat ? "repeat" : "no repeat");
        repeat = c.repeat;
        answers = c.answers;
        shown = 0;
        Run(script);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(shown, c.shown);
        const std::vector<ZVTarget*> targets = Targets();
        ASSERT_EQ(targets.size(), 2u);
        const ZVCoord where[] = {{1, 1, 0}, {2, 3, 0}};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(targets[i]->GetType(), ZVTarget::Quad);
            EXPECT_EQ(targets[i]->GetDiameter(), 0.5);
            EXPECT_LT((At(*targets[i]) - where[i]).Magnitude(), kTol);
            EXPECT_EQ(targets[i]->Parent(), level);
        }
        EXPECT_NE(targets[0], targets[1]);
        EXPECT_EQ(UndoSteps(*doc), 2) << "one step per target";
        EXPECT_EQ(Entities(), before);
    }
}

// Leaving at the position, by escape or by backing up to a cancelled sheet, leaves the part as it
// was: no template and no unplaced copy.
TEST_F(TargetCommand, LeavingBeforeAPositionLeavesNothing) {
    for (const char* script : {"command 41396\nescape\n", "command 41396\nbackup\n"}) {
        SCOPED_TRACE(script);
        answers = {1};
        shown = 0;
        Run(script);
        EXPECT_EQ(Entities(), before);
        EXPECT_EQ(UndoSteps(*doc), 0);
    }
}

// The recording holds each position under "loc"; its replay, in both recording modes, runs
// through and places no target.
TEST_F(TargetCommand, TheRecordingHoldsThePositionsAndItsReplayPlacesNothing) {
    const std::string clicks = "click active 1 1 0\nclick active 2 3 0\n";
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input mode" : "literal mode");
        answers = {1};
        StartRecording(inputMode);
        Run("command 41396\n" + clicks + "escape\n");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        ASSERT_EQ(Targets().size(), 2u);
        std::size_t named = 0;
        for (std::size_t at = recorded.find("HLOCATION loc\n"); at != std::string::npos;
             at = recorded.find("HLOCATION loc\n", at + 1))
            ++named;
        EXPECT_EQ(named, 2u);
        (void)UndoSteps(*doc);
        ASSERT_EQ(Entities(), before);
        ReplayHere(recorded, clicks);
        EXPECT_EQ(Entities(), before);
    }
}

// The balloon number steps on as decimal text: leading zeros hold the width, which may grow, a
// text without digits gains the step, a run longer than any integer steps without overflow, and a
// step below zero stops at zero.
TEST(BalloonNumber, TheTrailingDigitsStepOnAsDecimalText) {
    struct Case {
        const char* text;
        int increment;
        const char* next;
    };
    const Case cases[] = {
        {"7", 1, "8"},
        {"9", 1, "10"},
        {"A09", 1, "A10"},
        {"007", 1, "008"},
        {"99", 1, "100"},
        {"099", 1, "100"},
        {"B", 1, "B1"},
        {"", 1, "1"},
        {"10", 5, "15"},
        {"12", 0, "12"},
        {"X1Y", 2, "X1Y2"},
        {"99999999999999999999999999", 1, "100000000000000000000000000"},
        {"A4294967295", 1, "A4294967296"},
        {"7", INT_MAX, "2147483654"},
        {"10", -3, "07"},
        {"3", -3, "0"},
        {"2", -3, "2"},
        {"5", INT_MIN, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" + " << c.increment);
        EXPECT_EQ(NextBalloonText(c.text, c.increment), c.next);
    }
}

// The balloon sheet's stand-in: OK with the given leader type, then Cancel.
struct FakeBalloonSheet final : ZVBalloonSheetPort {
    int leaderType = 0;
    int* shown = nullptr;
    ZVBalloon* templ = nullptr;
    int Show() override {
        if (++*shown > 1) return 2;
        templ->SetLeaderType(static_cast<unsigned char>(leaderType));
        return 1;
    }
    bool Repeat() const override { return false; }
    ZVLevel* Level() override { return nullptr; }
};

class BalloonCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVBalloonCommand::s_method = 0;
        ZVBalloonCommand::SetSheetFactory([this](ZVPartDoc&, ZVBalloon& templ) {
            auto sheet = std::make_unique<FakeBalloonSheet>();
            sheet->leaderType = leaderType;
            sheet->shown = &shown;
            sheet->templ = &templ;
            return std::unique_ptr<ZVBalloonSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVBalloonCommand::SetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVBalloon*> Balloons() {
        std::vector<ZVBalloon*> out;
        for (ZVEntity* e : Built())
            if (auto* b = dynamic_cast<ZVBalloon*>(e)) out.push_back(b);
        return out;
    }
    int leaderType = 0;
    int shown = 0;
};

// Leader type 0 asks the position only; type 1 a leader point first; type 4 further leaders until
// back-up, each its own undo step. Each balloon numbers the next; backing up to the sheet (which
// the stand-in cancels) ends the command.
TEST_F(BalloonCommand, LeaderTypesAskTheirPointsAndBalloonsNumberThemselves) {
    ZVWinApp::PutSetting("Detail", "BalloonText", std::string("A9"), std::string("1"));
    struct Case {
        int leaderType;
        std::string script;
        std::size_t balloons, leaders;
        int steps;
    };
    const Case cases[] = {
        {0, "click active 1 1 0\nclick active 2 2 0\nbackup\n", 2, 0, 2},
        {1, "click active 0 0 0\nclick active 3 3 0\nclick active 0 1 0\nbackup\nbackup\n", 1, 1, 1},
        {4, "click active 0 0 0\nclick active 3 3 0\nclick active 1 0 0\nclick active 2 0 0\nbackup\nbackup\n", 1,
         3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaderType);
        leaderType = c.leaderType;
        shown = 0;
        ZVWinApp::PutSetting("Detail", "BalloonText", std::string("A9"), std::string("1"));
        Run("command 41417\n" + c.script);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(shown, 2);
        const std::vector<ZVBalloon*> balloons = Balloons();
        ASSERT_EQ(balloons.size(), c.balloons);
        EXPECT_EQ(static_cast<std::string>(balloons[0]->GetPrimaryText()), "A9");
        if (c.balloons > 1) EXPECT_EQ(static_cast<std::string>(balloons[1]->GetPrimaryText()), "A10");
        EXPECT_EQ(balloons[0]->GetNumLeaders(), c.leaders);
        EXPECT_EQ(UndoSteps(*doc), c.steps);
        EXPECT_EQ(Entities(), before);
    }
}

// Only the leader point is recorded, as "loc"; the replay, in both recording modes, runs through
// and places no balloon.
TEST_F(BalloonCommand, TheRecordingHoldsTheLeaderPointAndItsReplayPlacesNothing) {
    leaderType = 1;
    const std::string clicks = "click active 0 0 0\nclick active 3 3 0\n";
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input mode" : "literal mode");
        shown = 0;
        StartRecording(inputMode);
        Run("command 41417\n" + clicks + "escape\n");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        ASSERT_EQ(Balloons().size(), 1u);
        std::size_t named = 0;
        for (std::size_t at = recorded.find("HLOCATION "); at != std::string::npos;
             at = recorded.find("HLOCATION ", at + 1))
            ++named;
        EXPECT_EQ(named, 1u);
        EXPECT_NE(recorded.find("HLOCATION loc\n"), std::string::npos);
        (void)UndoSteps(*doc);
        ASSERT_EQ(Entities(), before);
        ReplayHere(recorded, clicks);
        EXPECT_EQ(Entities(), before);
    }
}

// A stacked balloon asks for the text it stacks against; a pick that is no text is asked again. It
// follows the text on the side it was picked, without leaders, on the level, as one undo step,
// and numbers the next; back-up from the pick returns to the sheet.
TEST_F(BalloonCommand, AStackedBalloonFollowsThePickedTextOnTheLevel) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    ZVNoteAttrib a;
    doc->HandleNoteAttrib(a, nullptr, true);
    ZVMatrix m;
    m.TranslateTo(ZVCoord(6, -7, 0));
    auto* note = store().create<ZVNote>(nullptr, a, m, zv_string("N1"), nullptr, nullptr);
    level->add_entity(note);
    doc->PurgeUndo(true);
    before = Entities();
    ZVCoord lo, hi;
    ASSERT_EQ(note->BBox(lo, hi, nullptr, nullptr), 0);
    const ZVCoord middle = (lo + hi) * 0.5;
    // Above the note's box: the balloon stacks on top.
    const std::string onTop = "click active " + std::to_string(middle.x()) + " " +
                              std::to_string(hi.y() - (hi.y() - lo.y()) * 0.05) + " 0\n";
    ZVWinApp::PutSetting("Detail", "BalloonText", std::string("7"), std::string("1"));
    leaderType = 3;
    // LineA first (no text: asked again), then the note; then back-up from the next pick.
    Run("command 41417\nclick active 1 1 0\n" + onTop + "backup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(shown, 2) << "back-up returns to the sheet, which the stand-in then cancels";
    const std::vector<ZVBalloon*> balloons = Balloons();
    ASSERT_EQ(balloons.size(), 1u);
    ZVBalloon* b = balloons[0];
    EXPECT_EQ(b->GetLevel(), level);
    EXPECT_EQ(b->GetNumLeaders(), 0u);
    EXPECT_EQ(static_cast<std::string>(b->GetPrimaryText()), "7");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "BalloonText", std::string()), "8");
    EXPECT_EQ(b->GetStackingAlign(), 1) << "picked near the top of the note";
    const auto* loc = dynamic_cast<const ZVEntityLoc*>(b->GetBaseLoc());
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->GetEntity().get(), note);
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(Entities(), before);
    ZVFontManager::Terminate();
}

}  // namespace
