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
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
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

bool Inked(const QImage& image, int x, int y, QRgb background) {
    const QRgb q = image.pixel(x, y);
    return std::max({std::abs(qRed(q) - qRed(background)), std::abs(qGreen(q) - qGreen(background)),
                     std::abs(qBlue(q) - qBlue(background))}) > 64;
}

// The share of `a`'s inked pixels inside `area` with no ink in `b` within a pixel.
double Unmatched(const QImage& a, const QImage& b, const QRect& area, int& inked) {
    const QRgb backA = a.pixel(2, 2), backB = b.pixel(2, 2);
    int lone = 0;
    inked = 0;
    for (int y = std::max(area.top(), 1); y + 1 < a.height() && y <= area.bottom(); ++y)
        for (int x = std::max(area.left(), 1); x + 1 < a.width() && x <= area.right(); ++x) {
            if (!Inked(a, x, y, backA)) continue;
            ++inked;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = Inked(b, x + dx, y + dy, backB);
            lone += !near;
        }
    return inked ? double(lone) / inked : 1.0;
}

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
    frame->resize(1500, 1100);
    layoutFrame->showMaximized();
    ASSERT_TRUE(sheetView->GetHView()->FitWorld());
    const int before = sheetView->PaintsDrawn();
    sheetView->GetHView()->Update(true, true);
    for (QWidget* surface : sheetView->findChildren<QWidget*>()) surface->update();
    ASSERT_TRUE(ZVWaitFor([&] { return sheetView->PaintsDrawn() > before; }));

    const QImage picture = sheetView->GrabPicture().convertToFormat(QImage::Format_RGB32);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGSoftwareRenderer renderer(picture.width(), picture.height());
    ASSERT_TRUE(
        renderer.Render(db, sheetView->GetViewKey(), *db.Attributes(sheetView->GetSceneKey())->camera));
    const QImage software = renderer.Image().convertToFormat(QImage::Format_RGB32);
    Shot(picture, "section-sheet.png");
    Shot(software, "section-sheet-software.png");
    Shot(frame->grab().toImage(), "section-sheet-window.png");

    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    // Lines cover a small share of the sheet, so a blank picture would pass the share above too:
    // each inked pixel of either picture must also find ink within a pixel in the other, inside the
    // paper's dotted outline (the two renderers start its dashes a pixel or two apart).
    auto pixel = [&](double x, double y) {
        ZVCoord p(x, y, 0);
        EXPECT_TRUE(sheetView->Core()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p));
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    };
    const QRect inside =
        QRect(pixel(0.25, 0.25), pixel(sheet->GetPaperXSize() - 0.25, sheet->GetPaperYSize() - 0.25))
            .normalized();
    ASSERT_GT(inside.width(), picture.width() / 2);
    int inkedShown = 0, inkedSoftware = 0;
    EXPECT_LT(Unmatched(picture, software, inside, inkedShown), 0.02) << "shown ink the renderer has not";
    EXPECT_LT(Unmatched(software, picture, inside, inkedSoftware), 0.02)
        << "the renderer's ink missing from the view";
    EXPECT_GT(inkedShown, 3000) << "the views are drawn";
    EXPECT_GT(inkedSoftware, 3000);
}
