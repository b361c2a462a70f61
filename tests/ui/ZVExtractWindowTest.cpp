// The extraction example (the solids example's block and cylinder, their visible edges extracted as
// curves by 42294 through its sheet) opened in the main window on a real display: the view's picture
// against the software renderer's picture of the same camera, within the bound the other window tests
// allow. Seen from above the extracted curves lie over the solids' own edges; that the curves are made
// is the example test's business (tests/tools).
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <string>

namespace {

class ZVExtractWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        const std::string path = dir / "extract.zvd";
        const ZVProgramOutcome made = RunProgram(
            ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/extract.script --macro " ZV_EXAMPLES "/solids.zml --record " +
                                 (dir / "extract.zml") + " --save " + path + " --picture " + (dir / "e.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        OpenFile(path);
    }
    void TearDown() override { CloseAll(); }
};

}  // namespace

// Seen from above: the block's sides (x 0 to 80, y 0 to 50) and the cylinder's rim (radius 15 about
// 40, 25) are inked in both pictures; the middle of the rim and a point off every solid are not.
TEST_F(ZVExtractWindowTest, TheExtractedWireframeIsDrawnAsTheSoftwareRendererDrawsIt) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "extract-wireframe.png");
    Shot(software, "extract-wireframe-software.png");
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        const QRgb background = shown->pixel(2, 2);
        const auto ink = [&](const ZVCoord& at) {
            // Within a pixel of the point, as lines are drawn one pixel wide.
            const QPoint p = Pixel(at);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint q(p.x() + dx, p.y() + dy);
                    if (!shown->valid(q)) continue;
                    const QRgb c = shown->pixel(q);
                    if (std::max({std::abs(qRed(c) - qRed(background)), std::abs(qGreen(c) - qGreen(background)),
                                  std::abs(qBlue(c) - qBlue(background))}) > 64)
                        return true;
                }
            return false;
        };
        for (const ZVCoord& on : {ZVCoord(20, 0, 0), ZVCoord(80, 30, 0), ZVCoord(55, 25, 0), ZVCoord(40, 40, 0)})
            EXPECT_TRUE(ink(on)) << on.x() << ", " << on.y();
        for (const ZVCoord& off : {ZVCoord(40, 25, 0), ZVCoord(90, 60, 0)})
            EXPECT_FALSE(ink(off)) << off.x() << ", " << off.y();
    }
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}
