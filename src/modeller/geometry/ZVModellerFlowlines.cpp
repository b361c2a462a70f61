/*
 * Decides how many isoparametric lines a face is to show in each direction. The surface is first
 * sorted into a few kinds, and with drawing switched on the user's counts for that kind are taken.
 * With drawing off, the wires are classified instead, and the first loop type, or the lack of any
 * loop, selects a small fixed count. Cones and cylinders go through one more rule in every case,
 * which looks for circular boundary edges when no V count was requested. The methods keep no
 * state; the kind is passed in by the caller and not checked against the face.
 */
#include "modeller/geometry/ZVModellerFlowlines.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>

#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

// Null stands both for an empty shape and for one that is not a face. The pointer owns nothing and
// must not be used beyond the life of `face`.
const TopoDS_Face* AsFace(const ZVModellerShape& face) {
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    return !shape.IsNull() && shape.ShapeType() == TopAbs_FACE ? &TopoDS::Face(shape) : nullptr;
}

// Along which parameter a seam edge of the face runs: 1 when u is constant on it (the surface closes
// in u), 2 when v is, 0 when neither can be told.
int SeamDirection(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull()) return 0;
    const gp_Pnt2d a = pcurve->Value(first), b = pcurve->Value(last);
    // Only the two ends of the seam's curve in (u, v) are compared. A cylinder seam from (0, 0) to
    // (0, 10) has du = 0 and dv = 10 and gives 1; a slanted or pointlike one gives 0.
    const double du = std::abs(a.X() - b.X()), dv = std::abs(a.Y() - b.Y());
    if (du <= 1e-9 && dv > du) return 1;
    if (dv <= 1e-9 && du > dv) return 2;
    return 0;
}

}  // namespace

ZVModellerFlowlines::FaceType ZVModellerFlowlines::TypeOf(const ZVModellerShape& face) {
    const TopoDS_Face* f = AsFace(face);
    if (!f) return kPlanarOrOther;
    try {
        // The false leaves the surface unrestricted by the face's boundary, as only its kind is
        // needed here.
        switch (BRepAdaptor_Surface(*f, false).GetType()) {
            case GeomAbs_Plane:
                return kPlanarOrOther;
            case GeomAbs_Cylinder:
            case GeomAbs_Cone:
                return kConical;
            case GeomAbs_Torus:
                return kToroidal;
            case GeomAbs_Sphere:
                return kSpherical;
            case GeomAbs_BezierSurface:
            case GeomAbs_BSplineSurface:
            case GeomAbs_SurfaceOfRevolution:
            case GeomAbs_SurfaceOfExtrusion:
            case GeomAbs_OffsetSurface:
                return kSpline;
            default:
                return kPlanarOrOther;
        }
    } catch (const Standard_Failure&) {
        return kPlanarOrOther;
    }
}

std::vector<int> ZVModellerFlowlines::LoopTypes(const ZVModellerShape& face) {
    std::vector<int> types;
    const TopoDS_Face* f = AsFace(face);
    if (!f) return types;
    const TopoDS_Wire outer = BRepTools::OuterWire(*f);
    // Inner loops are held back until the walk is over, because the wires of a face need not come
    // with the outer one first and callers read the front entry.
    std::vector<int> others;
    for (TopoDS_Iterator w(*f); w.More(); w.Next()) {
        if (w.Value().ShapeType() != TopAbs_WIRE) continue;
        bool plain = false, seamU = false, seamV = false;
        for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            // A degenerated edge, such as the pole of a sphere, has no length in space and so
            // cannot make the wire a boundary.
            if (BRep_Tool::Degenerated(edge)) continue;
            // An edge closed on the face is a seam: the same edge bounds the surface on both sides
            // of its period. It is noted by direction but does not count as a boundary either.
            if (BRep_Tool::IsClosed(edge, *f)) {
                const int along = SeamDirection(edge, *f);
                seamU = seamU || along == 1;
                seamV = seamV || along == 2;
                continue;
            }
            plain = true;
        }
        if (!plain) continue;  // seams and poles only: it bounds nothing
        // Seams take precedence over the outer or inner distinction. The wall of a full cylinder
        // has one wire of two circles and a seam of constant u, which gives 3 and not 1.
        const int type = seamU && seamV ? 5 : seamU ? 3 : seamV ? 4 : w.Value().IsSame(outer) ? 1 : 2;
        // If the outer wire was skipped above, nothing is put in front and the list starts with an
        // inner wire's type. The spherical rule for loops relies on this.
        if (w.Value().IsSame(outer))
            types.insert(types.begin(), type);
        else
            others.push_back(type);
    }
    types.insert(types.end(), others.begin(), others.end());
    return types;
}

void ZVModellerFlowlines::GetNumberFlowlinesToDraw(const ZVModellerShape& face, FaceType type,
                                                   const Counts& counts, std::uint8_t& u, std::uint8_t& v) {
    // With drawing off the user's counts are ignored altogether. An empty loop list also results
    // from a shape that is not a face.
    if (!counts.draw) {
        const std::vector<int> loops = LoopTypes(face);
        if (loops.empty())
            GetNumberFlowlinesToDrawWhenNoLoop(face, type, u, v);
        else
            GetNumberFlowlinesToDrawWhenEdgesOnly(face, type, loops, u, v);
        return;
    }
    switch (type) {
        case kPlanarOrOther:
            u = counts.planeU, v = counts.planeV;
            break;
        case kConical:
            // A cylinderV of 0 does not mean no lines; it leaves the choice to the rule on
            // circular edges.
            u = counts.cylinderU, v = GetNumberVLinesToDrawOnConicalFace(face, counts.cylinderV);
            break;
        case kToroidal:
            u = counts.torusU, v = counts.torusV;
            break;
        case kSpherical:
            u = counts.sphereU, v = counts.sphereV;
            break;
        case kSpline:
            u = counts.splineU, v = counts.splineV;
            break;
    }
}

void ZVModellerFlowlines::GetNumberFlowlinesToDrawWhenNoLoop(const ZVModellerShape& face, FaceType type,
                                                             std::uint8_t& u, std::uint8_t& v) {
    // Planar and spline faces fall to the default and leave u and v untouched, so the caller must
    // have set them beforehand.
    switch (type) {
        case kConical:
            u = 0, v = GetNumberVLinesToDrawOnConicalFace(face, 0);
            break;
        case kToroidal:
            u = 1, v = 1;
            break;
        case kSpherical:
            u = 4, v = 1;
            break;
        default:
            break;
    }
}

void ZVModellerFlowlines::GetNumberFlowlinesToDrawWhenMoreThanOneLoop(const ZVModellerShape& face,
                                                                      FaceType type, std::uint8_t& u,
                                                                      std::uint8_t& v) {
    GetNumberFlowlinesToDrawWhenNoLoop(face, type, u, v);
    // Has to follow the call above, which sets u to 0 for a conical face.
    if (type == kConical) u = 1;
}

void ZVModellerFlowlines::GetNumberFlowlinesToDrawWhenEdgesOnly(const ZVModellerShape& face, FaceType type,
                                                                const std::vector<int>& loops,
                                                                std::uint8_t& u, std::uint8_t& v) {
    // Clearing first gives 0 to each kind without a rule below, so unlike the variant for no loops
    // the caller's old values never survive.
    u = v = 0;
    if (loops.empty()) {
        GetNumberFlowlinesToDrawWhenNoLoop(face, type, u, v);
        return;
    }
    const int first = loops.front();
    // Only the front entry is consulted; further holes do not change the counts.
    const bool plain = first == 0 || first == 1;
    switch (type) {
        case kConical:
            // For the wall of a full cylinder the loops are {3}, so u = 1, and its circles make v
            // = 0. A panel cut from it without a seam has type 1 and gets u = 0.
            u = plain ? 0 : 1, v = GetNumberVLinesToDrawOnConicalFace(face, 0);
            break;
        case kToroidal:
            u = v = plain ? 0 : 1;
            break;
        case kSpherical:
            // A 2 in front means that no outer wire was recorded, as when a sphere's own wire
            // holds just seam and poles and a hole is the only real boundary. Types 1, 3, 4 and 5
            // keep the zeros.
            if (first == 2 || first > 6) u = 4, v = 1;
            break;
        default:
            break;
    }
}

std::uint8_t ZVModellerFlowlines::GetNumberVLinesToDrawOnConicalFace(const ZVModellerShape& face,
                                                                     std::uint8_t requested) {
    // A nonzero request is returned before the face is looked at, so it holds for any shape.
    if (requested != 0) return requested;
    const TopoDS_Face* f = AsFace(face);
    if (!f) return 1;
    for (TopExp_Explorer e(*f, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        // Degenerated edges, such as the tip of a cone, carry no curve in space for the adaptor to
        // read.
        if (BRep_Tool::Degenerated(edge)) continue;
        try {
            // The test is on the kind of curve, so an arc counts as much as a full circle, and one
            // is enough. An edge whose curve cannot be read is passed over and the search goes on.
            if (BRepAdaptor_Curve(edge).GetType() == GeomAbs_Circle) return 0;
        } catch (const Standard_Failure&) {
        }
    }
    // Reached when no circle was found, for instance on a cylinder cut at a slant at both ends,
    // where the boundaries are ellipses.
    return 1;
}
