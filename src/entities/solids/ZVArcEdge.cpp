#include "entities/solids/ZVArcEdge.h"

const ZVArcEdge::GType ZVArcEdge::Type;

std::unique_ptr<GAtom> ZVArcEdge::GType::construct() const { return std::make_unique<ZVArcEdge>(); }

ZVArcEdge::ZVArcEdge() = default;

ZVArcEdge::ZVArcEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double radius, double start,
                     double sweep, bool flowLine)
    : ZVEdgeCurve<ZVArc>(parent, Inherited(attrib), m, radius, start, sweep) {
    StartAsEdge(flowLine);
}

void ZVArcEdge::SetValues(double radius, double start, double sweep, const ZVMatrix& m) {
    backup_geometry();
    SetMatrix(m);
    SetRadius(radius);
    SetStart(start);
    SetDelta(sweep);
}

ZVArcEdge* ZVArcEdge::downcast(GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<ZVArcEdge*>(atom) : nullptr;
}

const ZVArcEdge* ZVArcEdge::downcast(const GAtom* atom) {
    return atom && atom->type().is_a(Type) ? static_cast<const ZVArcEdge*>(atom) : nullptr;
}

void ZVArcEdge::stream(g_stream& s) {
    ZVArc::stream(s);
    StreamEdgeFields(s, Type);
}
