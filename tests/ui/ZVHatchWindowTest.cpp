// A plate with two round holes hatched with pattern 17 (solid lines along X, dashed along Y), opened
// in the main window on a real display: no hatch pixel inside a hole, hatch pixels on the plate on
// the grid's lines and none between them, in the view's picture and in the software renderer's
// picture of the same camera, which stay within the bound the other window tests allow.
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/structure/ZVLevel.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

class ZVHatchWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        const std::string path = dir / "plate.zvd";
        {
            auto made = ZVDesignFileDoc::OnNewDocument();
            ZVPartDoc* plate = made->OnOpenPart("Plate", ZVDesignFileDoc::OpenOrCreate).value();
            ZVStore& store = plate->GetGDoc(false);
            ZVLevel* level = plate->GetActiveLevel(true);
            zv_ptr_set<ZVEntity> borders;
            const ZVCoord c[4] = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}};
            for (int i = 0; i < 4; ++i) {
                ZVLine* side = store.create<ZVLine>(nullptr, ZVEntityAttrib(), c[i], c[(i + 1) % 4]);
                level->add_entity(side);
                borders.add(zv_ptr_base(side, kPtrStandard));
            }
            for (double x : {10.0, 30.0}) {
                ZVArc* hole = store.create<ZVArc>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVCoord(x, 10, 0),
                                                  3.0, 0.0, 2 * std::numbers::pi);
                level->add_entity(hole);
                borders.add(zv_ptr_base(hole, kPtrStandard));
            }
            ZVHatch* hatch = store.create<ZVHatch>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, 17, 0.0,
                                                   2.0, ZVHatch::Types{}, false, std::string());
            level->add_entity(hatch);
            hatch->SetBorderEntities(borders);
            ASSERT_GT(hatch->GetNumLines(), 0u);
            plate->NoteState();
            ASSERT_TRUE(made->SaveAs(path).ok());
        }
        // The program's graphics and input, as OpenPart sets them up for a part made by a macro.
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        OpenFile(path);
    }
    void TearDown() override { CloseAll(); }

    // Whether anything is drawn within a pixel of the world point: a colour away from the background.
    static bool Ink(const QImage& image, QPoint p, QRgb background) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb q = image.pixel(p.x() + dx, p.y() + dy);
                if (std::max({std::abs(qRed(q) - qRed(background)), std::abs(qGreen(q) - qGreen(background)),
                              std::abs(qBlue(q) - qBlue(background))}) > 64)
                    return true;
            }
        return false;
    }
};

}  // namespace

TEST_F(ZVHatchWindowTest, APlateWithHolesShowsItsHatchOnTheGridAndItsHolesClear) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "hatch-plate-view.png");
    Shot(software, "hatch-plate-software.png");
    // Two grid units must be several pixels apart for the probes to mean anything.
    ASSERT_GT(Pixel({2, 0, 0}).x() - Pixel({0, 0, 0}).x(), 8);
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        const QRgb background = shown->pixel(2, 2);
        // Inside each hole, short of its rim, nothing is drawn.
        for (double cx : {10.0, 30.0})
            for (double a = 0; a < 6.28; a += 0.4)
                for (double r : {0.6, 1.6, 2.4})
                    EXPECT_FALSE(
                        Ink(*shown, Pixel({cx + r * std::cos(a), 10 + r * std::sin(a), 0}), background))
                        << "hole at " << cx << ", angle " << a << ", radius " << r;
        // The solid lines on y = 4 and 16 run across the plate; halfway between two lines nothing is.
        for (double x : {1.0, 5.0, 19.0, 37.0}) {
            EXPECT_TRUE(Ink(*shown, Pixel({x, 4, 0}), background)) << x;
            EXPECT_TRUE(Ink(*shown, Pixel({x, 16, 0}), background)) << x;
            EXPECT_FALSE(Ink(*shown, Pixel({x, 5, 0}), background)) << x;
        }
    }
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}
