#pragma once
// The helical joining spline of the helical command: a cubic NURBS through points of the helix,
// as many as keep it within the tolerance of the helix everywhere.
#include "core/ZVCoord.h"

class ZVEntity;
class ZVPartDoc;

namespace ZVHelixSpline {

// The helix from `start` about the axis p0-p1, turning by fraction x 360 degrees (counter-clockwise
// about p0 -> p1 for a positive fraction) while it advances by `advance` along the axis. 0 with the
// new spline (in no level) in `result`; 29 for coinciding axis points, a start on the axis, a zero
// turn or a tolerance not above 0, or when 4096 spans do not reach the tolerance.
int Make(ZVPartDoc* doc, double tolerance, double advance, double pitch, double fraction, int mode,
         const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& start, int flags, ZVEntity*& result);

// The largest distance from the spline to the helix, measured at 8 points per span between
// `spans` + 1 fit points (what Make checks).
double Deviation(const ZVEntity& spline, const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& start,
                 double fraction, double advance, int spans);

}  // namespace ZVHelixSpline
