// The cutting-plane line and section view commands, played by input scripts with a stand-in
// sheet: the labels offered from pass to pass, the lines and titles 41477 leaves, and the view
// 41488 cuts and places (in a model it ends as plain model entities).
#include "create/sections/ZVSectionViewCommand.h"

#include "app/commands/ZVSectionViewAnims.h"
#include "app/frame/ZVInputEvent.h"
#include "platform/objstore/ZVStore.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <typeinfo>
#include <string>
#include <vector>

namespace {

// The sheet's stand-in: OK while its answers last (Cancel after), handing back the choices given,
// with the label it was offered unless one is set; it keeps what it was offered.
struct FakeSectionSheet final : ZVSectionViewSheetPort {
    std::deque<int>* answers = nullptr;
    std::vector<ZVSectionViewChoices>* offers = nullptr;
    ZVSectionViewChoices choices;
    std::string label;

    int Show() override {
        if (answers->empty()) return 2;
        const int a = answers->front();
        answers->pop_front();
        return a;
    }
    ZVSectionViewChoices Choices() const override {
        ZVSectionViewChoices out = choices;
        out.label = label.empty() ? offers->back().label : label;
        return out;
    }
};

// The positions of a line at x = 5 from y = -20 to 20: plane point, first end, last end.
const char* const kLine = "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\n";
// A window around the box (0..10 in x and y).
const char* const kSectionWindow = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 11 11 0\naccept\n";

// The hatches (their lines) and notes (text, height and place) among what was built.
std::vector<std::string> Labels(const std::vector<ZVEntity*>& built) {
    std::vector<std::string> out;
    for (ZVEntity* e : built) {
        char text[200];
        if (auto* hatch = dynamic_cast<ZVHatch*>(e)) {
            std::snprintf(text, sizeof text, "hatch %zu", static_cast<std::size_t>(hatch->GetNumLines()));
        } else if (auto* note = dynamic_cast<ZVNote*>(e)) {
            const ZVCoord at = note->GetWorldCoord();
            std::snprintf(text, sizeof text, "note %s %.6f %.6f %.6f", static_cast<std::string>(note->GetText()).c_str(), note->GetHeight(),
                          at[0], at[1]);
        } else {
            continue;
        }
        out.emplace_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SectionViewCommands : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVSectionViewCommand::s_method = 0;
        ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
        ZVSectionViewCommand::SetSheetFactory([this](ZVPartDoc&, ZVCuttingPlaneLine&, ZVSectionView&, bool,
                                                     const ZVSectionViewChoices& offered) {
            offers.push_back(offered);
            auto sheet = std::make_unique<FakeSectionSheet>();
            sheet->answers = &answers;
            sheet->offers = &offers;
            sheet->choices = choices;
            sheet->label = label;
            return std::unique_ptr<ZVSectionViewSheetPort>(std::move(sheet));
        });
    }
    void TearDown() override {
        for (const char* key : {"SVTangent", "SVDrawHLR", "SVSelectOtherSolids", "SVProjectedLocation", "SVShowLabel",
                                "SVDrawHatches", "SVPartialView", "SVModelFlatten", "SVLayoutFlatten", "SVLabel",
                                "SVHatchSpacing0", "SVHatchSpacing1", "SVScale0", "SVScale1", "SVDrawBreakLines",
                                "CPLTextPlacement", "CPLFilledArrowHead"})
            (void)ZVWinApp::DeleteSetting("SectionView", key);
        ZVSectionViewCommand::SetSheetFactory(nullptr);
        ZVCreateFixture::TearDown();
    }
    template <class E>
    std::vector<E*> BuiltOf() {
        std::vector<E*> out;
        for (ZVEntity* e : Built())
            if (auto* x = dynamic_cast<E*>(e)) out.push_back(x);
        return out;
    }
    ZVSolid* Box() {
        auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
        EXPECT_TRUE(box.ok());
        ZVSolid* solid = doc->InsertBody(*box);
        doc->PurgeUndo(true);
        before = Entities();
        return solid;
    }

    std::deque<int> answers;
    std::vector<double> heads, leaders;
    std::vector<ZVSectionViewChoices> offers;
    ZVSectionViewChoices choices;
    std::string label;
};

TEST_F(SectionViewCommands, LinesWithoutTitlesStayAloneAndTheLabelsFollowTheSequence) {
    choices.showTitle = false;
    answers = {1, 1, 1};
    label = "";
    Run(std::string("command 41477\n") + kLine + kLine + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(offers.size(), 3u);
    EXPECT_EQ(offers[0].label, "A") << "the first run offers A";
    EXPECT_EQ(offers[0].lineType, 0);
    EXPECT_FALSE(offers[0].elbows);
    EXPECT_EQ(offers[1].label, "B");
    EXPECT_EQ(offers[2].label, "C");
    const std::vector<ZVCuttingPlaneLine*> lines = BuiltOf<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetLabel(), "A");
    EXPECT_EQ(lines[1]->GetLabel(), "B");
    for (ZVCuttingPlaneLine* l : lines) {
        EXPECT_EQ(l->GetNumPositions(), 3u);
        EXPECT_EQ(l->GetSectionView(), nullptr);
        EXPECT_EQ(l->GetNumPlanes(), 1);
    }
    EXPECT_TRUE(BuiltOf<ZVSectionView>().empty());
    EXPECT_EQ(UndoSteps(*doc), 2) << "one step per line";

    // A label typed as "H" is followed by "J".
    doc->Redo();
    doc->Redo();
    offers.clear();
    answers = {1, 1};
    label = "h";
    Run(std::string("command 41477\n") + kLine + "escape\n");
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[1].label, "J");
}

TEST_F(SectionViewCommands, ButtonElevenEndsTheElbowsAndBackingUpFromTheFirstPositionReopensTheSheet) {
    choices.showTitle = false;
    choices.elbows = true;
    answers = {1, 1};
    // Backing up at the first position shows the sheet again; then a plane point, the first end, an
    // elbow, the second plane point, button 11 at the next elbow prompt, and the last end.
    Run("command 41477\nbackup\nclick active 5 0 0\nclick active 5 -20 0\nclick active 7 10 0\n"
        "click active 9 20 0\nmenu 11\nclick active 9 40 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_GE(offers.size(), 2u) << "the sheet again after the back-up";
    const std::vector<ZVCuttingPlaneLine*> lines = BuiltOf<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    ZVCuttingPlaneLine* line = lines[0];
    ASSERT_EQ(line->GetNumPositions(), 5u) << "no dangling elbow";
    const unsigned char uses[] = {0, 1, 2, 1, 0};
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(line->GetUse(k), uses[k]) << k;
    EXPECT_EQ(line->GetNumPlanes(), 2);
}

// An aligned line: its centre, then each arm's plane point and end; the first end is asked with
// 10620 and the second with 10622. Backing up from the first arm's plane point asks for the centre
// again, from the second arm's plane point for the first arm's end.
TEST_F(SectionViewCommands, AnAlignedLineAsksForItsCentreAndBothArms) {
    choices.showTitle = false;
    choices.lineType = ZVCuttingPlaneLine::Aligned;
    const std::string centre = "click active 0 0 0\n", plane1 = "click active 0 -15 0\n",
                      end1 = "click active 0 -20 0\n", plane2 = "click active 12 9 0\n";
    struct Case {
        std::string steps;
        unsigned waiting;  // the prompt the script runs out at
    };
    const Case cases[] = {
        {"", ZVSectionViewCommand::kCentrePrompt},
        {centre, ZVSectionViewCommand::kPlanePrompt},
        {centre + plane1, ZVSectionViewCommand::kFirstEndPrompt},
        {centre + plane1 + end1, ZVSectionViewCommand::kPlanePrompt},
        {centre + plane1 + end1 + plane2, ZVSectionViewCommand::kLastEndPrompt},
        {centre + "backup\n", ZVSectionViewCommand::kCentrePrompt},
        {centre + plane1 + end1 + "backup\n", ZVSectionViewCommand::kFirstEndPrompt},
        {centre + plane1 + end1 + plane2 + "backup\n", ZVSectionViewCommand::kPlanePrompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        answers = {1};
        Run("command 41477\n" + c.steps);
        const std::string text = ZVWinApp::LoadString(c.waiting);
        EXPECT_NE(Player()->Error().find(text), std::string::npos) << Player()->Error() << " / " << text;
    }
    EXPECT_TRUE(BuiltOf<ZVCuttingPlaneLine>().empty()) << "no line was finished";

    answers = {1};
    Run("command 41477\n" + centre + plane1 + end1 + plane2 + "click active 16 12 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCuttingPlaneLine*> lines = BuiltOf<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    ZVCuttingPlaneLine* line = lines[0];
    EXPECT_EQ(line->GetType(), ZVCuttingPlaneLine::Aligned);
    ASSERT_EQ(line->GetNumPositions(), 5u);
    const unsigned char uses[] = {3, 1, 0, 1, 0};
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(line->GetUse(k), uses[k]) << k;
    EXPECT_EQ(line->GetNumPlanes(), 2);
}

// The rubber bands: the line's band puts the dragged position (the newest unless one is named) at
// the cursor and marks every other one; the view's band carries the view to the cursor, or, when
// projected, to the nearest point of the projection line. Other events change nothing.
TEST_F(SectionViewCommands, TheRubberBandsDragALinesPositionAndAViewAlongItsProjectionLine) {
    ZVStore& scratch = ZVStore::scratch();
    auto* line = scratch.create<ZVCuttingPlaneLine>();
    for (unsigned k = 0; k < 3; ++k) {
        line->AddPosition(k == 1 ? 1 : 0);
        line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
    }
    {
        ZVCuttingPlaneLineAnim band(true);
        band.SetLine(line);
        struct Case {
            int dragged;
            unsigned moved;
            int event;
            bool moves;
        };
        for (const Case c : {Case{-1, 2, EvMouseMove, true}, Case{0, 0, EvToggle, true}, Case{1, 1, EvBackup, false}}) {
            SCOPED_TRACE(c.dragged);
            const ZVCoord cursor(7 + c.moved, 8, 0);
            const ZVCoord was = line->GetCoord(c.moved);
            band.SetDraggedIndex(c.dragged);
            band.SetBasePt(cursor);
            band.OnEvent(c.event);
            EXPECT_EQ(line->GetCoord(c.moved), c.moves ? cursor : was);
            if (!c.moves) continue;
            ASSERT_EQ(band.Markers().size(), 2u);
            for (const ZVCoord& m : band.Markers()) EXPECT_NE(m, cursor) << "no marker on the dragged position";
        }
        EXPECT_TRUE(band.contains_entity(line)) << "a line outside the part is shown by the band";
        band.ReleaseLine();
        EXPECT_FALSE(band.contains_entity(line));
    }
    g_forget(line);

    auto* view = doc->GetGDoc().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    level->add_entity(view);
    ZVSectionViewAnim projected(view, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), true);
    EXPECT_EQ(projected.Place(ZVCoord(5, 3, 0), nullptr), ZVCoord(5, 0, 0));
    ZVSectionViewAnim free(view, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), false);
    EXPECT_EQ(free.Place(ZVCoord(5, 3, 0), nullptr), ZVCoord(5, 3, 0));
    free.SetBasePt(ZVCoord(4, 6, 0));
    free.OnEvent(EvMouseMove);
    ZVCoord origin(0, 0, 0);
    view->ToWorld(origin);
    EXPECT_EQ(origin, ZVCoord(4, 6, 0));
    free.SetBasePt(ZVCoord(9, 9, 0));
    free.OnEvent(EvBackup);
    origin = ZVCoord(0, 0, 0);
    view->ToWorld(origin);
    EXPECT_EQ(origin, ZVCoord(4, 6, 0)) << "only moves and the toggle key move the view";
}

// The section view choices are read from the settings when a run starts and written back when it
// ends, the hatch spacing per unit of the document; a stored spacing out of range is not offered.
TEST_F(SectionViewCommands, TheChoicesComeFromTheSettingsAndGoBackThere) {
    const std::string spacingKey = "SVHatchSpacing" + std::to_string(static_cast<int>(doc->GetDatabase()->GetUnits()));
    (void)ZVWinApp::PutSetting("SectionView", "SVShowLabel", 0, 1);
    (void)ZVWinApp::PutSetting("SectionView", "SVLabel", std::string("CUT"), std::string("SECTION"));
    (void)ZVWinApp::PutSetting("SectionView", "SVDrawHLR", 0, 1);
    (void)ZVWinApp::PutSetting("SectionView", spacingKey.c_str(), 0.5, -1.0);
    answers = {};  // the sheet is cancelled
    Run("command 41477\n");
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_FALSE(offers[0].showTitle);
    EXPECT_EQ(offers[0].title, "CUT");
    EXPECT_FALSE(offers[0].drawHLR);
    EXPECT_TRUE(offers[0].drawHatches) << "not stored: the default";
    EXPECT_DOUBLE_EQ(offers[0].hatchSpacing, 0.5);

    choices.title = "VIEW";
    choices.partial = true;
    choices.hatchSpacing = 2.0;
    answers = {1};
    Run("command 41477\nescape\n");
    EXPECT_EQ(ZVWinApp::GetSetting("SectionView", "SVLabel", std::string()), "VIEW");
    EXPECT_EQ(ZVWinApp::GetSetting("SectionView", "SVPartialView", 0), 1);
    EXPECT_DOUBLE_EQ(ZVWinApp::GetSetting("SectionView", spacingKey.c_str(), 0.0), 2.0);

    (void)ZVWinApp::PutSetting("SectionView", spacingKey.c_str(), 0.0, -1.0);
    offers.clear();
    answers = {};
    Run("command 41477\n");
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_DOUBLE_EQ(offers[0].hatchSpacing, doc->ConvertInchToCurrentUnit(0.25));
}

// A millimetre document without stored lengths starts at 0.3 and 0.2 inches; what the sheet leaves
// is where the next run starts.
TEST_F(SectionViewCommands, InAMillimetreDocumentTheArrowsStartAtTheirLengthsInInches) {
    ASSERT_EQ(doc->GetDatabase()->SetUnits(1), 0);
    ZVSectionViewCommand::SetSheetFactory([this](ZVPartDoc&, ZVCuttingPlaneLine& line, ZVSectionView&, bool,
                                                 const ZVSectionViewChoices& offered) {
        heads.push_back(line.GetArrowHeadLength());
        leaders.push_back(line.GetArrowLeaderLength());
        line.SetArrowHeadLength(9.0);  // the user's choice on the sheet
        offers.push_back(offered);
        auto sheet = std::make_unique<FakeSectionSheet>();
        sheet->answers = &answers;
        sheet->offers = &offers;
        return std::unique_ptr<ZVSectionViewSheetPort>(std::move(sheet));
    });
    answers = {1, 1};
    Run("command 41477\nescape\n");
    Run("command 41477\nescape\n");
    (void)ZVWinApp::DeleteSetting("SectionView", "CPLArrowHeadLength1");
    (void)ZVWinApp::DeleteSetting("SectionView", "CPLArrowLeaderLength1");
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NEAR(heads[0], 7.62, 1e-12);
    EXPECT_NEAR(leaders[0], 5.08, 1e-12);
    EXPECT_NEAR(heads[1], 9.0, 1e-12);
    EXPECT_NEAR(leaders[1], 5.08, 1e-12);
}

// The scale, the break-line flag and the new lines' label placement and arrowheads also come from
// the settings and go back there: the scale as the sheet leaves it, the line's choices as the template
// line has them, the break-line flag as it was. A millimetre document without a stored scale offers 1,
// and a stored scale of 0 is not offered.
TEST_F(SectionViewCommands, ScaleBreakLinesAndArrowChoicesAreKept) {
    std::vector<std::pair<int, bool>> lines;  // the template line's placement and filled arrowheads
    ZVSectionViewCommand::SetSheetFactory([&](ZVPartDoc&, ZVCuttingPlaneLine& line, ZVSectionView&, bool,
                                              const ZVSectionViewChoices& offered) {
        lines.emplace_back(line.GetTextPlacement(), line.GetFilledArrowHead());
        line.SetTextPlacement(2);  // the user's choices on the sheet
        line.SetFilledArrowHead(true);
        offers.push_back(offered);
        auto sheet = std::make_unique<FakeSectionSheet>();
        sheet->answers = &answers;
        sheet->offers = &offers;
        sheet->choices = choices;
        return std::unique_ptr<ZVSectionViewSheetPort>(std::move(sheet));
    });
    const std::string scaleKey = "SVScale" + std::to_string(static_cast<int>(doc->GetDatabase()->GetUnits()));
    (void)ZVWinApp::PutSetting("SectionView", scaleKey.c_str(), 2.0, -1.0);
    (void)ZVWinApp::PutSetting("SectionView", "SVDrawBreakLines", 1, 0);
    (void)ZVWinApp::PutSetting("SectionView", "CPLTextPlacement", 1, -1);
    (void)ZVWinApp::PutSetting("SectionView", "CPLFilledArrowHead", 0, -1);
    choices.scale = 4.0;
    answers = {1};
    Run("command 41477\nescape\n");
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_DOUBLE_EQ(offers[0].scale, 2.0);
    EXPECT_TRUE(offers[0].drawBreakLines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::make_pair(1, false));
    EXPECT_DOUBLE_EQ(ZVWinApp::GetSetting("SectionView", scaleKey.c_str(), 0.0), 4.0);
    EXPECT_EQ(ZVWinApp::GetSetting("SectionView", "SVDrawBreakLines", 0), 1);
    EXPECT_EQ(ZVWinApp::GetSetting("SectionView", "CPLTextPlacement", 0), 2);
    EXPECT_EQ(ZVWinApp::GetSetting("SectionView", "CPLFilledArrowHead", 0), 1);

    (void)ZVWinApp::PutSetting("SectionView", scaleKey.c_str(), 0.0, -1.0);
    ASSERT_EQ(doc->GetDatabase()->SetUnits(1), 0);
    for (const std::string& key : {scaleKey, std::string("SVScale1")}) {
        SCOPED_TRACE(key);
        offers.clear();
        answers = {};
        Run("command 41477\n");
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_DOUBLE_EQ(offers[0].scale, 1.0);
        ASSERT_EQ(doc->GetDatabase()->SetUnits(0), 0);
    }
}

// The title's notes take the active note height, the second twice that, as high as the line's label.
TEST_F(SectionViewCommands, ALineWithATitleLeavesTheLineAndItsTwoNotes) {
    ZVNoteAttrib note;
    doc->HandleNoteAttrib(note, nullptr, true);
    note.height = 0.2;
    doc->SetNoteAttrib(note, true);
    choices.showTitle = true;
    choices.title = "SECTION";
    answers = {1};
    StartRecording();
    Run(std::string("command 41477\n") + kLine + "click active 30 0 0\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(BuiltOf<ZVCuttingPlaneLine>().size(), 1u);
    EXPECT_DOUBLE_EQ(BuiltOf<ZVCuttingPlaneLine>()[0]->GetHeight(), 0.4);
    EXPECT_TRUE(BuiltOf<ZVSectionView>().empty());
    const std::vector<ZVNote*> notes = BuiltOf<ZVNote>();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->GetText(), "SECTION");
    EXPECT_EQ(notes[1]->GetText(), "A-A");
    EXPECT_DOUBLE_EQ(notes[0]->GetHeight(), 0.2);
    EXPECT_DOUBLE_EQ(notes[1]->GetHeight(), 0.4);
    // The notes are recorded as notes a replay makes again (the line has no export form).
    const std::unique_ptr<ZVPartDoc> fresh = ReplayFresh(Recorded());
    std::vector<ZVEntity*> replayed;
    for (ZVEntity* e : LevelEntities(*fresh))
        if (ZVNote::downcast(e)) replayed.push_back(e);
    EXPECT_EQ(Labels(replayed), Labels({notes[0], notes[1]}));
}

TEST_F(SectionViewCommands, InAModelTheSectionViewEndsAsModelEntities) {
    Box();
    choices.showTitle = false;
    answers = {1};
    Run(std::string("command 41488\n") + kLine + kSectionWindow + "click active 30 5 0\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(BuiltOf<ZVSectionView>().empty());
    const std::vector<ZVCuttingPlaneLine*> lines = BuiltOf<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetSectionView(), nullptr);
    EXPECT_FALSE(BuiltOf<ZVLine>().empty()) << "the cut face's sides";
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(ZVSectionViewCommand::Offered().label, "B");
}

// The kinds and end points of what a command built, the cutting-plane line, the hatch and the notes
// left out (a replay does not rebuild them).
std::vector<std::string> Dump(const std::vector<ZVEntity*>& built) {
    std::vector<std::string> out;
    for (ZVEntity* e : built) {
        if (dynamic_cast<ZVCuttingPlaneLine*>(e) || dynamic_cast<ZVHatch*>(e) || dynamic_cast<ZVNote*>(e))
            continue;
        ZVCoord a, b;
        (void)e->EndPts(a, b, nullptr);
        char text[160];
        std::snprintf(text, sizeof text, "%s %.6f %.6f %.6f %.6f %.6f %.6f", typeid(*e).name(), a[0], a[1],
                      a[2], b[0], b[1], b[2]);
        out.emplace_back(text);
    }
    return out;
}

TEST_F(SectionViewCommands, ASectionInAModelReplaysItsModelEntities) {
    Box();
    choices.showTitle = true;
    answers = {1};
    StartRecording();
    Run(std::string("command 41488\n") + kLine + kSectionWindow + "click active 30 5 0\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<std::string> made = Dump(Built());
    ASSERT_EQ(made.size(), 4u) << "the cut face's sides";
    const std::vector<std::string> labels = Labels(Built());
    ASSERT_EQ(labels.size(), 3u) << "the hatch and the two notes";
    const std::string recorded = Recorded();
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(Built().empty());
    ReplayHere(recorded, kSectionWindow);
    EXPECT_EQ(Dump(Built()), made);
    EXPECT_EQ(Labels(Built()), labels);
}

TEST_F(SectionViewCommands, ASelectionWithoutSolidsIsRefusedAndAskedAgain) {
    Box();
    choices.showTitle = false;
    answers = {1};
    // The window catches only the line: no solid.
    Run(std::string("command 41488\n") + kLine +
        "menu 3\nmenu 1\nclick active 4 -21 0\nclick active 6 21 0\naccept\n" + kSectionWindow + "escape\n");
    EXPECT_TRUE(BuiltOf<ZVSectionView>().empty()) << "escaped at the placement";
    EXPECT_EQ(BuiltOf<ZVCuttingPlaneLine>().size(), 1u) << "the line stays";
    // The solids mask leaves the selection nothing: it says that no solid was selected, and the
    // prompt asks again.
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "No solid was selected.");
    EXPECT_EQ(host.boxes.Shown()[0].type & ZVMB::IconError, ZVMB::IconError);
}

// A window that catches nothing at all still says that nothing was found there.
TEST_F(SectionViewCommands, AnEmptyWindowAtTheSolidsPromptFindsNothing) {
    Box();
    choices.showTitle = false;
    answers = {1};
    Run(std::string("command 41488\n") + kLine +
        "menu 3\nmenu 1\nclick active 40 40 0\nclick active 50 50 0\naccept\n" + kSectionWindow + "escape\n");
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, ZVWinApp::LoadString(672));
}

// While the other solids are asked for, the solids chosen for cutting cannot be picked: a window
// around the cut box alone takes nothing and the prompt asks again.
TEST_F(SectionViewCommands, TheOtherSolidsPromptTakesNoSolidChosenForCutting) {
    ZVSolid* box = Box();
    auto whole = ZVModellerPrimitives::Box(ZVCoord(0, 20, 0), 10, 10, 10);
    ASSERT_TRUE(whole.ok());
    ZVSolid* other = doc->InsertBody(*whole);
    doc->PurgeUndo(true);
    before = Entities();
    choices.showTitle = false;
    choices.selectOthers = true;
    answers = {1};
    // How the cut box looks and behaves while the other solids are asked for.
    struct Seen {
        bool highlighted, selectable;
        unsigned colour;
    };
    std::vector<Seen> seen;
    host.onBox = [&](const ZVMessageBoxRequest&) {
        seen.push_back({box->IsHighlighted(), box->IsSelectableFlagSet(), box->GetCurrentHighlightColor()});
    };
    Run(std::string("command 41488\n") + kLine + kSectionWindow + kSectionWindow +
        "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 11 31 0\naccept\nclick active 30 0 0\n");
    EXPECT_EQ(Player()->Error(), "");
    host.onBox = nullptr;
    // The window around the cut box alone finds nothing it may take, and the prompt asks again.
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "No solid was selected.");
    // Meanwhile the cut box showed in the locked colour and could not be picked; afterwards it is
    // as it was, and the other box was never touched.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].highlighted);
    EXPECT_EQ(seen[0].colour, 66u);
    EXPECT_FALSE(seen[0].selectable);
    EXPECT_FALSE(box->IsHighlighted());
    EXPECT_TRUE(box->IsSelectableFlagSet());
    EXPECT_FALSE(other->IsHighlighted());
    EXPECT_TRUE(other->IsSelectableFlagSet());
    // In a model the view ends as model entities: one hatch, the cut box's; the other box is
    // shown whole beside it.
    EXPECT_TRUE(BuiltOf<ZVSectionView>().empty());
    EXPECT_EQ(BuiltOf<ZVHatch>().size(), 1u);
}

// What a location prompt records for a position on the XY plane.
std::string Position(const char* x, const char* y) {
    return std::string("CLEAR xloc, yloc, zloc\nDOUBLE xloc, yloc, zloc\nxloc = ") + x + "\nyloc = " + y +
           "\nzloc = 0.0000000000\n\n";
}

// Neither command writes a statement of its own: a recording holds what its prompts and the
// selection mask write, and the undo-state note of each line or section finished.
TEST_F(SectionViewCommands, TheRecordingHoldsThePromptsTheMaskAndTheStateNotesOnly) {
    const std::string positions = Position("5.0000000000", "0.0000000000") +
                                  Position("5.0000000000", "-20.0000000000") +
                                  Position("5.0000000000", "20.0000000000");
    choices.showTitle = false;
    answers = {1, 1};
    StartRecording();
    Run(std::string("command 41477\n") + kLine + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Recorded(), positions + "NoteState\nMASKCLEAR\n\n");

    // In a model the section ends as model entities, each written as its statement.
    Box();
    answers = {1};
    StartRecording();
    Run(std::string("command 41488\n") + kLine + kSectionWindow + "click active 30 5 0\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    const std::string prompts = positions + "MASKENTITY 32\n\nMASKENTITY 33\n\nMASKENTITY 52\n\n" +
                                "CLEAR nNumSel\nINT nNumSel\n" +
                                "GENSEL \"Select the solids to cut, then accept\", nNumSel, 0, 0, 1, 0, 0, 1\n\n" +
                                "if (@error != 0)\n    exit\n\n" + Position("30.0000000000", "5.0000000000");
    EXPECT_EQ(recorded.substr(0, prompts.size()), prompts);
    const std::string ending =
        "HATCHEXTRA hHatch, 0.2500000000, 0.7853981634, \"\", anHatchTypes\n\nNoteState\nMASKCLEAR\n\n";
    ASSERT_GE(recorded.size(), ending.size());
    EXPECT_EQ(recorded.substr(recorded.size() - ending.size()), ending);
    std::size_t lines = 0;
    for (std::size_t at = recorded.find("\nLINE "); at != std::string::npos; at = recorded.find("\nLINE ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << "the cut face's four sides";
    EXPECT_EQ(recorded.find("NoteState"), recorded.rfind("NoteState")) << "one undo state";
}

}  // namespace
