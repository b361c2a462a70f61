/*
 * Makes solid bodies (boxes, cylinders and swept profiles) and cuts one body out of another.
 * Arguments are checked first, so bad input gets its own outcome code, and the kernel then works
 * inside ZVModellerGuarded. Each finished shape goes through Encoded before it is wrapped, so that
 * its smooth edges are recorded on it. Prism does the most: it joins loose curves into loops,
 * takes the largest as the outline and the others as holes, and checks the face before and after
 * sweeping it. Subtract also returns the history that carries the old body's keys onto the result.
 */
#include "modeller/bodies/ZVModellerPrimitives.h"

#include <BOPAlgo_Alerts.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Face.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS_AlertWithShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <string>

#include "core/ZVModellerTolerance.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerProgress.h"
#include "modeller/detail/ZVModellerHistoryAccess.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

ZVModellerOutcome Refused(int code, const char* operation, const char* why) {
    return ZVModellerOutcome::Failed(code, operation, why);
}

// Marks the edges where faces meet smoothly (G1 or better), as every new body is marked.
TopoDS_Shape Encoded(const TopoDS_Shape& body) {
    // This writes the continuity onto the edges that the shape shares with its copies, so the body
    // returned is the same one, now marked.
    BRepLib::EncodeRegularity(body, ZVModellerTolerance::SPAresabs());
    return body;
}

// A size the kernel can build with: finite and larger than the coincident distance.
int SizeCode(double size) {
    // Tested first because infinity would pass the comparison below, and a value that is not a
    // number would be reported as degenerate.
    if (!std::isfinite(size)) return ZVModellerOutcome::kNotFinite;
    // The comparison is strict: a size equal to the coincident distance is refused, as are zero
    // and negative sizes.
    return size > ZVModellerTolerance::SPAresabs() ? ZVModellerOutcome::kNone
                                                   : ZVModellerOutcome::kDegenerate;
}

// One closed loop of the profile with its plane.
struct Loop {
    // The area is kept without sign. It decides which loop is the outline and later gives the area
    // that the finished face must have.
    TopoDS_Wire wire;
    gp_Pln plane;
    double area = 0.0;
};

}  // namespace

ZVModellerResult<ZVModellerShape> ZVModellerPrimitives::Box(const ZVCoord& corner, double dx, double dy,
                                                            double dz) {
    const char* operation = ZVModellerOperation::kMakeCuboid;
    if (!Finite(corner)) return Refused(ZVModellerOutcome::kNotFinite, operation, "the corner is not finite");
    for (double size : {dx, dy, dz})
        if (const int code = SizeCode(size); code != ZVModellerOutcome::kNone)
            return Refused(code, operation, "a size of the box is zero, negative or not finite");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        BRepPrimAPI_MakeBox box(ZVGeomConvert::ToPnt(corner), dx, dy, dz);
        // The constructor only takes the dimensions; Build makes the solid and sets what IsDone
        // reports.
        box.Build();
        if (!box.IsDone()) return ZVModellerNotDone(operation);
        return ZVModellerShapeAccess::Wrap(Encoded(box.Shape()));
    });
}

ZVModellerResult<ZVModellerShape> ZVModellerPrimitives::Cylinder(const ZVCoord& base, const ZVCoord& axis,
                                                                 double radius, double height) {
    const char* operation = ZVModellerOperation::kMakeFrustum;
    if (!Finite(base) || !Finite(axis))
        return Refused(ZVModellerOutcome::kNotFinite, operation, "the base or the axis is not finite");
    for (double size : {radius, height})
        if (const int code = SizeCode(size); code != ZVModellerOutcome::kNone)
            return Refused(code, operation, "the radius or the height is zero, negative or not finite");
    // The axis may have any length, since only its direction is used; the height alone sets how
    // far the cylinder reaches.
    const ZVResult<gp_Dir> dir = ZVGeomConvert::ToDir(axis);
    if (!dir.ok()) return Refused(ZVModellerOutcome::kDegenerate, operation, "the axis has no length");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        // With no reference direction given, gp_Ax2 picks its own X direction, and that fixes
        // where the cylinder's seam runs.
        BRepPrimAPI_MakeCylinder cylinder(gp_Ax2(ZVGeomConvert::ToPnt(base), *dir), radius, height);
        cylinder.Build();
        if (!cylinder.IsDone()) return ZVModellerNotDone(operation);
        return ZVModellerShapeAccess::Wrap(Encoded(cylinder.Shape()));
    });
}

ZVModellerResult<ZVModellerShape> ZVModellerPrimitives::Prism(const std::vector<ZVModellerShape>& profiles,
                                                              const ZVCoord& vector) {
    const char* operation = ZVModellerOperation::kSweepProfile;
    if (!Finite(vector)) return Refused(ZVModellerOutcome::kNotFinite, operation, "the vector is not finite");
    if (!(vector.Magnitude() > ZVModellerTolerance::SPAresabs()))
        return Refused(ZVModellerOutcome::kDegenerate, operation, "the vector has no length");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerShape> {
        const double tolerance = ZVModellerTolerance::SPAresabs();
        // The edges of all profiles go into one pool, so a loop may be made of curves from several
        // profiles, and one profile may give several loops.
        Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
        for (const ZVModellerShape& profile : profiles)
            for (TopExp_Explorer e(ZVModellerShapeAccess::Shape(profile), TopAbs_EDGE); e.More(); e.Next())
                edges->Append(e.Current());
        if (edges->IsEmpty())
            return Refused(ZVModellerOutcome::kNoCurve, operation, "the profile has no curve");

        Handle(TopTools_HSequenceOfShape) wires;
        // The false flag joins edges whose ends lie within the distance, without requiring a
        // shared vertex; separately made curves share none. The distance never goes below 1e-7.
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, std::max(tolerance, 1e-7), false, wires);
        std::vector<Loop> loops;
        for (int i = 1; i <= wires->Length(); ++i) {
            const TopoDS_Wire wire = TopoDS::Wire(wires->Value(i));
            // A wire not flagged as closed is still accepted when its two ends lie within the
            // joining distance. The null test must come first, because Pnt needs real vertices.
            if (!BRep_Tool::IsClosed(wire)) {
                TopoDS_Vertex first, last;
                TopExp::Vertices(wire, first, last);
                if (first.IsNull() || last.IsNull() ||
                    BRep_Tool::Pnt(first).Distance(BRep_Tool::Pnt(last)) > std::max(tolerance, 1e-7))
                    return Refused(ZVModellerOutcome::kOpenProfile, operation, "a profile does not close");
            }
            // The last argument limits the search to planes, so a loop lying on some other surface
            // is refused.
            BRepLib_FindSurface find(wire, tolerance, true);
            if (!find.Found())
                return Refused(ZVModellerOutcome::kNotPlanar, operation, "a profile is not planar");
            const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(find.Surface());
            if (plane.IsNull())
                return Refused(ZVModellerOutcome::kNotPlanar, operation, "a profile is not planar");
            // Each loop gets a face of its own to measure its area. The last argument turns the
            // wire where needed, so that the face is the bounded region inside it, whichever way
            // the curves ran.
            BRepBuilderAPI_MakeFace alone(plane->Pln(), wire, true);
            if (!alone.IsDone())
                return Refused(ZVModellerOutcome::kSelfCrossing, operation, "a profile crosses itself");
            GProp_GProps props;
            BRepGProp::SurfaceProperties(alone.Face(), props);
            loops.push_back(Loop{wire, plane->Pln(), std::abs(props.Mass())});
        }
        // The outline is the largest loop; all others lie in its plane and inside it.
        std::size_t outer = 0;
        // The comparison is strict, so of equally large loops the first one found is the outline.
        for (std::size_t i = 1; i < loops.size(); ++i)
            if (loops[i].area > loops[outer].area) outer = i;
        const gp_Pln& plane = loops[outer].plane;
        for (const Loop& loop : loops) {
            // IsParallel also accepts opposite axes, so loops whose planes face opposite ways
            // still match. Parallel planes can lie apart, hence the second test, which measures
            // from a point of each loop's plane to the outline's plane.
            if (!loop.plane.Axis().IsParallel(plane.Axis(), 1e-9) ||
                plane.Distance(loop.plane.Location()) > tolerance * 10)
                return Refused(ZVModellerOutcome::kApartPlanes, operation,
                               "the profiles lie in different planes");
        }
        const gp_Vec sweep = ZVGeomConvert::ToVec(vector);
        // The dot product of the two unit vectors is the sine of the angle between the sweep and
        // the plane. With a normal along z, the vector (1, 0, 0) gives 0 and is refused, while (1,
        // 0, 1) gives 0.707 and makes a slanted prism.
        if (std::abs(sweep.Normalized().Dot(gp_Vec(plane.Axis().Direction()))) < 1e-9)
            return Refused(ZVModellerOutcome::kInPlane, operation, "the vector lies in the profile's plane");

        BRepBuilderAPI_MakeFace outline(plane, loops[outer].wire, true);
        if (!outline.IsDone())
            return Refused(ZVModellerOutcome::kSelfCrossing, operation, "a profile crosses itself");
        for (std::size_t i = 0; i < loops.size(); ++i) {
            // The outline's wire already bounds the face; adding it again would make it a hole as
            // well.
            if (i == outer) continue;
            outline.Add(loops[i].wire);
        }
        if (!outline.IsDone())
            return Refused(ZVModellerOutcome::kSelfCrossing, operation, "the profiles cross");
        // The loops come in whatever sense the curves ran: holes are turned against the outline.
        ShapeFix_Face fix(outline.Face());
        fix.FixOrientation();
        // The corrected face must be taken from the fixer; the checks and the sweep below use this
        // one.
        const TopoDS_Face face = fix.Face();
        BRepCheck_Analyzer check(face);
        if (!check.IsValid())
            return Refused(ZVModellerOutcome::kSelfCrossing, operation,
                           "the profiles cross themselves or each other");
        // Holes lie inside the outline and apart: the face's area is the outline's less every hole's.
        double expected = loops[outer].area;
        // An outline of 100 with holes of 10 and 4 should leave 86. A second copy of the outline
        // leaves 0, which the test below refuses.
        for (std::size_t i = 0; i < loops.size(); ++i)
            if (i != outer) expected -= loops[i].area;
        GProp_GProps faceProps;
        BRepGProp::SurfaceProperties(face, faceProps);
        // The margin grows with the outline: for an area of 100 the two values may differ by
        // 0.0001.
        if (!(expected > 0) || std::abs(faceProps.Mass() - expected) > 1e-6 * loops[outer].area)
            return Refused(ZVModellerOutcome::kSelfCrossing, operation,
                           "a profile crosses another one or lies outside");
        BRepPrimAPI_MakePrism prism(face, sweep);
        prism.Build();
        if (!prism.IsDone()) return ZVModellerNotDone(operation);
        // A valid face does not prove a valid solid, so the swept result is checked again before
        // it is returned.
        BRepCheck_Analyzer solid(prism.Shape());
        if (!solid.IsValid())
            return Refused(ZVModellerOutcome::kSelfCrossing, operation,
                           "the profiles cross themselves or each other");
        return ZVModellerShapeAccess::Wrap(Encoded(prism.Shape()));
    });
}

ZVModellerResult<ZVModellerChange> ZVModellerPrimitives::Subtract(const ZVModellerShape& body,
                                                                  const ZVModellerShape& tool) {
    const char* operation = ZVModellerOperation::kSubtract;
    const TopoDS_Shape& a = ZVModellerShapeAccess::Shape(body);
    const TopoDS_Shape& b = ZVModellerShapeAccess::Shape(tool);
    if (a.IsNull() || b.IsNull())
        return Refused(ZVModellerOutcome::kWrongShape, operation, "there is no body or no tool");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<ZVModellerChange> {
        const Handle(ZVModellerProgress) progress = new ZVModellerProgress(operation);
        BRepAlgoAPI_Cut cut(a, b, progress->Start());
        // Asked before the cut's own state, so that an interrupted cut is reported as interrupted
        // and not as a failed operation.
        if (progress->Stopped()) return progress->Interrupted();
        if (!cut.IsDone() || cut.HasErrors()) {
            std::vector<ZVModellerShape> faulty;
            const Message_ListOfAlert& alerts = cut.GetReport()->GetAlerts(Message_Fail);
            for (const Handle(Message_Alert) & alert : alerts) {
                const Handle(TopoDS_AlertWithShape) withShape =
                    Handle(TopoDS_AlertWithShape)::DownCast(alert);
                // Some alerts carry no shape, and the cast gives null for those.
                if (withShape.IsNull()) continue;
                // The limit of two faces holds over all alerts together, since faulty is not
                // emptied between them. An alert whose shape has no face adds nothing.
                for (TopExp_Explorer f(withShape->GetShape(), TopAbs_FACE); f.More() && faulty.size() < 2;
                     f.Next())
                    faulty.push_back(ZVModellerShapeAccess::Wrap(f.Current()));
            }
            return ZVModellerNotDone(operation).WithFaulty(std::move(faulty));
        }
        // The result is wrapped before the history is built, because From looks up every image by
        // its key in this very body.
        const ZVModellerShape result = ZVModellerShapeAccess::Wrap(Encoded(cut.Shape()));
        // Only the keys of body are followed. A face that the tool leaves in the result has no old
        // key leading to it from the tool's side.
        return ZVModellerChange{result, ZVModellerHistoryAccess::From(body, result, cut.History())};
    });
}
