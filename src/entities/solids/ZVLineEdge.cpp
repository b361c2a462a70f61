/*
 * Builds, updates and stores a solid's straight edge, leaving the geometry to ZVLine and the edge
 * data to the shared edge-curve base.
 */
#include "entities/solids/ZVLineEdge.h"

ZVLineEdge::ZVLineEdge() = default;

ZVLineEdge::ZVLineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, double x1, double y1, double z1,
                       double x2, double y2, double z2, bool flowLine)
    : zv_stored(parent, Inherited(attrib), x1, y1, z1, x2, y2, z2) {
    StartAsEdge(flowLine);
}

ZVLineEdge::ZVLineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& p1, const ZVCoord& p2,
                       bool flowLine)
    : zv_stored(parent, Inherited(attrib), p1, p2) {
    StartAsEdge(flowLine);
}

void ZVLineEdge::SetStartAndEnd(const ZVCoord& p1, const ZVCoord& p2) {
    // Must come first, while both old end points are still in place.
    backup_geometry();
    SetStart(p1);
    SetEnd(p2);
}

void ZVLineEdge::stream(g_stream& s) {
    // The line's fields precede the edge fields in the record, so this order is fixed.
    ZVLine::stream(s);
    StreamEdgeFields(s, Type);
}
