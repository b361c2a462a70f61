// The plate on a drawing sheet with a cutting-plane line through its view, as the section sheet
// example makes it through the layout dialog, the drawing-view sheet and the section command
// (played by the macro tool at the plate the build saves), opened in the main window's layout
// frame on a real display: the view's picture agrees with the software renderer's picture of the
// same camera within the share the other window tests allow and ink for ink within a pixel.
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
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
    }

    std::unique_ptr<ZVPartFrameMaker> maker;
    std::string output;
};

}  // namespace

TEST_F(ZVSectionSheetWindowTest, TheSheetShowsThePlatesViewAndTheLineThroughIt) {
    const std::vector<ZVLayout*> sheets = part->GetDatabase()->GetLayouts();
    ASSERT_EQ(sheets.size(), 1u) << output;
    ZVLayout* sheet = sheets.front();
    EXPECT_EQ(sheet->GetName(), "Section A-A");
    EXPECT_EQ(sheet->GetPaperSize(), ZVS::PaperSize(7)) << "ISO A3";
    std::vector<ZVDrawInst*> views;
    sheet->GetInstances(views, true);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_DOUBLE_EQ(views[0]->GetScale(), 0.05);
    // Tagged to the view it was drawn through: the view holds it.
    ZVCuttingPlaneLine* line = nullptr;
    for (ZVEntity* e : views[0]->GetTaggedEntities())
        if (auto* l = ZVCuttingPlaneLine::downcast(e)) line = l;
    ASSERT_NE(line, nullptr) << "the cutting-plane line, tagged to the view";
    ASSERT_EQ(line->GetNumPositions(), 5u);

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
