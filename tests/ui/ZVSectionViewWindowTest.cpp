// Section A-A of the plate (the section view example, played by the macro tool at the plate the
// build saves) opened in the main window on a real display: the section's strip beside the plate
// is inked where its cut faces are hatched and clear across the holes it cuts, in the view's
// picture and in the software renderer's picture of the same camera, which stay within the bound
// the other window tests allow.
#include "dialog/detailing/sections/ZVSectionViewEditSheets.h"
#include "dialog/detailing/sections/ZVSectionViewSheet.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <QTabWidget>

#include <functional>
#include <string>

namespace {

class ZVSectionViewWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        const std::string path = dir / "section.zvd";
        const ZVProgramOutcome made = RunProgram(
            ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/section-view.script --open " ZV_EXAMPLE_PLATE
                             " --part Plate --record " +
                                 (dir / "section.zml") + " --save " + path + " --picture " + (dir / "s.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        OpenFile(path);
    }
    void TearDown() override { CloseAll(); }

    static bool Ink(const QImage& image, QPoint p, QRgb background) {
        const QRgb q = image.pixel(p);
        return std::max({std::abs(qRed(q) - qRed(background)), std::abs(qGreen(q) - qGreen(background)),
                         std::abs(qBlue(q) - qBlue(background))}) > 64;
    }
};

}  // namespace

// The section lies along x = 300 (it slid along the projection line through the pieces' centre),
// 20 wide (the plate's thickness) and 200 high. It cuts the holes of x = 10 up to y = 100 and those
// of x = 30 above: across a hole's centre (y = 10, 110) nothing is hatched, between two holes
// (y = 20, 120) the cut face is.
TEST_F(ZVSectionViewWindowTest, SectionAAOfThePlateIsHatchedAndClearAcrossTheHolesItCuts) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "section-view-plate.png");
    Shot(software, "section-view-plate-software.png");
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        const QRgb background = shown->pixel(2, 2);
        for (double y : {20.0, 60.0, 120.0, 180.0})
            EXPECT_TRUE(Ink(*shown, Pixel({300, y, 0}), background)) << y;
        for (double y : {10.0, 50.0, 110.0, 170.0})
            EXPECT_FALSE(Ink(*shown, Pixel({300, y, 0}), background)) << y;
        EXPECT_FALSE(Ink(*shown, Pixel({250, 100, 0}), background)) << "between the plate and its section";
    }
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

// A section of the plate cut again on the window: the progress of the cut while the worker runs,
// and the pages of the section view's and the cutting-plane line's own sheets.
TEST_F(ZVSectionViewWindowTest, ACutInProgressAndTheEditSheetsPages) {
    ZVLevel* level = part->GetActiveLevel(true);
    ASSERT_NE(level, nullptr);
    ZVSolid* plate = nullptr;
    for (ZVEntity* e : level->entities())
        if (auto* s = ZVSolid::downcast(e)) plate = s;
    ASSERT_NE(plate, nullptr);
    ZVStore& store = part->GetGDoc();
    auto* line = store.create<ZVCuttingPlaneLine>();
    const ZVCoord points[] = {{50, -20, 0}, {50, 100, 0}, {50, 220, 0}};
    for (unsigned k = 0; k < 3; ++k) {
        line->AddPosition(k == 1 ? 1 : 0);
        line->SetCoord(k, points[k]);
    }
    line->SetLabel("B");
    level->add_entity(line);
    auto* section = store.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    level->add_entity(section);
    section->SetCuttingPlaneLine(line);
    line->SetSectionView(section);
    section->SetSectionedSolids({plate});
    section->SetText1("SECTION");
    section->SetText2("B-B", nullptr);

    // The window's own waiter runs the cut; the picture is taken once it shows the first plane.
    ZVSectionView::CutWaiterFn shown = ZVSectionView::CutWaiter();
    ASSERT_TRUE(shown);
    bool taken = false;
    ZVSectionView::CutWaiter() = [&](const ZVSectionView::CutProgress& progress,
                                     const std::function<bool()>& finished) {
        int asked = 0;
        return shown(progress, [&] {
            if (!taken && ++asked > 2) {
                QApplication::processEvents();
                // What the screen shows: the frame's own grab leaves the 3D view's area black, as
                // it does not read back the view's GL surface.
                const QImage screen = frame->screen()->grabWindow(frame->winId()).toImage();
                Shot(screen, "section-cut-in-progress.png");
                const QRect area(view->mapTo(frame.get(), QPoint(0, 0)), view->size());
                int ink = 0;
                for (int y = area.top(); y <= area.bottom(); y += 2)
                    for (int x = area.left(); x <= area.right(); x += 2)
                        if (screen.valid(x, y) && qGray(screen.pixel(x, y)) > 64) ++ink;
                EXPECT_GT(ink, 500) << "the view stays drawn while the cut runs";
                taken = true;
            }
            return taken && finished();
        });
    };
    const Events cut = section->CutSolids(nullptr, false);
    ZVSectionView::CutWaiter() = shown;
    ASSERT_EQ(cut, 0);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(section->GetAllEntities().empty());

    const auto pages = [](ZVStickySheet& sheet, const std::string& name) {
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        for (int i = 0; i < sheet.Pages()->count(); ++i) {
            sheet.Pages()->setCurrentIndex(i);
            QApplication::processEvents();
            Shot(sheet.grab().toImage(), (name + "-" + std::to_string(i) + ".png").c_str());
        }
        sheet.done(QDialog::Rejected);
    };
    {
        ZVSectionViewEditSheet sheet(*section, frame.get());
        EXPECT_EQ(sheet.Pages()->count(), 5) << "the view, three attribute pages, the label format";
        pages(sheet, "section-view-edit");
    }
    {
        ZVCuttingPlaneLineEditSheet sheet(*line, frame.get());
        EXPECT_EQ(sheet.Pages()->count(), 5) << "the line, three attribute pages (no elbows), the label format";
        pages(sheet, "cutting-plane-line-edit");
    }
    {
        // The section view command's placing sheet, on a template line and view outside the part.
        ZVStore& scratch = ZVStore::scratch();
        auto* templ = scratch.create<ZVCuttingPlaneLine>();
        auto* placed = scratch.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        {
            ZVSectionViewSheet sheet(*templ, *placed, false, false, ZVSectionViewChoices(), nullptr, frame.get());
            EXPECT_EQ(sheet.Pages()->count(), 10)
                << "the line, four attribute pages, the label format, the view, three attribute pages";
            pages(sheet, "section-view-place");
        }
        g_forget(templ);
        g_forget(placed);
    }
}
