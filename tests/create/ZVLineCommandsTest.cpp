// The line commands, played by input scripts in the small input part: what they build, what they
// refuse, what they record (byte for byte), and the recording replayed into a fresh part.
#include "create/geometry/ZVLineCommands.h"
#include "entities/curves/ZVLine.h"
#include "app/views/ZVPartViewMacroViews.h"
#include "display/ZVDisplayDB.h"
#include "services/ZVMacroText.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTol = 1e-9;

bool Near(const ZVCoord& a, const ZVCoord& b) {
    return (a - b).Magnitude() < kTol;
}

// A position prompt's literal recording under the variable name v.
std::string Position(const std::string& v, double x, double y, double z) {
    const auto n = [](double d) { return FormatMacroNumber(d, 10); };
    return "CLEAR x" + v + ", y" + v + ", z" + v + "\nDOUBLE x" + v + ", y" + v + ", z" + v + "\nx" + v +
           " = " + n(x) + "\ny" + v + " = " + n(y) + "\nz" + v + " = " + n(z) + "\n\n";
}

class LineCommands : public ZVCreateFixture {
protected:
    void TearDown() override {
        ZVWinApp::EnableLineExtend(false);
        ZVCreateFixture::TearDown();
    }
    ZVLine* LineAt(std::size_t i) {
        const std::vector<ZVEntity*> built = Built();
        return i < built.size() ? dynamic_cast<ZVLine*>(built[i]) : nullptr;
    }
    void ExpectLine(std::size_t i, const ZVCoord& a, const ZVCoord& b) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        ZVLine* line = LineAt(i);
        ASSERT_TRUE(line);
        EXPECT_TRUE(Near(line->GetWorldStart(), a))
            << line->GetWorldStart().x() << " " << line->GetWorldStart().y();
        EXPECT_TRUE(Near(line->GetWorldEnd(), b))
            << line->GetWorldEnd().x() << " " << line->GetWorldEnd().y();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
};

}  // namespace

// Two passes of 40994 record their positions, LINE and NoteState; the literal recording replays
// into a fresh part as the same lines and undo steps.
TEST_F(LineCommands, TwoPositionsRecordTheirTextAndReplayIntoAFreshPart) {
    StartRecording();
    Run("command 40994\nclick active 1 7 0\nclick active 6 8 0\nclick active -2 5 0\nclick active 0.5 9 0\n"
        "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    ExpectLine(0, {1, 7, 0}, {6, 8, 0});
    ExpectLine(1, {-2, 5, 0}, {0.5, 9, 0});
    const std::string line = "LINE x1, y1, z1, x2, y2, z2, 1\n\nNoteState\n";
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded, Position("1", 1, 7, 0) + Position("2", 6, 8, 0) + line + Position("1", -2, 5, 0) +
                            Position("2", 0.5, 9, 0) + line + "MASKCLEAR\n\n");

    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    ExpectSame(Built(), LevelEntities(*fresh));
    EXPECT_EQ(UndoSteps(*fresh), 2);
    EXPECT_EQ(UndoSteps(*doc), 2);
}

// In input-recording mode the positions are asked again at replay: the same script answers them.
TEST_F(LineCommands, TwoPositionsRecordedAsInputReplayWithTheSameAnswers) {
    StartRecording(true);
    const std::string answers = "click active 1 7 0\nclick active 6 8 0\n";
    Run("command 40994\n" + answers + "escape\n");
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("GETPOS \""), std::string::npos) << recorded;
    const std::vector<ZVEntity*> first = Built();
    ASSERT_EQ(first.size(), 1u);
    ReplayHere(recorded, answers);
    const std::vector<ZVEntity*> all = Built();
    ASSERT_EQ(all.size(), 2u);
    ExpectSame({all[0]}, {all[1]});
}

// A position prompt, which shows the position methods as its menu, takes "answer x, y, z" as the
// point, in a command's script and in the answers of a macro's position questions; a list that is
// no point is refused with the line, not read as a menu number.
TEST_F(LineCommands, APositionPromptTakesAPointAnswer) {
    const std::string answers = "answer 1, 7, 0\nanswer 6, 8.5, 0\n";
    Run("command 40994\n" + answers + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    ExpectLine(0, {1, 7, 0}, {6, 8.5, 0});

    StartRecording(true);
    Run("command 40994\nclick active 0 0 0\nclick active 2 0 0\nescape\n");
    const std::string recorded = Recorded();
    ASSERT_NE(recorded.find("GETPOS \""), std::string::npos) << recorded;
    ReplayHere(recorded, answers);
    ASSERT_EQ(Built().size(), 3u);
    ExpectLine(2, {1, 7, 0}, {6, 8.5, 0});

    for (const char* bad : {"answer 1, 7\n", "answer 1, 7, 0, 4\n", "answer 1, x, 0\n"}) {
        SCOPED_TRACE(bad);
        Run(std::string("command 40994\n") + bad + "escape\n");
        EXPECT_NE(Player()->Error().find("is not a point \"x, y, z\""), std::string::npos) << Player()->Error();
        EXPECT_EQ(Built().size(), 3u);
    }
}

TEST_F(LineCommands, OnePositionTwiceShowsTheMessageAndAsksForTheSecondAgain) {
    StartRecording();
    Run("command 40994\nclick active 1 1 0\nclick active 1 1 0\nclick active 2 1 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVLineCommands::kTooShort)});
    // The second position asked again made the line; the refused pass recorded no statement.
    ASSERT_EQ(Built().size(), 1u);
    ExpectLine(0, {1, 1, 0}, {2, 1, 0});
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded, Position("1", 1, 1, 0) + Position("2", 1, 1, 0) + Position("2", 2, 1, 0) +
                            "LINE x1, y1, z1, x2, y2, z2, 1\n\nNoteState\nMASKCLEAR\n\n");
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// Connected lines carry the last end into the next line; backing up at a later second position
// starts a new chain; the lines are never extended, also with the extension switch on.
TEST_F(LineCommands, ConnectedLinesChainAndABackUpStartsANewChain) {
    ZVWinApp::EnableLineExtend(true);
    // The temporary items: nameless segments right below the active mode's.
    const auto temporaryItems = [&] {
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        std::size_t n = 0;
        for (const ZVGContent& item : db.ShowContents(doc->GetActiveModeKey(), "segments"))
            n += db.ShowSegmentName(item.key).empty();
        return n;
    };
    const std::size_t itemsBefore = temporaryItems();
    StartRecording();
    Run("command 40999\nclick active 1 1 0\nclick active 2 5 0\nclick active 6 5 0\nbackup\n"
        "click active -3 -3 0\nclick active -1 -6 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Built().size(), 3u);
    ExpectLine(0, {1, 1, 0}, {2, 5, 0});
    ExpectLine(1, {2, 5, 0}, {6, 5, 0});
    ExpectLine(2, {-3, -3, 0}, {-1, -6, 0});
    // The first position's marker, kept from line to line, went with the command.
    EXPECT_EQ(temporaryItems(), itemsBefore);
    const std::string line = "LINE x1, y1, z1, x2, y2, z2, 1\n\nNoteState\nx1 = x2\ny1 = y2\nz1 = z2\n\n";
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded, Position("1", 1, 1, 0) + Position("2", 2, 5, 0) + line + Position("2", 6, 5, 0) +
                            line + Position("1", -3, -3, 0) + Position("2", -1, -6, 0) + line +
                            "MASKCLEAR\n\n");
    std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(recorded);
    ExpectSame(Built(), LevelEntities(*fresh));
    EXPECT_EQ(UndoSteps(*fresh), 3);
}

// With the extension switch on, 40994's line runs across the view (20 units wide, centred on the
// origin) and records the EXTENDLINE form.
TEST_F(LineCommands, TwoPositionsWithTheExtensionSwitchRunAcrossTheView) {
    ZVWinApp::EnableLineExtend(true);
    StartRecording();
    Run("command 40994\nclick active 1 3 0\nclick active 2 3 0\nescape\n");
    ASSERT_EQ(Built().size(), 1u);
    ExpectLine(0, {-10, 3, 0}, {10, 3, 0});
    EXPECT_EQ(
        Recorded(),
        Position("1", 1, 3, 0) + Position("2", 2, 3, 0) +
            "CLEAR adPoint1, adPoint2\nDOUBLE adPoint1[0], adPoint2[0]\nARRAY adPoint1[3] = { x1, y1, z1 }\n"
            "ARRAY adPoint2[3] = { x2, y2, z2 }\nEXTENDLINE adPoint1, adPoint2\n"
            "LINE adPoint1[0], adPoint1[1], adPoint1[2], adPoint2[0], adPoint2[1], adPoint2[2], 1\n\n"
            "NoteState\nMASKCLEAR\n\n");
}

// 41006 builds both lines across the view in one undo step; its text offsets along the plane's axes.
TEST_F(LineCommands, HorizontalAndVerticalBuildTwoLinesInOneUndoStep) {
    StartRecording();
    Run("command 41006\nclick active 2 3 0\nescape\n");
    ASSERT_EQ(Built().size(), 2u);
    ExpectLine(0, {-10, 3, 0}, {10, 3, 0});
    ExpectLine(1, {2, -10, 0}, {2, 10, 0});
    const auto text = [](const std::string& e, const std::string& axis) {
        return "CLEAR adPoint, " + e + ", vecAxis\nDOUBLE adPoint[0], " + e +
               "[0], vecAxis[0]\nARRAY adPoint[3] = { xpt, ypt, zpt }\nARRAY vecAxis[3] = { " + axis +
               " }\nVECTORMULTIPLY 0, vecAxis\nARRAY " + e +
               "[3] = { adPoint[0] + vecAxis[0], adPoint[1] + vecAxis[1], adPoint[2] + vecAxis[2] "
               "}\nEXTENDLINE "
               "adPoint, " +
               e + "\nLINE adPoint[0], adPoint[1], adPoint[2], " + e + "[0], " + e + "[1], " + e + "[2], 1\n";
    };
    EXPECT_EQ(Recorded(), Position("pt", 2, 3, 0) + text("adPointH", "1.0, 0.0, 0.0") +
                              text("adPointV", "0.0, 1.0, 0.0") + "NoteState\nMASKCLEAR\n\n");
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// A position typed before any position was picked in a view gives no view to draw across.
TEST_F(LineCommands, HorizontalWithoutAPickedViewShowsTheMessageAndAsksAgain) {
    ZVLineCommands::s_horzVertMethod = 9;
    Run("command 40996\ntype 1 2\ntype 2 3\ntype 3 0\naccept\nbackup\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVLineCommands::kNoView)});
    EXPECT_TRUE(Built().empty());
    ZVLineCommands::s_horzVertMethod = 0;  // the family's method lives for the run: not for the next test
}

// 40995: through a position, parallel to LineB (0, 4)-(4, 0), as long as it; the next position
// makes another parallel to the same line.
TEST_F(LineCommands, ParallelThroughPositionsKeepsTheLineForTheNextPosition) {
    StartRecording();
    Run("command 40995\nclick active 3 1 0\nclick active 5 5 0\nclick active -2 0 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Built().size(), 2u);
    ExpectLine(0, {3, 7, 0}, {7, 3, 0});
    ExpectLine(1, {-3, 1, 0}, {1, -3, 0});
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("GETENT \""), std::string::npos);
    EXPECT_NE(
        recorded.find("NEARPOINT hLine, hLinei, Point, 0, NearPoint, , , dDist, 1, 1, matProj, matWorld\n"),
        std::string::npos);
    EXPECT_EQ(UndoSteps(*doc), 2);
}

// 40995 in 2D construction flattens a line that leaves the construction plane; in 3D the parallel
// keeps the line's own direction.
TEST_F(LineCommands, ParallelOfALineOutOfThePlaneIsFlattenedOntoItIn2D) {
    AddLine({-8, 6, 2}, {-4, 8, 5});
    before = Entities();
    for (const bool threeD : {false, true}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        doc->Record().constant3D = threeD;
        const std::size_t had = Built().size();
        Run("command 40995\nclick active -6 7 0\nclick active -6 4 0\nescape\n");
        ASSERT_EQ(Built().size(), had + 1);
        auto* parallel = dynamic_cast<ZVLine*>(Built()[had]);
        ASSERT_TRUE(parallel);
        const ZVCoord d = parallel->GetWorldEnd() - parallel->GetWorldStart();
        if (threeD) {
            EXPECT_TRUE(Near(d, ZVCoord(4, 2, 3)));
        } else {
            EXPECT_NEAR(parallel->GetWorldStart().z(), 0, kTol);
            EXPECT_TRUE(Near(d, ZVCoord(4, 2, 0)));
        }
    }
}

// 41000: a distance of 0 copies the picked line; the sides mirror across it; a line along the
// plane's normal is refused and the line asked again. The distance is kept for the next pass.
TEST_F(LineCommands, ParallelAtADistanceBySideWithCopyAndNormalLineCases) {
    AddLine({7, -6, 0}, {7, -6, 5});
    before = Entities();
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::pair<ZVCoord, ZVCoord>> lines;
        std::vector<unsigned> messages;
    };
    // LineA runs (0, 0)-(4, 4); the plane's normal crossed with it points to the upper left.
    const Case cases[] = {
        {"distance 0 copies",
         "type 0 0\naccept\nclick active 1 1 0\nclick active 0 2 0\n",
         {{{0, 0, 0}, {4, 4, 0}}},
         {}},
        {"the upper-left side",
         "type 0 1.4142135623730951\naccept\nclick active 1 1 0\nclick active 0 2 0\n",
         {{{-1, 1, 0}, {3, 5, 0}}},
         {}},
        {"the lower-right side",
         "type 0 1.4142135623730951\naccept\nclick active 1 1 0\nclick active 2 0 0\n",
         {{{1, -1, 0}, {5, 3, 0}}},
         {}},
        {"a line along the normal",
         "type 0 1\naccept\nclick active 7 -6 0\nclick active 3 3 0\nclick active 3 2 0\n",
         {{{0.70710678118654757, -0.70710678118654757, 0}, {4.7071067811865479, 3.2928932188134525, 0}}},
         {ZVLineCommands::kAlongNormal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        const std::size_t had = Built().size();
        Run(std::string("command 41000\n") + c.script + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        std::vector<std::string> want;
        for (unsigned id : c.messages) want.push_back(ZVWinApp::LoadString(id));
        EXPECT_EQ(Messages(), want);
        ASSERT_EQ(Built().size(), had + c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            ExpectLine(had + i, c.lines[i].first, c.lines[i].second);
    }
}

// The texts that ask the part again at replay (EXTENDLINE through the view, VECTORMULTIPLY, the
// picked line through GETENT, NEARPOINT, EVALUATEENT, CROSSPROD) rebuild the same lines in the
// same part: the picks are answered by the same clicks.
TEST_F(LineCommands, RecordingsThatAskThePartAgainReplayToTheSameLines) {
    ZVMacroViews::Set(&ZVPartViewMacroViews::Instance());
    struct Case {
        const char* what;
        bool extend;
        const char* script;
        const char* picks;  // what the replay asks again
        std::size_t lines;
    };
    const Case cases[] = {
        {"40994 extended", true, "command 40994\nclick active 1 3 0\nclick active 2 4 0\nescape\n", "", 1},
        {"41006", false, "command 41006\nclick active 2 3 0\nescape\n", "", 2},
        {"40995", false, "command 40995\nclick active 3 1 0\nclick active 5 5 0\nescape\n",
         "click active 3 1 0\n", 1},
        {"40995 extended", true, "command 40995\nclick active 3 1 0\nclick active 5 5 0\nescape\n",
         "click active 3 1 0\n", 1},
        {"41000 upper left", false,
         "command 41000\ntype 0 1.5\naccept\nclick active 1 1 0\nclick active 0 2 0\nescape\n",
         "click active 1 1 0\n", 1},
        {"41000 lower right", false,
         "command 41000\ntype 0 1.5\naccept\nclick active 1 1 0\nclick active 2 0 0\nescape\n",
         "click active 1 1 0\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVWinApp::EnableLineExtend(c.extend);
        const std::size_t had = Built().size();
        StartRecording();
        Run(c.script);
        const std::string recorded = Recorded();
        ASSERT_EQ(Built().size(), had + c.lines);
        ReplayHere(recorded, c.picks);
        const std::vector<ZVEntity*> all = Built();
        ASSERT_EQ(all.size(), had + 2 * c.lines) << recorded;
        const std::vector<ZVEntity*> made(all.begin() + std::ptrdiff_t(had),
                                          all.begin() + std::ptrdiff_t(had + c.lines));
        const std::vector<ZVEntity*> again(all.begin() + std::ptrdiff_t(had + c.lines), all.end());
        ExpectSame(made, again);
    }
    ZVMacroViews::Set(nullptr);
}

// 41005 at 0 degrees copies the line from the position; a pick near the other end reverses it; the
// angle turns it counter-clockwise in the plane. The recording replays to the same lines.
TEST_F(LineCommands, LineAtAnAngleFromAPosition) {
    doc->Record().constant3D = false;
    struct Case {
        const char* what;
        const char* script;
        const char* picks;
        ZVCoord a, b;
    };
    const Case cases[] = {
        {"0 degrees copies",
         "command 41005\ntype 0 0\naccept\nclick active 1 1 0\nclick active -3 0 0\nescape\n",
         "click active 1 1 0\n",
         {-3, 0, 0},
         {1, 4, 0}},
        {"picked near the far end",
         "command 41005\ntype 0 0\naccept\nclick active 3 3 0\nclick active -3 0 0\nescape\n",
         "click active 3 3 0\n",
         {-3, 0, 0},
         {-7, -4, 0}},
        {"90 degrees",
         "command 41005\ntype 0 90\naccept\nclick active 1 1 0\nclick active 0 -3 0\nescape\n",
         "click active 1 1 0\n",
         {0, -3, 0},
         {-4, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t had = Built().size();
        StartRecording();
        Run(c.script);
        const std::string recorded = Recorded();
        ASSERT_EQ(Built().size(), had + 1);
        ExpectLine(had, c.a, c.b);
        ReplayHere(recorded, c.picks);
        ASSERT_EQ(Built().size(), had + 2) << recorded;
        ExpectSame({Built()[had]}, {Built()[had + 1]});
    }
}

// The position prompts of 40996, 41001 and 41006 ask for the position of the lines, in the texts
// their input recordings ask again with (not another command's prompt of the same number).
TEST_F(LineCommands, HorizontalAndVerticalLinesAskForTheirPosition) {
    const std::string prompt = ZVWinApp::LoadString(ZVLineCommands::kThroughPrompt);
    EXPECT_NE(prompt.find("position"), std::string::npos) << prompt;
    EXPECT_EQ(prompt.find("embedded"), std::string::npos) << prompt;
    for (const unsigned command : {40996u, 41001u, 41006u}) {
        SCOPED_TRACE(command);
        StartRecording(true);
        Run("command " + std::to_string(command) + "\nclick active 2 3 0\nescape\n");
        const std::string recorded = Recorded();
        EXPECT_NE(recorded.find("\"" + prompt + "\""), std::string::npos) << recorded;
    }
}

// A line deleted between its pick and the build: 10432, and the line is asked for again; the next
// pick builds as usual.
TEST_F(LineCommands, ALineDeletedBetweenItsPickAndTheBuildIsAskedForAgain) {
    ZVLine* doomed = AddLine({10, 0, 0}, {10, 4, 0});
    before = Entities();
    bool deleted = false;
    // While the position after the pick waits, the line is deleted.
    wait.onWait = [&] {
        if (deleted || !Player() || Player()->StepsRun() != 2) return;
        deleted = true;
        level->remove_entity(doomed);
        g_forget(doomed);
    };
    Run("command 40995\nclick active 10 2 0\nclick active 12 2 0\nclick active 3 1 0\nclick active 5 5 0\n"
        "escape\n");
    wait.onWait = nullptr;
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(ZVLineCommands::kLineGone)});
    // The deleted line went; the line parallel to LineB (0, 4)-(4, 0) through (5, 5) came.
    const std::vector<ZVEntity*> now = Entities();
    ASSERT_EQ(now.size(), before.size());
    auto* made = dynamic_cast<ZVLine*>(now.back());
    ASSERT_TRUE(made);
    const ZVCoord d = made->GetWorldEnd() - made->GetWorldStart();
    EXPECT_NEAR(d.x() + d.y(), 0.0, 1e-9);
    EXPECT_NEAR(made->GetWorldStart().x() + made->GetWorldStart().y(), 10.0, 1e-9);
}

// A part switch while 40994 waits for its second position ends the command, which starts again in
// the part now active with the position method it had: key-in, whose fields the script types there.
TEST_F(LineCommands, APartSwitchRestartsTheCommandInTheOtherPartWithItsMethod) {
    // Without "MaintainMenuDefaults" a command chosen anew starts with the first method.
    const bool maintained = ZVWinApp::s_bMaintainDefaults;
    ZVWinApp::s_bMaintainDefaults = false;
    ZVPartDoc other;
    ZVLevel* otherLevel = other.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
    other.GetDatabase()->AddLevel(otherLevel);
    ASSERT_EQ(other.SetActiveLevel(otherLevel, nullptr), 0);
    ZVDBController otherController;
    otherController.SetPartDoc(&other);
    bool switched = false;
    // Once the first position is keyed in, the other part becomes the active one.
    wait.onWait = [&] {
        if (switched || !Player() || Player()->StepsRun() != 6) return;
        switched = true;
        core.RemoveController(&controller);
        core.AddController(&otherController);
        frame.SetActivePartDoc(&other);
        core.PostEvent(EvDeactivate);
    };
    Run("command 40994\nmenu 9\ntype 1 7\ntype 2 7\ntype 3 0\naccept\nhold\n"
        "type 1 1\ntype 2 2\ntype 3 0\naccept\ntype 1 5\ntype 2 2\ntype 3 0\naccept\nescape\n");
    wait.onWait = nullptr;
    const std::string error = Player()->Error();
    core.RemoveController(&otherController);
    core.AddController(&controller);
    frame.SetActivePartDoc(doc.get());
    EXPECT_TRUE(switched);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(Built().empty());
    ASSERT_EQ(otherLevel->entities().size(), 1u);
    auto* line = dynamic_cast<ZVLine*>(otherLevel->entities()[0]);
    ASSERT_TRUE(line);
    EXPECT_LT((line->GetWorldStart() - ZVCoord(1, 2, 0)).Magnitude(), 1e-9);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(5, 2, 0)).Magnitude(), 1e-9);
    ZVLineCommands::s_twoPointsMethod = 0;  // the family's method lives for the run: not for the next test
    ZVWinApp::s_bMaintainDefaults = maintained;
}
