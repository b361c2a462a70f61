/*
 * Builds and streams the spline curve of a solid's edge, leaving the geometry to the spline base
 * and the edge fields to the shared edge code.
 */
#include "entities/solids/ZVSplineEdge.h"

ZVSplineEdge::ZVSplineEdge() = default;

ZVSplineEdge::ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge,
                           bool flowLine)
    : zv_stored(parent, Inherited(attrib), 3, g_array<ZVCoor4D>()) {
    StartAsEdge(flowLine);
    (void)SetGeometryByEdge(edge);
}

ZVSplineEdge::ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree,
                           bool rational, bool closed, const g_array<double>& knots,
                           const g_array<ZVCoor4D>& controls, bool flowLine)
    : zv_stored(parent, Inherited(attrib), m, degree, rational, closed, knots, controls) {
    StartAsEdge(flowLine);
}

void ZVSplineEdge::stream(g_stream& s) {
    // The spline's record comes before the edge fields; reading relies on this same order.
    ZVNURBSpline::stream(s);
    StreamEdgeFields(s, Type);
}
