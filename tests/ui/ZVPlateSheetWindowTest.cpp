// The plate the build saves (part "Plate") on an ISO A3 sheet in four views, wireframe, hidden lines
// left out, hidden lines shown and precise hidden lines, opened in the main window's layout frame on
// a real display: the view's picture against the software renderer's picture of the same camera,
// within the share the other window tests allow and ink for ink within a pixel.
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/structure/ZVLevel.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "tests/ui/ZVSheetWindowChecks.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"
#include "ui/ZVPartFrameMaker.h"

#include <string>
#include <vector>

namespace {

class ZVPlateSheetWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        OpenFile(ZV_EXAMPLE_PLATE);
        if (HasFatalFailure()) return;
        ASSERT_EQ(part->GetPartName(), "Plate");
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
};

}  // namespace

TEST_F(ZVPlateSheetWindowTest, FourViewsOfThePlateOnA3MatchTheSoftwareRenderer) {
    ZVLayout* sheet = part->GetGDoc().create<ZVLayout>(1.0, 0L, "Plate views", "", true, 420.0, 297.0, false);
    part->GetDatabase()->add_layout(sheet);
    ZVLevel* views = part->GetGDoc().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    // Top, front, right and isometric; renderings wireframe, hidden lines left out, hidden lines
    // shown, and precise hidden lines shown.
    struct Placed {
        unsigned view;
        int rendering;
        bool precise;
        double x, y;
    };
    // The sheet runs from its lower left corner, in inches: 16.5 x 11.7. The plate is 200 x 200 x 20.
    const Placed placed[] = {{1, ZVS::RenderWireframe, false, 4.2, 8.0},
                             {2, ZVS::RenderHiddenLinesOff, false, 4.2, 2.5},
                             {5, ZVS::RenderHiddenLinesShown, false, 12.3, 2.5},
                             {7, ZVS::RenderHiddenLinesShown, true, 12.3, 8.0}};
    std::vector<ZVDrawInst*> made;
    for (const Placed& p : placed) {
        const ZVDispView* shown = ZVStandardViews::DispView(p.view);
        ASSERT_TRUE(shown && shown->GetPlane());
        auto* inst =
            part->GetGDoc().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, std::string(shown->GetName()));
        ASSERT_TRUE(inst->SetViewMatrix(shown->GetPlane()->GetMatrix()));
        for (ZVLevel* level : part->GetDatabase()->level_list().elements()) (void)inst->add_level(level);
        ASSERT_EQ(inst->SetRendering(p.rendering), 0);
        inst->SetPHLV5Display(p.precise);
        inst->SetPHLV5(p.precise);
        ASSERT_TRUE(inst->SetScale(0.025));
        ASSERT_TRUE(inst->AutoFitBorder());
        const ZVCoord at(p.x, p.y, 0);
        inst->SetPosition(&at, nullptr, false);
        views->add_entity(inst);
        made.push_back(inst);
    }
    part->LoadLayout(sheet);
    ASSERT_TRUE(part->InLayoutMode());
    auto* layoutFrame = dynamic_cast<ZVLayoutFrame*>(part->GetLayoutFrame());
    ASSERT_NE(layoutFrame, nullptr);
    ZVLayoutView* sheetView = layoutFrame->GetLayoutView();
    ASSERT_NE(sheetView, nullptr);
    ASSERT_TRUE(ZVHiddenLineService::Get().WaitAll(nullptr));
    for (ZVDrawInst* inst : made) {
        EXPECT_FALSE(inst->IsHiddenLinePending()) << inst->GetName();
        EXPECT_EQ(inst->hlr_list_size() != 0, inst->IsHiddenLineRendering()) << inst->GetName();
    }
    ZVSheetPictures pictures;
    DrawSheetPictures(*frame, *layoutFrame, *sheetView, "plate-sheet", pictures);
    if (HasFatalFailure()) return;
    ExpectSheetsAlike(*sheetView, *sheet, pictures, 5000);
    // Both draw the outline: the whole picture, outline included, stays close.
    int all = 0;
    EXPECT_LT(zv_test::UnmatchedInk(pictures.software, pictures.shown, pictures.shown.rect(), all), 0.05);
    EXPECT_LT(zv_test::UnmatchedInk(pictures.shown, pictures.software, pictures.shown.rect(), all), 0.05);
}
