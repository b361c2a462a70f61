// FacetContext: the stages of one try (boundary, subdivision, triangulation, recovery, fill,
// refinement, output) and the schedule over them.
#include "modeller/facet/FacetContext.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>

#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/facet/FacetBoundaryRecords.h"
#include "modeller/facet/FacetEdgeSteps.h"
#include "modeller/facet/FacetSurfaceAnalysis.h"
#include "modeller/facet/FacetSurfaceEvaluator.h"

namespace {

// The pieces a pole's side of the parameter plane is divided into before refinement: enough that
// the triangles refined around a pole fan out from copies near their own turn (with eight a
// sphere refined to 0.001 and 15 degrees folded a sliver over at its pole).
constexpr int kPoleSteps = 32;

double Dist2(const double* a, const double* b) {
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// A boundary record's curve: the 3D curve and the parameter curve of its coedge.
struct RecordCurve {
    bool hasCurve = false;
    std::optional<BRepAdaptor_Curve> curve;
    Handle(Geom2d_Curve) pcurve;
    GeomAbs_CurveType type = GeomAbs_OtherCurve;
    double radius = 0;  // circles and ellipses: the largest radius of curvature
    gp_Pnt startPoint;  // a coedge without curve: its vertex
};

}  // namespace

struct FacetContext::Try {
    FacetMesh& m;
    FacetOptions& opt;
    TopoDS_Face face;
    FacetSurfaceMaps maps;
    std::optional<FacetSurfaceEvaluator> eval;
    FacetBoundaryRecords boundary;
    std::vector<RecordCurve> curves;
    std::vector<char> dirty;
    // Records 0..3 are the sides of the parameter box when the face closes around a seam; the
    // coedges follow. A coedge along a seam and the coedge along the opposite side (the same edge)
    // are each other's pair: one is subdivided, the other takes the seam copies of its points.
    int reserved = 0;
    std::vector<int> pairOf;
    bool analytic = false;  // a cylinder, cone, sphere or torus: defined beyond the face
    bool planar = false;
    double planeNormal[3] = {0, 0, 0};
    double du0 = 0, dv0 = 0;  // the re-rooted plane's shift of the mesh parameters
    FacetContext::Refinement refinement;
    // Grid mode: the grid lines in mesh parameters, both box ends included (empty: no grid).
    std::vector<double> gridU, gridV;

    Try(FacetMesh& mesh, FacetOptions& options) : m(mesh), opt(options) {}

    std::vector<FacetBoundaryRecord>& Records() { return boundary.Records(); }

    bool Surface(double mu, double mv, double* p, double* n) const {
        return eval->Evaluate(mu + du0, mv + dv0, p, n);
    }

    // Squared distance of q from the surface: to the surface's point at (mu, mv), and when that
    // is beyond limitSq, on an analytic surface, to the point one projection step from there (a
    // chord's middle lies off the point of its middle parameters along the surface as well as
    // across it). Always a distance to a point of the surface, so never below the true one.
    double GapSq(const double* q, double mu, double mv, double limitSq) const {
        double s[3], n[3];
        if (!Surface(mu, mv, s, n)) return DBL_MAX;
        const double plain = Dist2(q, s);
        if (plain <= limitSq || !analytic) return plain;
        const double hu = 1e-7 * (1 + std::fabs(mu)), hv = 1e-7 * (1 + std::fabs(mv));
        double su[3], sv[3], other[3];
        if (!Surface(mu + hu, mv, su, other) || !Surface(mu, mv + hv, sv, other)) return plain;
        double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
        for (int k = 0; k < 3; ++k) {
            su[k] = (su[k] - s[k]) / hu, sv[k] = (sv[k] - s[k]) / hv;
            a11 += su[k] * su[k], a12 += su[k] * sv[k], a22 += sv[k] * sv[k];
            b1 += su[k] * (q[k] - s[k]), b2 += sv[k] * (q[k] - s[k]);
        }
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 1e-12 * a11 * a22) || !std::isfinite(det)) return plain;
        double p[3];
        if (!Surface(mu + (b1 * a22 - b2 * a12) / det, mv + (a11 * b2 - a12 * b1) / det, p, other)) return plain;
        return std::min(plain, Dist2(q, p));
    }

    // The record's point at curve parameter t: position, mesh parameters and normal.
    bool EvaluateRecord(int r, double t, double* p, double& mu, double& mv, double* n) const {
        const RecordCurve& c = curves[static_cast<std::size_t>(r)];
        if (c.pcurve.IsNull()) return false;
        const gp_Pnt2d uv = c.pcurve->Value(t);
        mu = maps.u(uv.X()) - du0, mv = maps.v(uv.Y()) - dv0;
        // A piece of a box side lies on it exactly, so that its points get their seam copies.
        switch (boundary.Records()[static_cast<std::size_t>(r)].side) {
            case 4: mu = m.uLow; break;
            case 5: mu = m.uHigh; break;
            case 6: mv = m.vLow; break;
            case 7: mv = m.vHigh; break;
            default: break;
        }
        const gp_Pnt q = c.hasCurve ? c.curve->Value(t) : c.startPoint;
        p[0] = q.X(), p[1] = q.Y(), p[2] = q.Z();
        double unused[3];
        if (planar) {
            for (int k = 0; k < 3; ++k) n[k] = planeNormal[k];
        } else if (!Surface(mu, mv, unused, n)) {
            return false;
        }
        return std::isfinite(p[0] + p[1] + p[2] + mu + mv);
    }

    double ParamOf(int r, int v) const {
        const FacetBoundaryRecord& rec = boundary.Records()[static_cast<std::size_t>(r)];
        if (v == rec.startVertex) return rec.startParam;
        return m.EdgeParam(v) == DBL_MAX ? rec.endParam : m.EdgeParam(v);
    }

    int Boundary(const ZVModellerShape& shape, bool rerooted);
    bool BoxSetUp();
    int AttachToBoxSides();
    int MirrorChain(int from, int to);
    void RemoveUnusedCorners();
    int Partner(int r, int v) const {
        const int side = Records()[static_cast<std::size_t>(r)].side;
        return side == 4 || side == 5 ? m.UPartner(v) : m.VPartner(v);
    }
    const std::vector<FacetBoundaryRecord>& Records() const { return boundary.Records(); }
    int Subdivide(int r);
    std::vector<int> Chain(int r) const;
    void OffsetChain(int r, double e, int side);
    int NextInLoop(int r) const;
    void AdjustBoundary();
    int InsertChain(int r, const std::vector<double>& params);
    int RestoreEdge(int r, int a, int b, int depth);
    int Recover(bool all);
    int Fill();
    bool GridLines(int along, double lo, double hi, const double cross[3], std::vector<double>& values);
    bool RowLines(double lo, double hi, const double cross[3], std::vector<double>& values);
    bool BuildGrid();
    bool IsoLineParams(int r, std::vector<double>& params);
    bool Grid();
    int Refine();
};

// Boundary stage and boundary check: 0, or 1 for a face this try cannot bound.
int FacetContext::Try::Boundary(const ZVModellerShape& shape, bool rerooted) {
    face = TopoDS::Face(ZVModellerShapeAccess::Shape(shape));
    BRepAdaptor_Surface surface(face, false);
    planar = surface.GetType() == GeomAbs_Plane;
    // A face that goes all the way round a periodic surface is cut open along its seam: the
    // parameter box (one period that way, the face's own span the other way) bounds the mesh, and
    // its sides hold the seam's coedges. A face short of a whole period needs no box: its
    // parameter curves run without a jump.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    try {
        BRepTools::UVBounds(face, u0, u1, v0, v1);
    } catch (const Standard_Failure&) {
        return 1;
    }
    const bool periodicOk = !planar && !opt.Has(FacetFlagNoPeriodic);
    const bool seamU = periodicOk && surface.IsUPeriodic() && u1 - u0 >= surface.UPeriod() - 1e-9;
    const bool seamV = periodicOk && surface.IsVPeriodic() && v1 - v0 >= surface.VPeriod() - 1e-9;
    if (seamU) u1 = u0 + surface.UPeriod();
    if (seamV) v1 = v0 + surface.VPeriod();
    reserved = seamU || seamV ? FacetMesh::kCornerCount : 0;
    const int vertices = boundary.Build(shape, reserved);
    if (vertices < 0 || static_cast<int>(Records().size()) <= reserved) return 1;
    m.Reset();
    m.onRecordBroken = [this](int r) {
        if (r >= 0 && static_cast<std::size_t>(r) < dirty.size()) dirty[static_cast<std::size_t>(r)] = 1;
    };
    if (opt.Has(FacetFlagCoarseMesh)) m.meshTol = 1e-4;
    const bool reversed = (face.Orientation() == TopAbs_REVERSED) != opt.Has(FacetFlagFlipSense);
    m.orientation = reversed ? 1 : 0;
    m.uLowKind = m.uHighKind = m.vLowKind = m.vHighKind = FacetMesh::kOrdinary;
    if (!AnalyseFacetSurface(shape, opt, maps)) return 1;
    // Periodic faces are proven for cylinders, cones, spheres and tori (slim ones on a grid);
    // other closed surfaces go to the modeller's mesher.
    const bool closed =
        surface.IsUClosed() || surface.IsVClosed() || surface.IsUPeriodic() || surface.IsVPeriodic();
    const GeomAbs_SurfaceType kind = surface.GetType();
    analytic = kind == GeomAbs_Cylinder || kind == GeomAbs_Cone || kind == GeomAbs_Sphere || kind == GeomAbs_Torus;
    if (closed && kind != GeomAbs_Cylinder && kind != GeomAbs_Torus && kind != GeomAbs_Sphere &&
        kind != GeomAbs_Cone)
        return 1;
    if (planar) {
        const gp_Pln plane = surface.Plane();
        gp_Dir n = plane.Axis().Direction();
        if (reversed) n.Reverse();
        planeNormal[0] = n.X(), planeNormal[1] = n.Y(), planeNormal[2] = n.Z();
        if (rerooted) {
            // A copy of the plane's frame rooted at its point nearest the origin: only the mesh
            // parameters move.
            const gp_Pnt root = plane.Location();
            const gp_Vec toRoot(gp::Origin(), root);
            const gp_Pnt nearest = root.Translated(-(toRoot.Dot(gp_Vec(plane.Axis().Direction()))) *
                                                   gp_Vec(plane.Axis().Direction()));
            double pu = 0, pv = 0;
            ElSLib::Parameters(plane, nearest, pu, pv);
            du0 = maps.u(pu), dv0 = maps.v(pv);
        }
    }
    eval.emplace(shape, maps, m.orientation, false, planar ? planeNormal : nullptr);
    curves.assign(Records().size(), {});
    dirty.assign(Records().size(), 0);
    pairOf.assign(Records().size(), -1);
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
        FacetBoundaryRecord& rec = Records()[r];
        const TopoDS_Edge edge =
            TopoDS::Edge(ZVModellerShapeAccess::Shape(boundary.Coedge(static_cast<int>(r))));
        RecordCurve& c = curves[r];
        double first = 0, last = 0;
        c.pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (c.pcurve.IsNull()) return 1;
        c.hasCurve = boundary.HasCurve(static_cast<int>(r));
        if (c.hasCurve) {
            c.curve.emplace(edge);
            c.type = c.curve->GetType();
            if (c.type == GeomAbs_Circle) c.radius = c.curve->Circle().Radius();
            if (c.type == GeomAbs_Ellipse) {
                const gp_Elips e = c.curve->Ellipse();
                c.radius = e.MinorRadius() > 0 ? e.MajorRadius() * e.MajorRadius() / e.MinorRadius() : 0;
            }
        } else {
            const TopoDS_Vertex v = TopExp::FirstVertex(edge, true);
            if (!v.IsNull()) c.startPoint = BRep_Tool::Pnt(v);
        }
        const bool forward = edge.Orientation() != TopAbs_REVERSED;
        rec.startParam = forward ? first : last;
        rec.endParam = forward ? last : first;
        rec.owned = true, rec.side = -1, rec.nextPiece = -1, rec.constrained = 1;
        rec.curveMode = 0, rec.paramMode = 0;
        if (rec.startVertex < 0 || rec.firstVertex < 0) return 1;
    }
    if (reserved != 0) {
        m.uLow = maps.u(u0), m.uHigh = maps.u(u1), m.vLow = maps.v(v0), m.vHigh = maps.v(v1);
        if (seamU) m.uLowKind = m.uHighKind = FacetMesh::kSeam;
        if (seamV) m.vLowKind = m.vHighKind = FacetMesh::kSeam;
        if (!BoxSetUp()) return 1;
    }
    // One mesh vertex per topological vertex, except where one vertex lies at several places of
    // the parameter plane: on a seam (the mesh's partner copies) or at a pole (one copy a place).
    std::vector<std::vector<int>> copies(static_cast<std::size_t>(vertices));
    const auto vertexAt = [&](int r, int id, double t, int& out) {
        double p[3], n[3], u = 0, v = 0;
        if (!EvaluateRecord(r, t, p, u, v, n)) return false;
        const auto here = [&](int c) {
            return c != -1 && std::fabs(m.U(c) - u) <= 1e-9 * (1 + std::fabs(u)) &&
                   std::fabs(m.V(c) - v) <= 1e-9 * (1 + std::fabs(v));
        };
        for (const int c : copies[static_cast<std::size_t>(id)]) {
            const int up = m.UPartner(c);
            for (const int k : {c, up, m.VPartner(c), up == -1 ? -1 : m.VPartner(up)})
                if (here(k)) {
                    out = k;
                    return true;
                }
        }
        const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
        if (m.InsertVertex(&out, DBL_MAX, u, v, p, nf, -1, -1, -1, -1) != 0) return false;
        copies[static_cast<std::size_t>(id)].push_back(out);
        return true;
    };
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
        FacetBoundaryRecord& rec = Records()[r];
        int start = -1, end = -1;
        if (!vertexAt(static_cast<int>(r), rec.startVertex, rec.startParam, start) ||
            !vertexAt(static_cast<int>(r), rec.firstVertex, rec.endParam, end))
            return 1;
        rec.startVertex = start, rec.firstVertex = end;
    }
    if (reserved != 0 && AttachToBoxSides() != 0) return 1;
    // The grid comes before the boundary's points, so that a boundary along a grid line takes
    // the grid's points and the cells along it come out whole.
    if (opt.gridMode != 0 && !BuildGrid()) gridU.clear(), gridV.clear();
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
        const FacetBoundaryRecord& rec = Records()[r];
        // The second of a seam pair takes its points from the first.
        if (pairOf[r] != -1 && (rec.side == 5 || rec.side == 7)) continue;
        if (Subdivide(static_cast<int>(r)) != 0) return 1;
    }
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r)
        if (pairOf[r] != -1 && (Records()[r].side == 4 || Records()[r].side == 6) &&
            MirrorChain(static_cast<int>(r), pairOf[r]) != 0)
            return 1;
    if (reserved != 0) RemoveUnusedCorners();
    return 0;
}

// The box's corners as vertices 0 to 3 (u low v low, u high v low, u high v high, u low v high),
// the seam's corners each other's copies, and the four box-side records, which run round the box
// against the face's turn and hold no chain of their own: their constrained parts are the coedges
// along them, linked as their pieces.
bool FacetContext::Try::BoxSetUp() {
    const double cu[4] = {m.uLow, m.uHigh, m.uHigh, m.uLow}, cv[4] = {m.vLow, m.vLow, m.vHigh, m.vHigh};
    const int kinds[4] = {m.uLowKind, m.uHighKind, m.vLowKind, m.vHighKind};
    // No corner snapping and no seam copies while the corners themselves go in.
    m.uLowKind = m.uHighKind = m.vLowKind = m.vHighKind = FacetMesh::kOrdinary;
    // Corners that are copies across a seam share the position and normal of the first.
    double p[FacetMesh::kCornerCount][3], n[FacetMesh::kCornerCount][3];
    int same[FacetMesh::kCornerCount] = {0, 1, 2, 3};
    if (kinds[0] == FacetMesh::kSeam) same[1] = 0, same[2] = 3;
    if (kinds[2] == FacetMesh::kSeam)
        for (int& k : same) k = k == 3 ? 0 : k == 2 ? 1 : k;
    for (int k = 0; k < FacetMesh::kCornerCount; ++k)
        if (same[k] == k && !Surface(cu[k], cv[k], p[k], n[k])) return false;
    for (int k = 0; k < FacetMesh::kCornerCount; ++k) {
        std::copy(p[same[k]], p[same[k]] + 3, p[k]);
        std::copy(n[same[k]], n[same[k]] + 3, n[k]);
        const float nf[3] = {float(n[k][0]), float(n[k][1]), float(n[k][2])};
        int out = -1;
        if (m.InsertVertex(&out, DBL_MAX, cu[k], cv[k], p[k], nf, -1, -1, -1, -1) != 0 || out != k) return false;
    }
    m.uLowKind = kinds[0], m.uHighKind = kinds[1], m.vLowKind = kinds[2], m.vHighKind = kinds[3];
    if (m.vLowKind == FacetMesh::kSeam) m.SetPartners(0, 3, false), m.SetPartners(1, 2, false);
    if (m.uLowKind == FacetMesh::kSeam) m.SetPartners(0, 1, true), m.SetPartners(2, 3, true);
    // Side k from corner from[k] to corner to[k] with the face turning one way (orientation 1).
    const int from[4] = {0, 2, 1, 3}, to[4] = {3, 1, 0, 2};
    const double startAt[4] = {m.vLow, m.vHigh, m.uHigh, m.uLow}, endAt[4] = {m.vHigh, m.vLow, m.uLow, m.uHigh};
    for (int k = 0; k < FacetMesh::kCornerCount; ++k) {
        FacetBoundaryRecord& side = Records()[static_cast<std::size_t>(k)];
        side = FacetBoundaryRecord{};
        side.selfIndex = k;
        side.side = k;
        const bool forward = m.orientation == 1;
        side.startVertex = forward ? from[k] : to[k];
        side.firstVertex = forward ? to[k] : from[k];
        side.startParam = forward ? startAt[k] : endAt[k];
        side.endParam = forward ? endAt[k] : startAt[k];
    }
    return true;
}

// Coedges that lie along a side of the box become that side's pieces (sides 4 to 7 for sides 0
// to 3); a coedge without curve along a side makes it singular (a pole or an apex). The two uses
// of one seam edge become a pair. 0, or 1 when a seam edge lies along one side only.
int FacetContext::Try::AttachToBoxSides() {
    const double tol = m.meshTol;
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
        FacetBoundaryRecord& rec = Records()[r];
        const RecordCurve& c = curves[r];
        const gp_Pnt2d pa = c.pcurve->Value(rec.startParam), pb = c.pcurve->Value(rec.endParam),
                       pm = c.pcurve->Value((rec.startParam + rec.endParam) / 2);
        const double us[3] = {maps.u(pa.X()), maps.u(pb.X()), maps.u(pm.X())};
        const double vs[3] = {maps.v(pa.Y()), maps.v(pb.Y()), maps.v(pm.Y())};
        const auto along = [&](const double* x, double at) {
            return std::fabs(x[0] - at) < tol && std::fabs(x[1] - at) < tol && std::fabs(x[2] - at) < tol;
        };
        int side = -1;
        if (along(us, m.uLow)) side = 0;
        else if (along(us, m.uHigh)) side = 1;
        else if (along(vs, m.vLow)) side = 2;
        else if (along(vs, m.vHigh)) side = 3;
        if (side == -1) continue;
        int* kindOf[4] = {&m.uLowKind, &m.uHighKind, &m.vLowKind, &m.vHighKind};
        if (*kindOf[side] == FacetMesh::kOrdinary && !c.hasCurve) *kindOf[side] = FacetMesh::kSingular;
        if (*kindOf[side] == FacetMesh::kOrdinary) continue;  // an ordinary coedge along the box
        rec.side = side + 4;
        FacetBoundaryRecord& owner = Records()[static_cast<std::size_t>(side)];
        owner.owned = true;
        // Chained from the side's record through nextPiece, in loop order.
        FacetBoundaryRecord* last = &owner;
        while (last->nextPiece != -1) last = &Records()[static_cast<std::size_t>(last->nextPiece)];
        last->nextPiece = static_cast<int>(r);
    }
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
        const int side = Records()[r].side;
        if (side != 4 && side != 6) continue;
        const bool inU = side == 4;
        if ((inU ? m.uLowKind : m.vLowKind) != FacetMesh::kSeam) continue;
        for (std::size_t q = static_cast<std::size_t>(reserved); q < Records().size(); ++q)
            if (Records()[q].side == side + 1 && pairOf[q] == -1 &&
                ZVModellerShapeAccess::Shape(boundary.Coedge(static_cast<int>(q)))
                    .IsSame(ZVModellerShapeAccess::Shape(boundary.Coedge(static_cast<int>(r))))) {
                pairOf[r] = static_cast<int>(q), pairOf[q] = static_cast<int>(r);
                break;
            }
        if (pairOf[r] == -1) return 1;
        // The pair runs between copies of the same two vertices, the other way.
        const FacetBoundaryRecord& a = Records()[r];
        const FacetBoundaryRecord& b = Records()[static_cast<std::size_t>(pairOf[r])];
        if (Partner(static_cast<int>(r), a.startVertex) != b.firstVertex ||
            Partner(static_cast<int>(r), a.firstVertex) != b.startVertex)
            return 1;
    }
    return 0;
}

// The chain of seam record `to` from the copies of the points of its pair `from`, in the other
// order. 0, or 1 when a point has no copy.
int FacetContext::Try::MirrorChain(int from, int to) {
    const FacetBoundaryRecord& a = Records()[static_cast<std::size_t>(from)];
    FacetBoundaryRecord& b = Records()[static_cast<std::size_t>(to)];
    std::vector<int> inner;
    for (int v = a.firstVertex; m.Next(v) != -1; v = m.Next(v)) {
        if (inner.size() > static_cast<std::size_t>(m.VertexCount())) return 1;
        inner.push_back(v);
    }
    const int end = Partner(from, a.startVertex);
    int next = end;
    for (const int v : inner) {
        const int copy = Partner(from, v);
        if (copy == -1) return 1;
        m.SetNext(copy, next);
        next = copy;
    }
    b.firstVertex = next;
    m.SetNext(end, -1);
    return 0;
}

// Corners that no coedge's chain uses stay out of the triangulation.
void FacetContext::Try::RemoveUnusedCorners() {
    bool used[FacetMesh::kCornerCount] = {false, false, false, false};
    for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
        const FacetBoundaryRecord& rec = Records()[r];
        if (rec.startVertex >= 0 && rec.startVertex < FacetMesh::kCornerCount) used[rec.startVertex] = true;
        int steps = 0;
        for (int v = rec.firstVertex; v != -1 && steps <= m.VertexCount(); v = m.Next(v), ++steps)
            if (v < FacetMesh::kCornerCount) used[v] = true;
    }
    for (int k = 0; k < FacetMesh::kCornerCount; ++k)
        if (!used[k]) m.MarkRemoved(k);
}

// Points along one coedge so that its chords keep to the tolerances.
int FacetContext::Try::Subdivide(int r) {
    FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(r)];
    const RecordCurve& c = curves[static_cast<std::size_t>(r)];
    std::vector<double> params;
    if (!c.hasCurve && IsoLineParams(r, params)) return InsertChain(r, params);
    if (!c.hasCurve) {
        // A pole: one point of space along a side of the parameter plane. It is divided there like
        // a curve, so that the triangles meeting at the pole fan out around it instead of one
        // triangle spanning the whole side.
        const double ts = rec.startParam, te = rec.endParam;
        if (c.pcurve.IsNull() || !(std::fabs(te - ts) > 1e-12)) return 0;
        for (int k = 1; k < kPoleSteps; ++k) params.push_back(ts + (te - ts) * k / kPoleSteps);
    }
    if (!c.hasCurve) return InsertChain(r, params);
    if (IsoLineParams(r, params)) return InsertChain(r, params);
    const bool refineLines = opt.Has(FacetFlagRefineLines);
    if (c.type == GeomAbs_Line && !refineLines && opt.maxEdgeSq == 0) return 0;
    const double ts = rec.startParam, te = rec.endParam;
    if ((c.type == GeomAbs_Circle || c.type == GeomAbs_Ellipse) && opt.maxEdgeSq == 0 &&
        !opt.Has(FacetFlagNoArcSplit)) {
        const double tol = opt.callerTolSq > 0 ? std::sqrt(opt.callerTolSq) : 0;
        const int n = FacetArcStepCount(ts, te, c.radius, tol);
        for (int k = 1; k <= n; ++k) params.push_back(ts + (te - ts) * k / (n + 1));
    } else {
        const auto point = [&](double t, double* p) {
            const gp_Pnt q = c.curve->Value(t);
            p[0] = q.X(), p[1] = q.Y(), p[2] = q.Z();
        };
        const bool closed = rec.startVertex == rec.firstVertex;
        bool tooMany = false;
        // Depth first, so that the parameters come out in order.
        const std::function<void(double, double, int)> split = [&](double ta, double tb, int depth) {
            if (tooMany || depth > 50) return;
            const double tm = (ta + tb) / 2;
            if (std::fabs(te - tm) / std::fabs(te - ts) < 0.001 ||
                std::fabs(tm - ts) / std::fabs(te - ts) < 0.001)
                return;
            double a[3], b[3], mid[3], p1[3], p2[3];
            point(ta, a), point(tb, b), point(tm, mid);
            point(ta + 0.34056391 * (tb - ta), p1), point(ta + 0.65943609 * (tb - ta), p2);
            const double* const probes[3] = {mid, p1, p2};
            const bool must = (closed && depth == 0) || (opt.maxEdgeSq > 0 && Dist2(a, b) > opt.maxEdgeSq) ||
                              FacetChordNeedsSplit(a, b, probes, opt);
            if (!must) return;
            split(ta, tm, depth + 1);
            if (params.size() >= static_cast<std::size_t>(kFacetMaxRecordPoints)) {
                tooMany = true;
                return;
            }
            params.push_back(tm);
            split(tm, tb, depth + 1);
        };
        if (std::fabs(te - ts) > 1e-12) split(ts, te, 0);
        if (tooMany) return 1;
    }
    return InsertChain(r, params);
}

// The chain of record r: its start vertex, firstVertex, and on along the links to its end.
std::vector<int> FacetContext::Try::Chain(int r) const {
    const FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(r)];
    std::vector<int> chain{rec.startVertex};
    for (int v = rec.firstVertex; v != -1 && chain.size() <= static_cast<std::size_t>(m.VertexCount());
         v = m.Next(v))
        chain.push_back(v);
    return chain;
}

// Moves record r's chain by e across its direction in the parameter plane, to its right (side
// +1) or its left (-1); the last point moves as the one before it. The offsets are taken from the
// chain as it was. Points on a side of the parameter box (corners, seam copies) stay on it.
void FacetContext::Try::OffsetChain(int r, double e, int side) {
    const std::vector<int> chain = Chain(r);
    std::vector<std::array<double, 2>> shift(chain.size(), {0.0, 0.0});
    std::array<double, 2> last{0.0, 0.0};
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (k + 1 < chain.size()) {
            const double du = m.U(chain[k + 1]) - m.U(chain[k]), dv = m.V(chain[k + 1]) - m.V(chain[k]);
            const double len = std::hypot(du, dv);
            if (len > 1e-12) last = {side * e * dv / len, -side * e * du / len};
        }
        shift[k] = last;
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const int v = chain[k];
        if ((reserved != 0 && v < FacetMesh::kCornerCount) || m.UPartner(v) != -1 || m.VPartner(v) != -1) continue;
        m.Shift(v, shift[k][0], shift[k][1]);
    }
}

// The record after r in its loop, the loop's first after its last; -1 for a box side.
int FacetContext::Try::NextInLoop(int r) const {
    const int loop = boundary.Loop(r);
    if (loop < 0) return -1;
    const int count = static_cast<int>(Records().size());
    if (r + 1 < count && boundary.Loop(r + 1) == loop) return r + 1;
    int first = r;
    while (first - 1 >= reserved && boundary.Loop(first - 1) == loop) --first;
    return first;
}

// Stage 4: where the boundary turns back on itself (two of its coedges leave a vertex in almost
// the same direction), the two coedges' chains are moved apart by a hair, so that the triangles
// between them do not fold and recovery can tell the two chains apart; the records keep the side
// for the points recovery adds.
void FacetContext::Try::AdjustBoundary() {
    const auto coedge = [&](int r) {
        const FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(r)];
        return rec.side == -1 && rec.nextPiece == -1;
    };
    // The side of q's joint from p to r: +1 when the turn p -> q -> r folds to the right.
    const auto sideOf = [&](int p, int q, int r) {
        const double qr[2] = {m.U(q) - m.U(r), m.V(q) - m.V(r)};
        const double rp[2] = {m.U(r) - m.U(p), m.V(r) - m.V(p)};
        // (qr x z) . rp, with qr x z = (qr.v, -qr.u).
        return qr[1] * rp[0] - qr[0] * rp[1] < 0 ? 1 : -1;
    };
    const auto cosAt = [&](int q, int a, int b) {
        const double da[2] = {m.U(a) - m.U(q), m.V(a) - m.V(q)};
        const double db[2] = {m.U(b) - m.U(q), m.V(b) - m.V(q)};
        const double la = std::hypot(da[0], da[1]), lb = std::hypot(db[0], db[1]);
        if (!(la > 0) || !(lb > 0)) return -1.0;
        return (da[0] * db[0] + da[1] * db[1]) / (la * lb);
    };
    const int count = static_cast<int>(Records().size());
    if (!opt.Has(FacetFlagSnapPoints)) {
        // Decided on the chains as they are, then offset.
        std::vector<std::array<int, 3>> moves;  // record i, record j, side
        for (int i = reserved; i < count; ++i) {
            const int j = NextInLoop(i);
            if (j < 0 || !coedge(i) || !coedge(j)) continue;
            const std::vector<int> chain = Chain(i);
            const int p = chain.size() >= 2 ? chain[chain.size() - 2] : chain.front();
            const int q = Records()[static_cast<std::size_t>(j)].startVertex;
            const int r = Records()[static_cast<std::size_t>(j)].firstVertex;
            if (cosAt(q, p, r) > 0.98) moves.push_back({i, j, sideOf(p, q, r)});
        }
        for (const auto& [i, j, s] : moves) {
            Records()[static_cast<std::size_t>(i)].offsetSide = s;
            Records()[static_cast<std::size_t>(j)].offsetSide = s;
            OffsetChain(i, 1e-6, s);
            if (j != i) OffsetChain(j, 1e-6, s);
        }
    } else {
        for (int i = reserved; i < count; ++i)
            if (coedge(i)) {
                Records()[static_cast<std::size_t>(i)].offsetSide = 1;
                OffsetChain(i, 1e-6, 1);
            }
    }
    if (reserved != 0) return;
    // A coedge of next to no length between two that nearly double back on each other: its two
    // neighbours are moved apart further.
    for (int i = 1; i + 1 < count; ++i) {
        const FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(i)];
        const int loop = boundary.Loop(i);
        if (!coedge(i) || boundary.Loop(i - 1) != loop || boundary.Loop(i + 1) != loop) continue;
        if (m.EdgeParam(rec.firstVertex) != DBL_MAX) continue;  // it has inner points
        if (Dist2(m.Position(rec.startVertex), m.Position(rec.firstVertex)) >= 1e-6) continue;
        const std::vector<int> next = Chain(i + 1);
        const int p = next.size() >= 2 ? next[next.size() - 2] : next.front();
        const int q = Records()[static_cast<std::size_t>(i - 1)].startVertex;
        const int r = Records()[static_cast<std::size_t>(i - 1)].firstVertex;
        if (cosAt(q, p, r) <= 0.9999) continue;
        const int s = sideOf(p, q, r);
        Records()[static_cast<std::size_t>(i - 1)].offsetSide = s;
        Records()[static_cast<std::size_t>(i + 1)].offsetSide = s;
        OffsetChain(i - 1, 0.001, s);
        OffsetChain(i + 1, 0.001, s);
    }
}

// The points of record r at the curve parameters, in order, chained from its start vertex.
int FacetContext::Try::InsertChain(int r, const std::vector<double>& params) {
    FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(r)];
    int prev = rec.startVertex;
    const int end = rec.firstVertex;
    for (const double t : params) {
        double p[3], n[3], u = 0, v = 0;
        if (!EvaluateRecord(r, t, p, u, v, n)) return -2;
        const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
        int nv = -1;
        if (m.InsertVertex(&nv, t, u, v, p, nf, prev, end, -1, r) != 0) return -2;
        if (prev == rec.startVertex) rec.firstVertex = nv;
        prev = nv;
    }
    // The chain runs start, firstVertex, the next links, and ends at the end vertex, whose own
    // link stays free for the record that starts there.
    return 0;
}

// The segment a-b of record r as a triangle edge, splitting it on the curve until it is one.
int FacetContext::Try::RestoreEdge(int r, int a, int b, int depth) {
    if (depth > 1000) return 1;
    if (a == b) return 0;
    int t = m.EdgeTriangle(b, a);
    if (t != -1 && m.IsOutside(t)) t = m.NeighbourAcross(t, a, b);
    if (t != -1 && !m.IsOutside(t)) {
        m.MarkEdgeOwner(t, a, b, r);
        return 0;
    }
    FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(r)];
    const double ta = ParamOf(r, a), tb = ParamOf(r, b);
    const double du = m.U(a) - m.U(b), dv = m.V(a) - m.V(b);
    if (du * du + dv * dv < 1e-8 || std::fabs(rec.endParam - rec.startParam) < 1e-8) return 1;
    const double tm = (ta + tb) / 2;
    double p[3], n[3], u = 0, v = 0;
    if (!EvaluateRecord(r, tm, p, u, v, n)) return 1;
    const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
    int nv = -1;
    const int pair = pairOf[static_cast<std::size_t>(r)];
    if (pair == -1) {
        if (rec.offsetSide != 0) {
            // Kept beside the segment on the side the record's chain was moved to.
            const double len = std::sqrt(du * du + dv * dv);
            const double e = std::abs(rec.offsetSide) * 1e-6, s = rec.offsetSide > 0 ? 1.0 : -1.0;
            u += s * e * (-dv) / len, v -= s * e * (-du) / len;
        }
        if (m.InsertVertex(&nv, tm, u, v, p, nf, a, b, -1, r) != 0) return 1;
        if (a == rec.startVertex) rec.firstVertex = nv;
    } else {
        // On a seam: the point and its copy go into both chains, which run opposite ways.
        const int pa = Partner(r, a), pb = Partner(r, b);
        if (pa == -1 || pb == -1) return 1;
        if (m.InsertVertex(&nv, tm, u, v, p, nf, a, b, -1, -1) != 0) return 1;
        const int copy = Partner(r, nv);
        if (copy == -1) return 1;
        if (a == rec.startVertex) rec.firstVertex = nv;
        else m.SetNext(a, nv);
        m.SetNext(nv, b);
        FacetBoundaryRecord& other = Records()[static_cast<std::size_t>(pair)];
        if (pb == other.startVertex) other.firstVertex = copy;
        else m.SetNext(pb, copy);
        m.SetNext(copy, pa);
        dirty[static_cast<std::size_t>(pair)] = 1;
    }
    if (RestoreEdge(r, a, nv, depth + 1) != 0) return 1;
    return RestoreEdge(r, nv, b, depth + 1);
}

// Stage 6: every record's segments become triangle edges; records broken by later insertions
// are restored again. 0, or 1 when a segment cannot be restored.
int FacetContext::Try::Recover(bool all) {
    for (int pass = 0; pass < 100; ++pass) {
        bool any = false;
        for (std::size_t r = static_cast<std::size_t>(reserved); r < Records().size(); ++r) {
            if (!all && !dirty[r]) continue;
            dirty[r] = 0;
            any = true;
            const FacetBoundaryRecord& rec = Records()[r];
            int a = rec.startVertex, b = rec.firstVertex;
            for (int steps = 0; steps < 1000000; ++steps) {
                if (RestoreEdge(static_cast<int>(r), a, b, 0) != 0) return 1;
                if (m.Next(b) == -1) break;
                a = b, b = m.Next(b);
            }
        }
        all = false;
        if (!any || std::none_of(dirty.begin(), dirty.end(), [](char d) { return d != 0; })) return 0;
    }
    return 1;
}

// Stage 7: the triangles inside the face become live, from the first coedge's side.
int FacetContext::Try::Fill() {
    m.ResetLive();
    const FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(reserved)];
    const int seed = m.EdgeTriangle(rec.startVertex, rec.firstVertex);  // start precedes first
    const int other = m.EdgeTriangle(rec.firstVertex, rec.startVertex);
    if (seed != -1 && m.FillFrom(seed) == 0) return 0;
    m.ResetLive();
    if (other == -1) return 1;
    if (m.FillFrom(other) == 0) return 0;
    m.ResetLive();
    return 1;
}

// One direction of the grid (along 0: u lines, 1: v lines), in mesh parameters from lo to hi:
// values is split until every interval, taken along each of the cross lines (the other
// parameter's low end, middle and high end), keeps to the normal, edge-length and sagitta limits,
// and its chord's middle stays within half the caller's tolerance of the surface. Half, because a
// cell's diagonal strays by the sum of its two sides' sagittas. False on a failure.
bool FacetContext::Try::GridLines(int along, double lo, double hi, const double cross[3],
                                  std::vector<double>& values) {
    struct Node {
        double p[3], n[3];
    };
    const auto at = [&](double value, double other, Node& node) {
        return along == 0 ? Surface(value, other, node.p, node.n) : Surface(other, value, node.p, node.n);
    };
    const auto needsSplit = [&](double a, double b, bool& split) {
        const double mid = (a + b) / 2;
        for (int k = 0; k < 3; ++k) {
            Node na, nb, nm;
            if (!at(a, cross[k], na) || !at(b, cross[k], nb) || !at(mid, cross[k], nm)) return false;
            const double chord2 = Dist2(na.p, nb.p);
            if (opt.cosNormalTol != 1.0 &&
                na.n[0] * nb.n[0] + na.n[1] * nb.n[1] + na.n[2] * nb.n[2] < opt.cosNormalTol)
                split = true;
            if (opt.maxEdgeSq > 0 && chord2 > opt.maxEdgeSq) split = true;
            const double am[3] = {na.p[0] - nm.p[0], na.p[1] - nm.p[1], na.p[2] - nm.p[2]};
            const double bm[3] = {nb.p[0] - nm.p[0], nb.p[1] - nm.p[1], nb.p[2] - nm.p[2]};
            const double c[3] = {am[1] * bm[2] - am[2] * bm[1], am[2] * bm[0] - am[0] * bm[2],
                                 am[0] * bm[1] - am[1] * bm[0]};
            if (opt.sagittaFactor > 0 &&
                chord2 * chord2 < (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) * opt.sagittaFactor)
                split = true;
            const double m[3] = {(na.p[0] + nb.p[0]) / 2, (na.p[1] + nb.p[1]) / 2, (na.p[2] + nb.p[2]) / 2};
            if (opt.callerTolSq > 0 &&
                4 * (along == 0 ? GapSq(m, mid, cross[k], opt.callerTolSq / 4) : GapSq(m, cross[k], mid, opt.callerTolSq / 4)) >
                    opt.callerTolSq)
                split = true;
        }
        return true;
    };
    values = {lo, hi};
    std::vector<double> out{lo};
    bool ok = true;
    const std::function<void(double, double, int)> subdivide = [&](double a, double b, int depth) {
        if (!ok) return;
        if (depth > 200 || out.size() > static_cast<std::size_t>(kMaxVertices)) {
            ok = false;
            return;
        }
        bool split = false;
        if (!needsSplit(a, b, split)) {
            ok = false;
            return;
        }
        if (split) {
            const double mid = (a + b) / 2;
            subdivide(a, mid, depth + 1);
            subdivide(mid, b, depth + 1);
        } else {
            out.push_back(b);
        }
    };
    subdivide(lo, hi, 0);
    if (!ok) return false;
    // Halving overshoots by up to twice what is needed. Equal steps in a number between the
    // coarsest halving that failed and the one that held, the fewest that hold, do better where
    // the need is even (a torus): found by bisection on the count.
    const auto evenHolds = [&](int n) {
        for (int k = 0; k < n; ++k) {
            bool split = false;
            const double a = lo + (hi - lo) * k / n, b = lo + (hi - lo) * (k + 1) / n;
            if (!needsSplit(a, b, split) || split) return false;
        }
        return true;
    };
    const int halved = static_cast<int>(out.size()) - 1;
    int good = 1;
    while (good < halved) good *= 2;  // the finest halving holds everywhere
    int bad = good / 2;
    if (good > 2 && good <= 4096 && evenHolds(good)) {
        while (good - bad > 1) {
            const int mid = (good + bad) / 2;
            (evenHolds(mid) ? good : bad) = mid;
        }
        if (good < halved) {
            out.clear();
            for (int k = 0; k <= good; ++k) out.push_back(k == good ? hi : lo + (hi - lo) * k / good);
        }
    }
    values = std::move(out);
    return true;
}

// The v lines of the grid once its u lines are known, from lo to hi in mesh parameters: each row
// as tall as it can be while every cell in it keeps to the caller's tolerance at the middles of
// its v sides and of both diagonals (whichever the triangulation takes) and at the centroids of
// its four possible triangles, and its v sides keep to the normal, edge-length and sagitta limits
// along the cross lines. A row's cells share the tolerance between their two directions as they
// need: on a sphere the u steps, set at the equator, are short near the poles, where the rows
// grow taller. False on a failure.
bool FacetContext::Try::RowLines(double lo, double hi, const double cross[3], std::vector<double>& values) {
    const std::size_t columns = gridU.size() - 1;
    // The cells tested: every column of a narrow grid, sixteen spread over a wide one (the
    // refinement still checks every triangle against the tolerance).
    std::vector<std::size_t> tested;
    for (std::size_t k = 0; k < std::min<std::size_t>(columns, 16); ++k)
        tested.push_back(columns <= 16 ? k : k * (columns - 1) / 15);
    const double tolSq = opt.callerTolSq;
    const auto holds = [&](double a, double b, bool& ok) {
        double pa[3], pb[3], pm[3], na[3], nb[3], nm[3];
        const double mid = (a + b) / 2;
        for (int k = 0; k < 3; ++k) {
            if (!Surface(cross[k], a, pa, na) || !Surface(cross[k], b, pb, nb) || !Surface(cross[k], mid, pm, nm))
                return ok = false;
            const double chord2 = Dist2(pa, pb);
            if (opt.cosNormalTol != 1.0 && na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] < opt.cosNormalTol)
                return false;
            if (opt.maxEdgeSq > 0 && chord2 > opt.maxEdgeSq) return false;
            const double am[3] = {pa[0] - pm[0], pa[1] - pm[1], pa[2] - pm[2]};
            const double bm[3] = {pb[0] - pm[0], pb[1] - pm[1], pb[2] - pm[2]};
            const double c[3] = {am[1] * bm[2] - am[2] * bm[1], am[2] * bm[0] - am[0] * bm[2],
                                 am[0] * bm[1] - am[1] * bm[0]};
            if (opt.sagittaFactor > 0 && chord2 * chord2 < (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) * opt.sagittaFactor)
                return false;
        }
        for (const std::size_t col : tested) {
            const double u0 = gridU[col], u1 = gridU[col + 1], um = (u0 + u1) / 2;
            double p[4][3], n[3];
            const double cu[4] = {u0, u1, u1, u0}, cv[4] = {a, a, b, b};
            for (int k = 0; k < 4; ++k)
                if (!Surface(cu[k], cv[k], p[k], n)) return ok = false;
            // Points of the cell's chords and triangles with the parameters they stand for.
            const auto within = [&](const double* q, double u, double v) { return GapSq(q, u, v, tolSq) <= tolSq; };
            const auto middle = [&](int i, int j, double* q) {
                for (int k = 0; k < 3; ++k) q[k] = (p[i][k] + p[j][k]) / 2;
            };
            const auto centroid = [&](int i, int j, int l, double* q) {
                for (int k = 0; k < 3; ++k) q[k] = (p[i][k] + p[j][k] + p[l][k]) / 3;
                return std::array<double, 2>{(cu[i] + cu[j] + cu[l]) / 3, (cv[i] + cv[j] + cv[l]) / 3};
            };
            double q[3];
            middle(0, 3, q);
            if (!within(q, u0, mid)) return false;
            middle(0, 2, q);
            if (!within(q, um, mid)) return false;
            middle(1, 3, q);
            if (!within(q, um, mid)) return false;
            for (const auto& t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3},
                                  std::array<int, 3>{0, 1, 3}, std::array<int, 3>{1, 2, 3}}) {
                const std::array<double, 2> at = centroid(t[0], t[1], t[2], q);
                if (!within(q, at[0], at[1])) return false;
            }
        }
        return true;
    };
    values = {lo};
    bool ok = true;
    double a = lo, step = (hi - lo) / 64;
    while (ok && a < hi) {
        if (values.size() > static_cast<std::size_t>(kMaxVertices)) return false;
        if (holds(a, hi, ok)) {
            values.push_back(hi);
            break;
        }
        // Bracketed from the last row's height, then narrowed to a hundredth of it.
        double good = a, bad = hi, b = std::min(a + step, hi);
        while (ok && b < hi && holds(a, b, ok)) good = b, b = std::min(a + 2 * (b - a), hi);
        if (b < bad) bad = b;
        while (ok && bad - good > 0.01 * (bad - a) && bad - good > 1e-12 * (1 + std::fabs(bad))) {
            const double m = (good + bad) / 2;
            (holds(a, m, ok) ? good : bad) = m;
        }
        if (!ok || good <= a) return false;
        step = good - a;
        values.push_back(good);
        a = good;
    }
    if (!ok) return false;
    // A last row much lower than the one before: the two share their height when both then hold.
    const std::size_t n = values.size();
    if (n >= 3) {
        const double last = values[n - 1] - values[n - 2], before = values[n - 2] - values[n - 3];
        const double even = (values[n - 1] + values[n - 3]) / 2;
        if (last < 0.5 * before && holds(values[n - 3], even, ok) && holds(even, values[n - 1], ok) && ok)
            values[n - 2] = even;
    }
    return ok;
}

// The grid lines of the face's parameter box; false when they cannot be found.
bool FacetContext::Try::BuildGrid() {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    try {
        BRepTools::UVBounds(face, u0, u1, v0, v1);
    } catch (const Standard_Failure&) {
        return false;
    }
    const double mu0 = maps.u(u0) - du0, mu1 = maps.u(u1) - du0;
    const double mv0 = maps.v(v0) - dv0, mv1 = maps.v(v1) - dv0;
    if (!(mu1 > mu0) || !(mv1 > mv0)) return false;
    const double uCross[3] = {mu0, (mu0 + mu1) / 2, mu1}, vCross[3] = {mv0, (mv0 + mv1) / 2, mv1};
    if (!GridLines(0, mu0, mu1, vCross, gridU)) return false;
    if (opt.callerTolSq > 0 ? !RowLines(mv0, mv1, uCross, gridV) : !GridLines(1, mv0, mv1, uCross, gridV))
        return false;
    return static_cast<double>(gridU.size()) * static_cast<double>(gridV.size()) <= kMaxVertices;
}

// A record whose parameter curve runs along a grid line (a seam of a torus, say) gets its points
// where the other direction's grid lines cross it. False when there is no grid or the record is
// not along one of its lines.
bool FacetContext::Try::IsoLineParams(int r, std::vector<double>& params) {
    if (gridU.empty() || gridV.empty()) return false;
    const RecordCurve& c = curves[static_cast<std::size_t>(r)];
    const FacetBoundaryRecord& rec = Records()[static_cast<std::size_t>(r)];
    if (c.pcurve.IsNull()) return false;
    const double ts = rec.startParam, te = rec.endParam;
    if (!(std::fabs(te - ts) > 1e-12)) return false;
    const gp_Pnt2d a = c.pcurve->Value(ts), b = c.pcurve->Value(te), mid = c.pcurve->Value((ts + te) / 2);
    // Along u when v stays put, along v when u does; a straight line in the parameters either way.
    const bool alongU = std::fabs(a.Y() - b.Y()) <= 1e-12 && std::fabs(a.Y() - mid.Y()) <= 1e-12;
    const bool alongV = std::fabs(a.X() - b.X()) <= 1e-12 && std::fabs(a.X() - mid.X()) <= 1e-12;
    if (alongU == alongV) return false;
    const double pa = alongU ? a.X() : a.Y(), pb = alongU ? b.X() : b.Y();
    const double pm = alongU ? mid.X() : mid.Y();
    if (!(std::fabs(pm - (pa + pb) / 2) <= 1e-9 * (1 + std::fabs(pb - pa)))) return false;
    const std::vector<double>& lines = alongU ? gridU : gridV;
    const FacetParameterMap& back = alongU ? maps.uInverse : maps.vInverse;
    const double shift = alongU ? du0 : dv0;
    params.clear();
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        const double x = back(lines[k] + shift);
        const double f = (x - pa) / (pb - pa);  // the fraction of the record from its start
        if (f > 1e-6 && f < 1 - 1e-6) params.push_back(ts + f * (te - ts));
    }
    if (pb < pa) std::reverse(params.begin(), params.end());
    return true;
}

// Grid refinement: a vertex at every crossing of an inner u line with an inner v line.
// False when there is no grid (triangle refinement runs instead).
bool FacetContext::Try::Grid() {
    if (gridU.empty() || gridV.empty()) return false;
    const std::vector<double>& us = gridU;
    const std::vector<double>& vs = gridV;
    int last = -1;
    refinement.gridPoints = 0;
    for (std::size_t i = 1; i + 1 < us.size(); ++i)
        for (std::size_t j = 1; j + 1 < vs.size(); ++j) {
            double p[3], n[3];
            if (!Surface(us[i], vs[j], p, n)) return false;
            const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
            int nv = -1;
            if (m.InsertVertex(&nv, DBL_MAX, us[i], vs[j], p, nf, last, last, -1, -1) == 0)
                last = nv, ++refinement.gridPoints;
        }
    return true;
}

// Stage 8: interior points until every live triangle meets the normal, edge-length and surface
// tolerances. 0, or FacetTooLarge past the vertex limit.
int FacetContext::Try::Refine() {
    if (opt.maxEdgeSq == 0 && planar) return 0;
    // On a grid the triangles only get the caller's tolerance checked: a cell's diagonal turns
    // its normals by more than either side, which the grid has already kept within the limit.
    // So do the triangles of a surface straight one way (a cylinder, say): its boundary's points
    // set their turn, but a triangle running aslant between two edges stepped differently (the
    // circle and the ellipse of a cylinder cut at a slant) can still stray from the surface.
    const bool linear = maps.isLinear && opt.maxEdgeSq == 0;
    const bool grid = opt.gridMode != 0 && Grid();
    const bool normalTest = !grid && !planar && !linear && opt.cosNormalTol != 1.0;
    for (int t = m.NextLive(); t != -1; t = m.NextLive()) {
        if (m.IsFree(t) || m.IsOutside(t)) continue;
        if (m.VertexCount() > kMaxVertices) return FacetTooLarge;
        int c[3];
        for (int k = 0; k < 3; ++k) c[k] = m.Corner(t, k);
        double len2[3];
        for (int e = 0; e < 3; ++e) len2[e] = Dist2(m.Position(c[e]), m.Position(c[(e + 1) % 3]));
        // A triangle with one corner twice (two copies of a pole) is refined along its other two
        // edges; one with no extent at all is left.
        const int tiny = (len2[0] < 1e-8) + (len2[1] < 1e-8) + (len2[2] < 1e-8);
        if (tiny > 1) continue;
        int split = -1;
        double worst = 0;
        const auto consider = [&](int e, double score) {
            if (m.EdgeOwner(t, e) == -1 && len2[e] >= 1e-8 && score > worst) worst = score, split = e;
        };
        if (normalTest) {
            for (int e = 0; e < 3; ++e) {
                const float* na = m.Normal(c[e]);
                const float* nb = m.Normal(c[(e + 1) % 3]);
                const double dot = double(na[0]) * nb[0] + double(na[1]) * nb[1] + double(na[2]) * nb[2];
                // An edge shorter than the caller's tolerance cannot stray from the surface by
                // more than that, however its normals turn: near a cone's apex they turn fully.
                if (dot < opt.cosNormalTol && len2[e] > opt.callerTolSq) consider(e, 1 + (1 - dot));
            }
        }
        if (split == -1 && opt.maxEdgeSq > 0 && !grid)
            for (int e = 0; e < 3; ++e)
                if (len2[e] > opt.maxEdgeSq) consider(e, len2[e]);
        if (split == -1 && opt.callerTolSq > 0) {
            // The caller's tolerance, measured at the edge midpoints and the centroid.
            for (int e = 0; e < 3; ++e) {
                const int a = c[e], b = c[(e + 1) % 3];
                const double* pa = m.Position(a);
                const double* pb = m.Position(b);
                const double mid[3] = {(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
                const double d = GapSq(mid, (m.U(a) + m.U(b)) / 2, (m.V(a) + m.V(b)) / 2, opt.callerTolSq);
                if (d == DBL_MAX) continue;
                if (d > opt.callerTolSq) consider(e, d);
            }
            if (split == -1) {
                const double cu = (m.U(c[0]) + m.U(c[1]) + m.U(c[2])) / 3,
                             cv = (m.V(c[0]) + m.V(c[1]) + m.V(c[2])) / 3;
                double centroid[3];
                for (int k = 0; k < 3; ++k)
                    centroid[k] = (m.Position(c[0])[k] + m.Position(c[1])[k] + m.Position(c[2])[k]) / 3;
                const double d = GapSq(centroid, cu, cv, opt.callerTolSq);
                if (d != DBL_MAX && d > opt.callerTolSq)
                    for (int e = 0; e < 3; ++e) consider(e, len2[e]);
            }
        }
        if (split == -1) continue;
        const int a = c[split], b = c[(split + 1) % 3], third = c[(split + 2) % 3];
        const double mu = (m.U(a) + m.U(b)) / 2, mv = (m.V(a) + m.V(b)) / 2;
        const double eu = m.U(a) - m.U(b), ev = m.V(a) - m.V(b);
        const double tu = m.U(third) - mu, tv = m.V(third) - mv;
        if (eu * eu + ev * ev <= 1e-10 || tu * tu + tv * tv <= 1e-10) continue;
        double p[3], n[3];
        if (!Surface(mu, mv, p, n)) return FacetBoundaryCheckFailed;
        const float nf[3] = {float(n[0]), float(n[1]), float(n[2])};
        int nv = -1;
        if (m.InsertVertex(&nv, DBL_MAX, mu, mv, p, nf, a, b, t, -1) == 0) ++refinement.splits;
    }
    m.ResetLive();
    if (std::any_of(dirty.begin(), dirty.end(), [](char d) { return d != 0; }) && Recover(false) != 0)
        return FacetBoundaryMissing;
    return Fill() == 0 ? FacetOk : FacetInsideUnfilled;
}

namespace {

// True when some triangle of the output turns against the surface's normals at all three of its
// corners: the mesh folds over itself there (near a pole, where triangles fanning out from the
// pole's copies can cross over one another), and the face is better left to the modeller's mesher
// than drawn folded. A triangle of no extent (two copies of a pole) faces no way.
bool Folded(const FacetMesh::Output& out) {
    const auto at = [&out](int v, const std::vector<float>& a, int k) {
        return static_cast<double>(a[static_cast<std::size_t>(3 * v + k)]);
    };
    for (std::size_t f = 0; f + 3 < out.faces.size(); f += static_cast<std::size_t>(out.faces[f]) + 1) {
        if (out.faces[f] != 3) continue;
        const int c[3] = {out.faces[f + 1], out.faces[f + 2], out.faces[f + 3]};
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k)
            e1[k] = at(c[1], out.points, k) - at(c[0], out.points, k),
            e2[k] = at(c[2], out.points, k) - at(c[0], out.points, k);
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // Below the rounding of the output's floats a triangle's turn tells nothing.
        double size = 0, e1Len = 0, e2Len = 0;
        for (int k = 0; k < 3; ++k) {
            for (const int v : c) size = std::max(size, std::fabs(at(v, out.points, k)));
            e1Len += e1[k] * e1[k], e2Len += e2[k] * e2[k];
        }
        const double noise = 4 * FLT_EPSILON * size * (std::sqrt(e1Len) + std::sqrt(e2Len));
        if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] <= std::max(1e-24, noise * noise)) continue;
        int against = 0;
        for (const int v : c) {
            const double dot =
                n[0] * at(v, out.normals, 0) + n[1] * at(v, out.normals, 1) + n[2] * at(v, out.normals, 2);
            if (dot < 0) ++against;
        }
        if (against == 3) return true;
    }
    return false;
}

}  // namespace

FacetContext::FacetContext() = default;
FacetContext::~FacetContext() = default;

FacetTryReport FacetContext::RunFacetStages(const ZVModellerShape& face, FacetSink* sink,
                                            FacetOptions& options, bool wantOutput, bool rerootedPlane) {
    FacetTryReport report;
    if (face.GetKind() != ZVModellerShape::Kind::kFace) {
        report.result = FacetBoundaryCheckFailed;
        return report;
    }
    if (!mesh_) mesh_ = std::make_unique<FacetMesh>(64);
    Try run(*mesh_, options);
    lastRecords_.clear();
    lastCoedges_.clear();
    const auto finish = [&](int result) {
        mesh_->onRecordBroken = nullptr;
        lastRefinement_ = run.refinement;
        if (keepRecords_) {
            lastRecords_ = run.Records();
            for (std::size_t r = 0; r < lastRecords_.size(); ++r)
                lastCoedges_.push_back(run.boundary.Coedge(static_cast<int>(r)));
        }
        report.result = result;
        report.planar = run.planar;
        return report;
    };
    try {
        if (run.Boundary(face, rerootedPlane) != 0) return finish(FacetBoundaryCheckFailed);
        run.AdjustBoundary();
        if (mesh_->Triangulate() != 0) return finish(FacetTriangulationFailed);
        if (run.Recover(true) != 0) return finish(FacetBoundaryMissing);
        if (run.Fill() != 0) return finish(FacetInsideUnfilled);
        if (const int r = run.Refine(); r != 0) return finish(r);
    } catch (const Standard_Failure&) {
        return finish(FacetBoundaryCheckFailed);
    }
    if (!sink && !wantOutput) return finish(FacetOk);
    const FacetSurfaceMaps maps = run.maps;
    const double du0 = run.du0, dv0 = run.dv0;
    output_ = mesh_->Compact(
        [&](double& u, double& v) {
            u = maps.uInverse(u + du0);
            v = maps.vInverse(v + dv0);
        },
        false, keepExact_);
    if (output_.faces.empty()) return finish(FacetNoOutput);
    if (Folded(output_)) return finish(FacetFolded);
    if (sink) {
        sink->SetFacetData(static_cast<int>(output_.points.size() / 3), output_.points.data(),
                           output_.normals.data(), output_.parameters.data(),
                           static_cast<int>(output_.faces.size()), output_.faces.data());
        sink->ScaleTextureParameters();
    }
    return finish(FacetOk);
}

namespace {
long g_facedCount = 0;  // one thread: the user interface's
}  // namespace

long FacetContext::FacedCount() {
    return g_facedCount;
}

int FacetContext::FacetOneFace(const ZVModellerShape& face, FacetSink* sink, FacetOptions& options,
                               bool wantOutput, FacetTrace* trace) {
    ++g_facedCount;
    output_ = {};
    return RunFacetSchedule(
        options,
        [&](FacetOptions& o, bool rerooted) { return RunFacetStages(face, sink, o, wantOutput, rerooted); },
        trace);
}
