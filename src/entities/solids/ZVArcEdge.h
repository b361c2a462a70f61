#pragma once
// The circular arc of a solid's edge or flow line: a ZVArc with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVArc.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVArcEdge : public ZVEdgeCurve<ZVArc> {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVArcEdge", "AE", &ZVArc::Type, 2) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVArcEdge();  // for the reader: all flags false
    ZVArcEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double radius, double start,
              double sweep, bool flowLine);
    ZVArcEdge(const ZVArcEdge& other) = default;
    ZVArcEdge& operator=(const ZVArcEdge& other) = default;

    static ZVArcEdge* downcast(GAtom* atom);
    static const ZVArcEdge* downcast(const GAtom* atom);
    // Stored as given, for the solid when its body changes.
    void SetValues(double radius, double start, double sweep, const ZVMatrix& m);
    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVArcEdge>(*this); }
    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10566; }
    unsigned FlowString() const override { return 12047; }
};
