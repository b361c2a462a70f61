#include "modeller/facet/FacetCoverBody.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <map>
#include <utility>

#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

constexpr double kResAbs = 1e-6;         // two points nearer than this are one
constexpr double kMinHalfSize = 1e-8;    // a rectangle side at or below this has no area
constexpr double kChordFactor = 1024.0;  // a middle off its chord by more than 1/32 of it splits

double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool Finite3(const double* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Squared distance of m from the line through a and b; 0 for a chord too short to give a line.
double OffChordSq(const double* a, const double* b, const double* m) {
    double d[3], w[3];
    for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k], w[k] = m[k] - a[k];
    const double dd = Dot(d, d);
    if (dd < 1e-11) return 0.0;
    const double s = Dot(w, d) / dd;
    double off = 0;
    for (int k = 0; k < 3; ++k) off += (w[k] - s * d[k]) * (w[k] - s * d[k]);
    return off;
}

double DistSq(const double* a, const double* b) {
    double s = 0;
    for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

int Append(FacetMesh& mesh, const FacetCoverFrame& frame, const double p[3], double t) {
    double u, v;
    frame.ToPlane(p, u, v);
    return mesh.AppendVertex(u, v, p, nullptr, t);
}

}  // namespace

int FacetCoverFrame::Set(const double origin[3], const double normal[3], const double xAxis[3]) {
    if (!Finite3(normal)) return kCoverZeroNormal;
    const double nn = std::sqrt(Dot(normal, normal));
    if (!(nn > 1e-12)) return kCoverZeroNormal;
    if (!Finite3(xAxis) || !Finite3(origin)) return kCoverAxisAlongNormal;
    for (int k = 0; k < 3; ++k) o[k] = origin[k], n[k] = normal[k] / nn;
    const double along = Dot(xAxis, n);
    double xx[3];
    for (int k = 0; k < 3; ++k) xx[k] = xAxis[k] - along * n[k];
    const double xl = std::sqrt(Dot(xx, xx)), full = std::sqrt(Dot(xAxis, xAxis));
    if (!(xl > 1e-8 * std::max(1.0, full))) return kCoverAxisAlongNormal;
    for (int k = 0; k < 3; ++k) x[k] = xx[k] / xl;
    y[0] = n[1] * x[2] - n[2] * x[1];
    y[1] = n[2] * x[0] - n[0] * x[2];
    y[2] = n[0] * x[1] - n[1] * x[0];
    return kCoverOk;
}

void FacetCoverFrame::ToPlane(const double p[3], double& u, double& v) const {
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    u = Dot(d, x);
    v = Dot(d, y);
}

int FacetSampleCoverCurve(FacetMesh& mesh, const FacetCoverFrame& frame,
                          const std::function<void(double t, double p[3])>& c, double t0, double t1,
                          int* first, const FacetCoverLimits& limits) {
    int result = 0;
    double p0[3], p1[3];
    c(t0, p0);
    c(t1, p1);
    if (!Finite3(p0) || !Finite3(p1) || !std::isfinite(t0) || !std::isfinite(t1)) {
        *first = -1;
        return 1;
    }
    const int s = Append(mesh, frame, p0, t0);
    *first = s;
    const bool closed = DistSq(p0, p1) < kResAbs * kResAbs;
    int e = s;
    if (!closed) {
        e = Append(mesh, frame, p1, t1);
        mesh.SetNext(s, e);
    }
    mesh.SetNext(e, -1);
    if (closed) mesh.SetNext(s, -1);
    int points = closed ? 1 : 2;
    // The smallest parameter step a segment may be halved to.
    const double minStep = std::abs(t1 - t0) / std::ldexp(1.0, limits.maxHalvings);

    int a = s, b = e;
    for (;;) {
        const double ta = mesh.EdgeParam(a);
        const double tb = (closed && b == s) ? t1 : mesh.EdgeParam(b);
        const double tm = 0.5 * (ta + tb);
        double m[3];
        c(tm, m);
        bool accept = false;
        if (a != b) {
            if (!Finite3(m)) {
                accept = true, result = 1;
            } else if (OffChordSq(mesh.Position(a), mesh.Position(b), m) * kChordFactor <
                       DistSq(mesh.Position(a), mesh.Position(b))) {
                accept = true;
            } else if (std::abs(tb - ta) <= minStep || points >= limits.maxPoints) {
                accept = true, result = 1;
            }
        } else if (!Finite3(m)) {
            // A closed curve whose middle cannot be evaluated: a chain of its one point.
            return 1;
        }
        if (accept) {
            a = b;
            if (closed) {
                if (a == s) break;
                b = mesh.Next(a);
            } else {
                b = mesh.Next(a);
                if (b == -1) break;
            }
            continue;
        }
        const int mi = Append(mesh, frame, m, tm);
        ++points;
        mesh.SetNext(mi, b);
        mesh.SetNext(a, mi);
        b = mi;
    }
    return result;
}

int MakeCoverBody(const std::vector<ZVModellerShape>& curveEdges, const double origin[3],
                  const double normal[3], const double xAxis[3], double a, double b, ZVModellerShape* body,
                  const FacetCoverLimits& limits) {
    *body = ZVModellerShape();
    if (!(a > kMinHalfSize) || !(b > kMinHalfSize) || !std::isfinite(a) || !std::isfinite(b))
        return kCoverDegenerateRectangle;
    FacetCoverFrame frame;
    if (const int r = frame.Set(origin, normal, xAxis); r != kCoverOk) return r;

    FacetMesh mesh(4);
    const double corners[4][2] = {{a, b}, {-a, b}, {-a, -b}, {a, -b}};
    for (const auto& uv : corners) {
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = frame.o[k] + uv[0] * frame.x[k] + uv[1] * frame.y[k];
        Append(mesh, frame, p, 0.0);
    }

    try {
        for (const ZVModellerShape& edgeShape : curveEdges) {
            const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(edgeShape);
            if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE) return kCoverNotAnEdge;
            const TopoDS_Edge& edge = TopoDS::Edge(shape);
            if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) return kCoverNotAnEdge;
            // The adaptor follows the edge's own sense over its curve.
            BRepAdaptor_Curve curve(edge);
            double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
            if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) return kCoverNotAnEdge;
            if (edge.Orientation() == TopAbs_REVERSED) std::swap(t0, t1);
            int first = -1;
            FacetSampleCoverCurve(
                mesh, frame,
                [&curve](double t, double p[3]) {
                    const gp_Pnt q = curve.Value(t);
                    p[0] = q.X(), p[1] = q.Y(), p[2] = q.Z();
                },
                t0, t1, &first, limits);
        }
    } catch (const Standard_Failure&) {
        return kCoverNotAnEdge;
    }

    if (mesh.Triangulate() != 0) return kCoverNoMesh;

    // One kernel vertex per mesh vertex that a proper triangle uses, one edge per mesh edge.
    try {
        std::map<int, TopoDS_Vertex> vertices;
        std::map<std::pair<int, int>, TopoDS_Edge> edges;
        BRep_Builder builder;
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        auto vertexOf = [&](int i) -> const TopoDS_Vertex& {
            auto it = vertices.find(i);
            if (it == vertices.end()) {
                const double* p = mesh.Position(i);
                TopoDS_Vertex vx;
                builder.MakeVertex(vx, gp_Pnt(p[0], p[1], p[2]), kResAbs);
                it = vertices.emplace(i, vx).first;
            }
            return it->second;
        };
        auto edgeOf = [&](int i, int j) -> TopoDS_Edge {
            const auto key = std::minmax(i, j);
            auto it = edges.find(key);
            if (it == edges.end()) {
                BRepBuilderAPI_MakeEdge make(vertexOf(key.first), vertexOf(key.second));
                if (!make.IsDone()) return TopoDS_Edge();
                it = edges.emplace(key, make.Edge()).first;
            }
            return it->second;
        };
        int faces = 0;
        for (int t = 0; t < mesh.TrianglesUsed(); ++t) {
            if (mesh.IsFree(t) || !mesh.IsProper(t)) continue;
            int c[3] = {mesh.Corner(t, 0), mesh.Corner(t, 1), mesh.Corner(t, 2)};
            // Counter-clockwise in the plane, so that every face's normal leans to the plane's normal.
            const double area2 = (mesh.U(c[1]) - mesh.U(c[0])) * (mesh.V(c[2]) - mesh.V(c[0])) -
                                 (mesh.V(c[1]) - mesh.V(c[0])) * (mesh.U(c[2]) - mesh.U(c[0]));
            if (area2 < 0) std::swap(c[1], c[2]);
            const double *p0 = mesh.Position(c[0]), *p1 = mesh.Position(c[1]), *p2 = mesh.Position(c[2]);
            const gp_Vec d1(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]);
            const gp_Vec d2(p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]);
            const gp_Vec cross = d1.Crossed(d2);
            if (cross.Magnitude() < kResAbs * kResAbs) return kCoverNoBody;  // a triangle with no area
            BRepBuilderAPI_MakeWire wire;
            for (int e = 0; e < 3; ++e) {
                const TopoDS_Edge edge = edgeOf(c[e], c[(e + 1) % 3]);
                if (edge.IsNull()) return kCoverNoBody;
                wire.Add(edge);
            }
            if (!wire.IsDone()) return kCoverNoBody;
            const gp_Pln plane(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(cross));
            BRepBuilderAPI_MakeFace face(plane, wire.Wire(), true);
            if (!face.IsDone()) return kCoverNoBody;
            builder.Add(shell, face.Face());
            ++faces;
        }
        shell.Closed(false);
        (void)faces;
        *body = ZVModellerShapeAccess::Wrap(shell);
    } catch (const Standard_Failure&) {
        return kCoverNoBody;
    }
    return kCoverOk;
}
