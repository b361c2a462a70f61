// Our face faceter against the kernel's mesher on the same shapes, side by side in one run: a box,
// a cylinder R 10 H 20, a cone, a sphere R 10, tori R 10 r 3 and R 20 r 1, a wavy B-spline patch of
// 6 x 6 poles, a block with filleted edges and a 200 x 200 x 20 plate with 10 x 10 holes of 8 mm,
// at deflections 0.01 and 0.001 and 15 degrees. Ours facets every face with one context per shape
// (faces it gives up on are counted as fallbacks, not meshed); the kernel meshes the whole shape
// with an absolute deflection, not in parallel, after BRepTools::Clean. After timing both report
// their triangle counts and, measured at every triangle's edge midpoints and centroid, their
// largest deviation from the surface, as counters.
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/facet/FacetContext.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kDeflections[] = {0.01, 0.001};
constexpr double kAngleDegrees = 15;

TopoDS_Shape Shape(int which) {
    switch (which) {
        case 0: return BRepPrimAPI_MakeBox(10, 20, 30).Shape();
        case 1: return BRepPrimAPI_MakeCylinder(10, 20).Shape();
        case 2: return BRepPrimAPI_MakeCone(10, 4, 20).Shape();
        case 3: return BRepPrimAPI_MakeSphere(10).Shape();
        case 4: return BRepPrimAPI_MakeTorus(10, 3).Shape();
        case 5: return BRepPrimAPI_MakeTorus(20, 1).Shape();
        case 6: {
            TColgp_Array2OfPnt poles(1, 6, 1, 6);
            for (int i = 1; i <= 6; ++i)
                for (int j = 1; j <= 6; ++j)
                    poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), 8 * std::sin(i) * std::cos(1.3 * j));
            TColStd_Array1OfReal knots(1, 3);
            knots(1) = 0, knots(2) = 0.5, knots(3) = 1;
            TColStd_Array1OfInteger mults(1, 3);
            mults(1) = 4, mults(2) = 2, mults(3) = 4;
            Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
            return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
        }
        case 7: {
            const TopoDS_Shape block = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
            BRepFilletAPI_MakeFillet fillet(block);
            for (TopExp_Explorer x(block, TopAbs_EDGE); x.More(); x.Next()) fillet.Add(3, TopoDS::Edge(x.Current()));
            return fillet.Shape();
        }
        default: {
            TopoDS_Compound holes;
            BRep_Builder builder;
            builder.MakeCompound(holes);
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j)
                    builder.Add(holes,
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10 + 20 * i, 10 + 20 * j, -1), gp::DZ()), 4, 22)
                                    .Shape());
            return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(200, 200, 20).Shape(), holes).Shape();
        }
    }
}

const char* const kNames[] = {"box", "cylinder", "cone", "sphere", "torus 10/3", "torus 20/1", "wavy patch",
                              "filleted block", "plate"};

std::vector<TopoDS_Face> Faces(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Face> out;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) out.push_back(TopoDS::Face(x.Current()));
    return out;
}

// The largest distance from the face of the triangles' edge midpoints and centroids.
double Deviation(const TopoDS_Face& face, const std::vector<gp_Pnt>& corners) {
    ShapeAnalysis_Surface surface(BRep_Tool::Surface(face));
    double worst = 0;
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        const gp_XYZ a = corners[i].XYZ(), b = corners[i + 1].XYZ(), c = corners[i + 2].XYZ();
        for (const gp_XYZ& p : {(a + b) / 2, (b + c) / 2, (c + a) / 2, (a + b + c) / 3}) {
            (void)surface.ValueOfUV(gp_Pnt(p), 1e-9);
            worst = std::max(worst, surface.Gap());
        }
    }
    return worst;
}

void Ours(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const double deflection = kDeflections[state.range(1)];
    state.SetLabel(kNames[which]);
    const std::vector<TopoDS_Face> faces = Faces(Shape(which));
    int fallbacks = 0;
    for (auto _ : state) {
        FacetContext context;  // one context per shape, as a solid uses it
        fallbacks = 0;
        for (const TopoDS_Face& f : faces) {
            FacetOptions options;
            InitFacetOptions(options);
            SetFacetSurfaceTolerance(options, deflection);
            SetFacetNormalTolerance(options, kAngleDegrees);
            if (context.FacetOneFace(ZVModellerShapeAccess::Wrap(f), nullptr, options, true, nullptr) != 0)
                ++fallbacks;
            benchmark::DoNotOptimize(context.Output().faces.data());
        }
    }
    // Checked after timing: the triangles and their deviation.
    FacetContext context;
    double triangles = 0, worst = 0;
    for (const TopoDS_Face& f : faces) {
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, deflection);
        SetFacetNormalTolerance(options, kAngleDegrees);
        context.KeepExactPoints(true);
        if (context.FacetOneFace(ZVModellerShapeAccess::Wrap(f), nullptr, options, true, nullptr) != 0) continue;
        const FacetMesh::Output& o = context.Output();
        // Measured on the points before their rounding to floats.
        std::vector<gp_Pnt> corners;
        for (std::size_t k = 0; k + 3 < o.faces.size(); k += 4)
            for (int c = 1; c <= 3; ++c) {
                const auto v = static_cast<std::size_t>(o.faces[k + c]);
                corners.emplace_back(o.exactPoints[3 * v], o.exactPoints[3 * v + 1], o.exactPoints[3 * v + 2]);
            }
        triangles += static_cast<double>(corners.size() / 3);
        worst = std::max(worst, Deviation(f, corners));
    }
    state.counters["triangles"] = triangles;
    state.counters["fallbacks"] = fallbacks;
    state.counters["deviation"] = worst;
    state.counters["within"] = worst <= deflection ? 1 : 0;
}

void Peer(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const double deflection = kDeflections[state.range(1)];
    state.SetLabel(kNames[which]);
    TopoDS_Shape shape = Shape(which);
    for (auto _ : state) {
        BRepTools::Clean(shape);
        BRepMesh_IncrementalMesh mesher(shape, deflection, false, kAngleDegrees * M_PI / 180, false);
        benchmark::DoNotOptimize(mesher.IsDone());
    }
    double triangles = 0, worst = 0;
    for (const TopoDS_Face& f : Faces(shape)) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(f, location);
        if (t.IsNull()) continue;
        std::vector<gp_Pnt> corners;
        for (int k = 1; k <= t->NbTriangles(); ++k) {
            int a = 0, b = 0, c = 0;
            t->Triangle(k).Get(a, b, c);
            for (int v : {a, b, c}) corners.push_back(t->Node(v).Transformed(location.Transformation()));
        }
        triangles += t->NbTriangles();
        worst = std::max(worst, Deviation(f, corners));
    }
    state.counters["triangles"] = triangles;
    state.counters["deviation"] = worst;
    state.counters["within"] = worst <= deflection ? 1 : 0;
}

}  // namespace

BENCHMARK(Ours)->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {0, 1}})->Unit(benchmark::kMillisecond);
