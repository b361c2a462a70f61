#include "app/views/ZVPrintPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Placement = ZVPrintPlacement;

TEST(PrintPlacement, NothingDisplayedPrintsTheWholeWindow) {
    const Placement::Rect window{-50, -30, 50, 30};
    const Placement::Area empty = Placement::PrintedArea(window, {7, 7}, 0, 0);
    EXPECT_EQ(empty.centre.x, 0);
    EXPECT_EQ(empty.centre.y, 0);
    EXPECT_EQ(empty.width, 100);
    EXPECT_EQ(empty.height, 60);
    const Placement::Area part = Placement::PrintedArea(window, {40, 0}, 40, 10);
    EXPECT_EQ(part.centre.x, 35) << "clipped to the window";
    EXPECT_EQ(part.width, 30);
    EXPECT_EQ(part.height, 10);
}

TEST(PrintPlacement, ThePickedPointIsThePapersAnchor) {
    const Placement::Point field{20, 10};
    struct Case {
        int anchor;
        Placement::Rect expected;
        Placement::Point centre;
    };
    const Case cases[] = {
        {0, {100, 40, 120, 50}, {110, 45}},  // upper-left corner at the point
        {4, {90, 45, 110, 55}, {100, 50}},   // centred on it
        {8, {80, 50, 100, 60}, {90, 55}},    // lower-right corner at it
        {2, {80, 40, 100, 50}, {90, 45}},   {6, {100, 50, 120, 60}, {110, 55}},
    };
    for (const Case& c : cases) {
        Placement::Point centre{0, 0};
        const Placement::Rect r = Placement::Place(centre, field, Placement::Point{100, 50}, c.anchor);
        EXPECT_EQ(r.left, c.expected.left) << c.anchor;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.anchor;
        EXPECT_EQ(r.right, c.expected.right) << c.anchor;
        EXPECT_EQ(r.top, c.expected.top) << c.anchor;
        EXPECT_EQ(centre.x, c.centre.x) << c.anchor;
        EXPECT_EQ(centre.y, c.centre.y) << c.anchor;
    }
    Placement::Point centre{3, 4};
    const Placement::Rect kept = Placement::Place(centre, field, std::nullopt, 0);
    EXPECT_EQ(kept.left, -7) << "accepted without a point: centred where it was";
    EXPECT_EQ(kept.top, 9);
    EXPECT_EQ(centre.x, 3);
}

TEST(PrintPlacement, TheFinalStepGivesScaleOffsetAndSize) {
    // A4 landscape at 100 dpi, 1:1 in millimetres (25.4 units an inch).
    Placement::Paper paper;
    paper.scale = 1, paper.widthInches = 11, paper.heightInches = 8, paper.pixelsWide = 1100,
    paper.pixelsHigh = 800;
    paper.dpi = 100, paper.fitted = false;
    const Placement::Point field = Placement::PaperField(1, 11, 8, 25.4);
    EXPECT_DOUBLE_EQ(field.x, 279.4);
    Placement::Point centre{0, 0};
    const Placement::Rect placed = Placement::Place(centre, field, std::nullopt, 4);
    const Placement::Result r =
        Placement::Finish(placed, {-1000, -1000, 1000, 1000}, centre, field, paper, 25.4);
    EXPECT_DOUBLE_EQ(r.sizeCmX, 11 * 2.54) << "calibration 1 keeps the paper size";
    EXPECT_DOUBLE_EQ(r.sizeCmY, 8 * 2.54);
    EXPECT_DOUBLE_EQ(r.scaleX, 1100 / 279.4);
    EXPECT_DOUBLE_EQ(r.scaleY, -800 / 203.2);
    EXPECT_DOUBLE_EQ(r.window.left, -139.7);
    EXPECT_DOUBLE_EQ(r.field.x, 279.4);

    paper.calibrationX = 1.02, paper.fitted = true, paper.offsetXInches = 1;
    const Placement::Result c =
        Placement::Finish(placed, {-1000, -1000, 1000, 1000}, centre, field, paper, 25.4);
    EXPECT_DOUBLE_EQ(c.sizeCmX, 11 * 2.54 * 1.02);
    EXPECT_DOUBLE_EQ(c.field.x, 279.4 * 1.02 + 2 / 100.0 * 25.4) << "calibrated, then widened by two pixels";
    EXPECT_DOUBLE_EQ(c.targetShift.x, -25.4);
}

// The paper is placed where the user put it on the screen, whichever way the view looks: the
// picked point (anywhere along its line of sight) lands at the anchor's corner or centre of the
// printed paper as the screen shows it, and the target stays across the line of sight.
TEST(PrintPlacement, AnyViewPlacesThePaperOnTheScreensAxes) {
    using V = Placement::Vec;
    struct View {
        const char* name;
        V target, position, up;
        V right, screenUp;  // the screen's axes in the world
    };
    const double r = 1 / std::sqrt(2.0);
    const View views[] = {
        {"top", {1, 2, 3}, {1, 2, 13}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"front", {1, 2, 3}, {1, -8, 3}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
        {"right", {0, 0, 0}, {10, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
        {"turned top", {0, 0, 0}, {0, 0, 10}, {1, 0, 0}, {0, -1, 0}, {1, 0, 0}},
        {"tilted up", {5, 5, 0}, {5, -5, 10}, {0, 0, 1}, {1, 0, 0}, {0, r, r}},
    };
    const Placement::Point field{20, 10};
    struct Anchor {
        int anchor;
        double x, y;  // where the point lies on the paper, from its centre
    };
    const Anchor anchors[] = {{0, -10, 5}, {4, 0, 0}, {8, 10, -5}, {5, 10, 0}};
    for (const View& v : views) {
        const V sight{v.target.x - v.position.x, v.target.y - v.position.y, v.target.z - v.position.z};
        for (const Anchor& a : anchors) {
            SCOPED_TRACE(std::string(v.name) + " anchor " + std::to_string(a.anchor));
            // A point 7 across and 4 up on the screen, some way along its line of sight.
            const double across = 7, upward = 4, deep = 0.3;
            const V picked{v.target.x + across * v.right.x + upward * v.screenUp.x + deep * sight.x,
                           v.target.y + across * v.right.y + upward * v.screenUp.y + deep * sight.y,
                           v.target.z + across * v.right.z + upward * v.screenUp.z + deep * sight.z};
            const V t = Placement::PlaceTarget(v.target, v.position, v.up, field, picked, a.anchor);
            const V d{t.x - v.target.x, t.y - v.target.y, t.z - v.target.z};
            auto dot = [](const V& p, const V& q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
            EXPECT_NEAR(dot(d, sight), 0, 1e-9) << "the target moves across the line of sight only";
            EXPECT_NEAR(dot(d, v.right), across - a.x, 1e-9);
            EXPECT_NEAR(dot(d, v.screenUp), upward - a.y, 1e-9);
        }
        const V kept = Placement::PlaceTarget(v.target, v.position, v.up, field, std::nullopt, 0);
        EXPECT_EQ(kept.x, v.target.x);
        EXPECT_EQ(kept.z, v.target.z);
    }
    // A camera without a direction, or with its up along the line of sight, leaves the target.
    const V same = Placement::PlaceTarget({1, 2, 3}, {1, 2, 3}, {0, 1, 0}, field, V{9, 9, 9}, 0);
    EXPECT_EQ(same.x, 1);
    const V along = Placement::PlaceTarget({1, 2, 3}, {1, 2, 13}, {0, 0, 1}, field, V{9, 9, 9}, 0);
    EXPECT_EQ(along.y, 2);
}

}  // namespace
