// The plate on a drawing sheet with a cutting-plane line through its view and the section A-A it
// cuts, as the section sheet example makes it through the layout dialog, the drawing-view sheet
// and the section command (played by the macro tool at the plate the build saves), opened in the
// main window's layout frame on a real display: the view's picture agrees with the software
// renderer's picture of the same camera within the share the other window tests allow and ink for
// ink within a pixel. The window knows the build's fonts, as the program does from its start, so
// that texts are measured and stand centred on their anchors.
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNote.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "tests/ui/ZVSheetWindowChecks.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"
#include "ui/ZVPartFrameMaker.h"

#include <string>
#include <vector>

namespace {

class ZVSectionSheetWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        const std::string path = dir / "section-sheet.zvd";
        const ZVProgramOutcome made =
            RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/section-sheet.script --open " ZV_EXAMPLE_PLATE
                                        " --part Plate --record " +
                                            (dir / "section-sheet.zml") + " --save " + path + " --picture " +
                                            (dir / "section-sheet.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        output = made.output;
        OpenFile(path);
        if (HasFatalFailure()) return;
        maker = std::make_unique<ZVPartFrameMaker>(
            *frame->MdiArea(), [](ZVPartDoc&) {}, [](ZVPartDoc&) { return true; });
        ZVPartDoc::SetFrameMaker(maker.get());
    }
    void TearDown() override {
        CloseAll();
        ZVPartDoc::SetFrameMaker(nullptr);
        maker.reset();
        ZVFontManager::Terminate();
    }

    std::unique_ptr<ZVPartFrameMaker> maker;
    std::string output;
};

}  // namespace

TEST_F(ZVSectionSheetWindowTest, TheSheetShowsThePlatesViewTheLineThroughItAndItsSection) {
    const std::vector<ZVLayout*> sheets = part->GetDatabase()->GetLayouts();
    ASSERT_EQ(sheets.size(), 1u) << output;
    ZVLayout* sheet = sheets.front();
    EXPECT_EQ(sheet->GetName(), "Section A-A");
    EXPECT_EQ(sheet->GetPaperSize(), ZVS::PaperSize(7)) << "ISO A3";
    std::vector<ZVDrawInst*> views;
    sheet->GetInstances(views, true);
    ZVDrawInst* top = nullptr;
    ZVSectionView* section = nullptr;
    for (ZVDrawInst* v : views)
        if (auto* s = ZVSectionView::downcast(v))
            section = s;
        else
            top = v;
    ASSERT_EQ(views.size(), 2u) << "the plate's view and its section";
    ASSERT_NE(top, nullptr);
    ASSERT_NE(section, nullptr) << output;
    EXPECT_DOUBLE_EQ(top->GetScale(), 0.05);
    // Tagged to the view it was drawn through: the view holds it.
    ZVCuttingPlaneLine* line = nullptr;
    for (ZVEntity* e : top->GetTaggedEntities())
        if (auto* l = ZVCuttingPlaneLine::downcast(e)) line = l;
    ASSERT_NE(line, nullptr) << "the cutting-plane line, tagged to the view";
    ASSERT_EQ(line->GetNumPositions(), 5u);
    // The section cut the plate through the view: linked to its line, at the view's scale, with a
    // hatch for the plate's cut faces and the title notes.
    EXPECT_EQ(section->GetCuttingPlaneLine(), line);
    EXPECT_EQ(line->GetSectionView(), section);
    EXPECT_EQ(section->GetPrimaryInstance(), top);
    EXPECT_DOUBLE_EQ(section->GetScale(), 0.05);
    EXPECT_EQ(section->GetNumHatches(), 1u);
    EXPECT_FALSE(section->entities().empty()) << "the cut's edges";
    EXPECT_EQ(section->GetText1(), "SECTION");
    EXPECT_EQ(section->GetText2(), "A-A");
    // The title stands under the section, on the paper.
    ZVCoord low, high;
    ASSERT_EQ(section->BBox(low, high, nullptr, nullptr), 0);
    for (const ZVNote* note : {section->GetFirstNote(), section->GetSecondNote()}) {
        ZVCoord noteLow, noteHigh;
        ASSERT_EQ(note->BBox(noteLow, noteHigh, nullptr, nullptr), 0);
        EXPECT_LT(noteHigh.y(), low.y()) << std::string(note->GetText());
        EXPECT_GT(noteLow.y(), 0.0) << std::string(note->GetText());
        EXPECT_GT(noteLow.x(), 0.0) << std::string(note->GetText());
        EXPECT_LT(noteHigh.x(), sheet->GetPaperXSize()) << std::string(note->GetText());
    }
    // "SECTION" to the left of "A-A", a character of the first apart, their bottoms level.
    {
        const ZVNote* first = section->GetFirstNote();
        const ZVNote* second = section->GetSecondNote();
        ZVCoord low1, high1, low2, high2;
        ASSERT_EQ(first->BBox(low1, high1, nullptr, nullptr), 0);
        ASSERT_EQ(second->BBox(low2, high2, nullptr, nullptr), 0);
        EXPECT_NEAR(low2.x() - high1.x(), first->GetHeight() * first->GetAspect(), 1e-6);
        EXPECT_NEAR(low1.y(), low2.y(), 1e-6);
    }

    part->LoadLayout(sheet);
    ASSERT_TRUE(part->InLayoutMode());
    auto* layoutFrame = dynamic_cast<ZVLayoutFrame*>(part->GetLayoutFrame());
    ASSERT_NE(layoutFrame, nullptr);
    ZVLayoutView* sheetView = layoutFrame->GetLayoutView();
    ASSERT_NE(sheetView, nullptr);
    ASSERT_TRUE(ZVHiddenLineService::Get().WaitAll(nullptr));
    ZVSheetPictures pictures;
    DrawSheetPictures(*frame, *layoutFrame, *sheetView, "section-sheet", pictures);
    if (HasFatalFailure()) return;
    ExpectSheetsAlike(*sheetView, *sheet, pictures, 3000);
}
