#include "entities/solids/ZVSplineEdge.h"

const ZVSplineEdge::GType ZVSplineEdge::Type;

std::unique_ptr<GAtom> ZVSplineEdge::GType::construct() const { return std::make_unique<ZVSplineEdge>(); }

ZVSplineEdge::ZVSplineEdge() = default;

ZVSplineEdge::ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge, bool flowLine)
    : ZVEdgeCurve<ZVNURBSpline>(parent, Inherited(attrib), 3, g_array<ZVCoor4D>()) {
    StartAsEdge(flowLine);
    (void)SetGeometryByEdge(edge);
}

ZVSplineEdge::ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree,
                           bool rational, bool closed, const g_array<double>& knots,
                           const g_array<ZVCoor4D>& controls, bool flowLine)
    : ZVEdgeCurve<ZVNURBSpline>(parent, Inherited(attrib), m, degree, rational, closed, knots, controls) {
    StartAsEdge(flowLine);
}

ZVSplineEdge* ZVSplineEdge::downcast(GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<ZVSplineEdge*>(atom) : nullptr;
}

const ZVSplineEdge* ZVSplineEdge::downcast(const GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<const ZVSplineEdge*>(atom) : nullptr;
}

void ZVSplineEdge::stream(g_stream& s) {
    ZVNURBSpline::stream(s);
    StreamEdgeFields(s, Type);
}
