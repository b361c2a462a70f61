// The cover sheet: curves sampled into chains (closed ones as cycles, straight ones left whole, the
// halving and point limits holding on curves that never settle), and sheets over a rectangle that
// the kernel's checker accepts as one shell covering the rectangle exactly.
#include "modeller/facet/FacetCoverBody.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

FacetCoverFrame XYFrame() {
    FacetCoverFrame frame;
    const double o[3] = {0, 0, 0}, n[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    EXPECT_EQ(frame.Set(o, n, x), kCoverOk);
    return frame;
}

// The chain from `first`: its vertices in order, stopping at the end or when it comes round.
std::vector<int> Chain(const FacetMesh& mesh, int first, bool* cycle) {
    std::vector<int> out;
    *cycle = false;
    for (int v = first; v != -1 && static_cast<int>(out.size()) <= mesh.VertexCount(); v = mesh.Next(v)) {
        if (!out.empty() && v == first) {
            *cycle = true;
            break;
        }
        out.push_back(v);
    }
    return out;
}

TEST(FacetCoverBody, ClosedCurveSplitsAtItsMiddleAndRefinesBothHalvesIntoACycle) {
    FacetMesh mesh(4);
    const FacetCoverFrame frame = XYFrame();
    int first = -1;
    const auto circle = [](double t, double p[3]) {
        p[0] = 3 * std::cos(t), p[1] = 3 * std::sin(t), p[2] = 1;
    };
    ASSERT_EQ(FacetSampleCoverCurve(mesh, frame, circle, 0.0, 2 * kPi, &first), 0);
    ASSERT_EQ(first, 0);
    EXPECT_DOUBLE_EQ(mesh.EdgeParam(1), kPi);  // the first split is the middle of the whole curve

    bool cycle = false;
    const std::vector<int> chain = Chain(mesh, first, &cycle);
    EXPECT_TRUE(cycle);
    ASSERT_EQ(static_cast<int>(chain.size()), mesh.VertexCount());  // every point is on the chain
    int below = 0, above = 0;
    double last = -1;
    for (int v : chain) {
        const double t = mesh.EdgeParam(v);
        EXPECT_GT(t, last);  // in curve order
        last = t;
        below += t > 0 && t<kPi, above += t> kPi;
        // Points keep their true position and lie in the plane's coordinates.
        EXPECT_DOUBLE_EQ(mesh.Position(v)[2], 1.0);
        EXPECT_DOUBLE_EQ(mesh.U(v), mesh.Position(v)[0]);
    }
    EXPECT_GT(below, 2);
    EXPECT_EQ(below, above);  // both halves refined alike
    // Every chord's middle lies within 1/32 of its length of the circle.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const double* a = mesh.Position(chain[i]);
        const double* b = mesh.Position(chain[(i + 1) % chain.size()]);
        const double mx = 0.5 * (a[0] + b[0]), my = 0.5 * (a[1] + b[1]);
        const double chord = std::hypot(b[0] - a[0], b[1] - a[1]);
        EXPECT_LT(3 - std::hypot(mx, my), chord / 32);
    }
}

TEST(FacetCoverBody, StraightCurveKeepsItsTwoEnds) {
    FacetMesh mesh(4);
    int first = -1;
    const auto line = [](double t, double p[3]) { p[0] = t, p[1] = 2 * t, p[2] = 5 - t; };
    ASSERT_EQ(FacetSampleCoverCurve(mesh, XYFrame(), line, -4.0, 7.0, &first), 0);
    EXPECT_EQ(mesh.VertexCount(), 2);
    EXPECT_EQ(mesh.Next(first), 1);
    EXPECT_EQ(mesh.Next(1), -1);
}

// The limits end the sampling, which says so, and leave a whole chain.
TEST(FacetCoverBody, SamplingStopsAtItsLimits) {
    const auto arc = [](double t, double p[3]) { p[0] = std::cos(t), p[1] = std::sin(t), p[2] = 0; };
    // A circle wound some 300,000 times over, which would take millions of points.
    const auto wound = [](double t, double p[3]) {
        const double turn = 2 * kPi * 314159.2653 * t;
        p[0] = std::cos(turn), p[1] = std::sin(turn), p[2] = 0;
    };
    const auto nanMiddle = [](double t, double p[3]) {
        p[0] = t, p[1] = std::abs(t - 0.5) < 0.2 ? std::numeric_limits<double>::quiet_NaN() : t * t, p[2] = 0;
    };
    struct Case {
        const char* name;
        std::function<void(double, double[3])> curve;
        double t1;
        FacetCoverLimits limits;
        int result, vertices;
    };
    const Case cases[] = {
        {"half circle, free", arc, kPi, {}, 0, 17},
        {"two halvings", arc, kPi, {2, 100000}, 1, 5},  // ends, middle and the quarters' middles
        {"ten points", arc, kPi, {30, 10}, 1, 10},
        {"wound circle", wound, 1.0, {}, 1, 100000},
        {"not finite in the middle", nanMiddle, 1.0, {}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FacetMesh mesh(4);
        int first = -1;
        EXPECT_EQ(FacetSampleCoverCurve(mesh, XYFrame(), c.curve, 0.0, c.t1, &first, c.limits), c.result);
        if (c.vertices >= 0) {
            EXPECT_EQ(mesh.VertexCount(), c.vertices);
        }
        bool cycle = true;
        EXPECT_EQ(static_cast<int>(Chain(mesh, first, &cycle).size()), mesh.VertexCount());
        EXPECT_FALSE(cycle);
        for (int v = 0; v < mesh.VertexCount(); ++v)
            EXPECT_TRUE(std::isfinite(mesh.U(v)) && std::isfinite(mesh.V(v)));
    }
}

struct SheetFacts {
    int faces = 0;
    double projectedArea = 0;  // the faces' areas projected onto the plane, signed by the normal
    std::set<std::pair<long, long>> vertices;
    int freeEdges = 0, sharedEdges = 0, overShared = 0;
};

SheetFacts Inspect(const TopoDS_Shape& sheet, const gp_Dir& normal) {
    SheetFacts f;
    for (TopExp_Explorer x(sheet, TopAbs_FACE); x.More(); x.Next()) {
        ++f.faces;
        std::vector<gp_Pnt> pts;
        for (TopExp_Explorer w(x.Current(), TopAbs_WIRE); w.More(); w.Next())
            for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
                pts.push_back(BRep_Tool::Pnt(TopExp::FirstVertex(edge, true)));
            }
        if (pts.size() == 3) {
            const gp_Vec c = gp_Vec(pts[0], pts[1]).Crossed(gp_Vec(pts[0], pts[2]));
            const double signedArea = 0.5 * c.Dot(gp_Vec(normal));
            f.projectedArea += x.Current().Orientation() == TopAbs_REVERSED ? -signedArea : signedArea;
        }
    }
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const int n = edgeFaces(i).Extent();
        f.freeEdges += n == 1, f.sharedEdges += n == 2, f.overShared += n > 2;
    }
    for (TopExp_Explorer x(sheet, TopAbs_VERTEX); x.More(); x.Next()) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(x.Current()));
        f.vertices.insert({std::lround(p.X() * 1e6), std::lround(p.Y() * 1e6)});
    }
    return f;
}

TEST(FacetCoverBody, RectangleWithASampledCircleIsOneValidShell) {
    // A circle of radius 3 lying 2 above a tilted plane's rectangle of 20 x 10.
    const gp_Dir n(0, -0.6, 0.8), x(1, 0, 0);
    const gp_Pnt o(1, 2, 3);
    const gp_Pnt centre = o.Translated(gp_Vec(n) * 2);
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, n, x), 3)).Edge();
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed edge" : "edge");
        const TopoDS_Shape edge = reversed ? circle.Reversed() : TopoDS_Shape(circle);
        const double origin[3] = {o.X(), o.Y(), o.Z()}, normal[3] = {n.X(), n.Y(), n.Z()},
                     axis[3] = {1, 0, 0};
        ZVModellerShape body;
        ASSERT_EQ(MakeCoverBody({ZVModellerShapeAccess::Wrap(edge)}, {}, {}, {}, origin, normal, axis, 10, 5,
                                &body),
                  kCoverOk);
        const TopoDS_Shape& sheet = ZVModellerShapeAccess::Shape(body);
        ASSERT_FALSE(sheet.IsNull());
        ASSERT_EQ(sheet.ShapeType(), TopAbs_SHELL);
        EXPECT_TRUE(BRepCheck_Analyzer(sheet).IsValid());

        const SheetFacts f = Inspect(sheet, n);
        EXPECT_GT(f.faces, 8);
        // No hole and no overlap: the faces cover the rectangle once.
        EXPECT_NEAR(f.projectedArea, 200.0, 1e-6);
        EXPECT_EQ(f.overShared, 0);
        // Each free edge lies on the rectangle's rim; 4 corners and the circle's points, nothing else.
        EXPECT_GE(f.freeEdges, 4);
        EXPECT_EQ(f.faces * 3, f.freeEdges + 2 * f.sharedEdges);
        int lifted = 0;
        for (TopExp_Explorer v(sheet, TopAbs_VERTEX); v.More(); v.Next()) {
            const double h = gp_Vec(o, BRep_Tool::Pnt(TopoDS::Vertex(v.Current()))).Dot(gp_Vec(n));
            EXPECT_TRUE(std::abs(h) < 1e-9 || std::abs(h - 2) < 1e-9) << h;
            lifted += std::abs(h - 2) < 1e-9;
        }
        EXPECT_GT(lifted, 0);
    }
}

TEST(FacetCoverBody, BadFramesAndEdgesGiveNoBody) {
    const double o[3] = {0, 0, 0}, n[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    const double zero[3] = {0, 0, 0}, tiny[3] = {0, 0, 1e-13}, alongN[3] = {0, 0, -4};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double nanN[3] = {nan, 0, 1};
    const ZVModellerShape line =
        ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 1), gp_Pnt(1, 1, 1)).Edge());
    const ZVModellerShape vertexOnly =
        ZVModellerShapeAccess::Wrap(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 1), gp_Pnt(1, 1, 1)).Vertex1());
    struct Case {
        const char* name;
        std::vector<ZVModellerShape> edges;
        const double *normal, *axis;
        double a, b;
        int result;
    };
    const Case cases[] = {
        {"a zero", {}, n, x, 0, 1, kCoverDegenerateRectangle},
        {"b at 1e-8", {}, n, x, 1, 1e-8, kCoverDegenerateRectangle},
        {"a negative", {}, n, x, -3, 1, kCoverDegenerateRectangle},
        {"b nan", {}, n, x, 1, nan, kCoverDegenerateRectangle},
        {"zero normal", {}, zero, x, 1, 1, kCoverZeroNormal},
        {"tiny normal", {}, tiny, x, 1, 1, kCoverZeroNormal},
        {"nan normal", {}, nanN, x, 1, 1, kCoverZeroNormal},
        {"axis along the normal", {}, n, alongN, 1, 1, kCoverAxisAlongNormal},
        {"zero axis", {}, n, zero, 1, 1, kCoverAxisAlongNormal},
        {"not an edge", {line, vertexOnly}, n, x, 1, 1, kCoverWrongShape},
        {"null edge", {ZVModellerShape()}, n, x, 1, 1, kCoverWrongShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVModellerShape body = line;
        EXPECT_EQ(MakeCoverBody(c.edges, {}, {}, {}, o, c.normal, c.axis, c.a, c.b, &body), c.result);
        EXPECT_TRUE(body.IsNull());
    }
    // A bare rectangle, one with a straight edge, and one with an edge standing on the plane (its two
    // ends fall on one point of the plane): valid sheets.
    const ZVModellerShape upright = ZVModellerShapeAccess::Wrap(
        BRepBuilderAPI_MakeEdge(gp_Pnt(0.5, 0.25, 1), gp_Pnt(0.5, 0.25, 2)).Edge());
    for (const auto& edges : {std::vector<ZVModellerShape>{}, std::vector<ZVModellerShape>{line},
                              std::vector<ZVModellerShape>{upright}}) {
        ZVModellerShape body;
        ASSERT_EQ(MakeCoverBody(edges, {}, {}, {}, o, n, x, 2, 1, &body), kCoverOk);
        const TopoDS_Shape& sheet = ZVModellerShapeAccess::Shape(body);
        EXPECT_TRUE(BRepCheck_Analyzer(sheet).IsValid());
        EXPECT_NEAR(Inspect(sheet, gp_Dir(0, 0, 1)).projectedArea, 8.0, 1e-9);
    }
}

}  // namespace

namespace {

// A block 4 x 4 x 2 standing on the plane z = 0 under a sheet of 10 x 10: its faces' mesh middles and
// loose edge middles become the sheet's points, at their own heights.
TEST(FacetCoverBody, FacesGiveTheirMeshMiddlesAndLooseEdgeMiddles) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-2, -2, 0), 4, 4, 2).Shape();
    TopoDS_Face top, side;
    for (TopExp_Explorer x(block, TopAbs_FACE); x.More(); x.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(x.Current(), props);
        const gp_Pnt c = props.CentreOfMass();
        if (std::abs(c.Z() - 2) < 1e-9) top = TopoDS::Face(x.Current());
        if (std::abs(c.X() - 2) < 1e-9) side = TopoDS::Face(x.Current());
    }
    ASSERT_FALSE(top.IsNull() || side.IsNull());
    const auto edgesOf = [](const TopoDS_Shape& face,
                            const std::function<bool(const gp_Pnt&, const gp_Pnt&)>& keep) {
        std::vector<ZVModellerShape> out;
        for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& e = TopoDS::Edge(x.Current());
            if (keep(BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e))))
                out.push_back(ZVModellerShapeAccess::Wrap(e));
        }
        return out;
    };
    const auto all = [](const gp_Pnt&, const gp_Pnt&) { return true; };
    const auto none = [](const gp_Pnt&, const gp_Pnt&) { return false; };
    const auto lowest = [](const gp_Pnt& a, const gp_Pnt& b) { return a.Z() < 1e-9 && b.Z() < 1e-9; };
    const auto notLowest = [&](const gp_Pnt& a, const gp_Pnt& b) { return !lowest(a, b); };
    const double o[3] = {0, 0, 0}, n[3] = {0, 0, 1}, x[3] = {1, 0, 0};

    struct Case {
        const char* name;
        TopoDS_Face face;
        std::vector<ZVModellerShape> curves, upper, lower;
        std::vector<gp_Pnt> expected;  // among the sheet's vertices
    };
    const Case cases[] = {
        // The top's mesh has one inner edge, its diagonal, whose middle is the top's centre.
        {"top, its edges upper", top, edgesOf(top, all), edgesOf(top, all), {}, {gp_Pnt(0, 0, 2)}},
        // Edges neither upper nor lower give their middles.
        {"top, loose edges", top, {}, edgesOf(top, none), {}, {gp_Pnt(2, 0, 2), gp_Pnt(0, -2, 2)}},
        {"upright side", side, {}, edgesOf(side, notLowest), edgesOf(side, lowest), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVModellerShape body;
        ASSERT_EQ(MakeCoverBody(c.curves, c.upper, c.lower, {ZVModellerShapeAccess::Wrap(c.face)}, o, n, x, 5,
                                5, &body),
                  kCoverOk);
        const TopoDS_Shape& sheet = ZVModellerShapeAccess::Shape(body);
        EXPECT_TRUE(BRepCheck_Analyzer(sheet).IsValid());
        const SheetFacts f = Inspect(sheet, gp_Dir(0, 0, 1));
        EXPECT_NEAR(f.projectedArea, 100.0, 1e-6);
        EXPECT_EQ(f.overShared, 0);
        int raised = 0;
        for (TopExp_Explorer v(sheet, TopAbs_VERTEX); v.More(); v.Next()) {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
            raised += p.Z() > 1e-9;
            EXPECT_TRUE(p.Z() > -1e-9 && p.Z() < 2 + 1e-9) << p.Z();
        }
        EXPECT_GT(raised, 0);
        for (const gp_Pnt& e : c.expected) {
            bool found = false;
            for (TopExp_Explorer v(sheet, TopAbs_VERTEX); v.More(); v.Next())
                found = found || BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).Distance(e) < 1e-9;
            EXPECT_TRUE(found) << e.X() << " " << e.Y() << " " << e.Z();
        }
    }
    // A member of the face list that is no face.
    ZVModellerShape body;
    EXPECT_EQ(MakeCoverBody({}, {}, {}, {edgesOf(top, all).front()}, o, n, x, 5, 5, &body), kCoverWrongShape);
    EXPECT_TRUE(body.IsNull());
}

}  // namespace

namespace {

// A wall 1 wide and 2 high standing on the plane, meshed as two triangles with records bottom (0),
// right (1), top (2) and left (3): its one inner edge's middle, at height 1, goes to the cover; an
// upright upper edge at one end only pushes it a twentieth of the diagonal towards the other end.
TEST(FacetCoverBody, InnerMiddlesMoveAwayFromUprightEdges) {
    FacetMesh wall(4);
    const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& q : uv) {
        const double p[3] = {q[0], 0, 2 * q[1]};
        wall.AppendVertex(q[0], q[1], p, nullptr, 0);
    }
    ASSERT_EQ(wall.Triangulate(), 0);
    for (int t = 0; t < wall.TrianglesUsed(); ++t)
        if (!wall.IsFree(t) && wall.IsProper(t)) {
            ASSERT_EQ(wall.AddLive(t), 0);
        }
    ASSERT_EQ(wall.LiveCount(), 2);
    const int sides[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (int i = 0; i < wall.LiveCount(); ++i)
        for (int r = 0; r < 4; ++r)
            if (wall.NeighbourAcross(wall.Live(i), sides[r][0], sides[r][1]) != -1)
                wall.MarkEdgeOwner(wall.Live(i), sides[r][0], sides[r][1], r);

    struct Case {
        const char* name;
        std::vector<int> cls;  // bottom, right, top, left
        double u;              // where the middle lands across the plane
    };
    const Case cases[] = {
        {"left upright", {kLower, kUpper, kUpper, kUpright}, 0.55},
        {"right upright", {kLower, kUpright, kUpper, kUpper}, 0.45},
        {"both upright", {kLower, kUpright, kUpper, kUpright}, 0.5},
        {"none upright", {kLower, kUpper, kUpper, kLoose}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FacetMesh cover(4);
        FacetTransferCoverMiddles(wall, c.cls, XYFrame(), 0.0, 2.0, cover);
        ASSERT_EQ(cover.VertexCount(), 1);
        EXPECT_NEAR(cover.U(0), c.u, 1e-12);
        EXPECT_NEAR(cover.V(0), 0.0, 1e-12);
        // The point keeps the middle's own position.
        EXPECT_NEAR(cover.Position(0)[0], 0.5, 1e-12);
        EXPECT_NEAR(cover.Position(0)[2], 1.0, 1e-12);
    }
}

}  // namespace
