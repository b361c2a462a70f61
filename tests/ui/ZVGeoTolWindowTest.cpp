// The geometric tolerances example in the main window on a real display: the OpenGL view's picture
// of its frames, datum letters and leaders stays within the bound the other window tests allow of
// the software renderer's picture of the same camera, and the leaders end where they are laid out.
// Both pictures are written among the screenshots.
#include "display/ZVFontManager.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <algorithm>

namespace {

class ZVGeoTolWindowTest : public ZVPartWindowFixture {
protected:
    // With the build's stroked fonts, as the program lists them at start-up: the rows take their
    // texts' widths.
    void SetUp() override {
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        OpenPart("../../../examples/geometric-tolerances.zml");
    }
    void TearDown() override {
        CloseAll();
        ZVFontManager::Terminate();
    }
};

TEST_F(ZVGeoTolWindowTest, TheViewMatchesTheSoftwarePictureOfTheTolerances) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "geotol-window.png");
    Shot(software, "geotol-window-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    Shot(d.map, "geotol-window-difference.png");

    // The position leader's tip and its frame's top-left corner stand out from the empty corner of
    // the view, whatever its background.
    const int background = qGray(picture.pixel(2, 2));
    for (const ZVCoord tip : {ZVCoord(26, 34, 0), ZVCoord(10, 95, 0)}) {
        const QPoint p = Pixel(tip);
        ASSERT_TRUE(picture.rect().contains(p));
        int farthest = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (picture.rect().contains(p + QPoint(dx, dy)))
                    farthest =
                        std::max(farthest, std::abs(qGray(picture.pixel(p + QPoint(dx, dy))) - background));
        EXPECT_GT(farthest, 60) << tip.x() << ", " << tip.y();
    }
}

}  // namespace
