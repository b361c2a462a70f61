// How many flowlines each kind of solid face gets, with flowlines on and off.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <vector>

#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerFlowlines.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

using Type = ZVModellerFlowlines::FaceType;

// The first face of the body whose surface is of that type.
ZVModellerShape FaceOf(const TopoDS_Shape& body, Type type) {
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        const ZVModellerShape face = ZVModellerShapeAccess::Wrap(f.Current());
        if (ZVModellerFlowlines::TypeOf(face) == type) return face;
    }
    ADD_FAILURE() << "no face of type " << int(type);
    return {};
}

// A cylinder cut by a slanted box: its side is bounded by ellipses, not circles.
TopoDS_Shape SlantCutCylinder() {
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -20), gp_Dir(0, 0, 1)), 5, 40);
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0.4);
    const TopoDS_Shape slab =
        BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, -5), gp_Pnt(50, 50, 5)).Shape(), tilt)
            .Shape();
    BRepAlgoAPI_Common common(cylinder, slab);
    EXPECT_TRUE(common.IsDone());
    return common.Shape();
}

TEST(ZVModellerFlowlinesTest, CountsByFaceKindWithFlowlinesOnAndOff) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(4, 3, 2)).Shape();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(3).Shape();
    const TopoDS_Shape hemisphere = BRepPrimAPI_MakeSphere(3, 0.0, M_PI / 2).Shape();
    const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(10, 2).Shape();
    const TopoDS_Shape slanted = SlantCutCylinder();
    struct Case {
        const char* what;
        ZVModellerShape face;
        Type type;
        int onU, onV, offU, offV;
    } cases[] = {
        {"a plane", FaceOf(box, Type::kPlanarOrOther), Type::kPlanarOrOther, 0, 0, 0, 0},
        {"a cylinder between circles", FaceOf(cylinder, Type::kConical), Type::kConical, 4, 0, 1, 0},
        {"a cylinder between ellipses", FaceOf(slanted, Type::kConical), Type::kConical, 4, 1, 1, 1},
        {"a full sphere", FaceOf(sphere, Type::kSpherical), Type::kSpherical, 4, 1, 4, 1},
        {"a hemisphere", FaceOf(hemisphere, Type::kSpherical), Type::kSpherical, 4, 1, 0, 0},
        {"a full torus", FaceOf(torus, Type::kToroidal), Type::kToroidal, 4, 4, 1, 1},
    };
    ZVModellerFlowlines::Counts on, off;
    off.draw = false;
    for (const Case& c : cases) {
        EXPECT_EQ(ZVModellerFlowlines::TypeOf(c.face), c.type) << c.what;
        std::uint8_t u = 77, v = 77;
        ZVModellerFlowlines::GetNumberFlowlinesToDraw(c.face, c.type, on, u, v);
        EXPECT_EQ(u, c.onU) << c.what << ", flowlines on";
        EXPECT_EQ(v, c.onV) << c.what << ", flowlines on";
        u = v = 77;
        ZVModellerFlowlines::GetNumberFlowlinesToDraw(c.face, c.type, off, u, v);
        EXPECT_EQ(u, c.offU) << c.what << ", flowlines off";
        EXPECT_EQ(v, c.offV) << c.what << ", flowlines off";
    }
}

TEST(ZVModellerFlowlinesTest, LoopTypesAndTheOtherRules) {
    const ZVModellerShape plane =
        FaceOf(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(4, 3, 2)).Shape(), Type::kPlanarOrOther);
    EXPECT_EQ(ZVModellerFlowlines::LoopTypes(plane), std::vector<int>{1});
    const ZVModellerShape side = FaceOf(BRepPrimAPI_MakeCylinder(5, 10).Shape(), Type::kConical);
    EXPECT_EQ(ZVModellerFlowlines::LoopTypes(side), std::vector<int>{3}) << "a wire with a seam along u";
    EXPECT_TRUE(
        ZVModellerFlowlines::LoopTypes(FaceOf(BRepPrimAPI_MakeTorus(10, 2).Shape(), Type::kToroidal)).empty())
        << "seams only: no loop";

    EXPECT_EQ(ZVModellerFlowlines::GetNumberVLinesToDrawOnConicalFace(side, 3), 3) << "a request stays";
    std::uint8_t u = 9, v = 9;
    ZVModellerFlowlines::GetNumberFlowlinesToDrawWhenMoreThanOneLoop(side, Type::kConical, u, v);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 0);
    u = v = 9;
    ZVModellerFlowlines::GetNumberFlowlinesToDrawWhenNoLoop(plane, Type::kPlanarOrOther, u, v);
    EXPECT_EQ(u, 9) << "no rule for a plane: unchanged";
    struct Case {
        Type type;
        int loop, u, v;
    } cases[] = {{Type::kToroidal, 1, 0, 0},  {Type::kToroidal, 3, 1, 1},  {Type::kSpherical, 2, 4, 1},
                 {Type::kSpherical, 5, 0, 0}, {Type::kSpherical, 7, 4, 1}, {Type::kSpline, 2, 0, 0}};
    for (const Case& c : cases) {
        u = v = 9;
        ZVModellerFlowlines::GetNumberFlowlinesToDrawWhenEdgesOnly(plane, c.type, {c.loop}, u, v);
        EXPECT_EQ(u, c.u) << int(c.type) << " loop " << c.loop;
        EXPECT_EQ(v, c.v) << int(c.type) << " loop " << c.loop;
    }
}

double LengthOf(const ZVModellerShape& edge) {
    GProp_GProps props;
    BRepGProp::LinearProperties(ZVModellerShapeAccess::Shape(edge), props);
    return props.Mass();
}

// Where the lines go and where they stop: a periodic direction is divided evenly from its start, any
// other at (k + 1) / (n + 1) of the face; every line is cut where the face ends, and a line that
// crosses a hole becomes two.
TEST(ZVModellerFlowlinesTest, TheLinesLieEvenlyAcrossTheFaceAndStopAtItsBoundary) {
    // A 40 x 20 x 10 plate with a hole of radius 4 through its middle.
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 10)).Shape();
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 10, -5), gp_Dir(0, 0, 1)), 4, 20);
    BRepAlgoAPI_Cut cut(plate, drill);
    ASSERT_TRUE(cut.IsDone());
    const ZVModellerShape hole = FaceOf(cut.Shape(), Type::kConical);
    const ZVModellerFlowlines::Lines around = ZVModellerFlowlines::GetFlowLines(hole, Type::kConical, 4, 0, false);
    ASSERT_EQ(around.u.size(), 4u);
    EXPECT_TRUE(around.v.empty());
    for (const ZVModellerShape& line : around.u) {
        EXPECT_NEAR(LengthOf(line), 10.0, 1e-7) << "cut where the plate ends, not at the drill's length";
        const auto a = ZVModellerEdgeQuery::StartPoint(line);
        ASSERT_TRUE(a.has_value());
        EXPECT_NEAR(std::hypot(a->x() - 20, a->y() - 10), 4.0, 1e-7);
    }

    // The top face: 3 lines each way at quarters of its sides; those through the hole are cut in two.
    ZVModellerShape top;
    for (TopExp_Explorer f(cut.Shape(), TopAbs_FACE); f.More(); f.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f.Current(), props);
        if (std::abs(props.CentreOfMass().Z() - 10) < 1e-9) top = ZVModellerShapeAccess::Wrap(f.Current());
    }
    ASSERT_FALSE(top.IsNull());
    const ZVModellerFlowlines::Lines grid = ZVModellerFlowlines::GetFlowLines(top, Type::kPlanarOrOther, 3, 3, false);
    double total = 0;
    for (const auto* lines : {&grid.u, &grid.v})
        for (const ZVModellerShape& line : *lines) total += LengthOf(line);
    // Lines across x at y = 5, 10, 15 and across y at x = 10, 20, 30; the two middle ones lose the
    // hole's diameter, 8 each.
    EXPECT_NEAR(total, 3 * 40 + 3 * 20 - 2 * 8, 1e-7);
    EXPECT_EQ(grid.u.size() + grid.v.size(), 8u);

    // One U line on a cone or cylinder lies at u = 0; a sphere's U lines are spread round it.
    const ZVModellerFlowlines::Lines one = ZVModellerFlowlines::GetFlowLines(hole, Type::kConical, 1, 0, false);
    ASSERT_EQ(one.u.size(), 1u);
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 3).Shape();
    const ZVModellerFlowlines::Lines sphere =
        ZVModellerFlowlines::GetFlowLines(FaceOf(ball, Type::kSpherical), Type::kSpherical, 4, 1, false);
    EXPECT_EQ(sphere.u.size(), 4u);
    ASSERT_EQ(sphere.v.size(), 1u);
    EXPECT_NEAR(LengthOf(sphere.v.front()), 2 * M_PI * 3, 1e-6) << "the one V line is the equator";
    EXPECT_TRUE(ZVModellerFlowlines::GetFlowLines(top, Type::kPlanarOrOther, 0, 0, false).u.empty());
}

// A spline face whose u runs unevenly over it (x = 10 u² across a 10 x 10 square): without the spacing
// flag its three U lines stand at even parameters (x = 10/16, 40/16, 90/16), with it at even lengths
// along the face's middle line (x = 2.5, 5, 7.5).
TEST(ZVModellerFlowlinesTest, SplineLinesGoByParametersOrByLengthsAsTheSpacingFlagSays) {
    TColgp_Array2OfPnt poles(1, 3, 1, 2);
    const double xs[3] = {0, 0, 10};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) poles(i, j) = gp_Pnt(xs[i - 1], 10.0 * (j - 1), 0);
    const Handle(Geom_BezierSurface) surface = new Geom_BezierSurface(poles);
    BRepBuilderAPI_MakeFace made(surface, 1e-7);
    ASSERT_TRUE(made.IsDone());
    const ZVModellerShape face = ZVModellerShapeAccess::Wrap(made.Face());
    ASSERT_EQ(ZVModellerFlowlines::TypeOf(face), Type::kSpline);
    struct Case {
        bool evenLengths;
        double x[3];
        double within;  // the lengths are measured on a polyline of the middle line
    };
    for (const Case& c : {Case{false, {10.0 / 16, 40.0 / 16, 90.0 / 16}, 1e-7}, Case{true, {2.5, 5, 7.5}, 0.02}}) {
        SCOPED_TRACE(c.evenLengths ? "even lengths" : "even parameters");
        const ZVModellerFlowlines::Lines lines = ZVModellerFlowlines::GetFlowLines(face, Type::kSpline, 3, 0, c.evenLengths);
        ASSERT_EQ(lines.u.size(), 3u);
        EXPECT_TRUE(lines.v.empty());
        std::vector<double> at;
        for (const ZVModellerShape& line : lines.u) {
            const auto a = ZVModellerEdgeQuery::StartPoint(line), b = ZVModellerEdgeQuery::EndPoint(line);
            ASSERT_TRUE(a && b);
            EXPECT_NEAR(a->x(), b->x(), 1e-7) << "a line across the face at one x";
            EXPECT_NEAR(LengthOf(line), 10.0, 1e-6);
            at.push_back(a->x());
        }
        std::sort(at.begin(), at.end());
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[static_cast<std::size_t>(k)], c.x[k], c.within) << k;
    }
}

}  // namespace
