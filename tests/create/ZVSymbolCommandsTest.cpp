// The symbol placing commands beyond the coordinate dimension, played by input scripts with
// stand-in sheets: what each placement makes, when the sheet comes back, what a run records and
// what its replay rebuilds (nothing for the symbols without a macro form; the feature control
// frame comes back whole).
#include "create/symbols/ZVBalloonCommand.h"
#include "create/symbols/ZVDatumCommands.h"
#include "create/symbols/ZVGeoTolCommand.h"
#include "create/symbols/ZVWeldingCommand.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "create/symbols/ZVSurfaceTextureCommand.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/curves/ZVLine.h"
#include "core/ZVMath.h"
#include "platform/objstore/ZVStore.h"
#include "entities/annotations/ZVFeatureControlFrame.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/curves/ZVArc.h"
#include "create/symbols/ZVBalloonNumber.h"
#include "entities/dimensions/ZVBalloon.h"
#include "create/symbols/ZVTargetCommand.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/text/ZVNote.h"
#include "display/ZVFontManager.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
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
        if (c.balloons > 1) {
            EXPECT_EQ(static_cast<std::string>(balloons[1]->GetPrimaryText()), "A10");
        }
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

// The GD&T sheet's stand-in: on its first showing it fills the template with one row of each
// kind of text (quotes, a backslash and a line break among them), datums and a between pair, and
// the leader type; then the answers in turn (Cancel when they run out). `onShow` runs each time.
struct FakeGeoTolSheet final : ZVGeoTolSheetPort {
    std::deque<int>* answers = nullptr;
    int* shown = nullptr;
    int leaderType = 1;
    std::function<void()>* onShow = nullptr;
    ZVGeoTol* templ = nullptr;

    int Show() override {
        if (onShow && *onShow) (*onShow)();
        if (++*shown == 1) {
            FeatureControlFrame top(ZVGdt::FirstOfTwo, 40, 1, "0.05 \"x\"", 24, true, false, true, false, true,
                                    false);
            top.SetMaximum("M\\2");
            top.SetProjectedValue("12\nmm");
            (void)top.AddDatum(DatumRef(nullptr, "A", 25, nullptr, nullptr, 0), -1);
            (void)top.AddDatum(DatumRef(nullptr, "B", 0, nullptr, "C", 26), -1);
            FeatureControlFrame bottom(ZVGdt::LastOfTwo, 33, 0, "0.1", 0, false, true, false, true, false, false);
            (void)bottom.AddDatum(DatumRef(nullptr, "D\"", 0, nullptr, nullptr, 0), -1);
            templ->ClearFrames();
            (void)templ->AddFrame(top, -1);
            (void)templ->AddFrame(bottom, -1);
            templ->SetStandard(2);
            templ->SetAllAround(true);
            templ->SetBetween("X", "Y\\");
            (void)templ->SetLeaderType(static_cast<unsigned char>(leaderType));
        }
        if (answers->empty()) return 2;
        const int a = answers->front();
        answers->pop_front();
        return a;
    }
    bool Repeat() const override { return false; }
    ZVLevel* Level() override { return nullptr; }
};

class GeoTolCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVGeoTolCommand::s_method = 0;
        ZVGeoTolCommand::SetSheetFactory([this](ZVPartDoc&, ZVGeoTol& templ) {
            auto sheet = std::make_unique<FakeGeoTolSheet>();
            sheet->answers = &answers;
            sheet->shown = &shown;
            sheet->leaderType = leaderType;
            sheet->onShow = &onShow;
            sheet->templ = &templ;
            return std::unique_ptr<ZVGeoTolSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVGeoTolCommand::SetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    static std::vector<ZVGeoTol*> Tolerances(const std::vector<ZVEntity*>& entities) {
        std::vector<ZVGeoTol*> out;
        for (ZVEntity* e : entities)
            if (auto* t = dynamic_cast<ZVGeoTol*>(e)) out.push_back(t);
        return out;
    }
    static ZVCoord World(const ZVGeoTol& t, ZVCoord p) {
        t.ToWorld(p);
        return p;
    }
    // Two tolerances alike: rows, datums, options, where they stand and where their leaders run.
    static void ExpectAlike(const ZVGeoTol& want, const ZVGeoTol& got) {
        ASSERT_EQ(got.GetNumFrames(), want.GetNumFrames());
        for (unsigned k = 0; k < want.GetNumFrames(); ++k) {
            SCOPED_TRACE(testing::Message() << "row " << k);
            FeatureControlFrame a, b;
            (void)want.GetFrame(a, k);
            (void)got.GetFrame(b, k);
            EXPECT_EQ(b.GetFrameType(), a.GetFrameType());
            EXPECT_EQ(b.GetSymbolType(), a.GetSymbolType());
            EXPECT_EQ(b.GetToleranceModifier(), a.GetToleranceModifier());
            EXPECT_EQ(b.GetMaterialCondition(), a.GetMaterialCondition());
            EXPECT_EQ(b.GetTolerance(), a.GetTolerance());
            EXPECT_EQ(b.GetMaximum(), a.GetMaximum());
            EXPECT_EQ(b.IsProjected(), a.IsProjected());
            EXPECT_EQ(b.GetProjectedValue(), a.GetProjectedValue());
            EXPECT_EQ(b.IsStatistical(), a.IsStatistical());
            EXPECT_EQ(b.IsFreeState(), a.IsFreeState());
            EXPECT_EQ(b.IsTangentPlane(), a.IsTangentPlane());
            EXPECT_EQ(b.IsEnvelope(), a.IsEnvelope());
            ASSERT_EQ(b.GetNumDatums(), a.GetNumDatums());
            for (unsigned j = 0; j < a.GetNumDatums(); ++j) {
                DatumRef x, y;
                (void)a.GetDatum(x, j);
                (void)b.GetDatum(y, j);
                EXPECT_EQ(static_cast<std::string>(y.GetDatumText()), static_cast<std::string>(x.GetDatumText()));
                EXPECT_EQ(y.GetFirstCondition(), x.GetFirstCondition());
                EXPECT_EQ(y.GetSecondCondition(), x.GetSecondCondition());
            }
        }
        EXPECT_EQ(got.GetStandard(), want.GetStandard());
        EXPECT_EQ(got.IsAllAround(), want.IsAllAround());
        EXPECT_EQ(got.IsBoundary(), want.IsBoundary());
        std::string f1, t1, f2, t2;
        want.GetBetween(f1, t1);
        got.GetBetween(f2, t2);
        EXPECT_EQ(f2, f1);
        EXPECT_EQ(t2, t1);
        EXPECT_EQ(got.GetLeaderType(), want.GetLeaderType());
        EXPECT_LT((World(got, ZVCoord(0, 0, 0)) - World(want, ZVCoord(0, 0, 0))).Magnitude(), kTol);
        ASSERT_EQ(got.GetNumLeaders(), want.GetNumLeaders());
        for (unsigned long k = 0; k < want.GetNumLeaders(); ++k) {
            const ZVLeader &a = want.GetLeader(k), &b = got.GetLeader(k);
            ASSERT_EQ(b.GetNumPoints(), a.GetNumPoints());
            for (int n = 0; n < static_cast<int>(a.GetNumPoints()); ++n)
                EXPECT_LT((World(got, b.GetPoint(n)) - World(want, a.GetPoint(n))).Magnitude(), kTol)
                    << "leader " << k << " point " << n;
        }
    }

    std::deque<int> answers;
    int shown = 0;
    int leaderType = 1;
    std::function<void()> onShow;
};

// A placed tolerance is recorded with its rows, datums, options and leaders; replayed, in both
// recording modes, the recording builds the same tolerance at the same place, texts with
// quotes, backslashes and line breaks included. Type 4's further leaders are recorded one by one.
TEST_F(GeoTolCommand, APlacedToleranceRecordsStatementsThatBuildItAgain) {
    struct Case {
        int leaderType;
        std::string clicks;
        std::size_t locations, adds;
    };
    const Case cases[] = {
        {1, "click active 0 0 0\nclick active 3 2 0\n", 1, 1},
        {6, "click active 0 0 0\nclick active 2 0 0\nclick active 1 3 0\n", 2, 2},
        {4, "click active 0 0 0\nclick active 3 2 0\nclick active 1 0 0\nclick active 2 0 0\n", 3, 3},
        {0, "click active 4 1 0\n", 0, 0},
        {7, "click active 11 0 0\nclick active 3 2 0\n", 1, 1},
    };
    ZVMatrix at;
    at.TranslateTo(ZVCoord(10, 0, 0));
    level->add_entity(doc->GetGDoc().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 0.0));
    doc->PurgeUndo(true);
    before = Entities();
    for (const Case& c : cases) {
        for (const bool inputMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.leaderType << (inputMode ? " input" : " literal"));
            leaderType = c.leaderType;
            answers = {1};
            shown = 0;
            StartRecording(inputMode);
            Run("command 41394\n" + c.clicks + "escape\n");
            EXPECT_EQ(Player()->Error(), "");
            const std::string recorded = Recorded();
            SCOPED_TRACE(recorded);
            const std::vector<ZVGeoTol*> placed = Tolerances(Built());
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_EQ(placed[0]->GetNumLocations(), c.locations);
            std::size_t adds = 0;
            for (std::size_t at = recorded.find("ADDGEOTOLLDR"); at != std::string::npos;
                 at = recorded.find("ADDGEOTOLLDR", at + 1))
                ++adds;
            EXPECT_EQ(adds, c.adds);
            // One undo step for the placement, and one for each further leader.
            std::size_t steps = 0;
            for (std::size_t at = recorded.find("NoteState"); at != std::string::npos;
                 at = recorded.find("NoteState", at + 1))
                ++steps;
            EXPECT_EQ(steps, c.leaderType == 4 ? 3u : 1u);
            // Replayed beside the original, the same clicks answering the prompts.
            ReplayHere(recorded, c.clicks);
            const std::vector<ZVGeoTol*> both = Tolerances(Built());
            ASSERT_EQ(both.size(), 2u);
            ExpectAlike(*both[0], *both[1]);
            // The replay makes the undo steps the command made.
            EXPECT_EQ(UndoSteps(*doc), static_cast<int>(2 * steps));
            ASSERT_EQ(Entities(), before);
        }
    }
}

// Type 6: backing up from the position asks the second point again, which replaces the first
// answer instead of adding a third point: the tolerance is the one placed with the second answer
// alone.
TEST_F(GeoTolCommand, BackingUpToTheSecondPointReplacesIt) {
    leaderType = 6;
    answers = {1};
    Run("command 41394\nclick active 0 0 0\nclick active 2 0 0\nbackup\nclick active 5 0 0\nclick active 1 3 0\n"
        "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(UndoSteps(*doc), 1);
    (void)doc->Redo();
    answers = {1};
    shown = 0;
    Run("command 41394\nclick active 0 0 0\nclick active 5 0 0\nclick active 1 3 0\nescape\n");
    const std::vector<ZVGeoTol*> placed = Tolerances(Built());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->GetNumLocations(), 2u);
    ExpectAlike(*placed[1], *placed[0]);
}

// Type 4: each further leader is its own undo step; backing up ends the series and keeps them.
// A recorder switched on after the command started (here while its sheet is up) gets the
// prompts' own lines but none of the command's statements, which would name a tolerance the
// replay never made.
TEST_F(GeoTolCommand, FurtherLeadersAreUndoStepsAndALateRecorderGetsNoStatements) {
    leaderType = 4;
    answers = {1};
    bool started = false;
    onShow = [&] {
        if (!started) StartRecording();
        started = true;
    };
    Run("command 41394\nclick active 0 0 0\nclick active 3 2 0\nclick active 1 0 0\nclick active 2 0 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("HLOCATION sym\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("GEOTOL"), std::string::npos) << recorded;
    const std::vector<ZVGeoTol*> placed = Tolerances(Built());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->GetNumLocations(), 3u);
    EXPECT_EQ(shown, 2) << "the sheet again after the back-up, which the stand-in cancels";
    EXPECT_EQ(UndoSteps(*doc), 3);
}

// Move from the sheet drags a placed tolerance; the move is recorded and, in both recording modes,
// a replay moves it the same way.
TEST_F(GeoTolCommand, AMoveFromTheSheetReplays) {
    leaderType = 0;
    answers = {1};
    Run("command 41394\nclick active 3 2 0\nescape\n");
    std::vector<ZVGeoTol*> placed = Tolerances(Built());
    ASSERT_EQ(placed.size(), 1u);
    const ZVCoord start = World(*placed[0], ZVCoord(0, 0, 0));
    const std::string clicks = "click active 3.05 2.05 0\nclick active 8 5 0\nbackup\n";
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input mode" : "literal mode");
        doc->PurgeUndo(true);
        answers = {1024};
        shown = 1;  // the stand-in's first showing sets the template up; the template plays no part
        StartRecording(inputMode);
        Run("command 41394\n" + clicks + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        const ZVCoord moved = World(*placed[0], ZVCoord(0, 0, 0));
        ASSERT_GT((moved - start).Magnitude(), 1.0) << "the drag moved it";
        EXPECT_EQ(UndoSteps(*doc), 1);
        ASSERT_LT((World(*placed[0], ZVCoord(0, 0, 0)) - start).Magnitude(), kTol);
        // The move names the tolerance; only its new position is asked.
        ReplayHere(recorded, "click active 8 5 0\n");
        EXPECT_LT((World(*placed[0], ZVCoord(0, 0, 0)) - moved).Magnitude(), kTol) << "the replay moved it there";
        (void)UndoSteps(*doc);
    }
}

// The recorded statements of one tolerance: a between label alone goes in the first text, a pair
// in the second and third; a row's compartments are written up to the first without a letter.
TEST(GeoTolStatements, BetweenLabelsAndDatumCompartmentsAreWrittenAsTheyReplay) {
    struct Case {
        const char *from, *to, *texts;
    };
    const Case cases[] = {
        {"", "", "SETGEOTOL hGeoTol, , 1, 0, 0, , , \n"},
        {"X", "", "SETGEOTOL hGeoTol, , 1, 0, 0, \"X\", , \n"},
        {"X", "Y", "SETGEOTOL hGeoTol, , 1, 0, 0, , \"X\", \"Y\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "/" + c.to);
        auto* t = ZVStore::scratch().create<ZVGeoTol>(nullptr, ZVTextAttrib(), 0.0, 0.0, ZVMatrix(), nullptr);
        FeatureControlFrame f(ZVGdt::SingleRow, 40, 0, "0.1", 0, false, false, false, false, false, false);
        (void)f.AddDatum(DatumRef(nullptr, "A", 0, nullptr, nullptr, 0), -1);
        (void)f.AddDatum(DatumRef(nullptr, "", 0, nullptr, nullptr, 0), -1);
        (void)f.AddDatum(DatumRef(nullptr, "C", 0, nullptr, nullptr, 0), -1);
        (void)t->AddFrame(f, -1);
        t->SetStandard(1);
        t->SetBetween(c.from, c.to);
        const std::string text = ZVGeoTolCommand::Statements(*t);
        g_forget(t);
        EXPECT_NE(text.find(c.texts), std::string::npos) << text;
        EXPECT_NE(text.find("SETGEOTOLFRAMEDATUM hGeoTol, 1, 1, \"A\", , 0, , , 0\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("SETGEOTOLFRAMEDATUM hGeoTol, 1, 2"), std::string::npos) << text;
        EXPECT_EQ(text.find("SETGEOTOLFRAMEDATUM hGeoTol, 1, 3"), std::string::npos) << text;
    }
}

// A direction point or a typed angle turns a type 2 symbol: right of the point is 0, above is a
// quarter turn; a typed angle in degrees is taken round to one turn.
TEST(SurfaceTextureAngles, DirectionsAndTypedAnglesGiveTheSymbolsTurn) {
    struct Case {
        ZVCoord from, to;
        double angle;
    };
    const Case cases[] = {
        {{1, 1, 0}, {5, 1, 0}, 0.0},
        {{1, 1, 0}, {1, 4, 0}, ZVMath::PI0_5},
        {{1, 1, 0}, {-2, 1, 0}, ZVMath::PI},
        {{1, 1, 0}, {1, -3, 0}, 3 * ZVMath::PI0_5},
    };
    for (const Case& c : cases) EXPECT_NEAR(ZVSurfaceTextureCommand::DirectionAngle(c.from, c.to), c.angle, kTol);
    const std::pair<double, double> typed[] = {{450, ZVMath::PI0_5}, {90, ZVMath::PI0_5}, {-90, 3 * ZVMath::PI0_5},
                                               {720, 0.0}};
    for (const auto& [degrees, angle] : typed)
        EXPECT_NEAR(ZVSurfaceTextureCommand::TypedAngle(degrees), angle, kTol) << degrees;
}

// The drag of a type 1 symbol: over empty space it follows the cursor unturned; over a curve it
// stands on the curve's point under the cursor, its y axis towards the cursor's side.
TEST(SurfaceTextureAnim, OverEmptySpaceUnturnedOverACurveStandingTowardsTheCursor) {
    ZVStore& store = ZVStore::scratch();
    auto* symbol = store.create<ZVSurfaceTexture>(nullptr, ZVNoteAttrib(), ZVMatrix(), nullptr, nullptr);
    auto* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
    const auto axes = [&](ZVCoord& origin, ZVCoord& x, ZVCoord& y) {
        origin = ZVCoord(0, 0, 0);
        x = ZVCoord(1, 0, 0);
        y = ZVCoord(0, 1, 0);
        symbol->ToWorld(origin);
        symbol->ToWorld(x);
        symbol->ToWorld(y);
        x = x - origin;
        y = y - origin;
    };
    {
        ZVAlignedSurfaceTextureAnim anim(symbol);
        ZVCoord o, x, y;
        anim.OnEvent(EvMouseMove, ZVCoord(3, 5, 0), zv_ptr<ZVEntity>(), nullptr, 0, 0.0);
        axes(o, x, y);
        EXPECT_LT((o - ZVCoord(3, 5, 0)).Magnitude(), kTol);
        EXPECT_LT((x - ZVCoord(1, 0, 0)).Magnitude(), kTol);
        // Below the line at its middle: standing on (2, 0), y pointing down.
        anim.OnEvent(EvMouseMove, ZVCoord(2, -3, 0), zv_ptr<ZVEntity>(zv_ptr_base(line, 6)), nullptr, 1, 0.5);
        axes(o, x, y);
        EXPECT_LT((o - ZVCoord(2, 0, 0)).Magnitude(), kTol);
        EXPECT_LT((y - ZVCoord(0, -1, 0)).Magnitude(), kTol);
        anim.SetData(nullptr, 0);
    }
    g_forget(symbol);
    g_forget(line);
}

// The surface texture sheet's stand-in: OK with the leader type and texts (a quote, a backslash
// and a line break among them), then Cancel.
struct FakeSurfaceSheet final : ZVSurfaceTextureSheetPort {
    int leaderType = 0;
    int* shown = nullptr;
    ZVSurfaceTexture* templ = nullptr;
    int Show() override {
        if (++*shown > 1) return 2;
        templ->SetLeaderType(static_cast<unsigned char>(leaderType));
        templ->SetMaxRoughness("3.2 \"Ra\"");
        templ->SetCutoff("0\\8\nmm");
        templ->SetLayDirection(2);
        return 1;
    }
    bool Repeat() const override { return false; }
    ZVLevel* Level() override { return nullptr; }
};

class SurfaceTextureCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVSurfaceTextureCommand::s_method = 0;
        ZVSurfaceTextureCommand::SetSheetFactory([this](ZVPartDoc&, ZVSurfaceTexture& templ) {
            auto sheet = std::make_unique<FakeSurfaceSheet>();
            sheet->leaderType = leaderType;
            sheet->shown = &shown;
            sheet->templ = &templ;
            return std::unique_ptr<ZVSurfaceTextureSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVSurfaceTextureCommand::SetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVSurfaceTexture*> Symbols() {
        std::vector<ZVSurfaceTexture*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<ZVSurfaceTexture*>(e)) out.push_back(t);
        return out;
    }
    static ZVCoord World(const ZVSurfaceTexture& t, ZVCoord p) {
        t.ToWorld(p);
        return p;
    }
    // Same symbol, texts, frame and leaders.
    static void ExpectAlike(const ZVSurfaceTexture& want, const ZVSurfaceTexture& got) {
        EXPECT_EQ(got.GetTexts().maxRoughness, want.GetTexts().maxRoughness);
        EXPECT_EQ(got.GetTexts().cutoff, want.GetTexts().cutoff);
        EXPECT_EQ(got.GetLayDirection(), want.GetLayDirection());
        EXPECT_EQ(got.GetLeaderType(), want.GetLeaderType());
        for (const ZVCoord& p : {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0)})
            EXPECT_LT((World(got, p) - World(want, p)).Magnitude(), kTol);
        ASSERT_EQ(got.GetNumLeaders(), want.GetNumLeaders());
        for (unsigned long k = 0; k < want.GetNumLeaders(); ++k) {
            const ZVLeader &a = want.GetLeader(k), &b = got.GetLeader(k);
            ASSERT_EQ(b.GetNumPoints(), a.GetNumPoints());
            for (int n = 0; n < static_cast<int>(a.GetNumPoints()); ++n)
                EXPECT_LT((World(got, b.GetPoint(n)) - World(want, a.GetPoint(n))).Magnitude(), kTol)
                    << "leader " << k << " point " << n;
        }
    }
    int leaderType = 0;
    int shown = 0;
};

// Type 2: the direction point to the right gives 0, above gives a quarter turn; a typed 450 gives
// the quarter turn too and is kept as typed.
TEST_F(SurfaceTextureCommand, TypeTwoTurnsTheSymbolByItsDirectionOrTypedAngle) {
    leaderType = 2;
    struct Case {
        const char* direction;
        ZVCoord xAxis;
    };
    const Case cases[] = {
        {"click active 6 1 0\n", {1, 0, 0}},
        {"click active 1 7 0\n", {0, 1, 0}},
        {"menu 11\ntype 0 450\naccept\n", {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        shown = 0;
        Run(std::string("command 41395\nclick active 1 1 0\n") + c.direction + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::vector<ZVSurfaceTexture*> symbols = Symbols();
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_LT((World(*symbols[0], ZVCoord(0, 0, 0)) - ZVCoord(1, 1, 0)).Magnitude(), kTol);
        EXPECT_LT((World(*symbols[0], ZVCoord(1, 0, 0)) - World(*symbols[0], ZVCoord(0, 0, 0)) - c.xAxis).Magnitude(),
                  kTol);
        (void)UndoSteps(*doc);
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "SideOrientationAngle", 0.0), 450.0);
}

// Type 0: leader point, text, further arrows until back-up, each its own undo step; the arrows
// stay. Every type replays, in both recording modes, to the same symbol.
TEST_F(SurfaceTextureCommand, EachTypeReplaysToTheSameSymbol) {
    ZVLine* line = doc->GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(10, 0, 0), ZVCoord(14, 0, 0));
    level->add_entity(line);
    doc->PurgeUndo(true);
    before = Entities();
    struct Case {
        int leaderType;
        std::string clicks;
        std::size_t leaders;
        int steps;
    };
    const Case cases[] = {
        {0, "click active 0 0 0\nclick active 3 2 0\nclick active 1 0 0\nclick active 2 0 0\nbackup\n", 3, 3},
        {1, "click active 12 0 0\n", 0, 1},
        {2, "click active 1 1 0\nclick active 1 7 0\n", 0, 1},
    };
    for (const Case& c : cases) {
        for (const bool inputMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.leaderType << (inputMode ? " input" : " literal"));
            leaderType = c.leaderType;
            shown = 0;
            StartRecording(inputMode);
            Run("command 41395\n" + c.clicks + "escape\n");
            EXPECT_EQ(Player()->Error(), "");
            const std::string recorded = Recorded();
            SCOPED_TRACE(recorded);
            const std::vector<ZVSurfaceTexture*> placed = Symbols();
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_EQ(placed[0]->GetNumLeaders(), c.leaders);
            ReplayHere(recorded, c.clicks);
            const std::vector<ZVSurfaceTexture*> both = Symbols();
            ASSERT_EQ(both.size(), 2u);
            ExpectAlike(*both[0], *both[1]);
            (void)UndoSteps(*doc);
            ASSERT_EQ(Entities(), before);
        }
    }
}

// The datum sheet's and the datum target sheet's stand-ins: OK (the given number of times), then
// Cancel; their repeat option, leader type and the datum target's leader style.
struct FakeDatumSheet final : ZVDatumSheetPort {
    int* shown = nullptr;
    int oks = 1;
    bool repeat = false;
    int leaderType = 0;
    int Show() override { return ++*shown > oks ? 2 : 1; }
    bool Repeat() const override { return repeat; }
    ZVLevel* Level() override { return nullptr; }
    int LeaderType() const override { return leaderType; }
};

struct FakeDatumTargetSheet final : ZVDatumTargetSheetPort {
    int* shown = nullptr;
    int style = 0;
    ZVDatumTarget* templ = nullptr;
    int Show() override {
        templ->SetLeaderStyle(static_cast<unsigned char>(style));
        return ++*shown > 1 ? 2 : 1;
    }
    bool Repeat() const override { return false; }
    ZVLevel* Level() override { return nullptr; }
};

class DatumCommands : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVDatumCommands::s_method = 0;
        ZVDatumCommands::SetDatumSheetFactory([this](ZVPartDoc&, ZVDatum&) {
            auto sheet = std::make_unique<FakeDatumSheet>();
            sheet->shown = &shown;
            sheet->oks = oks;
            sheet->repeat = repeat;
            sheet->leaderType = leaderType;
            return std::unique_ptr<ZVDatumSheetPort>(std::move(sheet));
        });
        ZVDatumCommands::SetTargetSheetFactory([this](ZVPartDoc&, ZVDatumTarget& templ) {
            auto sheet = std::make_unique<FakeDatumTargetSheet>();
            sheet->shown = &shown;
            sheet->style = leaderType;
            sheet->templ = &templ;
            return std::unique_ptr<ZVDatumTargetSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVDatumCommands::SetDatumSheetFactory(nullptr);
        ZVDatumCommands::SetTargetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    template <typename T>
    std::vector<T*> Made() {
        std::vector<T*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    int shown = 0, oks = 1, leaderType = 0;
    bool repeat = false;
};

// A datum on a circle stays with its centre when the circle moves.
TEST_F(DatumCommands, ADatumOnACircleFollowsItsCentre) {
    ZVMatrix at;
    at.TranslateTo(ZVCoord(10, 0, 0));
    auto* circle = doc->GetGDoc().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 0.0);
    level->add_entity(circle);
    doc->PurgeUndo(true);
    before = Entities();
    leaderType = 2;
    Run("command 41397\nclick active 11 0 0\nclick active 14 4 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVDatum*> datums = Made<ZVDatum>();
    ASSERT_EQ(datums.size(), 1u);
    ZVCoord held;
    ASSERT_NE(datums[0]->GetLeaderLoc(), nullptr);
    (void)datums[0]->GetLeaderLoc()->GetCoord(held);
    EXPECT_LT((held - ZVCoord(10, 0, 0)).Magnitude(), kTol);
    ZVMatrix moved;
    moved.TranslateTo(ZVCoord(20, 5, 0));
    (void)circle->SetNetMatrix(moved, true);
    ASSERT_NE(datums[0]->GetLeaderLoc(), nullptr);
    (void)datums[0]->GetLeaderLoc()->GetCoord(held);
    EXPECT_LT((held - ZVCoord(20, 5, 0)).Magnitude(), kTol);
    ZVCoord tip = datums[0]->GetLeader().GetTip();
    datums[0]->ToWorld(tip);
    EXPECT_LE((tip - ZVCoord(20, 5, 0)).Magnitude(), 1.0 + kTol) << "the drawn leader ends at the moved circle";
}

// With the repeat option off the sheet is shown once: backing up from the first position does not
// bring it back, and the command goes on placing datums until left. With it on the sheet comes
// back after each datum.
TEST_F(DatumCommands, TheSheetComesBackOnlyWithTheRepeatOption) {
    const std::string script =
        "click active 0 0 0\nbackup\nbackup\nclick active 1 0 0\nclick active 3 3 0\nclick active 2 0 0\n"
        "click active 4 4 0\nescape\n";
    struct Case {
        bool repeat;
        int oks, shown;
        std::size_t datums;
    };
    for (const Case& c : {Case{false, 1, 1, 2}, Case{true, 5, 4, 2}}) {
        SCOPED_TRACE(c.repeat ? "repeat" : "no repeat");
        repeat = c.repeat;
        oks = c.oks;
        shown = 0;
        Run("command 41397\n" + script);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Made<ZVDatum>().size(), c.datums);
        (void)UndoSteps(*doc);
        EXPECT_EQ(Entities(), before);
    }
}

// Leader style 0 asks the position only; another asks the target point first, and backing up from
// the position asks it again, the first answer not kept.
TEST_F(DatumCommands, ADatumTargetAsksItsTargetPointOnlyWithALeader) {
    struct Case {
        int style;
        std::string script;
        bool target;
        ZVCoord point;
    };
    const Case cases[] = {
        {0, "click active 1 1 0\n", false, {}},
        {1, "click active 0 0 0\nbackup\nclick active 2 0 0\nclick active 5 5 0\n", true, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        leaderType = c.style;
        shown = 0;
        Run("command 41399\n" + c.script + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::vector<ZVDatumTarget*> made = Made<ZVDatumTarget>();
        ASSERT_EQ(made.size(), 1u);
        ZVCoord origin(0, 0, 0);
        made[0]->ToWorld(origin);
        EXPECT_LT((origin - (c.target ? ZVCoord(5, 5, 0) : ZVCoord(1, 1, 0))).Magnitude(), kTol);
        if (c.target) {
            // The leader runs to the second answer (the point itself is used once by the layout).
            ZVCoord tip = made[0]->GetLeader().GetTip();
            made[0]->ToWorld(tip);
            EXPECT_LT((tip - c.point).Magnitude(), kTol);
        } else {
            EXPECT_EQ(made[0]->GetTargetLoc(), nullptr);
        }
        EXPECT_EQ(UndoSteps(*doc), 1);
        EXPECT_EQ(Entities(), before);
    }
}

// The welding symbol sheet's stand-in: OK with the bent arrow option, then Cancel.
struct FakeWeldingSheet final : ZVWeldingSheetPort {
    bool bent = false;
    int* shown = nullptr;
    ZVWeldingSymbol* templ = nullptr;
    int Show() override {
        if (++*shown > 1) return 2;
        templ->SetBentArrow(bent);
        return 1;
    }
    bool Repeat() const override { return false; }
    ZVLevel* Level() override { return nullptr; }
};

class WeldingCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVWeldingCommand::s_method = 0;
        ZVWeldingCommand::SetSheetFactory([this](ZVPartDoc&, ZVWeldingSymbol& templ) {
            auto sheet = std::make_unique<FakeWeldingSheet>();
            sheet->bent = bent;
            sheet->shown = &shown;
            sheet->templ = &templ;
            return std::unique_ptr<ZVWeldingSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        ZVWeldingCommand::SetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVWeldingSymbol*> Symbols() {
        std::vector<ZVWeldingSymbol*> out;
        for (ZVEntity* e : Built())
            if (auto* t = dynamic_cast<ZVWeldingSymbol*>(e)) out.push_back(t);
        return out;
    }
    bool bent = false;
    int shown = 0;
};

// Without the bent arrow no bend is asked and backing up from the position asks the tip again;
// with it the bend is asked, and asked again after a back-up. Further leaders are one undo step
// each.
TEST_F(WeldingCommand, TheBendIsAskedOnlyForABentArrow) {
    struct Case {
        bool bent;
        std::string script;
        ZVCoord tip;
        bool bend;
        int steps;
    };
    const Case cases[] = {
        {false, "click active 0 0 0\nbackup\nclick active 1 0 0\nclick active 4 3 0\nbackup\n", {1, 0, 0}, false, 1},
        {true, "click active 0 0 0\nclick active 2 2 0\nbackup\nclick active 2 3 0\nclick active 5 3 0\n"
               "click active 0 5 0\naccept\n",
         {0, 0, 0}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bent ? "bent" : "straight");
        bent = c.bent;
        shown = 0;
        Run("command 41398\n" + c.script + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::vector<ZVWeldingSymbol*> symbols = Symbols();
        ASSERT_EQ(symbols.size(), 1u);
        ZVCoord tip = symbols[0]->GetMainLeader().GetTip();
        symbols[0]->ToWorld(tip);
        EXPECT_LT((tip - c.tip).Magnitude(), kTol);
        ZVCoord bend;
        EXPECT_EQ(symbols[0]->GetLeaderBreak(bend) == 0, c.bend);
        if (c.bend) {
            symbols[0]->ToWorld(bend);
            // The layout may shift the bend towards the reference line; it comes from the second
            // answer, not the first.
            EXPECT_LT((bend - ZVCoord(2, 3, 0)).Magnitude(), (bend - ZVCoord(2, 2, 0)).Magnitude());
        }
        EXPECT_EQ(UndoSteps(*doc), c.steps);
        EXPECT_EQ(Entities(), before);
    }
}

}  // namespace
