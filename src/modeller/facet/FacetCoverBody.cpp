/*
 * Builds an open shell of planar triangles over a rectangle of a plane. The rectangle's corners,
 * points sampled along curve edges and edge middles taken from faceted faces all go into one
 * FacetMesh, each with its 3D position and its place in the plane. Close points are then dropped,
 * the mesh is triangulated in plane coordinates, and the triangles become kernel faces at the 3D
 * positions. The frame must be set before any point is appended, and duplicates must go before the
 * triangulation. Results are FacetCoverResult codes, and kernel exceptions are turned into such
 * codes as well.
 */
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

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/facet/FacetContext.h"
#include "modeller/facet/FacetOptions.h"

namespace {

constexpr double kResAbs = 1e-6;         // two points nearer than this are one
constexpr double kMinHalfSize = 1e-8;    // a rectangle side at or below this has no area
// The split test compares squared lengths, so the factor is 32 squared. A chord of length 8 passes
// while the curve's middle is less than 0.25 off it: 0.25 squared times 1024 is 64, the chord's
// squared length.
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
    // The foot of the perpendicular as a fraction of the chord. It is not clamped to 0..1, so a
    // point on the line beyond either end also counts as 0 off.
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

// The plane coordinates lose the point's height, while the stored position keeps it. The parameter
// t matters only for curve samples, where the sampling reads it back through EdgeParam; other
// points pass 0.
int Append(FacetMesh& mesh, const FacetCoverFrame& frame, const double p[3], double t) {
    double u, v;
    frame.ToPlane(p, u, v);
    return mesh.AppendVertex(u, v, p, nullptr, t);
}

// IsSame ignores orientation, so a coedge that a face uses reversed still matches the caller's
// edge.
bool Contains(const std::vector<ZVModellerShape>& list, const TopoDS_Shape& edge) {
    for (const ZVModellerShape& s : list)
        if (ZVModellerShapeAccess::Shape(s).IsSame(edge)) return true;
    return false;
}

// Signed distance from the plane, positive on the side the unit normal points to.
double Height(const FacetCoverFrame& f, const double* p) {
    const double d[3] = {p[0] - f.o[0], p[1] - f.o[1], p[2] - f.o[2]};
    return Dot(d, f.n);
}

}  // namespace

void FacetTransferCoverMiddles(const FacetMesh& fm, const std::vector<int>& cls, const FacetCoverFrame& frame,
                               double lo, double hi, FacetMesh& cover) {
    const auto upright = [&](int t, int e) {
        // An edge without an owner, or with an owner outside cls, counts as not upright.
        const int r = fm.EdgeOwner(t, e);
        return r >= 0 && static_cast<std::size_t>(r) < cls.size() &&
               cls[static_cast<std::size_t>(r)] == kUpright;
    };
    for (int i = 0; i < fm.LiveCount(); ++i) {
        const int t = fm.Live(i);
        for (int e = 0; e < 3; ++e) {
            const int nb = fm.Neighbour(t, e);
            // An inner edge can be met from both of its triangles. Only the triangle with the
            // higher index takes it, so its middle enters the cover once.
            if (fm.EdgeOwner(t, e) != -1 || nb < 0 || nb >= t) continue;
            const int v1 = fm.Corner(t, e), v2 = fm.Corner(t, (e + 1) % 3);
            const double *p1 = fm.Position(v1), *p2 = fm.Position(v2);
            int n = 0;
            for (const int tri : {t, nb})
                for (int k = 0; k < 3; ++k) {
                    const int a = fm.Corner(tri, k), b = fm.Corner(tri, (k + 1) % 3);
                    if ((a == v1 && b == v2) || (a == v2 && b == v1) || !upright(tri, k)) continue;
                    // Balances the upright edges round the shared edge's two triangles: those
                    // touching v2 add one, those touching v1 take one away. Equal numbers at both
                    // ends cancel, and the middle then stays in place.
                    n += (a == v2 || b == v2) ? 1 : 0;
                    n -= (a == v1 || b == v1) ? 1 : 0;
                }
            double m[3], q[3];
            for (int k = 0; k < 3; ++k) m[k] = 0.5 * (p1[k] + p2[k]), q[k] = m[k];
            // The range test also covers a face lacking upper or lower edges: its untouched
            // infinite bound makes hi - lo minus infinity, so no shift is made and no infinite
            // value enters the division.
            if (n != 0 && hi - lo > 1e-12) {
                // With lo 0, hi 10, a middle at height 5 and n above 0, s is 0.05 and q is 0.55 p1
                // + 0.45 p2, a step away from v2 where the upright edge stands.
                const double s = 0.1 * (Height(frame, m) - lo) / (hi - lo) * (n > 0 ? 1 : -1);
                for (int k = 0; k < 3; ++k) q[k] = p1[k] * (0.5 + s) + p2[k] * (0.5 - s);
            }
            double u, v;
            frame.ToPlane(q, u, v);
            // Only the place in the plane comes from the shifted q. The 3D position stays the true
            // middle m, so the shift changes how points are connected but not where the sheet
            // passes.
            cover.AppendVertex(u, v, m, nullptr, 0.0);
        }
    }
}

namespace {

// Takes the faces into the cover mesh: the middles of their meshes' inner edges, then the middles of
// their loose edges (neither upper nor lower). kCoverOk, or kCoverWrongShape for a list member of the
// wrong kind.
int TakeFaces(const std::vector<ZVModellerShape>& upper, const std::vector<ZVModellerShape>& lower,
              const std::vector<ZVModellerShape>& faces, const FacetCoverFrame& frame, FacetMesh& cover) {
    // One context serves the whole list. Its mesh and records are those of the latest face, so
    // each face must be used up before the next call to FacetOneFace.
    FacetContext context;
    context.KeepRecords(true);
    FacetOptions options;
    InitFacetOptions(options);
    std::vector<TopoDS_Shape> loose;
    for (const ZVModellerShape& face : faces) {
        if (face.GetKind() != ZVModellerShape::Kind::kFace) return kCoverWrongShape;
        (void)context.FacetOneFace(face, nullptr, options, false);
        const FacetMesh* fm = context.Mesh();
        const std::vector<FacetBoundaryRecord>& records = context.LastRecords();
        // A face that leaves no mesh or no records adds nothing, and its edges are not gathered as
        // loose either.
        if (!fm || records.empty()) continue;
        // Records without a coedge keep -1, which is below every class, so they count neither as
        // upright nor for the height range.
        std::vector<int> cls(records.size(), -1);
        for (std::size_t r = 0; r < records.size(); ++r) {
            const TopoDS_Shape& edge = ZVModellerShapeAccess::Shape(context.LastCoedge(static_cast<int>(r)));
            if (edge.IsNull()) continue;
            const FacetBoundaryRecord& rec = records[r];
            if (Contains(upper, edge)) {
                cls[r] = kUpper;
                if (rec.startVertex >= 0 && rec.firstVertex >= 0 && rec.startVertex < fm->VertexCount() &&
                    rec.firstVertex < fm->VertexCount()) {
                    const double *a = fm->Position(rec.firstVertex), *b = fm->Position(rec.startVertex);
                    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                    const double len = std::sqrt(Dot(d, d));
                    // The record's first chord decides: a cosine above 0.999 to the normal, in
                    // either direction, means within about 2.6 degrees of upright.
                    if (len > 0 && std::abs(Dot(d, frame.n)) > 0.999 * len) cls[r] = kUpright;
                }
            } else if (Contains(lower, edge)) {
                cls[r] = kLower;
            } else {
                cls[r] = kLoose;
                bool known = false;
                // Two faces sharing a loose edge both report it. Keeping it once gives a single
                // middle.
                for (const TopoDS_Shape& l : loose) known = known || l.IsSame(edge);
                if (!known) loose.push_back(edge);
            }
        }
        // The face's height range: from its lowest lower edge to its highest upper edge.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (std::size_t r = 0; r < records.size(); ++r) {
            // Skips loose edges and records without a coedge. Upper and upright edges both raise
            // hi below, and only lower edges reduce lo.
            if (cls[r] < kUpper) continue;
            const FacetBoundaryRecord& rec = records[r];
            int steps = 0;
            // Follows the record from its start vertex through firstVertex and then the next
            // links, until the links end or return to the start. The step count stops a chain that
            // circles without meeting the start again.
            for (int v = rec.startVertex; v >= 0 && v < fm->VertexCount() && steps < fm->VertexCount();
                 ++steps) {
                const double h = Height(frame, fm->Position(v));
                if (cls[r] == kLower)
                    lo = std::min(lo, h);
                else
                    hi = std::max(hi, h);
                v = v == rec.startVertex ? rec.firstVertex : fm->Next(v);
                if (v == rec.startVertex) break;
            }
        }
        FacetTransferCoverMiddles(*fm, cls, frame, lo, hi, cover);
    }
    for (const TopoDS_Shape& edge : loose) {
        const TopoDS_Edge& e = TopoDS::Edge(edge);
        // A degenerated edge, as at a pole, has no 3D curve to take a middle from.
        if (BRep_Tool::Degenerated(e) || !BRep_Tool::IsGeometric(e)) continue;
        BRepAdaptor_Curve curve(e);
        // The middle is by parameter, which need not be the middle by length.
        const gp_Pnt q = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
        const double p[3] = {q.X(), q.Y(), q.Z()};
        if (Finite3(p)) Append(cover, frame, p, 0.0);
    }
    return kCoverOk;
}

// Points met twice (a corner ending two curve edges, a middle on a rectangle corner) would give
// triangles without area: every point nearer than kResAbs to an earlier one is left out.
void RemoveDuplicates(FacetMesh& mesh) {
    std::map<std::array<long long, 3>, std::vector<int>> cells;
    // Cells are wider than kResAbs, so a twin lies in the point's own cell or one next to it.
    // Neighbours must be searched: x values 3.9e-6 and 4.1e-6 fall in cells 0 and 1 though only
    // 2e-7 apart.
    const double cell = 4 * kResAbs;
    for (int v = 0; v < mesh.VertexCount(); ++v) {
        const double* p = mesh.Position(v);
        std::array<long long, 3> key;
        for (int k = 0; k < 3; ++k) key[k] = static_cast<long long>(std::floor(p[k] / cell));
        bool twin = false;
        for (int dx = -1; dx <= 1 && !twin; ++dx)
            for (int dy = -1; dy <= 1 && !twin; ++dy)
                for (int dz = -1; dz <= 1 && !twin; ++dz) {
                    const auto it = cells.find({key[0] + dx, key[1] + dy, key[2] + dz});
                    if (it == cells.end()) continue;
                    for (const int w : it->second)
                        if (DistSq(p, mesh.Position(w)) < kResAbs * kResAbs) twin = true;
                }
        // Only kept points enter the cells, so a row of close points does not vanish whole. At 0,
        // 0.8e-6 and 1.6e-6 on a line, the second is removed and the third stays. The lower index
        // wins, which favours the rectangle's corners.
        if (twin)
            mesh.MarkRemoved(v);
        else
            cells[key].push_back(v);
    }
}

}  // namespace

int FacetCoverFrame::Set(const double origin[3], const double normal[3], const double xAxis[3]) {
    if (!Finite3(normal)) return kCoverZeroNormal;
    const double nn = std::sqrt(Dot(normal, normal));
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(nn > 1e-12)) return kCoverZeroNormal;
    if (!Finite3(xAxis) || !Finite3(origin)) return kCoverAxisAlongNormal;
    // From here on the frame is being written, so a later kCoverAxisAlongNormal leaves it half set
    // and it must not be used.
    for (int k = 0; k < 3; ++k) o[k] = origin[k], n[k] = normal[k] / nn;
    const double along = Dot(xAxis, n);
    double xx[3];
    // Takes the part along the normal out of the axis. Normal (0, 0, 2) with axis (1, 0, 1) gives
    // n (0, 0, 1), x (1, 0, 0) and y (0, 1, 0).
    for (int k = 0; k < 3; ++k) xx[k] = xAxis[k] - along * n[k];
    const double xl = std::sqrt(Dot(xx, xx)), full = std::sqrt(Dot(xAxis, xAxis));
    // The limit grows with the axis length, since the subtraction's rounding error does too; for
    // axes shorter than 1 it stays at 1e-8.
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

// Refines from the start to the end without a stack: segment a-b is either accepted, which moves
// on to the next link, or split, which retries its first half. The next links hold the halves
// still to be visited.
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
    // A closed chain begins as one point with no link. The first split links it to the middle and
    // the middle back to it, which makes the cycle.
    if (closed) mesh.SetNext(s, -1);
    int points = closed ? 1 : 2;
    // The smallest parameter step a segment may be halved to.
    const double minStep = std::abs(t1 - t0) / std::ldexp(1.0, limits.maxHalvings);

    int a = s, b = e;
    for (;;) {
        const double ta = mesh.EdgeParam(a);
        // The start point of a closed curve stores t0, but as the end of the last segment it
        // stands for t1. Without this the last segment would be halved towards the wrong
        // parameter.
        const double tb = (closed && b == s) ? t1 : mesh.EdgeParam(b);
        const double tm = 0.5 * (ta + tb);
        double m[3];
        c(tm, m);
        bool accept = false;
        // While a equals b the closed curve has only its start point, so there is no chord to test
        // and the middle is added unconditionally.
        if (a != b) {
            if (!Finite3(m)) {
                accept = true, result = 1;
            } else if (OffChordSq(mesh.Position(a), mesh.Position(b), m) * kChordFactor <
                       DistSq(mesh.Position(a), mesh.Position(b))) {
                // The chord test comes before the limits, so result 1 is set only for a segment
                // that still wanted splitting.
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

int MakeCoverBody(const std::vector<ZVModellerShape>& curveEdges,
                  const std::vector<ZVModellerShape>& upperEdges,
                  const std::vector<ZVModellerShape>& lowerEdges, const std::vector<ZVModellerShape>& faces,
                  const double origin[3], const double normal[3], const double xAxis[3], double a, double b,
                  ZVModellerShape* body, const FacetCoverLimits& limits) {
    *body = ZVModellerShape();
    // The negated comparisons refuse NaN along with sizes that are too small.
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
            if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE) return kCoverWrongShape;
            const TopoDS_Edge& edge = TopoDS::Edge(shape);
            if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) return kCoverWrongShape;
            // The adaptor follows the edge's own sense over its curve.
            BRepAdaptor_Curve curve(edge);
            double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
            if (Precision::IsInfinite(t0) || Precision::IsInfinite(t1)) return kCoverWrongShape;
            // A reversed edge is sampled from its last parameter to its first, so t0 may exceed
            // t1; the sampler takes absolute steps for that reason.
            if (edge.Orientation() == TopAbs_REVERSED) std::swap(t0, t1);
            int first = -1;
            // The result is not an error here: a curve stopped by a limit keeps the points it has,
            // and one with a non-finite end adds none.
            FacetSampleCoverCurve(
                mesh, frame,
                [&curve](double t, double p[3]) {
                    const gp_Pnt q = curve.Value(t);
                    p[0] = q.X(), p[1] = q.Y(), p[2] = q.Z();
                },
                t0, t1, &first, limits);
        }
        if (const int r = TakeFaces(upperEdges, lowerEdges, faces, frame, mesh); r != kCoverOk) return r;
    } catch (const Standard_Failure&) {
        return kCoverWrongShape;
    }

    RemoveDuplicates(mesh);
    if (mesh.Triangulate() != 0) return kCoverNoMesh;

    // One kernel vertex per mesh vertex that a proper triangle uses, one edge per mesh edge.
    try {
        // Vertices and edges are shared through these maps by mesh index. Neighbouring triangles
        // thus use the same kernel edge and the shell is connected, not a heap of separate faces.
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
            // The smaller index comes first, so both triangles at an edge find the same entry
            // whichever way they run along it.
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
            // For plane points (0, 0), (0, 1) and (1, 0) area2 is -1, so the last two corners
            // change places.
            if (area2 < 0) std::swap(c[1], c[2]);
            const double *p0 = mesh.Position(c[0]), *p1 = mesh.Position(c[1]), *p2 = mesh.Position(c[2]);
            const gp_Vec d1(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]);
            const gp_Vec d2(p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]);
            const gp_Vec cross = d1.Crossed(d2);
            // The magnitude is twice the 3D area. The test must precede gp_Dir, which throws on a
            // zero vector, and one such triangle gives up the whole body.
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
        // The sheet has a border, so it is marked as not closed.
        shell.Closed(false);
        (void)faces;
        *body = ZVModellerShapeAccess::Wrap(shell);
    } catch (const Standard_Failure&) {
        return kCoverNoBody;
    }
    return kCoverOk;
}
