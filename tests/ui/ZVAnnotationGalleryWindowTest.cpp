// The annotation gallery in the main window on a real display: the OpenGL view's picture of the
// labels, surface-texture symbols, feature control frames and hatches the example builds stays
// within the bound the other window tests allow of the software renderer's picture of the same
// camera, the leaders end at the features they point at, and the section's hatch lies in the
// section and not in the bore's gap. The pictures and their difference are written among the
// screenshots.
#include "display/ZVFontManager.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <algorithm>
#include <cmath>

namespace {

class ZVAnnotationGalleryWindowTest : public ZVPartWindowFixture {
protected:
    // With the build's stroked fonts, as the program lists them at start-up.
    void SetUp() override {
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        OpenPart("../../../examples/annotation-gallery.zml");
    }
    void TearDown() override {
        CloseAll();
        ZVFontManager::Terminate();
    }
};

TEST_F(ZVAnnotationGalleryWindowTest, TheViewMatchesTheSoftwarePictureOfTheGallery) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "annotation-gallery-window.png");
    Shot(software, "annotation-gallery-window-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    Shot(d.map, "annotation-gallery-window-difference.png");
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // How far the view's pixels within `reach` of a world point stand out from its empty corner,
    // whatever its background.
    const int background = qGray(picture.pixel(2, 2));
    const auto standsOut = [&](const ZVCoord& world, int reach) {
        const QPoint p = Pixel(world);
        EXPECT_TRUE(picture.rect().contains(p)) << world.x() << ", " << world.y();
        int farthest = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (picture.rect().contains(p + QPoint(dx, dy)))
                    farthest =
                        std::max(farthest, std::abs(qGray(picture.pixel(p + QPoint(dx, dy))) - background));
        return farthest;
    };
    // Arrow tips: the bore's label, a fixing hole's label and its position frame, the
    // surface-texture symbol's leader.
    const double r = 0.7071;
    for (const ZVCoord tip : {ZVCoord(60 + 12 * r, 30 + 12 * r, 0), ZVCoord(15 + 4 * r, 30 - 4 * r, 0),
                              ZVCoord(15 - 4 * r, 30 + 4 * r, 0), ZVCoord(90, 60, 0)})
        EXPECT_GT(standsOut(tip, 2), 60) << tip.x() << ", " << tip.y();
    // The section's hatch: a line through (24, -81) in the piece between a hole and the bore, and
    // nothing where the bore cuts the section.
    EXPECT_GT(standsOut({24, -81, 0}, 1), 60) << "a hatch line";
    EXPECT_EQ(standsOut({60, -81, 0}, 2), 0) << "the bore's gap in the section";
}

}  // namespace
