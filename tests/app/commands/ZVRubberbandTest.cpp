// Rubber bands: every type draws its frame and shape into the view's construction segment (read
// back from the segment tree), only the newest record draws, unknown types draw nothing; and the
// four ready-made drag animations measure and draw their shapes.
#include "app/commands/ZVRubberbandAnims.h"

#include "tests/app/ZVFeedbackFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kRubberbandTol = 1e-6;

class Rubberband : public ZVFeedbackFixture {
protected:
    long Construction() { return view->GetConstructionKey(); }
    // Starts one rubber band, draws it for the cursor and returns what the construction segment shows.
    std::string Draw(int type, std::vector<ZVCoord> points, int value, const ZVCoord& cursor) {
        doc.StartRubberband(type, &points, value);
        doc.UpdateRubberband(view.get(), cursor);
        std::string drawn = Drawn(Construction());
        doc.StopRubberband();
        return drawn;
    }
    long Child(long segment, const std::string& name) {
        for (long k : gdb().Children(segment))
            if (gdb().ShowSegmentName(k) == name) return k;
        return 0;
    }
};

const double kPi = std::numbers::pi;

}  // namespace

// Anchor (1, 1, 0), cursor (4, 5, 0); arcs start at 0 and sweep half a turn. The view and the
// construction plane both look down on XY.
TEST_F(Rubberband, EveryTypeDrawsItsShape) {
    const std::vector<ZVCoord> anchor = {ZVCoord(1, 1, 0), ZVCoord(0, kPi, 0)};
    const std::vector<ZVCoord> box = {ZVCoord(2, 1, 0)};  // length 2, height 1, no angle
    const std::vector<ZVCoord> radius = {ZVCoord(2, 0, 0), ZVCoord(0, kPi, 0)};
    struct Case {
        int type;
        const std::vector<ZVCoord>& points;
        const char* drawn;
    };
    const std::string rectangle = "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n";
    const Case cases[] = {
        {2, anchor, "line (1 1 0) (4 5 0)\n"},
        {3, anchor, "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n"},
        {4, anchor, "circular arc (6 1 0) (1 6 0) (-4 1 0)\n"},
        {5, anchor, "circle (6 1 0) (1 6 0) (-4 1 0)\n"},
        {6, anchor, "line (4 5 0) (5 6 0)\n"},
        {7, box, "polyline (3 4.5 0) (5 4.5 0) (5 5.5 0) (3 5.5 0) (3 4.5 0)\n"},
        {8, radius, "circular arc (6 5 0) (4 7 0) (2 5 0)\n"},
        {9, radius, "circle (6 5 0) (4 7 0) (2 5 0)\n"},
        {10, anchor, "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n"},
        {11, anchor, "circular arc (6 1 0) (1 6 0) (-4 1 0)\n"},
        {12, anchor, "circle (6 1 0) (1 6 0) (-4 1 0)\n"},
        {13, box, "polyline (3 4.5 0) (5 4.5 0) (5 5.5 0) (3 5.5 0) (3 4.5 0)\n"},
        {14, radius, "circular arc (6 5 0) (4 7 0) (2 5 0)\n"},
        {15, radius, "circle (6 5 0) (4 7 0) (2 5 0)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Draw(c.type, c.points, 3, ZVCoord(4, 5, 0)), c.drawn);
    }
    // Type 18: the box's size in pixels, 40 x 20 pixels being 2 units across and 1 unit down the
    // screen (pixels count downwards); justification 5 puts its first corner on the cursor.
    EXPECT_EQ(Draw(18, {ZVCoord(40, 20, 0)}, 5, ZVCoord(4, 5, 0)),
              "polyline (4 5 0) (6 5 0) (6 4 0) (4 4 0) (4 5 0)\n");
}

TEST_F(Rubberband, DrawsInColour67) {
    doc.StartRubberband(2, nullptr, 0);
    doc.UpdateRubberband(view.get(), ZVCoord(1, 2, 0));
    const std::string dump = Dump(Construction());
    EXPECT_NE(dump.find("  color faces=index 67\n  color edges=index 67\n  color lines=index 67\n"
                        "  color markers=index 67\n  color text=index 67\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(Drawn(Construction()), "line (0 0 0) (1 2 0)\n");  // no points: the anchor is the origin
    doc.StopRubberband();
    EXPECT_EQ(Drawn(Construction()), "");
}

TEST_F(Rubberband, UnknownTypesNoRecordAndNoRadiusDrawNothing) {
    const std::string untouched = Dump(Construction());
    doc.UpdateRubberband(view.get(), ZVCoord(4, 5, 0));  // no record
    EXPECT_EQ(Dump(Construction()), untouched);
    for (int type : {-1, 0, 1, 16, 17, 19, 1000}) {
        SCOPED_TRACE(type);
        const std::vector<ZVCoord> points = {ZVCoord(1, 1, 0)};
        doc.StartRubberband(type, &points, 0);
        EXPECT_EQ(doc.Rubberbands().front().frame, 0);
        doc.UpdateRubberband(view.get(), ZVCoord(4, 5, 0));
        EXPECT_EQ(Dump(Construction()), untouched);
        doc.StopRubberband();
    }
    // Arcs and circles about the anchor with the cursor on it, about the cursor with no radius.
    for (int type : {4, 5, 11, 12, 8, 9}) {
        SCOPED_TRACE(type);
        const ZVCoord on = type == 8 || type == 9 ? ZVCoord(0, 0, 0) : ZVCoord(1, 1, 0);
        EXPECT_EQ(Draw(type, {on, ZVCoord(0, kPi, 0)}, 0, ZVCoord(1, 1, 0)), "");
    }
    EXPECT_TRUE(doc.Rubberbands().empty());
}

// The box of length 2 and height 1 placed at the origin: which of its points lies there.
TEST_F(Rubberband, PlacedBoxFollowsItsJustification) {
    struct Case {
        int value;
        double angle;
        const char* drawn;
    };
    const Case cases[] = {
        {0, 0, "polyline (-1 -1 0) (1 -1 0) (1 0 0) (-1 0 0) (-1 -1 0)\n"},            // top centre
        {1, 0, "polyline (-2 -1 0) (0 -1 0) (0 0 0) (-2 0 0) (-2 -1 0)\n"},            // top right
        {2, 0, "polyline (0 -0.5 0) (2 -0.5 0) (2 0.5 0) (0 0.5 0) (0 -0.5 0)\n"},     // middle left
        {3, 0, "polyline (-1 -0.5 0) (1 -0.5 0) (1 0.5 0) (-1 0.5 0) (-1 -0.5 0)\n"},  // centre
        {4, 0, "polyline (-2 -0.5 0) (0 -0.5 0) (0 0.5 0) (-2 0.5 0) (-2 -0.5 0)\n"},  // middle right
        {5, 0, "polyline (0 0 0) (2 0 0) (2 1 0) (0 1 0) (0 0 0)\n"},                  // bottom left
        {6, 0, "polyline (-1 0 0) (1 0 0) (1 1 0) (-1 1 0) (-1 0 0)\n"},               // bottom centre
        {7, 0, "polyline (-2 0 0) (0 0 0) (0 1 0) (-2 1 0) (-2 0 0)\n"},               // bottom right
        {9, 0, "polyline (0 -1 0) (2 -1 0) (2 0 0) (0 0 0) (0 -1 0)\n"},               // top left
        {-1, 0, "polyline (0 -1 0) (2 -1 0) (2 0 0) (0 0 0) (0 -1 0)\n"},
        {5, 360, "polyline (0 0 0) (2 0 0) (2 1 0) (0 1 0) (0 0 0)\n"},   // a full turn: unrotated
        {5, 90, "polyline (0 0 0) (0 2 0) (-1 2 0) (-1 0 0) (0 0 0)\n"},  // a quarter turn about it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.angle));
        EXPECT_EQ(Draw(7, {ZVCoord(2, 1, c.angle)}, c.value, ZVCoord(0, 0, 0)), c.drawn);
    }
}

// On the construction plane, a cursor off the anchor's plane shows its foot and the line down to it.
TEST_F(Rubberband, ConstructionPlaneShapesShowTheCursorsFoot) {
    const std::vector<ZVCoord> anchor = {ZVCoord(1, 1, 0)};
    EXPECT_EQ(Draw(10, anchor, 0, ZVCoord(4, 5, 3)),
              "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\nmarker (4 5 0)\nline (4 5 3) (4 5 0)\n");
    doc.StartRubberband(10, &anchor, 0);
    doc.UpdateRubberband(view.get(), ZVCoord(4, 5, 3));
    EXPECT_EQ(
        Dump(Child(Construction(), "Projection")),
        "segment \"Projection\"\n  color faces=index 68\n  color edges=index 68\n  color lines=index 68\n"
        "  color markers=index 68\n  color text=index 68\n  line pattern \"- -\"\n  edge pattern \"- -\"\n"
        "  marker symbol \"/\\\"\n  marker (4 5 0)\n  line (4 5 3) (4 5 0)\n");
    doc.StopRubberband();
    // The display frame shows no foot; neither does a cursor within 1e-8 of the plane.
    EXPECT_EQ(Draw(3, anchor, 0, ZVCoord(4, 5, 3)), "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n");
    EXPECT_EQ(Draw(10, anchor, 0, ZVCoord(4, 5, 1e-9)), "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n");
}

// The display frame follows the view, the construction-plane frame the active plane: with the
// front plane active in a view from the top, a rectangle of type 3 lies in XY, of type 10 in XZ.
TEST_F(Rubberband, FramesFollowTheViewOrTheConstructionPlane) {
    ASSERT_EQ(doc.SetCPlaneByNumber(2), 0);
    const std::vector<ZVCoord> anchor = {ZVCoord(1, 0, 1)};
    EXPECT_EQ(Draw(3, anchor, 0, ZVCoord(4, 0, 5)), "polyline (1 0 1) (1 0 1) (4 0 1) (4 0 1) (1 0 1)\n");
    EXPECT_EQ(Draw(10, anchor, 0, ZVCoord(4, 0, 5)), "polyline (1 0 1) (1 0 5) (4 0 5) (4 0 1) (1 0 1)\n");
}

TEST_F(Rubberband, OnlyTheNewestIsDrawnAndStoppingItBringsBackTheOneBefore) {
    const std::vector<ZVCoord> outer = {ZVCoord(1, 1, 0)}, inner = {ZVCoord(0, 0, 0)};
    doc.StartRubberband(3, &outer, 0);
    doc.UpdateRubberband(view.get(), ZVCoord(4, 5, 0));
    EXPECT_EQ(Drawn(Construction()), "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n");
    doc.StartRubberband(2, &inner, 0);
    EXPECT_EQ(Drawn(Construction()), "");  // starting clears what the outer one drew
    doc.UpdateRubberband(view.get(), ZVCoord(2, 2, 0));
    EXPECT_EQ(Drawn(Construction()), "line (0 0 0) (2 2 0)\n");
    doc.StopRubberband();
    EXPECT_EQ(Drawn(Construction()), "");
    doc.UpdateRubberband(view.get(), ZVCoord(4, 5, 0));
    EXPECT_EQ(Drawn(Construction()), "polyline (1 1 0) (1 5 0) (4 5 0) (4 1 0) (1 1 0)\n");
    doc.StopRubberband();
    doc.StopRubberband();  // one too many: nothing
    EXPECT_TRUE(doc.Rubberbands().empty());
}

// ---- the four drag animations ----------------------------------------------------------------

TEST_F(Rubberband, RectangleAnimationDragsLengthAndWidth) {
    ZVRectangleAnim free(ZVCoord(1, 1, 0), nullptr);
    free.SmartPosUpdate(EvMouseMove, ZVCoord(4, 3, 0));
    EXPECT_EQ(Num(free.GetLength()) + " " + Num(free.GetWidth()), "3 2");
    EXPECT_EQ(Drawn(Child(free.GetKey(), "Animation")),
              "line (1 1 0) (4 1 0)\nline (4 1 0) (4 3 0)\nline (4 3 0) (1 3 0)\nline (1 3 0) (1 1 0)\n");

    ZVMatrix plane;
    plane.Translate(1, 1, 0);
    ZVRectangleAnim placed(ZVCoord(1, 1, 0), &plane);
    EXPECT_FALSE(placed.GetTransformFlag());
    EXPECT_TRUE(placed.GetProjectionFlag());
    placed.SmartPosUpdate(EvMouseMove, ZVCoord(4, 3, 0));
    EXPECT_EQ(Drawn(Child(placed.GetKey(), "Animation")),
              "polyline (0 0 0) (3 0 0) (3 2 0) (0 2 0) (0 0 0)\n");
    EXPECT_NE(Dump(placed.GetKey()).find("modelling 1 0 0 1 0 1 0 1 0 0 1 0 0 0 0 1"), std::string::npos);
    placed.SmartPosUpdate(EvButtonDown, ZVCoord(9, 9, 0));  // draws nothing on other events
    EXPECT_EQ(Drawn(Child(placed.GetKey(), "Animation")), "");
}

TEST_F(Rubberband, CircleAnimationDragsTheRadius) {
    ZVCircleAnim circle(ZVCoord(1, 1, 0), nullptr);
    EXPECT_EQ(circle.GetMode(), ZVAnim::kRadius);
    circle.SmartPosUpdate(EvMouseMove, ZVCoord(4, 5, 0));
    EXPECT_NEAR(circle.GetRadius(), 5.0, kRubberbandTol);
    // The axis circle through the points at 0, 120 and 240 degrees.
    EXPECT_EQ(Drawn(Child(circle.GetKey(), "Animation")),
              "circle (6 1 0) (-1.5 5.3301 0) (-1.5 -3.3301 0)\n");
}

// A hexagon circumscribed about a circle of radius 1 has its vertices at 1 / cos 30 degrees.
TEST_F(Rubberband, PolygonAnimationPlacesItsVerticesOnTheRightRadius) {
    struct Case {
        bool inscribed;
        double vertexRadius;
    };
    for (const Case& c : {Case{false, 1.0 / std::cos(kPi / 6)}, Case{true, 1.0}}) {
        SCOPED_TRACE(c.inscribed ? "inscribed" : "circumscribed");
        ZVPolygonAnim hexagon(ZVCoord(0, 0, 0), 6, c.inscribed, nullptr);
        hexagon.SmartPosUpdate(EvMouseMove, ZVCoord(0, 1, 0));
        EXPECT_NEAR(hexagon.GetRadius(), 1.0, kRubberbandTol);
        EXPECT_NEAR(hexagon.GetPolygonRadius(), c.vertexRadius, kRubberbandTol);
        ASSERT_EQ(hexagon.GetVertices().size(), 6u);
        const long animation = Child(hexagon.GetKey(), "Animation");
        std::vector<ZVGPoint> drawn;
        for (const ZVGContent& g : gdb().ShowContents(animation, "polygon"))
            drawn = gdb().Geometry(g.key)->points;
        ASSERT_EQ(drawn.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(std::hypot(drawn[i].x, drawn[i].y), c.vertexRadius, 1e-6);
            EXPECT_NEAR(std::atan2(drawn[i].y, drawn[i].x), i * kPi / 3 - (i > 3 ? 2 * kPi : 0), 1e-6);
        }
        // The dragged circle, dotted, in colour 68.
        const long circle = gdb().ShowContents(animation, "segments").at(0).key;
        EXPECT_EQ(Drawn(circle), "circle (1 0 0) (-0.5 0.866 0) (-0.5 -0.866 0)\n");
        EXPECT_NE(Dump(circle).find("color lines=index 68"), std::string::npos);
        EXPECT_NE(Dump(circle).find("line pattern \"....\""), std::string::npos);
    }
    ZVPolygonAnim degenerate(ZVCoord(0, 0, 0), 0, false, nullptr);
    EXPECT_EQ(degenerate.GetSides(), 3);
    degenerate.SmartPosUpdate(EvMouseMove, ZVCoord(1, 0, 0));
    EXPECT_NEAR(degenerate.GetPolygonRadius(), 2.0, kRubberbandTol);  // 1 / cos 60
}

TEST_F(Rubberband, HeightAnimationMeasuresAlongItsFramesZ) {
    // A frame at (1, 2, 3) whose z axis is world x.
    ZVMatrix frame;
    frame.Rotate(kPi / 2, ZVCoord(0, 1, 0));
    frame.Translate(1, 2, 3);
    ZVHeightAnim height(frame);
    EXPECT_EQ(height.GetMode(), ZVAnim::kHeight);
    EXPECT_EQ(height.GetBasePt(), ZVCoord(1, 2, 3));
    height.SmartPosUpdate(EvMouseMove, ZVCoord(6, 3, 3));
    EXPECT_NEAR(height.GetHeight(), 5.0, kRubberbandTol);
    EXPECT_EQ(Drawn(Child(height.GetKey(), "projection")), "marker (0 0 5)\nline (0 0 5) (0 1 5)\n");
    EXPECT_EQ(Drawn(Child(height.GetKey(), "Animation")), "");
}
