// Section A-A of the plate (the section view example, played by the macro tool at the plate the
// build saves) opened in the main window on a real display: the section's strip beside the plate
// is inked where its cut faces are hatched and clear across the holes it cuts, in the view's
// picture and in the software renderer's picture of the same camera, which stay within the bound
// the other window tests allow.
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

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
