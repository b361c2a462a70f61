/*
 * Measures a body with the kernel's bounding and integration routines and turns the results into
 * plain coordinates and numbers. Each measurement refuses a null shape first and then runs inside
 * ZVModellerGuarded, reporting failure as an outcome. The volume integration needs a plane:
 * BodyBox gives the extents from which ProjectionNormal picks the plane's normal, and
 * VolumeProperties takes that normal with a root point.
 */
#include "modeller/bodies/ZVModellerMassProps.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Mat.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "modeller/ZVGeomConvert.h"
#include "modeller/detail/ZVModellerGuard.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

ZVModellerOutcome WrongShape(const char* operation, const char* message) {
    return ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, operation, message);
}

bool Finite(const ZVCoord& c) {
    return std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(c.z());
}

}  // namespace

ZVModellerResult<ZVModellerMassProps::Box> ZVModellerMassProps::BodyBox(const ZVModellerShape& body) {
    const char* operation = ZVModellerOperation::kBodyBox;
    if (body.IsNull()) return WrongShape(operation, "there is no body");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Box> {
        Bnd_Box box;
        // The two flags leave out any stored triangulation and the shapes' tolerances, so the box
        // follows the exact geometry.
        BRepBndLib::AddOptimal(ZVModellerShapeAccess::Shape(body), box, false, false);
        // This has to come before Get, which throws on a void box.
        if (box.IsVoid())
            return ZVModellerOutcome::Failed(ZVModellerOutcome::kDegenerate, operation,
                                             "the body has no extent");
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        return Box{ZVCoord(x0, y0, z0), ZVCoord(x1, y1, z1)};
    });
}

bool ZVModellerMassProps::IsClosed(const ZVModellerShape& body) {
    if (body.IsNull()) return false;
    const ZVModellerResult<bool> closed = ZVModellerGuarded("", [&]() -> ZVModellerResult<bool> {
        // Stays false when there is no shell to visit, so a body of wires alone is not reported as
        // closed.
        bool any = false;
        for (TopExp_Explorer shells(ZVModellerShapeAccess::Shape(body), TopAbs_SHELL); shells.More();
             shells.Next()) {
            any = true;
            if (!BRep_Tool::IsClosed(shells.Current())) return false;
        }
        return any;
    });
    // The result is a plain bool, so a kernel failure during the walk also reads as not closed.
    return closed.ok() && *closed;
}

ZVCoord ZVModellerMassProps::ProjectionNormal(const Box& box) {
    const ZVCoord extent = box.high - box.low;
    ZVCoord normal(0, 0, 1);
    double chosen = extent.z();
    // The comma joins both assignments under the one condition; chosen must follow the normal for
    // the y test to compare with the right extent.
    if (extent.x() < chosen) normal = ZVCoord(1, 0, 0), chosen = extent.x();
    // Extents 2, 1, 5 go from z to x (2 < 5) and then to y (1 < 2); equal extents keep z.
    if (extent.y() < chosen) normal = ZVCoord(0, 1, 0);
    return normal;
}

ZVModellerResult<ZVModellerMassProps::Volume> ZVModellerMassProps::VolumeProperties(
    const ZVModellerShape& body, const ZVCoord& root, const ZVCoord& normal, double accuracy) {
    const char* operation = ZVModellerOperation::kBodyMassProperties;
    if (body.IsNull()) return WrongShape(operation, "there is no body");
    // A normal of zero length is refused here because gp_Dir throws on one. The negated comparison
    // also refuses a length that is not a number.
    if (!Finite(root) || !Finite(normal) || !(normal.Magnitude() > 0.0))
        return ZVModellerOutcome::Failed(ZVModellerOutcome::kNotFinite, operation,
                                         "the projection plane is not finite");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Volume> {
        const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(body);
        if (!TopExp_Explorer(shape, TopAbs_SOLID).More())
            return WrongShape(operation, "the body is not a solid");
        GProp_GProps props(ZVGeomConvert::ToPnt(root));
        const gp_Pln plane(ZVGeomConvert::ToPnt(root), gp_Dir(normal.x(), normal.y(), normal.z()));
        // The flags after the accuracy take only closed shells, leave span-wise integration off,
        // and ask for the centroid and the inertia, both of which are read below. The return value
        // is the relative error reached, negative on failure.
        const double reached =
            BRepGProp::VolumePropertiesGK(shape, props, plane, accuracy, true, false, true, true);
        if (!(reached >= 0.0) || !std::isfinite(props.Mass())) return ZVModellerNotDone(operation);

        Volume out;
        out.volume = props.Mass();
        out.accuracy = reached;
        const gp_Pnt c = props.CentreOfMass();
        out.centroid = ZVCoord(c.X(), c.Y(), c.Z());
        // The kernel's matrix is about the centroid with its products negated: move it to the world
        // origin (parallel axes) and give the products their own sign.
        const gp_Mat m = props.MatrixOfInertia();
        const double v = out.volume, x = c.X(), y = c.Y(), z = c.Z();
        // A cube of side 2 with one corner at the origin has volume 8 and centroid (1, 1, 1). Its
        // xx moment about the centroid is 5.333, and adding 8 * (1 + 1) gives 21.333 about the
        // origin; its xy product goes from 0 to 8.
        out.moments = {m(1, 1) + v * (y * y + z * z), m(2, 2) + v * (x * x + z * z),
                       m(3, 3) + v * (x * x + y * y), -m(1, 2) + v * x * y,
                       -m(2, 3) + v * y * z,          -m(1, 3) + v * x * z};
        // The principal moments and axes stay about the centroid, unlike the six moments above.
        // Moments and axes are read in the same order, so the first axis belongs to the first
        // moment.
        const GProp_PrincipalProps principal = props.PrincipalProperties();
        double i1 = 0, i2 = 0, i3 = 0;
        principal.Moments(i1, i2, i3);
        out.principalMoments = ZVCoord(i1, i2, i3);
        out.principalAxes = {ZVGeomConvert::ToCoord(principal.FirstAxisOfInertia()),
                             ZVGeomConvert::ToCoord(principal.SecondAxisOfInertia()),
                             ZVGeomConvert::ToCoord(principal.ThirdAxisOfInertia())};
        return out;
    });
}

ZVModellerResult<ZVModellerMassProps::Area> ZVModellerMassProps::SurfaceArea(const ZVModellerShape& body,
                                                                             double accuracy) {
    const char* operation = ZVModellerOperation::kEntityArea;
    if (body.IsNull()) return WrongShape(operation, "there is no body");
    return ZVModellerGuarded(operation, [&]() -> ZVModellerResult<Area> {
        GProp_GProps props;
        const double reached =
            BRepGProp::SurfaceProperties(ZVModellerShapeAccess::Shape(body), props, accuracy);
        // For surface properties the mass is the area; a negative or undefined error, or an area
        // that is not finite, counts as a failed integration.
        if (!(reached >= 0.0) || !std::isfinite(props.Mass())) return ZVModellerNotDone(operation);
        return Area{props.Mass(), reached};
    });
}
