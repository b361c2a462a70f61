// The faceter's parameter scaling: the scale each kind of surface gets, the grid mode of slim
// tori, the cone's cleared tolerance, seven-piece maps that are continuous and invert exactly,
// and the retry flag word.
#include "modeller/facet/FacetSurfaceAnalysis.h"
#include "modeller/facet/FacetSurfaceEvaluator.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <cmath>

#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// The first face of the shape whose surface is of that kind.
ZVModellerShape AnalysedFaceOf(const TopoDS_Shape& shape, GeomAbs_SurfaceType kind) {
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(x.Current())).GetType() == kind)
            return ZVModellerShapeAccess::Wrap(x.Current());
    return {};
}

// A wavy patch of 6 x 6 poles over [0, 50] x [0, 50].
ZVModellerShape WavyFace() {
    TColgp_Array2OfPnt poles(1, 6, 1, 6);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), 8 * std::sin(i) * std::cos(1.3 * j));
    TColStd_Array1OfReal knots(1, 3);
    knots(1) = 0, knots(2) = 0.5, knots(3) = 1;
    TColStd_Array1OfInteger mults(1, 3);
    mults(1) = 4, mults(2) = 2, mults(3) = 4;
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeFace(s, 1e-7).Face());
}

// An arc of an ellipse (semi-axes 12 and 10) turned about the z axis: curved alike in both
// directions, a little more here than there along the ellipse.
ZVModellerShape RevolvedEllipse() {
    Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(gp_Ax2(gp_Pnt(30, 0, 0), gp::DY()), 12, 10);
    Handle(Geom_TrimmedCurve) arc = new Geom_TrimmedCurve(ellipse, 0.2, 1.4);
    Handle(Geom_SurfaceOfRevolution) s = new Geom_SurfaceOfRevolution(arc, gp::OZ());
    return ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeFace(s, 0.1, 1.5, 0.2, 1.4, 1e-7).Face());
}

}  // namespace

TEST(FacetSurfaceAnalysis, TheFlagWordIsReadGreedilyFromTheTop) {
    struct Word {
        int word;
        std::vector<int> present;
    };
    for (const Word& w : {Word{6, {4, 2}}, Word{14, {8, 4, 2}}, Word{0, {}}, Word{8193, {8192, 1}},
                          Word{16383, {8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1}}}) {
        std::vector<int> got;
        for (int f = 8192; f >= 1; f /= 2)
            if (FacetFlagPresent(w.word, f)) got.push_back(f);
        EXPECT_EQ(got, w.present) << w.word;
    }
}

TEST(FacetSurfaceAnalysis, EachKindOfSurfaceGetsItsScale) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(10, 5, 20).Shape();
    const TopoDS_Shape slim = BRepPrimAPI_MakeTorus(20, 1).Shape();
    const TopoDS_Shape fat = BRepPrimAPI_MakeTorus(10, 3).Shape();
    struct Case {
        const char* what;
        ZVModellerShape face;
        int flags;
        double uScale, vScale;
        int gridMode, isLinear;
        bool toleranceCleared;
    };
    const Case cases[] = {
        {"plane", AnalysedFaceOf(box, GeomAbs_Plane), 0, 1.0012345678, 1, 0, 1, false},
        // The cone is scaled along its generators (v here; u is the angle about its axis).
        {"cone", AnalysedFaceOf(cone, GeomAbs_Cone), 0, 1, 0.03, 0, 0, true},
        {"cone under the cone scale", AnalysedFaceOf(cone, GeomAbs_Cone), FacetFlagConeScale, 1, 10, 0, 0,
         true},
        // The torus too (u about its axis, v about the tube).
        {"torus of radii 20 and 1", AnalysedFaceOf(slim, GeomAbs_Torus), 0, 1, 0.03, 1, 0, false},
        {"torus of radii 10 and 3", AnalysedFaceOf(fat, GeomAbs_Torus), 0, 1, 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.face.IsNull()) << c.what;
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, 0.05);
        options.flags = c.flags;
        FacetSurfaceMaps maps;
        ASSERT_TRUE(AnalyseFacetSurface(c.face, options, maps)) << c.what;
        EXPECT_DOUBLE_EQ(maps.u(2.0), 2.0 * c.uScale) << c.what;
        EXPECT_DOUBLE_EQ(maps.v(2.0), 2.0 * c.vScale) << c.what;
        EXPECT_DOUBLE_EQ(maps.uInverse(maps.u(0.7)), 0.7) << c.what;
        EXPECT_DOUBLE_EQ(maps.vInverse(maps.v(-3.5)), -3.5) << c.what;
        EXPECT_EQ(options.gridMode, c.gridMode) << c.what;
        EXPECT_EQ(maps.isLinear, c.isLinear) << c.what;
        EXPECT_DOUBLE_EQ(options.surfaceTolSq, c.toleranceCleared ? 0.0 : 0.0025) << c.what;
        EXPECT_DOUBLE_EQ(options.callerTolSq, 0.0025) << c.what << ": the caller's tolerance stays";
    }
    EXPECT_FALSE(AnalyseFacetSurface(ZVModellerShape(), *std::make_unique<FacetOptions>(),
                                     *std::make_unique<FacetSurfaceMaps>()));
}

// Whatever mode a spline patch gets, its maps are continuous, increasing and undone by their
// inverses; a value exactly at a breakpoint belongs to the piece above it. The revolved ellipse, curved
// alike everywhere, gets seven pieces a direction; the wavy patch one scale, its mean derivative.
TEST(FacetSurfaceAnalysis, SplineMapsAreContinuousAndInvertExactly) {
    for (const int flags : {0, int(FacetFlagNoVarianceTest), int(FacetFlagAltScale)})
        for (const bool revolved : {false, true}) {
            FacetOptions options;
            options.flags = flags;
            FacetSurfaceMaps maps;
            ASSERT_TRUE(AnalyseFacetSurface(revolved ? RevolvedEllipse() : WavyFace(), options, maps));
            const bool sevenPieces = maps.u.breakpoint[5] != DBL_MAX && maps.v.breakpoint[5] != DBL_MAX;
            EXPECT_EQ(sevenPieces, revolved && flags == 0)
                << "flags " << flags << (revolved ? ", revolved" : ", wavy");
            for (const auto* m : {&maps.u, &maps.v}) {
                const FacetParameterMap inverse = m == &maps.u ? maps.uInverse : maps.vInverse;
                double last = -DBL_MAX;
                const double lo = m == &maps.u ? (revolved ? 0.1 : 0.0) : (revolved ? 0.2 : 0.0);
                const double hi = m == &maps.u ? (revolved ? 1.5 : 1.0) : (revolved ? 1.4 : 1.0);
                for (int i = 0; i <= 1000; ++i) {
                    const double x = lo + (hi - lo) * i / 1000.0;
                    const double y = (*m)(x);
                    EXPECT_GT(y, last) << "flags " << flags << " at " << x;
                    EXPECT_NEAR(inverse(y), x, 1e-12) << "flags " << flags << " at " << x;
                    last = y;
                }
                for (int p = 0; p + 1 < FacetParameterMap::kPieces && m->breakpoint[p] != DBL_MAX; ++p) {
                    const double b = m->breakpoint[p];
                    EXPECT_EQ(m->Piece(b), p + 1);
                    EXPECT_NEAR(b * m->scale[p] + m->offset[p], (*m)(b), 1e-12) << "continuous at " << b;
                }
            }
            if (flags == FacetFlagAltScale) {
                EXPECT_EQ(options.gridMode, 1);
            }
        }
}

// Points and normals at mesh parameters: on the surface, facing the mesh's side, and defined at a
// sphere's pole, where one derivative vanishes.
TEST(FacetSurfaceEvaluator, PointsLieOnTheSurfaceWithNormalsFacingTheMeshSide) {
    const ZVModellerShape cylinder =
        AnalysedFaceOf(BRepPrimAPI_MakeCylinder(10, 20).Shape(), GeomAbs_Cylinder);
    const ZVModellerShape sphere = AnalysedFaceOf(BRepPrimAPI_MakeSphere(10).Shape(), GeomAbs_Sphere);
    struct Case {
        const char* what;
        ZVModellerShape face;
        double u, v;  // surface parameters
        int orientation;
        double want[3], wantNormal[3];
    };
    const double c = std::cos(0.3), s = std::sin(0.3);
    const Case cases[] = {
        {"a cylinder, outward", cylinder, 0.3, 5, 0, {10 * c, 10 * s, 5}, {c, s, 0}},
        {"a cylinder, inward", cylinder, 0.3, 5, 1, {10 * c, 10 * s, 5}, {-c, -s, 0}},
        {"a sphere's north pole", sphere, 0.7, M_PI / 2, 0, {0, 0, 10}, {0, 0, 1}},
        {"a sphere's south pole, inward", sphere, 2.0, -M_PI / 2, 1, {0, 0, -10}, {0, 0, 1}},
    };
    for (const Case& k : cases) {
        FacetOptions options;
        FacetSurfaceMaps maps;
        ASSERT_TRUE(AnalyseFacetSurface(k.face, options, maps)) << k.what;
        const FacetSurfaceEvaluator eval(k.face, maps, k.orientation);
        double p[3], n[3];
        ASSERT_TRUE(eval.Evaluate(maps.u(k.u), maps.v(k.v), p, n)) << k.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], k.want[i], 1e-9) << k.what;
            EXPECT_NEAR(n[i], k.wantNormal[i], 1e-6) << k.what;
        }
    }
    const double up[3] = {0, 0, -1};
    const ZVModellerShape plane = AnalysedFaceOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), GeomAbs_Plane);
    FacetSurfaceMaps maps;
    FacetOptions options;
    ASSERT_TRUE(AnalyseFacetSurface(plane, options, maps));
    double p[3], n[3];
    ASSERT_TRUE(FacetSurfaceEvaluator(plane, maps, 0, false, up).Evaluate(1, 1, p, n));
    EXPECT_EQ(n[2], -1.0) << "a planar face takes its plane's normal";
    EXPECT_FALSE(FacetSurfaceEvaluator(ZVModellerShape(), maps, 0).Evaluate(0, 0, p, n));
}
