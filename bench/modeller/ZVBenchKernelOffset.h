// The kernel alone offsetting one face of a body, which the hole benchmarks compare their own offsets
// with: Open CASCADE's skin offset of that face by `distance`, intersecting its neighbours; the
// result's volume, or 0 when the kernel fails.
#pragma once

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

#include <BRepGProp.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

inline double ZVBenchKernelOffsetVolume(const TopoDS_Shape& body, const TopoDS_Face& face, double distance) {
    BRepOffset_MakeOffset offset;
    offset.Initialize(body, 0.0, 1e-6, BRepOffset_Skin, true, false, GeomAbs_Intersection);
    offset.SetOffsetOnFace(face, distance);
    offset.MakeOffsetShape();
    if (!offset.IsDone()) return 0.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(offset.Shape(), props);
    return props.Mass();
}

// The face of a body by its key, for the kernel's side.
inline TopoDS_Face ZVBenchKernelFace(const ZVModellerShape& body, int faceKey) {
    return TopoDS::Face(ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, faceKey)));
}
