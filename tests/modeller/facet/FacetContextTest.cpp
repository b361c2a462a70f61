// Whole faces through our faceter: planar faces with holes and arcs, the periodic faces of
// cylinders and tori (across their seams), spheres (through their poles), and a doubly curved spline patch come out whole (their
// area), outward and within the caller's tolerance at every triangle's edge midpoints and centroid.
#include "modeller/facet/FacetContext.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

std::vector<TopoDS_Face> Faces(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Face> out;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) out.push_back(TopoDS::Face(x.Current()));
    return out;
}

TopoDS_Face FaceOfKind(const TopoDS_Shape& shape, GeomAbs_SurfaceType kind) {
    for (const TopoDS_Face& f : Faces(shape))
        if (BRepAdaptor_Surface(f).GetType() == kind) return f;
    return {};
}

TopoDS_Face WavyPatch() {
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

struct Sink : FacetSink {
    int calls = 0, scaled = 0, points = 0;
    std::vector<int> faces;
    void SetFacetData(int n, const float*, const float*, const float*, int length, const int* f) override {
        ++calls, points = n;
        faces.assign(f, f + length);
    }
    void ScaleTextureParameters() override { ++scaled; }
};

struct Fallbacks : FacetTrace {
    int fallbacks = 0;
    std::vector<int> flags;
    void OnTry(int f, bool, int) override { flags.push_back(f); }
    void OnFallback(int) override { ++fallbacks; }
};

// Checks one faceted face: area, orientation, deviation at edge midpoints and centroids.
void ExpectWithin(const TopoDS_Face& face, const FacetMesh::Output& out, double tol,
                  const std::string& what) {
    ASSERT_FALSE(out.faces.empty()) << what;
    // The face's area, integrated to a relative error of 1e-9 (the default rule is coarse on splines).
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, 1e-9);
    ShapeAnalysis_Surface surface(BRep_Tool::Surface(face));
    const auto point = [&](int i) {
        return gp_Pnt(out.points[3 * i], out.points[3 * i + 1], out.points[3 * i + 2]);
    };
    // The deviation is measured on the points before their rounding to floats.
    ASSERT_EQ(out.exactPoints.size(), out.points.size()) << what;
    const auto exact = [&](int i) {
        return gp_Pnt(out.exactPoints[3 * i], out.exactPoints[3 * i + 1], out.exactPoints[3 * i + 2]);
    };
    const auto deviation = [&](const gp_Pnt& p) {
        (void)surface.ValueOfUV(p, 1e-9);
        return surface.Gap();
    };
    double area = 0, worst = 0;
    int backwards = 0;
    for (std::size_t f = 0; f < out.faces.size(); f += 4) {
        ASSERT_EQ(out.faces[f], 3) << what;
        const int a = out.faces[f + 1], b = out.faces[f + 2], c = out.faces[f + 3];
        const gp_Pnt pa = point(a), pb = point(b), pc = point(c);
        const gp_Vec cross = gp_Vec(pa, pb).Crossed(gp_Vec(pa, pc));
        area += cross.Magnitude() / 2;
        const gp_Vec n(out.normals[3 * a], out.normals[3 * a + 1], out.normals[3 * a + 2]);
        // A triangle of no area (two copies of a pole, to rounding) faces no way.
        if (cross.Magnitude() > 1e-12 && cross.Dot(n) < 0) ++backwards;
        const gp_Pnt ea = exact(a), eb = exact(b), ec = exact(c);
        for (const gp_Pnt& p :
             {gp_Pnt((ea.XYZ() + eb.XYZ()) / 2), gp_Pnt((eb.XYZ() + ec.XYZ()) / 2),
              gp_Pnt((ec.XYZ() + ea.XYZ()) / 2), gp_Pnt((ea.XYZ() + eb.XYZ() + ec.XYZ()) / 3)})
            worst = std::max(worst, deviation(p));
    }
    EXPECT_EQ(backwards, 0) << what << ": every triangle turns counter-clockwise about its normals";
    EXPECT_LE(worst, tol) << what;
    // Flat triangles within tol of a surface curved with radius r lie on average about tol / 2
    // inside it, which shrinks their area by about tol / r of the surface's (a slim tube or a
    // small sphere held to the tolerance loses that much).
    double radius = 0;
    const BRepAdaptor_Surface kind(face);
    if (kind.GetType() == GeomAbs_Torus) radius = kind.Torus().MinorRadius();
    if (kind.GetType() == GeomAbs_Sphere) radius = kind.Sphere().Radius();
    if (kind.GetType() == GeomAbs_Cylinder) radius = kind.Cylinder().Radius();
    const double shortfall = radius > 0 ? tol / radius : 0;
    // And chords within tol of curved edges move the boundary by up to tol along its length.
    GProp_GProps edges;
    BRepGProp::LinearProperties(face, edges);
    EXPECT_NEAR(area, props.Mass(), std::max(1e-6, (2e-3 + shortfall) * props.Mass() + tol * edges.Mass())) << what;
}

}  // namespace

TEST(FacetContext, WholeFacesComeOutWithinTheTolerance) {
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(50, 50, 5).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(25, 25, -1), gp::DZ()), 4, 10).Shape())
            .Shape();
    struct Case {
        std::string what;
        TopoDS_Face face;
        double tol;
    };
    std::vector<Case> cases;
    int i = 0;
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeBox(10, 20, 30).Shape()))
        cases.push_back({"box face " + std::to_string(i++), f, 0.01});
    i = 0;
    for (const TopoDS_Face& f : Faces(plate))  // the hole's face looks inwards
        cases.push_back({"plate face " + std::to_string(i++), f, 0.01});
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeCylinder(10, 20).Shape()))
        if (BRepAdaptor_Surface(f).GetType() == GeomAbs_Plane)
            cases.push_back({"a cylinder's end", f, 0.001});
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeCylinder(10, 20).Shape()))
        if (BRepAdaptor_Surface(f).GetType() == GeomAbs_Cylinder)
            cases.push_back({"a cylinder's side", f, 0.01});
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeTorus(10, 3).Shape()))
        cases.push_back({"a torus 10/3", f, 0.01});
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeTorus(10, 3).Shape()))
        cases.push_back({"a torus 10/3 at 0.001", f, 0.001});
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeSphere(10).Shape()))
        cases.push_back({"a sphere through both poles", f, 0.01});
    // The cone squeezed along its generators, so that triangles run along them; its small end's
    // polygon loses more area than the check allows at 0.01.
    for (const double tol : {0.005, 0.001})
        for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeCone(10, 4, 20).Shape()))
            cases.push_back({"a truncated cone at " + std::to_string(tol), f, tol});
    for (const double tol : {0.01, 0.001})
        for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeTorus(20, 1).Shape()))
            cases.push_back({"a slim torus 20/1 on its grid at " + std::to_string(tol), f, tol});
    {
        // A block with every edge filleted: cylinders along the edges, spheres at the corners.
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 30, 40).Shape();
        BRepFilletAPI_MakeFillet fillet(block);
        for (TopExp_Explorer x(block, TopAbs_EDGE); x.More(); x.Next()) fillet.Add(3, TopoDS::Edge(x.Current()));
        i = 0;
        for (const TopoDS_Face& f : Faces(fillet.Shape()))
            cases.push_back({"filleted block face " + std::to_string(i++), f, 0.01});
    }
    {
        // A hole touching three sides of its block: its arcs leave the touching points along the
        // sides, so that the boundary turns back on itself there (a cusp).
        const TopoDS_Shape touching =
            BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(20, 10, 5).Shape(),
                            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 5, 10).Shape())
                .Shape();
        i = 0;
        for (const TopoDS_Face& f : Faces(touching))
            cases.push_back({"a block with a touching hole, face " + std::to_string(i++), f, 0.01});
    }
    cases.push_back({"a wavy spline patch at 0.05", WavyPatch(), 0.05});
    cases.push_back({"a wavy spline patch at 0.01", WavyPatch(), 0.01});
    FacetContext context;  // one context for every face, as a solid uses it
    context.KeepExactPoints(true);
    context.KeepRecords(true);
    for (const Case& c : cases) {
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, c.tol);
        Sink sink;
        Fallbacks trace;
        const int r =
            context.FacetOneFace(ZVModellerShapeAccess::Wrap(c.face), &sink, options, false, &trace);
        EXPECT_EQ(r, 0) << c.what;
        EXPECT_EQ(trace.fallbacks, 0) << c.what;
        EXPECT_EQ(sink.calls, 1) << c.what;
        EXPECT_EQ(sink.scaled, 1) << c.what;
        EXPECT_EQ(sink.faces, context.Output().faces) << c.what;
        ExpectWithin(c.face, context.Output(), c.tol, c.what);
        EXPECT_EQ(options.flags, 0) << c.what;
        EXPECT_DOUBLE_EQ(options.surfaceTolSq, c.tol * c.tol) << c.what;
        // Points the refinement put in broke boundary edges; each was restored: every segment of
        // every coedge's chain is an edge of the finished mesh.
        const FacetMesh& mesh = *context.Mesh();
        int missing = 0;
        for (const FacetBoundaryRecord& r : context.LastRecords()) {
            if (r.side >= 0 && r.side < 4) continue;  // a side of the parameter box
            for (int a = r.startVertex, b = r.firstVertex; b != -1; a = b, b = mesh.Next(b))
                if (a != b && mesh.EdgeTriangle(a, b) == -1 && mesh.EdgeTriangle(b, a) == -1) ++missing;
        }
        EXPECT_EQ(missing, 0) << c.what;
    }
}

// A box face: its four straight coedges keep their ends, which they share at the corners, and the
// plane gets no point inside; two triangles.
TEST(FacetContext, ABoxFaceIsItsFourCornersAndTwoTriangles) {
    FacetContext context;
    for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeBox(10, 20, 30).Shape())) {
        FacetOptions options;
        InitFacetOptions(options);
        ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(f), nullptr, options, true), 0);
        EXPECT_EQ(context.Mesh()->VertexCount(), 4);
        EXPECT_EQ(context.Output().points.size(), 12u);
        EXPECT_EQ(context.Output().faces.size(), 8u);
    }
}

// A disc bounded by one circle whose start and end are one vertex, divided by chords (the equal
// steps of arcs switched off): its ends meet, so only the forced first split at the middle starts
// the division; the disc then comes out whole within the tolerance.
TEST(FacetContext, AClosedEdgeIsSplitAtLeastOnce) {
    const TopoDS_Face disc = FaceOfKind(BRepPrimAPI_MakeCylinder(10, 20).Shape(), GeomAbs_Plane);
    ASSERT_FALSE(disc.IsNull());
    FacetContext context;
    context.KeepExactPoints(true);
    context.KeepRecords(true);
    FacetOptions options;
    InitFacetOptions(options);
    SetFacetSurfaceTolerance(options, 0.01);
    options.flags = FacetFlagNoArcSplit;
    ASSERT_EQ(context.RunFacetStages(ZVModellerShapeAccess::Wrap(disc), nullptr, options, true, false).result, 0);
    ASSERT_EQ(context.LastRecords().size(), 1u);
    const FacetBoundaryRecord& circle = context.LastRecords().front();
    EXPECT_EQ(context.Mesh()->Next(circle.startVertex), -1);
    EXPECT_NE(circle.firstVertex, circle.startVertex) << "split";
    EXPECT_GT(context.Mesh()->VertexCount(), 25);
    ExpectWithin(disc, context.Output(), 0.01, "a disc by chords");
}

TEST(FacetContext, AShapeItCannotFacetFallsBackAndNothingIsOutputWithoutAsking) {
    FacetContext context;
    FacetOptions options;
    InitFacetOptions(options);
    Fallbacks trace;
    Sink sink;
    EXPECT_EQ(context.FacetOneFace(ZVModellerShape(), &sink, options, false, &trace), 1);
    EXPECT_EQ(trace.fallbacks, 1);
    EXPECT_EQ(sink.calls, 0);
    EXPECT_EQ(sink.calls, 0);

    // No sink and no output wanted: success, and nothing stored.
    const TopoDS_Face square = Faces(BRepPrimAPI_MakeBox(1, 1, 1).Shape()).front();
    EXPECT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(square), nullptr, options, false, nullptr), 0);
    EXPECT_TRUE(context.Output().faces.empty());
    ASSERT_NE(context.Mesh(), nullptr);
    EXPECT_GT(context.Mesh()->LiveCount(), 0) << "the mesh stays for the caller";
}

// A cone through its apex, pointing up or down, is ours: refined on a grid of its generators, the
// triangles next to the apex fan out from it without folding (which would send it to the modeller's
// mesher), and every triangle stays within the tolerance.
TEST(FacetContext, AConeThroughItsApexIsFacetedWithoutFolding) {
    FacetContext context;
    context.KeepExactPoints(true);
    struct Case {
        double r1, r2, tol;
    };
    for (const Case& c : {Case{10, 0, 0.01}, Case{10, 0, 0.001}, Case{0, 5, 0.01}}) {
        for (const TopoDS_Face& f : Faces(BRepPrimAPI_MakeCone(c.r1, c.r2, 20).Shape())) {
            if (BRepAdaptor_Surface(f).GetType() != GeomAbs_Cone) continue;
            FacetOptions options;
            InitFacetOptions(options);
            SetFacetSurfaceTolerance(options, c.tol);
            Fallbacks trace;
            ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(f), nullptr, options, true, &trace), 0)
                << c.r1 << " to " << c.r2 << " at " << c.tol;
            EXPECT_EQ(trace.fallbacks, 0);
            EXPECT_EQ(options.gridMode, 0) << "the options come back as given";
            ExpectWithin(f, context.Output(), c.tol,
                         "a cone " + std::to_string(c.r1) + " to " + std::to_string(c.r2));
        }
    }
}

// A torus, slim or fat, is refined on a parameter grid alone: the grid's points are there and no
// triangle is split, at either tolerance, and every triangle stays within it.
TEST(FacetContext, ATorusIsRefinedOnItsGrid) {
    FacetContext context;
    struct Case {
        double major, minor, tol;
        bool grid;
    };
    context.KeepExactPoints(true);
    for (const Case& c : {Case{20, 1, 0.01, true}, Case{20, 1, 0.001, true}, Case{10, 3, 0.01, true},
                          Case{10, 3, 0.001, true}}) {
        const TopoDS_Face face = Faces(BRepPrimAPI_MakeTorus(c.major, c.minor).Shape()).front();
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, c.tol);
        ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(face), nullptr, options, true), 0)
            << c.major << "/" << c.minor;
        const FacetContext::Refinement& r = context.LastRefinement();
        if (c.grid) {
            EXPECT_GT(r.gridPoints, 100) << c.tol;
            EXPECT_EQ(r.splits, 0) << c.tol;
        } else {
            EXPECT_EQ(r.gridPoints, -1);
            EXPECT_GT(r.splits, 0);
        }
        EXPECT_EQ(options.gridMode, 0) << "the options come back as given";
        ExpectWithin(face, context.Output(), c.tol,
                     "a torus " + std::to_string(c.major) + "/" + std::to_string(c.minor));
    }
}

// Around a sphere's poles the triangles fan out from the pole's copies: refined to a fine
// tolerance under a normal tolerance too, none folds over (which would send the face to the
// modeller's mesher) and every one stays within the tolerance.
TEST(FacetContext, ASphereRefinedFinelyAroundItsPolesDoesNotFold) {
    const TopoDS_Face sphere = Faces(BRepPrimAPI_MakeSphere(10).Shape()).front();
    FacetContext context;
    context.KeepExactPoints(true);
    for (const double tol : {0.01, 0.001}) {
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, tol);
        SetFacetNormalTolerance(options, 15);
        Fallbacks trace;
        EXPECT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(sphere), nullptr, options, true, &trace), 0)
            << tol;
        EXPECT_EQ(trace.fallbacks, 0) << tol;
        ExpectWithin(sphere, context.Output(), tol, "a sphere at " + std::to_string(tol));
    }
}

namespace {

// Edges of the output by the positions of their ends (seam copies share a position), each with the
// number of triangles of some area that use it; edges of no length are left out.
std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> EdgesByPosition(
    const FacetMesh::Output& out) {
    // To 1e-9: the copies of a pole or an apex come from the surface at different parameters.
    const auto at = [&](int i) {
        std::array<double, 3> p;
        for (int k = 0; k < 3; ++k) p[k] = std::round(out.exactPoints[3 * i + k] * 1e9) / 1e9 + 0.0;
        return p;
    };
    std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> edges;
    for (std::size_t f = 0; f < out.faces.size(); f += 4) {
        const std::array<double, 3> c[3] = {at(out.faces[f + 1]), at(out.faces[f + 2]), at(out.faces[f + 3])};
        const gp_Vec e1(c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]);
        const gp_Vec e2(c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]);
        if (e1.Crossed(e2).Magnitude() <= 1e-12) continue;
        for (int k = 0; k < 3; ++k) {
            std::array<double, 3> a = c[k], b = c[(k + 1) % 3];
            if (a == b) continue;
            if (b < a) std::swap(a, b);
            ++edges[{a, b}];
        }
    }
    return edges;
}

}  // namespace

// A face that closes round its surface is cut open along the seam into the parameter box: the
// seam's coedge is subdivided once, on the low side, and every point of it has its copy at the
// same place on the high side, so that the mesh closes over the seam. Each edge of the output is
// shared by two triangles, except along the face's own edges (the circles of a cylinder or a cone).
TEST(FacetContext, FacesRoundASeamCloseOverItWithSharedPoints) {
    struct Case {
        std::string what;
        TopoDS_Face face;
        double tol;
        double openAtZ[2];  // the heights of the face's own edges (NaN: none)
        bool seamPoints;    // a curved seam gets points between its ends; a straight one keeps its two
    };
    const double none = std::nan("");
    const std::vector<Case> cases = {
        {"a cylinder", FaceOfKind(BRepPrimAPI_MakeCylinder(10, 20).Shape(), GeomAbs_Cylinder), 0.01, {0, 20}, false},
        {"a cone through its apex", FaceOfKind(BRepPrimAPI_MakeCone(10, 0, 20).Shape(), GeomAbs_Cone), 0.01,
         {0, none}, false},
        {"a cone through its apex at 0.001", FaceOfKind(BRepPrimAPI_MakeCone(0, 5, 20).Shape(), GeomAbs_Cone),
         0.001, {20, none}, false},
        {"a sphere", FaceOfKind(BRepPrimAPI_MakeSphere(10).Shape(), GeomAbs_Sphere), 0.01, {none, none}, true},
        {"a torus", FaceOfKind(BRepPrimAPI_MakeTorus(10, 3).Shape(), GeomAbs_Torus), 0.01, {none, none}, true},
        {"a slim torus", FaceOfKind(BRepPrimAPI_MakeTorus(20, 1).Shape(), GeomAbs_Torus), 0.001, {none, none}, true},
    };
    FacetContext context;
    context.KeepExactPoints(true);
    context.KeepRecords(true);
    for (const Case& c : cases) {
        ASSERT_FALSE(c.face.IsNull()) << c.what;
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, c.tol);
        SetFacetNormalTolerance(options, 15);
        Fallbacks trace;
        ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(c.face), nullptr, options, true, &trace), 0)
            << c.what;
        EXPECT_EQ(trace.fallbacks, 0) << c.what;
        ExpectWithin(c.face, context.Output(), c.tol, c.what);

        // The box sides come first; the seam's coedges are pieces of sides 0 and 1.
        const FacetMesh& mesh = *context.Mesh();
        const std::vector<FacetBoundaryRecord>& records = context.LastRecords();
        ASSERT_GT(records.size(), 4u) << c.what;
        int lowPiece = -1, highPiece = -1;
        for (std::size_t r = 0; r < records.size(); ++r) {
            EXPECT_EQ(records[r].side >= 0 && records[r].side < 4, r < 4) << c.what << " record " << r;
            if (records[r].side == 4) lowPiece = static_cast<int>(r);
            if (records[r].side == 5) highPiece = static_cast<int>(r);
        }
        ASSERT_NE(lowPiece, -1) << c.what;
        ASSERT_NE(highPiece, -1) << c.what;
        EXPECT_NE(records[0].nextPiece, -1) << c.what;
        EXPECT_EQ(mesh.uLowKind, FacetMesh::kSeam) << c.what;

        // Every vertex on the low side has its copy on the high side, at the same place, and
        // the high side holds nothing else: the seam was subdivided once.
        // (The triangulation may have moved a corner by a few steps of 1e-6 to break a tie.)
        const double near = 1e-4;
        int low = 0, high = 0;
        for (int v = 0; v < mesh.VertexCount(); ++v) {
            if (mesh.IsRemoved(v)) continue;
            if (std::fabs(mesh.U(v) - mesh.uHigh) < near) ++high;
            if (std::fabs(mesh.U(v) - mesh.uLow) >= near) continue;
            ++low;
            const int copy = mesh.UPartner(v);
            ASSERT_NE(copy, -1) << c.what << " vertex " << v;
            EXPECT_NEAR(mesh.U(copy), mesh.uHigh, near) << c.what;
            EXPECT_NEAR(mesh.V(copy), mesh.V(v), near) << c.what;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.Position(copy)[k], mesh.Position(v)[k]) << c.what;
        }
        EXPECT_EQ(low, high) << c.what;
        // The two pieces run between the same copies, opposite ways, through copies of each other.
        std::vector<int> lowChain{records[static_cast<std::size_t>(lowPiece)].startVertex},
            highChain{records[static_cast<std::size_t>(highPiece)].startVertex};
        for (int v = records[static_cast<std::size_t>(lowPiece)].firstVertex; v != -1; v = mesh.Next(v))
            lowChain.push_back(v);
        for (int v = records[static_cast<std::size_t>(highPiece)].firstVertex; v != -1; v = mesh.Next(v))
            highChain.push_back(v);
        ASSERT_EQ(lowChain.size(), highChain.size()) << c.what;
        EXPECT_EQ(lowChain.size() > 2u, c.seamPoints) << c.what;
        for (std::size_t k = 0; k < lowChain.size(); ++k)
            EXPECT_EQ(mesh.UPartner(lowChain[k]), highChain[highChain.size() - 1 - k]) << c.what << " at " << k;

        // Closed over the seam: an edge used once lies on one of the face's own edges.
        for (const auto& [edge, uses] : EdgesByPosition(context.Output())) {
            if (uses == 2) continue;
            const bool open = (std::fabs(edge.first[2] - c.openAtZ[0]) < 1e-6 &&
                               std::fabs(edge.second[2] - c.openAtZ[0]) < 1e-6) ||
                              (std::fabs(edge.first[2] - c.openAtZ[1]) < 1e-6 &&
                               std::fabs(edge.second[2] - c.openAtZ[1]) < 1e-6);
            EXPECT_TRUE(uses == 1 && open) << c.what << ": an edge used " << uses << " times from ("
                                           << edge.first[0] << ", " << edge.first[1] << ", " << edge.first[2]
                                           << ") to (" << edge.second[0] << ", " << edge.second[1] << ", "
                                           << edge.second[2] << ")";
        }
    }
}

// A cylinder cut by a slanting plane: the seam meets the top edge below the face's highest point,
// so the box's top corners touch no coedge and stay out of the mesh; the face still comes out whole.
TEST(FacetContext, BoxCornersNoCoedgeUsesAreLeftOut) {
    const TopoDS_Face top =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 15), gp_Dir(0, -0.5, 1)), -100, 100, -100, 100).Face();
    const TopoDS_Shape cut =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(10, 30).Shape(), BRepPrimAPI_MakeHalfSpace(top, gp_Pnt(0, 0, 100)).Solid())
            .Shape();
    const TopoDS_Face side = FaceOfKind(cut, GeomAbs_Cylinder);
    ASSERT_FALSE(side.IsNull());
    FacetContext context;
    context.KeepExactPoints(true);
    FacetOptions options;
    InitFacetOptions(options);
    SetFacetSurfaceTolerance(options, 0.01);
    ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(side), nullptr, options, true), 0);
    const FacetMesh& mesh = *context.Mesh();
    EXPECT_FALSE(mesh.IsRemoved(0));
    EXPECT_FALSE(mesh.IsRemoved(1));
    EXPECT_TRUE(mesh.IsRemoved(2));
    EXPECT_TRUE(mesh.IsRemoved(3));
    ExpectWithin(side, context.Output(), 0.01, "a cylinder cut aslant");
}

// A sphere is refined on a grid whose u steps are set where its parallels are longest, at the
// equator; its rows then take what is left of the tolerance, so that they grow taller towards the
// poles, where the cells are narrow. No triangle is split afterwards and each is within the tolerance.
TEST(FacetContext, ASphereIsRefinedOnRowsThatGrowTowardsItsPoles) {
    const TopoDS_Face sphere = FaceOfKind(BRepPrimAPI_MakeSphere(10).Shape(), GeomAbs_Sphere);
    FacetContext context;
    context.KeepExactPoints(true);
    for (const double tol : {0.01, 0.001}) {
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, tol);
        SetFacetNormalTolerance(options, 15);
        ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(sphere), nullptr, options, true), 0) << tol;
        EXPECT_GT(context.LastRefinement().gridPoints, 0) << tol;
        EXPECT_EQ(context.LastRefinement().splits, 0) << tol;
        ExpectWithin(sphere, context.Output(), tol, "a sphere on its grid at " + std::to_string(tol));
        // The rows are the heights of the seam's points.
        const FacetMesh& mesh = *context.Mesh();
        std::vector<double> rows;
        for (int v = 0; v < mesh.VertexCount(); ++v)
            if (!mesh.IsRemoved(v) && std::fabs(mesh.U(v) - mesh.uLow) < 1e-4) rows.push_back(mesh.V(v));
        std::sort(rows.begin(), rows.end());
        ASSERT_GT(rows.size(), 10u) << tol;
        const double atPole = rows[2] - rows[1], atEquator = rows[rows.size() / 2 + 1] - rows[rows.size() / 2];
        EXPECT_GT(atPole, 1.2 * atEquator) << tol;
        // The south pole is two vertices, the box's corners 0 and 1, at one place.
        EXPECT_FALSE(mesh.IsRemoved(0));
        EXPECT_FALSE(mesh.IsRemoved(1));
        EXPECT_NE(mesh.U(0), mesh.U(1));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.Position(0)[k], mesh.Position(1)[k]);
    }
}

namespace {

// A crescent: the disc of radius 2 less the disc of radius 1 that touches it from inside at the
// origin, bounded by one loop through the origin: the big circle round, then the small one back.
// At the origin the loop turns back on itself twice; near there the two circles' first chords
// leave it in almost the same direction.
TopoDS_Face Crescent(double outer, double inner) {
    const TopoDS_Vertex origin = BRepBuilderAPI_MakeVertex(gp::Origin());
    const gp_Dir down(0, -1, 0);
    const gp_Circ big(gp_Ax2(gp_Pnt(0, outer, 0), gp::DZ(), down), outer);
    const gp_Circ small(gp_Ax2(gp_Pnt(0, inner, 0), gp::DZ(), down), inner);
    const TopoDS_Edge bigEdge = BRepBuilderAPI_MakeEdge(big, origin, origin);
    const TopoDS_Edge smallEdge = BRepBuilderAPI_MakeEdge(small, origin, origin);
    BRepBuilderAPI_MakeWire wire(bigEdge, TopoDS::Edge(smallEdge.Reversed()));
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), wire.Wire(), true).Face();
}

// A square of side 10 with a slit along an arc from the middle of its bottom side into it: the
// loop runs up the arc and back down the same edge, so that both of the arc's chains hold the
// same points.
TopoDS_Face SlitSquare() {
    const auto vertex = [](double x, double y) { return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, 0)).Vertex(); };
    const TopoDS_Vertex a = vertex(0, 0), b = vertex(5, 0), c = vertex(10, 0), d = vertex(10, 10),
                        e = vertex(0, 10);
    const gp_Circ arc(gp_Ax2(gp::Origin(), gp::DZ()), 5);
    const TopoDS_Vertex tip = vertex(5 * std::cos(M_PI / 3), 5 * std::sin(M_PI / 3));
    const TopoDS_Edge slit = BRepBuilderAPI_MakeEdge(arc, b, tip);
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (const TopoDS_Shape& edge :
         {TopoDS_Shape(BRepBuilderAPI_MakeEdge(a, b).Edge()), TopoDS_Shape(slit), slit.Reversed(),
          TopoDS_Shape(BRepBuilderAPI_MakeEdge(b, c).Edge()), TopoDS_Shape(BRepBuilderAPI_MakeEdge(c, d).Edge()),
          TopoDS_Shape(BRepBuilderAPI_MakeEdge(d, e).Edge()), TopoDS_Shape(BRepBuilderAPI_MakeEdge(e, a).Edge())})
        builder.Add(wire, edge);
    wire.Closed(true);
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), wire, true).Face();
}

}  // namespace

// Where the loop turns back on itself, the two coedges' chains are moved apart by a hair before
// the triangulation: the slit's two chains (the same points) and the crescent's two circles, whose
// chords near the touching point cross, are recovered on the first try and come out whole. Without
// it both went to the modeller's mesher. With the snapping flag every coedge moves to its right.
TEST(FacetContext, ALoopTurningBackOnItselfIsOffsetApart) {
    struct Case {
        std::string what;
        TopoDS_Face face;
        int flags;
        int offsetRecords;  // coedge records moved apart
    };
    const int coedges = 7;
    for (const Case& c : {Case{"a slit square", SlitSquare(), 0, 2},
                          Case{"a crescent 2 less 1", Crescent(2, 1), 0, 2},
                          Case{"a crescent 2 less 1.99", Crescent(2, 1.99), 0, 2},
                          Case{"a slit square snapped", SlitSquare(), FacetFlagSnapPoints, coedges}}) {
        ASSERT_FALSE(c.face.IsNull()) << c.what;
        FacetContext context;
        context.KeepExactPoints(true);
        context.KeepRecords(true);
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, 0.01);
        if (c.flags == 0) {
            Fallbacks trace;
            ASSERT_EQ(context.FacetOneFace(ZVModellerShapeAccess::Wrap(c.face), nullptr, options, true, &trace), 0)
                << c.what;
            EXPECT_EQ(trace.flags, std::vector<int>{0}) << c.what << ": the first try holds";
        } else {
            options.flags = c.flags;  // that one try alone
            ASSERT_EQ(context.RunFacetStages(ZVModellerShapeAccess::Wrap(c.face), nullptr, options, true, false).result, 0)
                << c.what;
        }
        int offset = 0;
        for (const FacetBoundaryRecord& r : context.LastRecords()) offset += r.offsetSide != 0;
        EXPECT_EQ(offset, c.offsetRecords) << c.what;
        const FacetMesh& mesh = *context.Mesh();
        int missing = 0;
        for (const FacetBoundaryRecord& r : context.LastRecords())
            for (int a = r.startVertex, b = r.firstVertex; b != -1; a = b, b = mesh.Next(b))
                if (a != b && mesh.EdgeTriangle(a, b) == -1 && mesh.EdgeTriangle(b, a) == -1) ++missing;
        EXPECT_EQ(missing, 0) << c.what;
        ExpectWithin(c.face, context.Output(), 0.01, c.what);
    }
}

namespace {

// The wavy patch with one pole at no finite place: the surface evaluates to NaN around it.
TopoDS_Face PatchWithANaN() {
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), std::sin(i + j));
    poles(2, 3) = gp_Pnt(10, 20, std::numeric_limits<double>::quiet_NaN());
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 4, mults(2) = 4;
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

}  // namespace

TEST(FacetContext, ANaNFromTheSurfaceFailsTheTryAndNothingIsOutput) {
    const TopoDS_Face face = PatchWithANaN();
    ASSERT_FALSE(face.IsNull());
    FacetContext context;
    FacetOptions options;
    InitFacetOptions(options);
    Fallbacks trace;
    Sink sink;
    EXPECT_NE(context.FacetOneFace(ZVModellerShapeAccess::Wrap(face), &sink, options, false, &trace), 0);
    EXPECT_EQ(trace.fallbacks, 1);
    EXPECT_EQ(sink.calls, 0) << "nothing reaches the face";
    EXPECT_TRUE(context.Output().faces.empty());
    EXPECT_EQ(options.flags, 0);
}

namespace {

// A face under a spline edge that runs straight from (0, 0) to (10, 0) and then turns up to
// (10, 1) within the last 0.05% of its parameters; closed by lines along y = 1 and x = 0.
TopoDS_Face FaceUnderAHookedEdge() {
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = gp_Pnt(0, 0, 0), poles(2) = gp_Pnt(10, 0, 0), poles(3) = gp_Pnt(10, 1, 0);
    TColStd_Array1OfReal knots(1, 3);
    knots(1) = 0, knots(2) = 0.9995, knots(3) = 1;
    TColStd_Array1OfInteger mults(1, 3);
    mults(1) = 2, mults(2) = 1, mults(3) = 2;
    const Handle(Geom_BSplineCurve) hook = new Geom_BSplineCurve(poles, knots, mults, 1);
    const TopoDS_Edge curved = BRepBuilderAPI_MakeEdge(hook);
    const TopoDS_Edge top = BRepBuilderAPI_MakeEdge(gp_Pnt(10, 1, 0), gp_Pnt(0, 1, 0));
    const TopoDS_Edge left = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 1, 0), gp::Origin());
    BRepBuilderAPI_MakeWire wire(curved, top, left);
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), wire.Wire(), true).Face();
}

}  // namespace

// The chord across the hook's corner asks to be split nearer and nearer the edge's end; the halving
// stops where the next split would lie within 0.1% of the edge's span from its end, so the last
// point stands 1/512 of the span before it, and the face is still faceted.
TEST(FacetContext, ASplitWithinATenthOfAPercentOfAnEdgesEndIsRefused) {
    const TopoDS_Face face = FaceUnderAHookedEdge();
    ASSERT_FALSE(face.IsNull());
    FacetContext context;
    context.KeepRecords(true);
    FacetOptions options;
    InitFacetOptions(options);
    SetFacetSurfaceTolerance(options, 0.01);
    ASSERT_EQ(context.RunFacetStages(ZVModellerShapeAccess::Wrap(face), nullptr, options, true, false).result, 0);
    ASSERT_FALSE(context.LastRecords().empty());
    const FacetBoundaryRecord& hook = context.LastRecords().front();
    ASSERT_FALSE(BRepAdaptor_Curve(TopoDS::Edge(ZVModellerShapeAccess::Shape(context.LastCoedge(0)))).GetType() ==
                 GeomAbs_Line);
    const double span = hook.endParam - hook.startParam;
    ASSERT_GT(std::fabs(span), 0);
    double nearestEnd = 1;
    int inner = 0;
    const FacetMesh& mesh = *context.Mesh();
    for (int v = hook.firstVertex; v != -1 && mesh.EdgeParam(v) != DBL_MAX; v = mesh.Next(v), ++inner) {
        const double f = (mesh.EdgeParam(v) - hook.startParam) / span;
        nearestEnd = std::min({nearestEnd, f, 1 - f});
    }
    EXPECT_GE(inner, 9);
    EXPECT_GE(nearestEnd, 0.001);
    EXPECT_NEAR(nearestEnd, 1.0 / 512, 1e-12) << "halved up to the refusal";
}
