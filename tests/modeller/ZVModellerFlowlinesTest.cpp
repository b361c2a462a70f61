// How many flowlines each kind of solid face gets, with flowlines on and off.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "modeller/ZVModellerFlowlines.h"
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

}  // namespace
