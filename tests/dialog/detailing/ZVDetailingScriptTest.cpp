// The detailing sheets driven by input scripts as the program drives them: a command opens its
// sheet, the script's sheet step fills it and presses a button, and the command goes on with what
// the sheet gave; a sheet the script does not expect is cancelled and the script names its line.
#include "create/dimensions/ZVCenterLineCommand.h"
#include "create/dimensions/ZVCoordDimCommand.h"
#include "create/symbols/ZVBalloonCommand.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "create/symbols/ZVDatumCommands.h"
#include "create/symbols/ZVGeoTolCommand.h"
#include "create/symbols/ZVWeldingCommand.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "dialog/detailing/symbols/ZVDatumSheets.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "create/symbols/ZVSurfaceTextureCommand.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "create/symbols/ZVTargetCommand.h"
#include "entities/annotations/ZVGeoTol.h"
#include "dialog/detailing/common/ZVColourPickLoop.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "dialog/detailing/sections/ZVSectionViewSheet.h"
#include "dialog/dialogs/ZVAttrRules.h"
#include "dialog/options/ZVSubAttrPage.h"
#include "entities/settings/ZVDetailSettings.h"
#include "platform/objstore/ZVStore.h"
#include "dialog/detailing/symbols/ZVNoteEditorSheet.h"
#include "create/symbols/ZVNoteCommands.h"
#include "entities/text/ZVNote.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVLayoutCommands.h"
#include "entities/object/zv_experiment.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/settings/ZVSettings.h"
#include "entities/text/ZVTextEdit.h"
#include "app/commands/ZVDBController.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sheets are widgets, though none is shown: the program's one application (offscreen).
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_detailing_tests"));

class DetailingScripts : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVWinApp::s_nDimAssociativity = 2;
        ZVCoordDimCommand::s_method = 0;
        ZVDetailingRunners::Register();
    }
    void TearDown() override {
        ZVCenterLineCommand::SetSheetRunner(nullptr);
        ZVCoordDimCommand::SetSheetFactory(nullptr);
        ZVTargetCommand::SetSheetFactory(nullptr);
        ZVSectionViewCommand::SetSheetFactory(nullptr);
        ZVBalloonCommand::SetSheetFactory(nullptr);
        ZVGeoTolCommand::SetSheetFactory(nullptr);
        ZVWeldingCommand::SetSheetFactory(nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::Welding, nullptr);
        ZVDatumCommands::SetDatumSheetFactory(nullptr);
        ZVDatumCommands::SetTargetSheetFactory(nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::Datum, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::DatumTarget, nullptr);
        ZVSurfaceTextureCommand::SetSheetFactory(nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::SurfaceTexture, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::GeometricTolerance, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::Balloon, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::CoordinateDimension, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::DetailSettings, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::SectionView, nullptr);
        ZVTextEdit::Register(ZVTextEdit::Sheet::CuttingPlaneLine, nullptr);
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
};

// Detail Settings opened and cancelled, as the command runs it (its transaction inside the frame's
// change scope, which notes a step when it holds a change), leaves the part as it was: not
// changed, and nothing to undo.
TEST_F(DetailingScripts, DetailSettingsCancelledLeavesThePartUnchanged) {
    doc->SetModifiedFlag(false);
    const bool couldUndo = doc->CanUndoRedo(true);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* sheet = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            sheet->reject();
        }
    });
    {
        zv_experiment command(doc.get());
        g_experiment transaction(doc->GetGDoc(true));
        const auto answer = ZVDocDialogs::RunTransacted(*doc, ZVLayoutCommands::kDetailSettings, transaction, 0);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(shown);
        EXPECT_FALSE(answer->ok);
        transaction.reject();
        command.note_state();
    }
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->CanUndoRedo(true), couldUndo);
}

// The coordinate dimension sheet's fields reach the dimensions placed after OK; a cancelled sheet
// (the second showing) ends the command.
TEST_F(DetailingScripts, TheSheetStepSetsUpCoordinateDimensions) {
    Run("command 41360\nsheet ok display=4 shrink=0.5 3d=0\n"
        "click active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\nbackup\nbackup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCoordinateDim*> dims = Made<ZVCoordinateDim>();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->GetDisplayType(), 4);
    EXPECT_EQ(dims[0]->GetShrink(), 0.5);
    EXPECT_FALSE(dims[0]->Is3D());
}

// The section view sheet's fields reach the line and the view: a refused label is named, and with
// titles off in a model the cut leaves plain curves and the labelled line.
TEST_F(DetailingScripts, TheSheetStepSetsUpASectionView) {
    auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc->InsertBody(*box), nullptr);
    before = Entities();
    ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    ZVSectionViewCommand::s_method = 0;
    Run("command 41488\nsheet ok type=0 label=D showtitle=0 hlr=0\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\n"
        "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 11 11 0\naccept\nclick active 30 5 0\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCuttingPlaneLine*> lines = Made<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetLabel(), "D");
    EXPECT_TRUE(Made<ZVSectionView>().empty());
    EXPECT_EQ(Made<ZVLine>().size(), 4u) << "hidden lines off: the cut face's sides only";
    EXPECT_EQ(ZVSectionViewCommand::Offered().label, "E");
    EXPECT_FALSE(ZVSectionViewCommand::Offered().drawHLR);
}

// The placing sheet's label formats and attribute pages reach what the line command leaves: the
// line's parts take the line pages' colours and pens and its labels the second format; the title's
// notes take both formats, with the labels page's colour and pen.
TEST_F(DetailingScripts, ThePlacingSheetsFormatsAndAttributesReachTheLineAndItsTitle) {
    ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    ZVSectionViewCommand::s_method = 0;
    Run("command 41477\nsheet ok type=0 label=F showtitle=1 title=CUT height1=0.3 height2=0.9 underline=0 "
        "linecolour=5 linepen=1 elbowcolour=-1 arrowcolour=6 textcolour=7 textpen=2\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\nclick active 30 0 0\nsheet cancel\n");
    EXPECT_NE(Player()->Error(), "") << "underline is no field of the sheet";
    Run("command 41477\nsheet ok type=0 label=F showtitle=1 title=CUT height1=0.3 height2=0.9 "
        "linecolour=5 linepen=1 elbowcolour=-1 arrowcolour=6 textcolour=7 textpen=2\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\nclick active 30 0 0\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCuttingPlaneLine*> lines = Made<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0]->GetHeight(), 0.9) << "the labels take the second format";
    struct Part {
        int index;
        int colour, pen;  // 255: unset
    };
    for (const Part& p : {Part{0, 5, 2}, Part{1, 255, 255}, Part{2, 6, 255}, Part{3, 7, 3}}) {
        ZVEntityAttrib a;
        lines[0]->GetSubAttrib(p.index, a);
        EXPECT_EQ(a.basic.colour, p.colour) << "part " << p.index;
        EXPECT_EQ(a.basic.pen, p.pen) << "part " << p.index;
    }
    const std::vector<ZVNote*> notes = Made<ZVNote>();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(Made<ZVSectionView>().empty());
    EXPECT_EQ(notes[0]->GetText(), "CUT");
    EXPECT_EQ(notes[1]->GetText(), "F-F");
    EXPECT_DOUBLE_EQ(notes[0]->GetHeight(), 0.3);
    EXPECT_DOUBLE_EQ(notes[1]->GetHeight(), 0.9);
    for (ZVNote* note : notes) {
        EXPECT_EQ(note->GetNetColor(), 7);
        EXPECT_EQ(note->GetNetPen(), 3);
    }
}

// The line page's label placement, arrowheads and arrow lengths reach the line drawn and are
// offered again; the view page's tangent-lines choice reaches the section.
TEST_F(DetailingScripts, ThePlacingSheetsArrowsAndPlacementReachTheLine) {
    ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    ZVSectionViewCommand::s_method = 0;
    Run("command 41477\nsheet ok type=0 label=F showtitle=0 placement=2 filled=0 arrow=0.5 leader=0.4\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCuttingPlaneLine*> lines = Made<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetTextPlacement(), 2);
    EXPECT_FALSE(lines[0]->GetFilledArrowHead());
    EXPECT_DOUBLE_EQ(lines[0]->GetArrowHeadLength(), 0.5);
    EXPECT_DOUBLE_EQ(lines[0]->GetArrowLeaderLength(), 0.4);
    EXPECT_EQ(ZVSectionViewCommand::Offered().textPlacement, 2);
    EXPECT_FALSE(ZVSectionViewCommand::Offered().filledArrowHead);
    for (const char* bad : {"placement=3", "arrow=-1", "leader=2000", "filled=2"}) {
        SCOPED_TRACE(bad);
        Run(std::string("command 41477\nsheet ok type=0 ") + bad + "\nsheet cancel\n");
        EXPECT_NE(Player()->Error(), "") << "refused";
    }
}

// The level chosen on the line's page takes the line there (made when the part has no such level);
// the title's notes stay on the active level. With the choice cleared the line goes to the active level.
TEST_F(DetailingScripts, TheLinePagesLevelTakesTheLineThere) {
    ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    ZVSectionViewCommand::s_method = 0;
    ZVLevel* active = doc->GetActiveLevel(false);
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->GetLevelNumberString(), "12");
    Run("command 41477\nsheet ok type=0 label=F showtitle=1 title=CUT level=12\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\nclick active 30 0 0\n"
        "sheet ok type=0 showtitle=0 level=\n"
        "click active 8 0 0\nclick active 8 -20 0\nclick active 8 20 0\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    std::vector<ZVCuttingPlaneLine*> chosen;
    for (ZVLevel* l : doc->GetDatabase()->level_list().elements())
        if (l->GetLevelNumberString() == "12")
            for (ZVEntity* e : l->entities())
                if (auto* line = dynamic_cast<ZVCuttingPlaneLine*>(e)) chosen.push_back(line);
    ASSERT_EQ(chosen.size(), 1u) << "the first line, on the chosen level";
    EXPECT_EQ(chosen[0]->GetLabel(), "F");
    const std::vector<ZVCuttingPlaneLine*> lines = Made<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u) << "the second, on the active level";
    EXPECT_EQ(lines[0]->GetLabel(), "G");
    const std::vector<ZVNote*> notes = Made<ZVNote>();
    ASSERT_EQ(notes.size(), 2u);
    for (ZVNote* note : notes) EXPECT_EQ(note->GetLevel(), active);
}

// What the line's page leaves open (colour, pen, style, width) the finished line takes from the
// part's active settings; what it sets stays.
TEST_F(DetailingScripts, AFinishedLineTakesTheActiveSettingsItsPageLeftOpen) {
    ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    ZVSectionViewCommand::s_method = 0;
    doc->SetActiveColor(9);
    doc->SetActiveStyle(2);
    Run("command 41477\nsheet ok type=0 label=F showtitle=0 linecolour=-1 linepen=4 linestyle=-1\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCuttingPlaneLine*> lines = Made<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    ZVEntityAttrib own;
    lines[0]->GetSubAttrib(0, own);
    EXPECT_EQ(own.basic.colour, 9) << "the active colour";
    EXPECT_EQ(own.basic.style, 2) << "the active style";
    EXPECT_EQ(own.basic.pen, 5) << "the page's pen";
    EXPECT_NE(own.basic.width, ZVBasicAttrib::kUnset);
}

// The view's pages reach the section: in a model its visible edges, now plain lines, keep the pen of
// the visible edges' page.
TEST_F(DetailingScripts, ThePlacingSheetsViewPagesReachTheSection) {
    auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc->InsertBody(*box), nullptr);
    before = Entities();
    ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    ZVSectionViewCommand::s_method = 0;
    Run("command 41488\nsheet ok type=0 label=D showtitle=0 hlr=0 vispen=2\n"
        "click active 5 0 0\nclick active 5 -20 0\nclick active 5 20 0\n"
        "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 11 11 0\naccept\nclick active 30 5 0\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVLine*> sides = Made<ZVLine>();
    ASSERT_EQ(sides.size(), 4u);
    for (ZVLine* side : sides) EXPECT_EQ(side->GetNetPen(), 3);
}

// The sheet on its own: the pages each command shows, the line's pages named after the part's
// standard, the remembered attributes given before the sheet opens (the line command's title view
// too, whose pages it does not show), and the fields a page does not offer refused.
TEST_F(DetailingScripts, ThePlacingSheetsAttributePages) {
    struct Open : ZVSectionViewSheet {
        using ZVSectionViewSheet::SetScriptField;
        using ZVSectionViewSheet::ZVSectionViewSheet;
    };
    ZVDetailSettings settings;
    doc->GetCurrentDetailSettings(settings);
    const std::string elbows = ZVSectionViewSheet::LinePageName(settings.GetStandard(), 1);
    EXPECT_EQ(ZVSectionViewSheet::LinePageName(2, 3), "ISO_CPL_Text");
    ZVAttrValues remembered;
    remembered.setColor = true;
    remembered.color = 9;
    ZVAttrRules::WriteSettings(remembered, elbows, "");
    ZVAttrRules::WriteSettings(remembered, "PHLExt", "");
    for (const bool lineCommand : {true, false}) {
        SCOPED_TRACE(lineCommand);
        ZVStore& scratch = ZVStore::scratch();
        auto* line = scratch.create<ZVCuttingPlaneLine>();
        auto* view = scratch.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        {
            Open sheet(*line, *view, lineCommand, false, ZVSectionViewChoices(), doc.get());
            EXPECT_EQ(sheet.Pages()->count(), lineCommand ? 6 : 10);
            EXPECT_EQ(sheet.Pages()->tabText(2).toStdString(), "Elbows");
            EXPECT_EQ(sheet.Pages()->tabText(5).toStdString(), "Label Format");
            if (!lineCommand) {
                EXPECT_EQ(sheet.Pages()->tabText(9).toStdString(), "Hatches");
            }
            ZVEntityAttrib a;
            line->GetSubAttrib(1, a);
            EXPECT_EQ(a.basic.colour, 9) << "the elbows' remembered colour";
            view->GetSubAttrib(1, a);
            EXPECT_EQ(a.basic.colour, 9) << "the exterior edges' remembered colour";
            std::string why;
            EXPECT_FALSE(sheet.SetScriptField("elbowstyle", "1", why)) << "the elbows' page offers no style";
            EXPECT_FALSE(sheet.SetScriptField("arrowwidth", "1", why));
            EXPECT_FALSE(sheet.SetScriptField("linecolour", "300", why));
            EXPECT_EQ(sheet.SetScriptField("hatchwidth", "1", why), !lineCommand);
            EXPECT_FALSE(sheet.SetScriptField("hatchstyle", "1", why));
            ASSERT_TRUE(sheet.SetScriptField("extcolour", "-1", why) || lineCommand);
            ASSERT_TRUE(sheet.SetScriptField("height2", "0.7", why));
            sheet.done(QDialog::Accepted);
            const ZVSectionViewChoices c = sheet.Choices();
            EXPECT_TRUE(c.noteFormats);
            EXPECT_DOUBLE_EQ(c.secondNote.height, 0.7);
            EXPECT_DOUBLE_EQ(line->GetHeight(), 0.7);
            view->GetSubAttrib(1, a);
            EXPECT_EQ(a.basic.colour, lineCommand ? 9 : 255) << "OK gives the view what its pages hold";
        }
        g_forget(line);
        g_forget(view);
    }
    ZVAttrRules::WriteSettings(ZVAttrValues(), elbows, "");
    ZVAttrRules::WriteSettings(ZVAttrValues(), "PHLExt", "");
}

// A part switch while the coordinate dimension command waits for a dimensioned point ends the
// command there: what it placed stays, nothing half-built does. It starts again in the part now
// active, with its sheet, and places its dimensions in that part only.
TEST_F(DetailingScripts, APartSwitchWhileACoordinateDimensionWaitsEndsTheCommand) {
    ZVPartDoc other;
    ZVLevel* otherLevel = other.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
    other.GetDatabase()->AddLevel(otherLevel);
    ASSERT_EQ(other.SetActiveLevel(otherLevel, nullptr), 0);
    ZVDBController otherController;
    otherController.SetPartDoc(&other);
    bool switched = false;
    // Once the origin and the first dimension are placed, the other part becomes the active one.
    wait.onWait = [&] {
        if (switched || !Player() || Player()->StepsRun() != 5) return;
        switched = true;
        core.RemoveController(&controller);
        core.AddController(&otherController);
        frame.SetActivePartDoc(&other);
        core.PostEvent(EvDeactivate);
    };
    Run("command 41360\nsheet ok display=0 shrink=0 3d=0\n"
        "click active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\nmove active 5 5 0\n"
        "sheet ok display=2 shrink=0 3d=0\n"
        "click active 5 5 0\nclick active 6 6 0\nclick active 7 7 0\nbackup\nbackup\nsheet cancel\n");
    wait.onWait = nullptr;
    const std::string error = Player() ? Player()->Error() : std::string();
    core.RemoveController(&otherController);
    core.AddController(&controller);
    frame.SetActivePartDoc(doc.get());
    EXPECT_TRUE(switched);
    EXPECT_EQ(error, "");
    // The dimension placed before the switch stays, alone; the other part holds no dimension.
    const std::vector<ZVCoordinateDim*> dims = Made<ZVCoordinateDim>();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->GetDocumentContext(), static_cast<ZVDocumentContext*>(doc.get()));
    EXPECT_EQ(dims[0]->GetDisplayType(), 0);
    // The command starts again in the part now active and places its dimensions there.
    ASSERT_EQ(otherLevel->entities().size(), 1u);
    auto* there = dynamic_cast<ZVCoordinateDim*>(otherLevel->entities()[0]);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->GetDisplayType(), 2);
    EXPECT_EQ(there->GetDocumentContext(), static_cast<ZVDocumentContext*>(&other));
}

// Closing the part while the coordinate dimension command waits for a point: the window cancels
// the waiting command first and closes the part once it has ended. The command ends with what it
// placed; the part active afterwards gets nothing from the clicks that follow.
TEST_F(DetailingScripts, ClosingThePartWhileACoordinateDimensionWaitsEndsTheCommandThere) {
    ZVPartDoc other;
    ZVLevel* otherLevel = other.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
    other.GetDatabase()->AddLevel(otherLevel);
    ASSERT_EQ(other.SetActiveLevel(otherLevel, nullptr), 0);
    ZVDBController otherController;
    otherController.SetPartDoc(&other);
    bool closed = false, waitedAfter = false;
    wait.onWait = [&] {
        if (closed) {
            waitedAfter = waitedAfter || core.InMessageLoop();
            return;
        }
        if (!Player() || Player()->StepsRun() != 5) return;
        closed = true;
        core.PostEvent(EvCancel);
        // What the close does once the command has ended: the part goes, another is active.
        core.Post(ZVQueuedInput::Call([&] {
            core.RemoveController(&controller);
            core.AddController(&otherController);
            frame.SetActivePartDoc(&other);
        }));
    };
    Run("command 41360\nsheet ok display=0 shrink=0 3d=0\n"
        "click active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\n"
        "click active 5 5 0\nclick active 6 6 0\nclick active 7 7 0\n");
    wait.onWait = nullptr;
    const std::string error = Player()->Error();
    const bool inLoop = core.InMessageLoop();
    core.RemoveController(&otherController);
    core.AddController(&controller);
    frame.SetActivePartDoc(doc.get());
    EXPECT_TRUE(closed);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(waitedAfter) << "no prompt waited after the close";
    EXPECT_FALSE(inLoop);
    const std::vector<ZVCoordinateDim*> dims = Made<ZVCoordinateDim>();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->GetDocumentContext(), static_cast<ZVDocumentContext*>(doc.get()));
    EXPECT_TRUE(otherLevel->entities().empty());
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// A part switch just before a sheet step: the step meets the coordinate command's point prompt
// instead of its sheet and stops the script naming its line; the command then starts again in the
// part now active and opens its sheet with the script stopped. That sheet is cancelled: it must
// not wait for a user who is not there (a timer that fires only inside a sheet's own wait takes
// it down, so that the fault fails here instead of hanging the run).
TEST_F(DetailingScripts, ASheetStepAtThePointPromptAfterAPartSwitchStopsTheScript) {
    ZVPartDoc other;
    ZVLevel* otherLevel = other.GetGDoc().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
    other.GetDatabase()->AddLevel(otherLevel);
    ASSERT_EQ(other.SetActiveLevel(otherLevel, nullptr), 0);
    ZVDBController otherController;
    otherController.SetPartDoc(&other);
    bool switched = false;
    wait.onWait = [&] {
        if (switched || !Player() || Player()->StepsRun() != 6) return;
        switched = true;
        core.RemoveController(&controller);
        core.AddController(&otherController);
        frame.SetActivePartDoc(&other);
        core.PostEvent(EvDeactivate);
    };
    int waitedForAUser = 0;
    QTimer guard;
    guard.setInterval(0);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* sheet = QApplication::activeModalWidget()) {
            ++waitedForAUser;
            if (auto* d = qobject_cast<QDialog*>(sheet)) d->reject();
        }
    });
    guard.start();
    Run("command 41360\nsheet ok display=0 shrink=0 3d=0\n"
        "click active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\nmove active 5 5 0\n"
        "sheet ok display=2 shrink=0 3d=0\n"
        "click active 5 5 0\nclick active 6 6 0\nclick active 7 7 0\n");
    guard.stop();
    wait.onWait = nullptr;
    const std::string error = Player()->Error();
    core.RemoveController(&otherController);
    core.AddController(&controller);
    frame.SetActivePartDoc(doc.get());
    EXPECT_TRUE(switched);
    EXPECT_EQ(waitedForAUser, 0);
    EXPECT_EQ(error, "test.script:7: sheet: no sheet is open");
    // The dimension placed before the switch stays; the other part gets nothing.
    EXPECT_EQ(Made<ZVCoordinateDim>().size(), 1u);
    EXPECT_TRUE(otherLevel->entities().empty());
}

// The program quitting while a prompt waits ends the run with the steps left named, not passed
// over as a script that went well.
TEST_F(DetailingScripts, AQuitWithStepsLeftNamesTheFirstOfThem) {
    wait.onWait = [&] {
        if (Player() && Player()->StepsRun() == 2 && core.InMessageLoop()) core.PostQuit(1);
    };
    Run("command 41360\nsheet ok display=0 shrink=0 3d=0\n"
        "click active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\n");
    wait.onWait = nullptr;
    EXPECT_TRUE(core.QuitRequested());
    EXPECT_EQ(Player()->Error(), "test.script:4: the program quit before this step");
    EXPECT_TRUE(Made<ZVCoordinateDim>().empty());
}

// The point target sheet's type and diameter reach the targets; with repeat on it comes back after
// each one. Its values, OK or not, are where the next run's sheet starts, and damaged stored values
// read as the defaults (a type other than 1 or 2 is the solid point).
TEST_F(DetailingScripts, TheSheetStepSetsUpPointTargetsAndItsValuesAreKept) {
    ZVTargetCommand::s_method = 0;
    Run("command 41396\nsheet ok type=1 diameter=0.25*2 repeat=1\nclick active 1 1 0\n"
        "sheet ok type=2\nclick active 2 3 0\nsheet cancel diameter=3\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVTarget*> targets = Made<ZVTarget>();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->GetType(), ZVTarget::QuadRing);
    EXPECT_EQ(targets[1]->GetType(), ZVTarget::Quad);
    for (ZVTarget* t : targets) EXPECT_DOUBLE_EQ(t->GetDiameter(), 0.5);
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "TargetType", 0), 2);
    EXPECT_DOUBLE_EQ(ZVWinApp::GetSetting("Detail", "TargetRatio", 1.0), 3.0) << "cancelled, still kept";
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "TargetRepeat", false), true);

    struct Case {
        int type;
        double ratio;
        ZVTarget::PointType want;
        double wantDiameter;
    };
    for (const Case& c : {Case{7, 2.0, ZVTarget::Solid, 2.0}, Case{-1, -4.0, ZVTarget::Solid, 1.0},
                          Case{1, 0.0, ZVTarget::QuadRing, 1.0}}) {
        SCOPED_TRACE(c.type);
        ZVWinApp::PutSetting("Detail", "TargetType", c.type, 0);
        ZVWinApp::PutSetting("Detail", "TargetRatio", c.ratio, 1.0);
        ZVWinApp::PutSetting("Detail", "TargetRepeat", false, false);
        Run("command 41396\nsheet ok\nclick active 4 4 0\nescape\n");
        EXPECT_EQ(Player()->Error(), "");
        const ZVTarget* last = Made<ZVTarget>().back();
        EXPECT_EQ(last->GetType(), c.want);
        EXPECT_DOUBLE_EQ(last->GetDiameter(), c.wantDiameter);
    }
}

// The balloon sheet's choices reach the balloons, which number themselves; backing up from the
// leader point brings the sheet back, whose cancel ends the command.
TEST_F(DetailingScripts, TheSheetStepSetsUpBalloons) {
    ZVBalloonCommand::s_method = 0;
    Run("command 41417\nsheet ok type=2 leader=1 text=A9 ratio=2\nclick active 0 0 0\nclick active 3 3 0\n"
        "click active 1 1 0\nclick active 4 4 0\nbackup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVBalloon*> balloons = Made<ZVBalloon>();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(static_cast<std::string>(balloons[0]->GetPrimaryText()), "A9");
    EXPECT_EQ(static_cast<std::string>(balloons[1]->GetPrimaryText()), "A10");
    for (ZVBalloon* b : balloons) {
        EXPECT_EQ(b->GetBalloonType(), 2);
        EXPECT_EQ(b->GetLeaderType(), 1);
        EXPECT_DOUBLE_EQ(b->GetDiameterRatio(), 2.0);
        EXPECT_EQ(b->GetNumLeaders(), 1u);
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "BalloonText", std::string("1")), "A11");
}

// The feature control frame sheet's fields reach the tolerance placed; with repeat off the sheet
// comes back only after a back-up. Edit opens the placed tolerance's own sheet, whose OK changes it
// in one undo step.
TEST_F(DetailingScripts, TheSheetStepSetsUpFeatureControlFrames) {
    ZVGeoTolCommand::s_method = 0;
    StartRecording();
    Run("command 41394\nsheet ok frame1.symbol=9 frame1.tolerance=0.1 frame1.datum1=A frame1.datum3=B leader=0 "
        "repeat=0\nclick active 0 0 0\nclick active 3 2 0\nbackup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    // One placement, one undo step in the recording.
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded.find("NoteState"), recorded.rfind("NoteState")) << recorded;
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    std::vector<ZVGeoTol*> made = Made<ZVGeoTol>();
    ASSERT_EQ(made.size(), 1u);
    FeatureControlFrame f;
    ASSERT_EQ(made[0]->GetFrame(f, 0), 0);
    EXPECT_EQ(f.GetSymbolType(), 33);
    EXPECT_EQ(f.GetTolerance(), "0.1");
    EXPECT_EQ(f.GetNumDatums(), 2u);
    EXPECT_EQ(made[0]->GetLeaderType(), 1);
    EXPECT_EQ(made[0]->GetNumLocations(), 1u);
    EXPECT_EQ(ZVWinApp::GetSetting("GeoTolOptions", "GDTFrame0Symb", 0), 33) << "kept for the next placing";

    doc->PurgeUndo(true);
    Run("command 41394\nsheet edit\nclick active 3 2 0\nsheet ok frame1.tolerance=0.3\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(made[0]->GetFrame(f, 0), 0);
    EXPECT_EQ(f.GetTolerance(), "0.3");
    EXPECT_EQ(f.GetNumDatums(), 2u) << "the edited symbol keeps its own datums";
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// A script fills the tolerance compartment, the datums' conditions and the note as the pages do;
// a part a page does not offer for the frame (a maximum on a position frame) stops the script
// with the reason.
TEST_F(DetailingScripts, TheSheetStepFillsTheToleranceCompartmentAndTheNote) {
    ZVGeoTolCommand::s_method = 0;
    Run("command 41394\nsheet ok frame1.symbol=9 frame1.maximum=0.2\n");
    EXPECT_NE(Player()->Error().find("frame1.maximum is not offered now"), std::string::npos) << Player()->Error();
    Run("command 41394\nsheet ok frame1.symbol=9 frame1.modifier=1 frame1.tolerance=0.1 frame1.material=1 "
        "frame1.projected=1 frame1.projectedvalue=12 frame1.reciprocity=1 frame1.datum1=A frame1.condition1=3 "
        "frame1.datum3=B between=1 first=X second=Y allaround=1 leader=0 repeat=0\n"
        "click active 0 0 0\nclick active 3 2 0\nbackup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVGeoTol*> made = Made<ZVGeoTol>();
    ASSERT_EQ(made.size(), 1u);
    FeatureControlFrame f;
    ASSERT_EQ(made[0]->GetFrame(f, 0), 0);
    EXPECT_EQ(f.GetToleranceModifier(), 1);
    EXPECT_EQ(f.GetTolerance(), "0.1");
    EXPECT_EQ(f.GetMaterialCondition(), 24);
    EXPECT_TRUE(f.IsProjected());
    EXPECT_EQ(f.GetProjectedValue(), "12");
    EXPECT_TRUE(f.IsReciprocity());
    DatumRef primary;
    ASSERT_EQ(f.GetDatum(primary, 0), 0);
    EXPECT_EQ(primary.GetFirstCondition(), 26);
    std::string from, to;
    made[0]->GetBetween(from, to);
    EXPECT_EQ(from + "|" + to, "X|Y");
    EXPECT_TRUE(made[0]->IsAllAround());
    EXPECT_EQ(ZVWinApp::GetSetting("GeoTolOptions", "First", ""), "X") << "kept for the next placing";
}

// The surface texture sheet's fields reach the symbol placed; a cancelled placing sheet still
// keeps its values for the next placing.
TEST_F(DetailingScripts, TheSheetStepSetsUpSurfaceTextures) {
    ZVSurfaceTextureCommand::s_method = 0;
    Run("command 41395\nsheet ok type=1 maxrough=3.2 lay=2 leader=2 repeat=0\nclick active 1 1 0\n"
        "click active 1 7 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVSurfaceTexture*> made = Made<ZVSurfaceTexture>();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetSymbolType(), 3);
    EXPECT_EQ(made[0]->GetTexts().maxRoughness, "3.2");
    EXPECT_EQ(made[0]->GetLayDirection(), 2);
    EXPECT_EQ(made[0]->GetLeaderType(), 2);
    Run("command 41395\nsheet cancel cutoff=0.8\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "SurfaceCutoff", ""), "0.8");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "SurfaceMaxRough", ""), "3.2");
}

// The datum sheet's letter and leader reach the datum placed and are kept for the next placing
// (its repeat box starts on every time); a sheet on a placed datum has no Edit, Move or repeat. A
// cancelled datum target sheet keeps its values too.
TEST_F(DetailingScripts, TheSheetStepSetsUpDatumsAndDatumTargets) {
    ZVDatumCommands::s_method = 0;
    ZVWinApp::PutSetting("Detail", "DatumStandard", 7, 0);
    Run("command 41397\nsheet ok letter=\" B \" leader=1 repeat=0\nclick active 0 0 0\nclick active 3 3 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVDatum*> datums = Made<ZVDatum>();
    ASSERT_EQ(datums.size(), 1u);
    EXPECT_EQ(datums[0]->GetText(), "B");
    EXPECT_EQ(datums[0]->GetAttachment(), 1);
    EXPECT_EQ(datums[0]->GetStandard(), 0) << "a damaged standard reads as 0";
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "DatumText", "A"), "B");
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "RepeatDatum", true), true) << "the repeat box is not stored";

    ZVDatumSheet own(*datums[0], true);
    EXPECT_TRUE(own.NoButtons());
    EXPECT_TRUE(own.RepeatCheck()->isHidden());

    // A datum target moved from its sheet brings the sheet back after the one move.
    Run("command 41399\nsheet ok leader=0 repeat=0\nclick active 6 6 0\nescape\n");
    ASSERT_EQ(Made<ZVDatumTarget>().size(), 1u);
    ZVDatumTarget* target = Made<ZVDatumTarget>()[0];
    doc->PurgeUndo(true);
    // Picked on its circle, then moved from its centre.
    g_array<ZVWitness> lines;
    g_array<ZVWitnessArc> arcs;
    ZVCoord sizeAt, datumAt;
    ASSERT_EQ(target->GetExportSymbolGeometry(lines, arcs, sizeAt, datumAt), 0);
    ASSERT_FALSE(arcs.empty());
    ZVCoord onCircle = arcs[0].GetCenter() + ZVCoord(arcs[0].GetRadius(), 0, 0);
    target->ToWorld(onCircle);
    Run("command 41399\nsheet move\nclick active " + std::to_string(onCircle.x()) + " " +
        std::to_string(onCircle.y()) + " 0\nclick active 6 6 0\nclick active 9 2 0\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "") << "the sheet came back after one move";
    ZVCoord origin(0, 0, 0);
    target->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(9, 2, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(UndoSteps(*doc), 1);

    Run("command 41399\nsheet cancel size=0.5 id=A1 leader=2\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "DatumTargetSize", ""), "0.5");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "DatumTargetID", ""), "A1");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "DatumTargetLeader", 0), 2);
}

// A datum target's text format and leader colours, set on its sheet, belong to that target
// alone: Cancel leaves it as it was, OK gives it the new height and its own leader colours, and
// the part's settings stay as they were either way.
TEST_F(DetailingScripts, TheDatumTargetSheetsFormatPagesChangeTheTargetOnlyOnOk) {
    ZVDatumCommands::s_method = 0;
    Run("command 41399\nsheet ok leader=0 repeat=0\nclick active 6 6 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Made<ZVDatumTarget>().size(), 1u);
    ZVDatumTarget* target = Made<ZVDatumTarget>()[0];
    ZVTextAttrib before;
    target->GetAttrib(before);
    const double partHeight = doc->GetActiveSettings(false)->detail.GetNoteCharHeight();
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ZVDatumTargetSheet sheet(*target, true);
        DimGeneralPageModel& format = sheet.FormatModel();
        format.SetNumber(DimGeneralPageModel::kNoteHeight, 3 * format.Number(DimGeneralPageModel::kNoteHeight));
        sheet.LeaderModel().ClickComponents(TriYes);
        if (ok)
            sheet.accept();
        else
            sheet.reject();
        ZVTextAttrib a;
        target->GetAttrib(a);
        EXPECT_NEAR(a.height, ok ? 3 * before.height : before.height, 1e-9);
        EXPECT_EQ(target->GetUseComponentAttributes(), ok);
        EXPECT_EQ(doc->GetActiveSettings(false)->detail.GetNoteCharHeight(), partHeight);
    }
}

// The welding symbol sheet: a refused length leaves the sheet open with the script stopped at its
// line; the values given reach the symbol placed, and the bend is asked for a broken leader.
TEST_F(DetailingScripts, TheSheetStepSetsUpWeldingSymbols) {
    ZVWeldingCommand::s_method = 0;
    Run("command 41398\nsheet ok length=0\n");
    EXPECT_NE(Player()->Error().find("length does not take"), std::string::npos) << Player()->Error();
    Run("command 41398\nsheet ok arrow=25\n");
    EXPECT_NE(Player()->Error().find("arrow takes a weld kind"), std::string::npos) << Player()->Error();
    Run("command 41398\nsheet ok length=2 lines=2 line=2 other=2 bent=1 repeat=0\nclick active 0 0 0\n"
        "click active 1 1 0\nclick active 4 1 0\naccept\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVWeldingSymbol*> made = Made<ZVWeldingSymbol>();
    ASSERT_EQ(made.size(), 1u);
    WeldRefLine second;
    ASSERT_EQ(made[0]->GetRefLine(second, 1), 0);
    WeldSymbol vGroove;
    ASSERT_TRUE(second.GetWeldSymbol(vGroove, WeldSymbol::VGroove)) << "the weld went onto the current line";
    EXPECT_TRUE(vGroove.IsOther());
    EXPECT_FALSE(vGroove.IsArrow());
    EXPECT_EQ(made[0]->GetRefLineLength(), 2.0);
    EXPECT_EQ(made[0]->GetNumRefLines(), 2);
    EXPECT_TRUE(made[0]->IsBentArrow());
    ZVCoord bend;
    EXPECT_EQ(made[0]->GetLeaderBreak(bend), 0);
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldLength", 1.25), 2.0);

    // Edit: Cancel leaves the symbol untouched; OK fills its unset attributes and keeps the change
    // in one undo step, and stores no setting.
    ZVWeldingSymbol* placed = made[0];
    ZVEntity& entity = *placed;
    ZVEntityAttrib unset;
    entity.GetAttrib(unset);
    unset.basic.colour = 255;
    entity.SetAttrib(unset);
    doc->PurgeUndo(true);
    Run("command 41398\nsheet edit\nclick active 4 1 0\nsheet cancel length=3\nbackup\nsheet cancel\n");
    EXPECT_EQ(placed->GetRefLineLength(), 2.0);
    ZVEntityAttrib now;
    entity.GetAttrib(now);
    EXPECT_EQ(now.basic.colour, 255);
    Run("command 41398\nsheet edit\nclick active 4 1 0\nsheet ok length=3\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(placed->GetRefLineLength(), 3.0);
    entity.GetAttrib(now);
    EXPECT_NE(now.basic.colour, 255) << "filled from the active attributes";
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldLength", 1.25), 2.0);
}

// Edit in the balloon sheet opens a picked balloon's own sheet: Cancel leaves the balloon as it
// was (the pick is offered again), OK changes it in one undo step and returns to the placing sheet.
TEST_F(DetailingScripts, EditFromTheBalloonSheetOpensTheBalloonsOwnSheet) {
    ZVBalloonCommand::s_method = 0;
    Run("command 41417\nsheet ok type=0 leader=0 text=5\nclick active 3 3 0\nescape\n");
    ASSERT_EQ(Made<ZVBalloon>().size(), 1u);
    ZVBalloon* b = Made<ZVBalloon>()[0];
    doc->PurgeUndo(true);
    Run("command 41417\nsheet edit\nclick active 3 3 0\nsheet cancel text=X\nclick active 3 3 0\n"
        "sheet ok type=4 text=Y\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(b->GetBalloonType(), 4);
    EXPECT_EQ(static_cast<std::string>(b->GetPrimaryText()), "Y");
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// The centre-line sheet: a style and a typed extension, through the calculator.
TEST_F(DetailingScripts, TheSheetStepChoosesTheCentreLine) {
    Run("command 41475\nsheet ok style=2 valuetype=0 axial=2*5\n"
        "click active 0 -8 0\nclick active 6 -10 0\nbackup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVCenterLine*> lines = Made<ZVCenterLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetType(), ZVS::CL_Aligned);
    EXPECT_DOUBLE_EQ(lines[0]->GetExtension(), 0.1);
}

// What the script cannot carry out stops it naming the line; the sheet counts as cancelled and the
// part stays as it was.
TEST_F(DetailingScripts, ASheetStepThatCannotBeCarriedOutStopsTheScript) {
    struct Case {
        const char* script;
        const char* error;  // what the error must hold
    };
    const Case cases[] = {
        {"command 41360\nclick active 10 10 0\n", "test.script:2: the sheet"},      // no sheet step
        {"command 41360\nsheet ok display=12\n", "test.script:2: sheet: display"},  // out of range
        {"command 41360\nsheet ok colour=3\n", "no field colour"},
        {"command 41475\nsheet edit\n", "has no edit button"},  // no Edit there
        {"command 41475\nsheet apply\n", "has no Apply"},
        {"sheet ok\n", "test.script:1: sheet: no sheet is open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run(c.script);
        EXPECT_NE(Player()->Error().find(c.error), std::string::npos) << Player()->Error();
        EXPECT_EQ(Entities(), before);
    }
}

// Edit in the placing sheet picks a placed dimension and opens its own sheet (without Edit and
// Move); its cancel leaves the dimension as it was, its OK keeps the change.
TEST_F(DetailingScripts, EditFromTheSheetOpensTheDimensionsOwnSheet) {
    Run("command 41360\nsheet ok shrink=0.25\n"
        "click active 10 10 0\nclick active 12 11 0\nclick active 13 13 0\nescape\n");
    ASSERT_EQ(Made<ZVCoordinateDim>().size(), 1u);
    ZVCoordinateDim* dim = Made<ZVCoordinateDim>()[0];
    Run("command 41360\nsheet edit\nclick active 12 11 0\nsheet cancel shrink=0.75\n"
        "click active 12 11 0\nsheet edit\n");
    EXPECT_NE(Player()->Error().find("has no edit button"), std::string::npos) << Player()->Error();
    EXPECT_EQ(dim->GetShrink(), 0.25);
    Run("command 41360\nsheet edit\nclick active 12 11 0\nsheet ok shrink=0.75\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(dim->GetShrink(), 0.75);
}

// A placed dimension's Edit opens the detail settings sheet on it: the script types into its fields
// (through the calculator), Apply takes them at once and a later cancel keeps them, OK keeps them as
// one step; cancel alone and refused text leave the dimension as it was.
TEST_F(DetailingScripts, EditOpensTheDetailSettingsSheetOnTheDimension) {
    Run("command 41266\nclick active 0 0 0\nclick active 4 0 0\nclick active 2 2 0\nescape\n");
    ASSERT_EQ(Made<ZVLinearDim>().size(), 1u);
    ZVLinearDim* dim = Made<ZVLinearDim>()[0];
    const double gap = dim->GetWitnessGap();
    const std::string field = "leadwit." + std::to_string(DimLeadWitPageModel::kWitnessGap);
    struct Case {
        std::string steps;
        Events answer;
        double gap;  // afterwards; negative: as before
        const char* error;
    };
    const Case cases[] = {
        {"sheet cancel " + field + "=40\n", static_cast<Events>(13), -1, ""},
        {"sheet ok " + field + "=1/0\n", static_cast<Events>(13), -1, "does not take"},
        {"sheet ok bogus.1=2\n", static_cast<Events>(13), -1, "no field bogus.1"},
        {"sheet ok " + field + "=2*10\n", static_cast<Events>(0), 0.2, ""},
        {"sheet apply " + field + "=30\nsheet ok\n", static_cast<Events>(0), 0.3, ""},
        {"sheet apply " + field + "=50\nsheet cancel\n", static_cast<Events>(0), 0.5, ""},  // applied: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Play(c.steps);
        const double was = dim->GetWitnessGap();
        EXPECT_EQ(dim->Edit(ZVCoord(2, 2, 0)), c.answer);
        EXPECT_NE(Player()->Error().find(c.error), std::string::npos) << Player()->Error();
        EXPECT_NEAR(dim->GetWitnessGap(), c.gap < 0 ? was : c.gap, 1e-12);
    }
    EXPECT_NE(gap, 0.3);
}

// A placed section view's and cutting-plane line's Edit open their own sheets: OK keeps what the
// sheet changed as one undo step; cancel and a refused field leave them as they were.
TEST_F(DetailingScripts, EditOpensTheSectionViewAndCuttingPlaneLineSheets) {
    ZVStore& store = doc->GetGDoc();
    auto* line = store.create<ZVCuttingPlaneLine>();
    for (unsigned k = 0; k < 3; ++k) {
        line->AddPosition(k == 1 ? 1 : 0);
        line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
    }
    line->SetLabel("C");
    level->add_entity(line);
    auto* view = store.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    level->add_entity(view);
    view->SetCuttingPlaneLine(line);
    line->SetSectionView(view);
    view->SetText1("SECTION");
    view->SetText2("C-C", nullptr);
    doc->PurgeUndo(true);

    struct Case {
        ZVEntity* entity;
        const char* steps;
        Events answer;
        const char* error;
        const char* label;
        const char* title;
    };
    const Case cases[] = {
        {line, "sheet cancel label=B\n", static_cast<Events>(13), "", "C", "SECTION"},
        {line, "sheet ok label=I\n", static_cast<Events>(13), "does not take", "C", "SECTION"},
        {line, "sheet ok label=B height2=0\n", static_cast<Events>(13), "height2 does not take", "C", "SECTION"},
        {view, "sheet ok scale=1:0\n", static_cast<Events>(13), "scale does not take", "C", "SECTION"},
        {view, "sheet cancel title=CUT\n", static_cast<Events>(13), "", "C", "SECTION"},
        {line, "sheet ok label=b\n", static_cast<Events>(0), "", "B", "SECTION"},
        {view, "sheet ok title=CUT height2=0.7\n", static_cast<Events>(0), "", "B", "CUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Play(c.steps);
        EXPECT_EQ(c.entity->Edit(ZVCoord()), c.answer);
        EXPECT_NE(Player()->Error().find(c.error), std::string::npos) << Player()->Error();
        EXPECT_EQ(line->GetLabel(), c.label);
        EXPECT_EQ(view->GetText1(), c.title);
    }
    EXPECT_DOUBLE_EQ(view->GetSecondNote()->GetHeight(), 0.7);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(view->GetText1(), "SECTION") << "the view's sheet was one step";
    EXPECT_EQ(line->GetLabel(), "B");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(line->GetLabel(), "C") << "the line's sheet was one step";
}

// The colour picker's set-from-entity loop with the part's own entity prompt: a picked line gives
// its colour, a back-up shows the picker again, escape cancels and goes back to the main window,
// and without a part the picker's colour stands.
TEST_F(DetailingScripts, TheColourPickerTakesThePickedEntitysColour) {
    ASSERT_EQ(Entity(Role::LineA)->SetColor(5), 0);
    struct Case {
        const char* script;
        std::vector<int> shown;  // the picker's results, in turn
        bool part;
        int result, colour, shows;
        std::vector<Events> reposted;
    };
    const Case cases[] = {
        {"click active 1 1 0\n", {1303}, true, 1, 5, 1, {}},
        {"backup\nclick active 1 1 0\n", {1303, 1303}, true, 1, 5, 2, {}},
        {"backup\n", {1303, 2}, true, 2, 9, 2, {}},
        {"escape\n", {1303}, true, 2, 9, 1, {EvEscape}},
        {"", {1303}, false, 1, 3, 1, {}},
        {"", {1}, true, 1, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Play(c.script);
        std::size_t shows = 0;
        std::vector<Events> reposted;
        ZVColourPickSteps steps;
        steps.show = [&] { return shows < c.shown.size() ? c.shown[shows++] : 2; };
        steps.shownColour = [] { return 3; };
        if (c.part)
            steps.pick = [&](zv_ptr<ZVEntity>& e) {
                ZVDrawInst* inst = nullptr;
                return doc->GetOneEntity("Pick an entity", e, inst, 0x0004);
            };
        steps.repost = [&](Events e) { reposted.push_back(e); };
        int colour = 9;
        EXPECT_EQ(ZVRunColourPicker(steps, colour), c.result);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(shows, static_cast<std::size_t>(c.shows));
        EXPECT_EQ(reposted, c.reposted);
        EXPECT_EQ(Player()->Error(), "");
    }
}

}  // namespace

// The note editor's sheet step types the note's text (line breaks and quotes escaped as for type);
// the note placed with it holds that text, and a field the editor does not have stops the script.
TEST_F(DetailingScripts, TheSheetStepTypesANotesText) {
    ZVNoteEditorSheet::Install();
    Run("command 41410\nsheet ok text=\"BORE \\\"A\\\"\\nDEEP 4\"\nclick active 8 -8 0\nbackup\nsheet cancel\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVNote*> notes = Made<ZVNote>();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(static_cast<std::string>(notes[0]->GetText()), "BORE \"A\"\nDEEP 4");
    Run("command 41410\nsheet ok colour=3\n");
    EXPECT_NE(Player()->Error(), "");
    EXPECT_EQ(Made<ZVNote>().size(), 1u);
    ZVNoteCommands::SetEditorRunner(nullptr);
    ZVNoteCommands::SetFileRunner(nullptr);
    ZVTextEdit::Register(ZVTextEdit::Sheet::NoteEditor, nullptr);
}
