// The measuring commands in the small input part, answered by input scripts as a user answers
// them: nested in a waiting position prompt, walking a composite with Next, refusing the first
// entity as the second, and measuring in the construction plane.
#include "app/commands/ZVDBController.h"
#include "base/ZVNumText.h"
#include "app/commands/ZVHeadlessDataDisplay.h"
#include "app/commands/ZVInputScript.h"
#include "entities/object/ZVCopious.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "select/ZVSmartCur.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVRefOverlayValues.h"
#include "tests/select/ZVInputPartFixture.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "verify/ZVMassPropDialog.h"
#include "verify/ZVVerifyCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class MeasureTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(true);
        ZVSmartCur::EnableEnt(true);
        ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
        ZVHeldKeys::Set(false, false);
        ZVVerifyCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        ZVMLSystemVars::ClearNumberedValues();
    }
    void TearDown() override {
        core.RemoveController(&controller);
        ZVVerifyCommands::Uninstall();
        ZVMLSystemVars::ClearNumberedValues();
        ZVInputPartFixture::TearDown();
    }

    // Plays the script outside any prompt, as the program's own loop would.
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
    }
    Lines Report(std::size_t i) const {
        return i < reports.Count() ? ZVHeadlessDataDisplay::Lines(reports.Reports()[i].text) : Lines{};
    }
    static std::vector<double> Numbered(unsigned count) {
        std::vector<double> v;
        for (unsigned i = 1; i <= count; ++i) v.push_back(ZVMLSystemVars::GetNumberedValue(i));
        return v;
    }

    ZVDBController controller;
    ZVHeadlessDataDisplay reports{ZVDataDisplay::kCancel};
};

}  // namespace

TEST_F(MeasureTest, DistanceStartedWhileAPositionPromptWaitsReportsAndLeavesThatPromptWaiting) {
    const Lines expected = {"Difference",
                            "Distance in the construction plane:\t5.656854249\t(1)",
                            "dX in the construction plane:\t4\t(2)",
                            "dY in the construction plane:\t-4\t(3)",
                            "Distance:\t5.656854249\t(4)",
                            "dX:\t4\t(5)",
                            "dY:\t-4\t(6)",
                            "dZ:\t0\t(7)",
                            "dX in the construction plane:\t4\t(8)",
                            "dY in the construction plane:\t-4\t(9)",
                            "dZ in the construction plane:\t0\t(10)"};
    struct Case {
        const char* what;
        const char* script;
        std::size_t reports;
        Events outer;  // what the waiting prompt answers in the end
    };
    // The measurement from a menu, between the ends (0, 4) and (4, 0) of the second line.
    const Case cases[] = {
        // Backing out of its first prompt ends it quietly; the script then runs out while the
        // outer prompt waits, so the player names that prompt.
        {"backed out, the outer prompt waits", "click active 0 4 0\nclick active 4 0 0\nbackup\n", 1,
         EvEscape},
        // Backing up at its second prompt asks for the first again; afterwards the outer prompt
        // takes the next click.
        {"then the outer prompt answered",
         "click active 4 4 0\nbackup\nclick active 0 4 0\nclick active 4 0 0\nbackup\nclick active 4 4 0\n",
         1, EvMenu1},
        // Escape ends the measurement and the command it was started in.
        {"escaped", "click active 0 4 0\nescape\n", 0, EvEscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMLSystemVars::ClearNumberedValues();
        ZVHeadlessDataDisplay view(ZVDataDisplay::kCancel);
        const std::size_t savedBefore = frame.Bar().SavedStates();
        Play(std::string("command 41891\n") + c.script);
        int method = 0;
        ZVCoord p(9, 9, 9);
        const Events result = doc->GetPos("Where does the line end", method, p);
        EXPECT_EQ(result, c.outer);
        EXPECT_EQ(frame.Bar().SavedStates(), savedBefore);
        ASSERT_EQ(view.Count(), c.reports);
        if (c.reports == 0) {
            EXPECT_EQ(Player()->Error(), "");
            continue;
        }
        EXPECT_EQ(view.Reports()[0].helpId, 41891u);
        EXPECT_EQ(ZVHeadlessDataDisplay::Lines(view.Reports()[0].text), expected);
        EXPECT_EQ(Numbered(10),
                  (std::vector<double>{std::sqrt(32.0), 4, -4, std::sqrt(32.0), 4, -4, 0, 4, -4, 0}));
        if (c.outer == EvMenu1) {
            EXPECT_NEAR((p - ZVCoord(4, 4, 0)).Magnitude(), 0.0, 1e-9);
            EXPECT_EQ(Player()->Error(), "");
        } else {
            EXPECT_NE(Player()->Error().find("(\"Where does the line end\")"), std::string::npos)
                << Player()->Error();
        }
    }
}

TEST_F(MeasureTest, VerifyEntityWalksACompositesMembersWithNextAndStopsAfterTheLast) {
    reports.SetStanding(ZVDataDisplay::kNext);
    // Picks the first member; Next shows the second; Next after the last stops the walk, and the
    // prompt asks again until backed out of.
    Run("command 41890\nclick active -6 -6 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_GE(reports.Count(), 2u);
    // The walk starts at what the pick took: the member, or the composite before its members.
    const bool fromComposite = Report(0).front() == ZVWinApp::LoadString(307);
    ASSERT_EQ(reports.Count(), fromComposite ? 3u : 2u);
    const std::size_t a = fromComposite ? 1 : 0;
    for (std::size_t i = a; i < reports.Count(); ++i) {
        EXPECT_EQ(Report(i).front(), "Line") << i;
        EXPECT_EQ(reports.Reports()[i].helpId, 41890u);
    }
    const std::string first = reports.Reports()[a].text, second = reports.Reports()[a + 1].text;
    EXPECT_NE(first.find("X:\t-8\t("), std::string::npos) << first;    // MemberA starts at (-8, -6)
    EXPECT_NE(second.find("Y:\t-8\t("), std::string::npos) << second;  // MemberB ends at (-4, -8)
    // The walk's highlight went with it.
    for (Role r : {Role::Composite, Role::MemberA, Role::MemberB}) EXPECT_FALSE(Entity(r)->IsHighlighted());
}

TEST_F(MeasureTest, VerifyEntityStopsWhenTheDisplayIsNotClosedWithNext) {
    Run("command 41890\nclick active -6 -6 0\nclick active 1 1 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 2u);  // one report per pick: Cancel ends each walk
    EXPECT_NE(reports.Reports()[1].text.find("X:\t4\t("),
              std::string::npos);  // the first line ends at (4, 4)
}

TEST_F(MeasureTest, VerifyEntityTellsExtensionsAndShowsNothingOfAnEntityThatForbidsIt) {
    ZVCallbackLists::RegisterCallbacks();
    std::vector<ZVEntity*> told;
    ZVXCallback listener;
    listener.name = "listener";
    listener.onOverlay = [&](ZVPartDoc* part, const std::vector<ZVCopious*>& records,
                             ZVRefOverlayValues& values) {
        EXPECT_EQ(part, doc.get());
        EXPECT_EQ(records.size(), 1u);
        told.push_back(values.entity);
    };
    ASSERT_TRUE(ZVCallbackLists::Add("rf_verify_entity", listener));
    // The first line carries an extension's data, whose reference control forbids verifying.
    ZVEntity* line = Entity(Role::LineA);
    ASSERT_TRUE(line->add_copious(store().create<ZVCopious>(std::uint16_t{1})));
    line->SetRefControl(0x10000000);
    Run("command 41890\nclick active 1 1 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(told, std::vector<ZVEntity*>{line});
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_FALSE(line->IsHighlighted());
    // Allowed again, it is shown; the extension hears of it each time.
    line->SetRefControl(0);
    Run("command 41890\nclick active 1 1 0\nbackup\n");
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(reports.Count(), 1u);
    (void)ZVCallbackLists::Remove("rf_verify_entity", "listener");
    ZVCallbackLists::DeregisterCallbacks();
}

TEST_F(MeasureTest, MinimumDistanceCannotTakeItsFirstEntityAgain) {
    // The first line; then the same line again, which the pick no longer finds; then the point.
    Run("command 41897\nclick active 1 1 0\nclick active 1 1 0\nclick active -5 -3 0\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 1u);
    const double r = std::sqrt(34.0);
    const Lines expected = {"Distance in the construction plane:\t5.830951895\t(1)",
                            "First point in the construction plane",
                            "X:\t0\t(2)",
                            "Y:\t0\t(3)",
                            "Second point in the construction plane",
                            "X:\t-5\t(4)",
                            "Y:\t-3\t(5)",
                            "Difference",
                            "dX:\t-5\t(6)",
                            "dY:\t-3\t(7)",
                            "Distance:\t5.830951895\t(8)",
                            "First point",
                            "X:\t0\t(9)",
                            "Y:\t0\t(10)",
                            "Z:\t0\t(11)",
                            "Second point",
                            "X:\t-5\t(12)",
                            "Y:\t-3\t(13)",
                            "Z:\t0\t(14)",
                            "Difference",
                            "dX:\t-5\t(15)",
                            "dY:\t-3\t(16)",
                            "dZ:\t0\t(17)"};
    EXPECT_EQ(Report(0), expected);
    EXPECT_NEAR(ZVMLSystemVars::GetNumberedValue(1), r, 1e-12);
    // The first entity is highlighted and selectable again once the command is done.
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_TRUE(Entity(Role::LineA)->IsSelectable());
}

TEST_F(MeasureTest, VerifyPositionShowsThePointInTheWorldAndInTheConstructionPlane) {
    doc->Record().worldCoordDisplay = true;
    ASSERT_EQ(doc->SetCPlaneByNumber(2), 0);
    ZVCoord inPlane(1, 2, 3);
    doc->WorldToCPlaneDisplay(inPlane);
    ASSERT_GT((inPlane - ZVCoord(1, 2, 3)).Magnitude(), 1.0);
    Run("command 41893\nmenu 9\ntype 1 1\ntype 2 2\ntype 3 3\naccept\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 1u);
    const Lines lines = Report(0);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ((Lines{lines.begin(), lines.begin() + 4}),
              (Lines{"Position", "X:\t1\t(1)", "Y:\t2\t(2)", "Z:\t3\t(3)"}));
    EXPECT_EQ(lines[4], "Position in the construction plane");
    const std::vector<double> want = {1, 2, 3, inPlane.x(), inPlane.y(), inPlane.z()};
    const std::vector<double> got = Numbered(6);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-8) << i;
}

TEST_F(MeasureTest, DistanceToEntityReportsTheDistanceInTheConstructionPlane) {
    // The front plane: its x and y are world x and z, so depth along world y drops out.
    doc->Record().worldCoordDisplay = true;
    ASSERT_EQ(doc->SetCPlaneByNumber(2), 0);
    // From (0, 0, 3), typed, to the second line (0, 4, 0)-(4, 0, 0): in the world its nearest point
    // is (2, 2, 0), at the root of 17; seen along world y, its end (0, 4, 0), 3 away.
    Run("command 41894\nmenu 9\ntype 1 0\ntype 2 0\ntype 3 3\naccept\nclick active 3 1 0\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 1u);
    const Lines lines = Report(0);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Distance in the construction plane:\t3\t(1)");
    EXPECT_EQ((Lines{lines.begin() + 1, lines.begin() + 7}),
              (Lines{"First point in the construction plane", "X:\t0\t(2)", "Y:\t3\t(3)",
                     "Second point in the construction plane", "X:\t0\t(4)", "Y:\t0\t(5)"}));
    EXPECT_EQ(lines[7], "Distance:\t4.123105626\t(6)");
    EXPECT_NEAR(ZVMLSystemVars::GetNumberedValue(6), std::sqrt(17.0), 1e-12);
    // The world points follow: the typed position and the nearest point (2, 2, 0).
    EXPECT_EQ((Lines{lines.begin() + 8, lines.begin() + 16}),
              (Lines{"First point", "X:\t0\t(7)", "Y:\t0\t(8)", "Z:\t3\t(9)", "Second point", "X:\t2\t(10)",
                     "Y:\t2\t(11)", "Z:\t0\t(12)"}));
}

TEST_F(MeasureTest, MeasuringWritesNoMaskLinesIntoARecording) {
    // The commands' own geometry filter is no choice of the user's: a recorded macro that measured
    // must not narrow the mask of what it does afterwards when it is replayed.
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    Run("command 41897\nclick active 1 1 0\nclick active -5 -3 0\nbackup\nbackup\n"
        "command 41894\nmenu 9\ntype 1 0\ntype 2 0\ntype 3 3\naccept\nclick active 3 1 0\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(reports.Count(), 2u);
    ZVWinApp::Recorder()->Stop();
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("MASKENTITY"), std::string::npos) << text.str();
}

TEST_F(MeasureTest, MassPropertiesShowsEachPickedSolidAndTheTotalAndNotesAStepOnlyWhenTheDialogAddedOne) {
    const auto body = ZVModellerPrimitives::Box(ZVCoord(20, 20, 0), 10, 20, 30);
    ASSERT_TRUE(body.ok());
    ZVSolid* solid = store().create<ZVSolid>(nullptr);
    solid->SetBody(*body);
    ASSERT_EQ(solid->CreateFaces(), 0);
    ASSERT_EQ(Add(solid), solid);
    std::vector<std::vector<ZVMassProperties>> shown;
    bool added = false;
    ZVMassPropDialog::SetRunner([&](ZVPartDoc& part, std::vector<ZVMassProperties>& records) {
        EXPECT_EQ(&part, doc.get());
        shown.push_back(records);
        return added;
    });
    StartRecording();
    Run("command 42405\nclick active 25 30 30\naccept\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 2u);
    EXPECT_EQ(shown[0][0].entity.get(), solid);
    EXPECT_NEAR(shown[0][0].volume, 6000, 6000 * 1e-9);
    EXPECT_EQ(shown[0][1].entity.get(), nullptr);
    EXPECT_EQ(shown[0][1].name, ZVWinApp::LoadString(ZVMassProperties::kTotalLabel));
    added = true;
    Run("command 42405\nclick active 25 30 30\naccept\nbackup\n");
    ASSERT_EQ(shown.size(), 2u);
    const std::string recorded = Recorded();
    std::size_t steps = 0;
    for (std::size_t at = recorded.find("NoteState"); at != std::string::npos;
         at = recorded.find("NoteState", at + 1))
        ++steps;
    EXPECT_EQ(steps, 1u) << "only the dialog's centroid or axes make a step\n" << recorded;
    ZVMassPropDialog::SetRunner(nullptr);
}

TEST_F(MeasureTest, AngleOfTwoCrossingLinesShowsSpaceAndPlaneAnglesWithTheOtherSides) {
    // The lines cross at (2, 2) at a right angle; backing up at the second prompt asks for the first
    // line again.
    Run("command 41896\nclick active 3 3 0\nbackup\nclick active 3 3 0\nclick active 3 1 0\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Reports()[0].helpId, 41896u);
    const Lines lines = Report(0);
    ASSERT_EQ(lines.size(), 2u + 2 * 4 * 5) << reports.Reports()[0].text;
    EXPECT_EQ(lines[0], ZVWinApp::LoadString(ZVVerifyCommands::kSpaceHeading));
    EXPECT_EQ(lines[21], ZVWinApp::LoadString(ZVVerifyCommands::kPlaneHeading));
    EXPECT_EQ(lines[1].rfind("Axis angle:\t90\t(", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Radians:\t1.5708\t(", 0), 0u) << lines[2];
    // Each group of five: degrees normalised, radians as given, then degrees, minutes, seconds.
    const double pi = std::acos(-1.0);
    const std::vector<double> values = Numbered(40);
    const double want[4] = {90, 270, 90, 270};
    const double radians[4] = {pi / 2, 1.5 * pi, pi / 2, 1.5 * pi};
    for (std::size_t block = 0; block < 2; ++block)
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = block * 20 + k * 5;
            EXPECT_NEAR(values[at], want[k], 1e-9) << at;
            EXPECT_NEAR(values[at + 1], radians[k], 1e-9) << at;
            EXPECT_EQ(values[at + 2], want[k]) << at;
            EXPECT_EQ(values[at + 3], 0.0) << at;
        }
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
}

TEST_F(MeasureTest, PanelCommandsMeasureAProfileForEachWidthAndRefuseWidthsOutOfRange) {
    // A 10 x 4 rectangle of four lines, away from the rest of the part.
    const ZVCoord a(20, 20, 0), b(30, 20, 0), c(30, 24, 0), d(20, 24, 0);
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, d}, std::pair{d, a}})
        AddLine(p, q);
    const std::string select = "click active 25 20 0\nclick active 30 22 0\nclick active 25 24 0\n"
                               "click active 20 22 0\naccept\n";
    const double w = 10 - 1e-8;

    Run("command 41892\n" + select + "backup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Reports()[0].helpId, 41892u);
    EXPECT_EQ(Numbered(2), (std::vector<double>{28, 28}));
    // Each line shows the value, then the number it is kept under.
    const auto shows = [](const std::string& line, const std::string& label, double value) {
        const std::string start = label + ":\t" + zv::FormatGeneral(value, ZVVerifyCommands::kDigits) + "\t(";
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
        EXPECT_EQ(line.find(')'), line.size() - 1) << line;
    };
    Lines lines = Report(0);
    ASSERT_EQ(lines.size(), 3u);
    shows(lines[1], "Length in the construction plane", 28);
    shows(lines[2], "Length in space", 28);

    // Too wide, then 3: four panels; then backing out of the width and the selection.
    Run("command 41895\n" + select + "answer 11\nanswer 3\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "Panel Width must not be greater than profile width of 10");
    ASSERT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports.Reports()[1].helpId, 41895u);
    std::vector<double> v = Numbered(4);
    EXPECT_NEAR(v[0], 4 * w, 1e-6);
    EXPECT_NEAR(v[1], 20 + w / 2, 1e-6);
    EXPECT_NEAR(v[2], 22, 1e-6);
    EXPECT_NEAR(v[3], w / 4, 1e-9);
    lines = Report(1);
    ASSERT_GE(lines.size(), 2u);
    shows(lines[1], "Area", v[0]);

    // Second moments about the corner (20, 20).
    Run("command 41898\n" + select + "click active 20 20 0\nanswer 10\nbackup\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(reports.Count(), 3u);
    v = Numbered(6);
    EXPECT_NEAR(v[1], w * 64 / 3, 1e-5);         // Ix
    EXPECT_NEAR(v[3], 4 * w * w * w / 3, 1e-5);  // Iy
    EXPECT_NEAR(v[0], v[1] + v[3], 1e-5);
    EXPECT_NEAR(v[2], 20, 1e-9);
    EXPECT_NEAR(v[4], 20, 1e-9);
    EXPECT_NEAR(v[5], w / 2, 1e-9) << "the profile's own width: two panels";
}

// A rectangle without its top makes no closed profile (each panel line crosses it once): each width
// entered is told 10425 and asked again, and nothing is shown, for the area and the second moments.
TEST_F(MeasureTest, PanelCommandsTellAnOpenProfileAndAskTheWidthAgain) {
    const ZVCoord a(20, 20, 0), b(30, 20, 0), c(30, 24, 0), d(20, 24, 0);
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{d, a}}) AddLine(p, q);
    const std::string select = "click active 25 20 0\nclick active 30 22 0\nclick active 20 22 0\naccept\n";
    struct Case {
        unsigned id;
        std::string reference;
    };
    const Case cases[] = {{41895, ""}, {41898, "click active 20 20 0\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        boxes->Clear();
        const std::size_t had = reports.Count();
        Run("command " + std::to_string(c.id) + "\n" + select + c.reference +
            "answer 3\nanswer 5\nbackup\nbackup\nbackup\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::string open = ZVWinApp::LoadString(ZVVerifyCommands::kOpenProfile);
        std::vector<std::string> shown;
        for (const auto& box : boxes->Shown()) shown.push_back(box.text);
        EXPECT_EQ(shown, (std::vector<std::string>{open, open}));
        EXPECT_EQ(reports.Count(), had);
    }
}
