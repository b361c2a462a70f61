/*
 * Measures a body's faces at single points, namely the middle of an edge or the middle of a face's
 * parameter range, and draws radii and convexity from those samples. A key is resolved to a kernel
 * shape, the edge's middle is found and carried over to (u, v) on the face, and the surface is
 * read there. The chain walk builds on the radius of a face, and the search for tangent neighbours
 * on the convexity of an edge. No state is kept between calls. Inner steps report failure as an
 * empty optional, which the public methods turn into 0, kUnknown or the caller's fallback.
 */
#include "modeller/geometry/ZVModellerFaceAnalysis.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// Two points closer than this are one; a step into a face that moves less than this off the other
// face's tangent plane tells nothing.
constexpr double kCoincident = 1e-6;
// Unit normals closer than this (1 - cos of the angle) are tangent.
constexpr double kTangentCosine = 1e-7;

// An empty optional stands for a key that the lookup answers with a null shape, so callers test
// for that before they touch a kernel face.
std::optional<TopoDS_Face> FaceOf(const ZVModellerShape& body, int key) {
    const ZVModellerShape face = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key);
    if (face.IsNull()) return std::nullopt;
    return TopoDS::Face(ZVModellerShapeAccess::Shape(face));
}

std::optional<TopoDS_Edge> EdgeOf(const ZVModellerShape& body, int key) {
    const ZVModellerShape edge = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kEdge, key);
    if (edge.IsNull()) return std::nullopt;
    return TopoDS::Edge(ZVModellerShapeAccess::Shape(edge));
}

struct EdgeMiddle {
    gp_Pnt point;
    gp_Vec tangent;
    double parameter = 0.0;
    double length = 0.0;  // of the edge's parameter chord, a scale for steps
};

std::optional<EdgeMiddle> MiddleOf(const TopoDS_Edge& edge) {
    const BRepAdaptor_Curve curve(edge);
    EdgeMiddle m;
    m.parameter = 0.5 * (curve.FirstParameter() + curve.LastParameter());
    curve.D1(m.parameter, m.point, m.tangent);
    // The tangent later gives the direction across the edge, so a middle where the curve's
    // derivative vanishes is refused.
    if (m.tangent.Magnitude() <= 1e-12) return std::nullopt;
    // Two half chords are added so that a closed edge still has a size: a full circle of radius 10
    // gives 20 + 20 = 40, where the distance from start to end would be 0.
    m.length = curve.Value(curve.FirstParameter()).Distance(m.point) +
               m.point.Distance(curve.Value(curve.LastParameter()));
    return m;
}

// The face's (u, v) at a point of one of its edges: from the edge's curve on the face where it has
// one, otherwise by projection.
std::optional<gp_Pnt2d> ParametersOn(const TopoDS_Face& face, const TopoDS_Edge& edge,
                                     const EdgeMiddle& middle) {
    double first = 0.0, last = 0.0;
    // The middle's parameter belongs to the edge's 3D curve. Using it on the face's 2D curve
    // relies on both curves running at the same parameter.
    if (const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        !pcurve.IsNull())
        return pcurve->Value(middle.parameter);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return std::nullopt;
    GeomAPI_ProjectPointOnSurf projection(middle.point, surface);
    // The point count has to be checked before the nearest solution is read, since asking for it
    // without any solution raises a kernel exception.
    if (!projection.IsDone() || projection.NbPoints() == 0) return std::nullopt;
    double u = 0.0, v = 0.0;
    projection.LowerDistanceParameters(u, v);
    return gp_Pnt2d(u, v);
}

std::optional<std::pair<double, double>> RadiiAt(const TopoDS_Face& face, const gp_Pnt2d& uv) {
    const BRepAdaptor_Surface surface(face);
    // Curvature needs second derivatives, hence the order 2; where only the normal is wanted,
    // order 1 is enough.
    BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 2, 1e-9);
    if (!props.IsCurvatureDefined()) return std::nullopt;
    // A flat direction gets radius 0 instead of an infinite one. Curvature -0.2 gives 5, while a
    // curvature of 1e-6 (radius 1,000,000) is under the tolerance and gives 0.
    const auto radius = [](double k) {
        return std::abs(k) > ZVModellerFaceAnalysis::kCurvatureTolerance ? 1.0 / std::abs(k) : 0.0;
    };
    return std::make_pair(radius(props.MaxCurvature()), radius(props.MinCurvature()));
}

// The outward normal of the face at the edge's middle, and a point a small step into the face from
// there, across the edge.
struct Side {
    gp_Vec normal;
    gp_Pnt inside;
};

std::optional<Side> SideOf(const TopoDS_Face& face, const TopoDS_Edge& edge, const EdgeMiddle& middle,
                           double step) {
    const std::optional<gp_Pnt2d> uv = ParametersOn(face, edge, middle);
    if (!uv) return std::nullopt;
    const BRepAdaptor_Surface surface(face);
    BRepLProp_SLProps props(surface, uv->X(), uv->Y(), 1, 1e-9);
    if (!props.IsNormalDefined()) return std::nullopt;
    Side side;
    side.normal = gp_Vec(props.Normal());
    // The surface's own normal ignores how the face is oriented in the body, so a reversed face
    // needs it turned round to point outward.
    if (face.Orientation() == TopAbs_REVERSED) side.normal.Reverse();
    // Across the edge within the face's tangent plane, then into (u, v) by the first derivatives.
    gp_Vec across = side.normal.Crossed(middle.tangent);
    if (across.Magnitude() <= 1e-12) return std::nullopt;
    across.Normalize();
    across *= step;
    const gp_Vec du = props.D1U(), dv = props.D1V();
    // These are the coefficients of the first fundamental form. They are needed because du and dv
    // may have any length and need not be perpendicular; a determinant near 0 means they do not
    // span a plane, and no step can be computed.
    const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv), det = a * c - b * b;
    if (std::abs(det) <= 1e-18) return std::nullopt;
    const double pu = du.Dot(across), pv = dv.Dot(across);
    // Solves for the (u, v) step whose image is `across`. On a cylinder of radius 5 with a step of
    // 0.5 along u: a = 25, b = 0, c = 1, pu = 2.5, so su = 2.5 / 25 = 0.1 radians, which is 0.5
    // along the surface.
    const double su = (c * pu - b * pv) / det, sv = (a * pv - b * pu) / det;
    BRepTopAdaptor_FClass2d classifier(face, 1e-9);
    // The sign of `across` does not say which side of the edge the face is on, so both are tried
    // against the face's boundary. If neither lands strictly inside, for instance on a face
    // narrower than the step, the side stays undetermined.
    for (const double sign : {1.0, -1.0}) {
        const gp_Pnt2d there(uv->X() + sign * su, uv->Y() + sign * sv);
        if (classifier.Perform(there) != TopAbs_IN) continue;
        // The point is taken on the surface itself and not on its tangent plane; its departure
        // from that plane is what tells tangent convex from tangent concave.
        side.inside = surface.Value(there.X(), there.Y());
        return side;
    }
    return std::nullopt;
}

}  // namespace

double ZVModellerFaceAnalysis::ConstantFaceRadius(const ZVModellerShape& body, int faceKey) {
    const std::optional<TopoDS_Face> face = FaceOf(body, faceKey);
    if (!face) return 0.0;
    const std::vector<int> edges = ZVModellerBodyKeys::FaceEdges(body, faceKey);
    // A radius counts as kept only when two edges agree on it, so a face with fewer edges has
    // nothing to compare.
    if (edges.size() < 2) return 0.0;
    try {
        double result = 0.0, p1 = 0.0, p2 = 0.0;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const std::optional<TopoDS_Edge> edge = EdgeOf(body, edges[i]);
            const std::optional<EdgeMiddle> middle = edge ? MiddleOf(*edge) : std::nullopt;
            const std::optional<gp_Pnt2d> uv = middle ? ParametersOn(*face, *edge, *middle) : std::nullopt;
            const auto radii = uv ? RadiiAt(*face, *uv) : std::nullopt;
            // One edge that cannot be measured settles the whole face as having no constant
            // radius.
            if (!radii) return 0.0;
            const auto [r1, r2] = *radii;
            // From the second edge on, a radius counts where it is one of the previous edge's.
            if (i > 0) {
                const auto persists = [&](double r) {
                    return r >= kCurvatureTolerance &&
                           (std::abs(r - p1) < kCurvatureTolerance || std::abs(r - p2) < kCurvatureTolerance);
                };
                const bool keep1 = persists(r1), keep2 = persists(r2);
                if (!keep1 && !keep2) return 0.0;
                // The radius that persists alone is the constant one. On a blend with radii (10,
                // 2) at one edge and (8, 2) at the next, only 2 matches, so the result is 2.
                if (keep1 && !keep2) result = r1;
                if (keep2 && !keep1) result = r2;
            }
            p1 = r1;
            p2 = r2;
        }
        return result;
    } catch (const Standard_Failure&) {
        return 0.0;
    }
}

double ZVModellerFaceAnalysis::SameRadiusChain(const ZVModellerShape& body, int startKey,
                                               std::vector<int>& chain) {
    chain.clear();
    if (!FaceOf(body, startKey)) return 0.0;
    const double r0 = ConstantFaceRadius(body, startKey);
    chain.push_back(startKey);
    // The chain doubles as the work queue, giving a breadth-first walk. It grows inside the loop,
    // so it is walked by index; push_back may invalidate iterators.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        for (int edge : ZVModellerBodyKeys::FaceEdges(body, chain[i])) {
            for (int other : ZVModellerBodyKeys::EdgeFaces(body, edge)) {
                if (std::find(chain.begin(), chain.end(), other) != chain.end()) continue;
                // Candidates are compared with the start face and not with the face they were
                // reached from, so small differences cannot add up along the chain. When r0 is 0,
                // faces that also report 0 join.
                if (std::abs(ConstantFaceRadius(body, other) - r0) < kChainTolerance) chain.push_back(other);
                break;  // only the first face of the edge not yet in the chain is looked at
            }
        }
    }
    return r0;
}

ZVModellerFaceAnalysis::Convexity ZVModellerFaceAnalysis::EdgeConvexity(const ZVModellerShape& body,
                                                                        int edgeKey) {
    if (ZVModellerBodyKeys::IsSeamOrDegenerate(body, edgeKey)) return kUnknown;
    const std::vector<int> faces = ZVModellerBodyKeys::EdgeFaces(body, edgeKey);
    const std::optional<TopoDS_Edge> edge = EdgeOf(body, edgeKey);
    if (faces.size() != 2 || !edge) return kUnknown;
    const std::optional<TopoDS_Face> f1 = FaceOf(body, faces[0]), f2 = FaceOf(body, faces[1]);
    if (!f1 || !f2) return kUnknown;
    try {
        const std::optional<EdgeMiddle> middle = MiddleOf(*edge);
        if (!middle) return kUnknown;
        // One hundredth of the edge's size, kept between 0.001 and 1: a straight edge of length 50
        // gives 0.5, one of length 0.05 gives 0.001.
        const double step = std::clamp(0.01 * middle->length, 1e-3, 1.0);
        const std::optional<Side> s1 = SideOf(*f1, *edge, *middle, step),
                                  s2 = SideOf(*f2, *edge, *middle, step);
        if (!s1 || !s2) return kUnknown;
        // How far each face's inner point lies above the other face's tangent plane.
        const double d1 = gp_Vec(middle->point, s2->inside).Dot(s1->normal);
        const double d2 = gp_Vec(middle->point, s1->inside).Dot(s2->normal);
        if (1.0 - s1->normal.Dot(s2->normal) > kTangentCosine) return d1 + d2 < 0.0 ? kConvex : kConcave;
        // A plane running into a cylinder of radius 10 with step 0.5 drops by about 0.5² / 20 =
        // 0.0125, far more than kCoincident, so the sides can still be told apart. Signs that
        // contradict each other end up as kSmooth.
        const bool below = d1 < -kCoincident || d2 < -kCoincident;
        const bool above = d1 > kCoincident || d2 > kCoincident;
        if (below && !above) return kConvexTangent;
        if (above && !below) return kConcaveTangent;
        return kSmooth;
    } catch (const Standard_Failure&) {
        return kUnknown;
    }
}

std::vector<int> ZVModellerFaceAnalysis::SmoothNeighbours(const ZVModellerShape& body, int faceKey) {
    std::vector<int> neighbours;
    for (int edge : ZVModellerBodyKeys::FaceEdges(body, faceKey)) {
        const Convexity c = EdgeConvexity(body, edge);
        // Sharp edges and those of unknown convexity are both passed over, so a failed analysis
        // never adds a neighbour.
        if (c != kConvexTangent && c != kConcaveTangent && c != kSmooth) continue;
        for (int other : ZVModellerBodyKeys::EdgeFaces(body, edge))
            if (other != faceKey &&
                std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
                neighbours.push_back(other);
    }
    std::sort(neighbours.begin(), neighbours.end());
    return neighbours;
}

double ZVModellerFaceAnalysis::MiddleRadius(const ZVModellerShape& body, int faceKey, double otherwise) {
    const std::optional<TopoDS_Face> face = FaceOf(body, faceKey);
    if (!face) return otherwise;
    try {
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        // These are the bounds of the trimmed face, not of the whole surface. The middle of that
        // box may still fall in a hole or outside an irregular outline.
        BRepTools::UVBounds(*face, u0, u1, v0, v1);
        const BRepAdaptor_Surface surface(*face);
        BRepLProp_SLProps props(surface, 0.5 * (u0 + u1), 0.5 * (v0 + v1), 2, 1e-9);
        if (!props.IsCurvatureDefined()) return otherwise;
        const double k1 = props.MaxCurvature(), k2 = props.MinCurvature();
        // The stronger curvature gives the smaller radius: on a cylinder of radius 5 the
        // curvatures have magnitudes 0 and 0.2, and the answer is 5.
        const double k = std::abs(k1) > std::abs(k2) ? k1 : k2;
        // This limit is far lower than kCurvatureTolerance, so a very large radius that
        // ConstantFaceRadius treats as flat is still reported here.
        return std::abs(k) > 1e-12 ? 1.0 / std::abs(k) : otherwise;
    } catch (const Standard_Failure&) {
        return otherwise;
    }
}
