#include "app/views/ZVPrintPlacement.h"

#include <gtest/gtest.h>

namespace {

using P = ZVPrintPlacement;

TEST(PrintPlacement, NothingDisplayedPrintsTheWholeWindow) {
    const P::Rect window{-50, -30, 50, 30};
    const P::Area empty = P::PrintedArea(window, {7, 7}, 0, 0);
    EXPECT_EQ(empty.centre.x, 0);
    EXPECT_EQ(empty.centre.y, 0);
    EXPECT_EQ(empty.width, 100);
    EXPECT_EQ(empty.height, 60);
    const P::Area part = P::PrintedArea(window, {40, 0}, 40, 10);
    EXPECT_EQ(part.centre.x, 35) << "clipped to the window";
    EXPECT_EQ(part.width, 30);
    EXPECT_EQ(part.height, 10);
}

TEST(PrintPlacement, ThePickedPointIsThePapersAnchor) {
    const P::Point field{20, 10};
    struct Case {
        int anchor;
        P::Rect expected;
        P::Point centre;
    };
    const Case cases[] = {
        {0, {100, 40, 120, 50}, {110, 45}},  // upper-left corner at the point
        {4, {90, 45, 110, 55}, {100, 50}},   // centred on it
        {8, {80, 50, 100, 60}, {90, 55}},    // lower-right corner at it
        {2, {80, 40, 100, 50}, {90, 45}},   {6, {100, 50, 120, 60}, {110, 55}},
    };
    for (const Case& c : cases) {
        P::Point centre{0, 0};
        const P::Rect r = P::Place(centre, field, P::Point{100, 50}, c.anchor);
        EXPECT_EQ(r.left, c.expected.left) << c.anchor;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.anchor;
        EXPECT_EQ(r.right, c.expected.right) << c.anchor;
        EXPECT_EQ(r.top, c.expected.top) << c.anchor;
        EXPECT_EQ(centre.x, c.centre.x) << c.anchor;
        EXPECT_EQ(centre.y, c.centre.y) << c.anchor;
    }
    P::Point centre{3, 4};
    const P::Rect kept = P::Place(centre, field, std::nullopt, 0);
    EXPECT_EQ(kept.left, -7) << "accepted without a point: centred where it was";
    EXPECT_EQ(kept.top, 9);
    EXPECT_EQ(centre.x, 3);
}

TEST(PrintPlacement, TheFinalStepGivesScaleOffsetAndSize) {
    // A4 landscape at 100 dpi, 1:1 in millimetres (25.4 units an inch).
    P::Paper paper;
    paper.scale = 1, paper.widthInches = 11, paper.heightInches = 8, paper.pixelsWide = 1100,
    paper.pixelsHigh = 800;
    paper.dpi = 100, paper.fitted = false;
    const P::Point field = P::PaperField(1, 11, 8, 25.4);
    EXPECT_DOUBLE_EQ(field.x, 279.4);
    P::Point centre{0, 0};
    const P::Rect placed = P::Place(centre, field, std::nullopt, 4);
    const P::Result r = P::Finish(placed, {-1000, -1000, 1000, 1000}, centre, field, paper, 25.4);
    EXPECT_DOUBLE_EQ(r.sizeCmX, 11 * 2.54) << "calibration 1 keeps the paper size";
    EXPECT_DOUBLE_EQ(r.sizeCmY, 8 * 2.54);
    EXPECT_DOUBLE_EQ(r.scaleX, 1100 / 279.4);
    EXPECT_DOUBLE_EQ(r.scaleY, -800 / 203.2);
    EXPECT_DOUBLE_EQ(r.window.left, -139.7);
    EXPECT_DOUBLE_EQ(r.field.x, 279.4);

    paper.calibrationX = 1.02, paper.fitted = true, paper.offsetXInches = 1;
    const P::Result c = P::Finish(placed, {-1000, -1000, 1000, 1000}, centre, field, paper, 25.4);
    EXPECT_DOUBLE_EQ(c.sizeCmX, 11 * 2.54 * 1.02);
    EXPECT_DOUBLE_EQ(c.field.x, 279.4 * 1.02 + 2 / 100.0 * 25.4) << "calibrated, then widened by two pixels";
    EXPECT_DOUBLE_EQ(c.targetShift.x, -25.4);
}

}  // namespace
