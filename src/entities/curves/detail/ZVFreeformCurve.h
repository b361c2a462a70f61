#pragma once
// What the cubic spline and the NURBS curve share: the checks of a trim on their one segment and the
// end points that transforms report.
#include "base/ZVResultCode.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerTransform.h"

#include <vector>

namespace zv_freeform {

// 0 when nothing is flagged (nothing to do), 68 for a flagged position off segment 1, 69 for a flagged
// parameter outside 0..1, else -1: go ahead.
inline int CheckTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) {
    if (!trimStart && !trimEnd) return 0;
    if ((trimStart && segment1 != 1) || (trimEnd && segment2 != 1)) return kZVBadSegment;
    if ((trimStart && (t1 < 0 || t1 > 1)) || (trimEnd && (t2 < 0 || t2 > 1))) return kZVBadParameter;
    return -1;
}

// Appends the world start point and, for an open curve, the end point.
inline void AppendEnds(const ZVEntity& curve, bool closed, std::vector<ZVCoord>* out) {
    if (!out) return;
    ZVCoord s, e;
    if (curve.EndPts(s, e, nullptr) != 0) return;
    out->push_back(s);
    if (!closed) out->push_back(e);
}

// The B-spline edge of the curve, placed by its net matrix: 0; 29 with the failed operation reported by
// name ("api_make_edge_from_curve", or "api_apply_transf", after which the unplaced edge is given).
inline int MakeSplineEdge(const ZVEntity& curve, const ZVModellerSpline& spline, ZVModellerShape& edge) {
    auto made = ZVModellerEdgeMaker::Spline(spline);
    if (!made.ok()) {
        ErrorMessage(made.outcome(), "api_make_edge_from_curve", curve.GetDocument());
        return kZVInvalid;
    }
    edge = std::move(made).value();
    ZVMatrix net;
    curve.GetNetMatrix(net);
    if (const ZVModellerOutcome moved = ZVModellerTransform::Apply(edge, net); !moved.ok()) {
        ErrorMessage(moved, "api_apply_transf", curve.GetDocument());
        return kZVInvalid;
    }
    return 0;
}

}  // namespace zv_freeform
