/*
 * Builds, updates and stores a solid's arc edge, leaving the geometry to ZVArc and the edge data
 * to the shared edge-curve base.
 */
#include "entities/solids/ZVArcEdge.h"

ZVArcEdge::ZVArcEdge() = default;

ZVArcEdge::ZVArcEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double radius,
                     double start, double sweep, bool flowLine)
    : zv_stored(parent, Inherited(attrib), m, radius, start, sweep) {
    StartAsEdge(flowLine);
}

void ZVArcEdge::SetValues(double radius, double start, double sweep, const ZVMatrix& m) {
    // Must come before the setters, while the old arc is still whole.
    backup_geometry();
    SetMatrix(m);
    SetRadius(radius);
    SetStart(start);
    SetDelta(sweep);
}

void ZVArcEdge::stream(g_stream& s) {
    ZVArc::stream(s);
    StreamEdgeFields(s, Type);
}
