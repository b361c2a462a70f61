// The plate the build saves (part "Plate") on an ISO A3 sheet in four views, wireframe, hidden lines
// left out, hidden lines shown and precise hidden lines, opened in the main window's layout frame on
// a real display: the view's picture against the software renderer's picture of the same camera,
// within the share the other window tests allow and ink for ink within a pixel.
#include "entities/document/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/structure/ZVLevel.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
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
    Shot(picture, "plate-sheet.png");
    Shot(software, "plate-sheet-software.png");
    Shot(frame->grab().toImage(), "plate-sheet-window.png");

    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    // Lines cover a small share of the sheet, so a blank picture would pass the share above too:
    // each inked pixel of either picture must also find ink within a pixel in the other. Inside the
    // paper's dotted outline only: the two renderers start the outline's dashes a pixel or two
    // apart, which leaves a few dozen pixels of each dash unmatched.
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
    EXPECT_GT(inkedShown, 5000) << "the views are drawn";
    EXPECT_GT(inkedSoftware, 5000);
    // Both draw the outline: the whole picture, outline included, stays close.
    int all = 0;
    EXPECT_LT(Unmatched(software, picture, picture.rect(), all), 0.05);
    EXPECT_LT(Unmatched(picture, software, picture.rect(), all), 0.05);
}
