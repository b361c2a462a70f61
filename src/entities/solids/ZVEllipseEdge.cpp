/*
 * Builds, updates and stores a solid's elliptical edge, either from ready coefficients or from an
 * implicit equation, with the geometry left to ZVConic and the edge data to the shared edge-curve
 * base.
 */
#include "entities/solids/ZVEllipseEdge.h"

#include "platform/objstore/ZVStore.h"

ZVEllipseEdge::ZVEllipseEdge() = default;

ZVEllipseEdge::ZVEllipseEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double start,
                             double end, const g_array<double>& coeffs, bool flowLine)
    : zv_stored(parent, Inherited(attrib), m, Ellipse, start, end, coeffs) {
    StartAsEdge(flowLine);
}

ZVEllipseEdge* ZVEllipseEdge::FromQuadratic(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib,
                                            const ZVMatrix& m, const ZVCoord& start, const ZVCoord& end,
                                            const std::vector<double>& implicit, bool flowLine) {
    // Laid out before the store sees it, so that an equation of another kind leaves nothing behind.
    auto edge = std::make_unique<ZVEllipseEdge>(parent, attrib, m, 0.0, 1.0, g_array<double>(), flowLine);
    // Both tests are needed, since a successful layout may still be another kind of conic. On this
    // return the unique_ptr deletes the unadopted edge.
    if (edge->SetQuadratic(start, end, implicit) != 0 || edge->GetType() != Ellipse) return nullptr;
    // Ownership passes to the store here, so the caller must not delete the result.
    return downcast(store.adopt(std::move(edge)));
}

void ZVEllipseEdge::SetValues(double start, double end, const g_array<double>& coeffs, const ZVMatrix& m) {
    // Must come before the setters, while the old ellipse is still whole.
    backup_geometry();
    SetMatrix(m);
    SetCoeffs(coeffs);
    SetStart(start);
    SetEnd(end);
}

void ZVEllipseEdge::stream(g_stream& s) {
    ZVConic::stream(s);
    StreamEdgeFields(s, Type);
}
