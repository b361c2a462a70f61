#pragma once
// The straight line of a solid's edge or flow line: a ZVLine with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVLine.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVLineEdge : public ZVEdgeCurve<ZVLine> {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVLineEdge", "LE", &ZVLine::Type, 2) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVLineEdge();  // for the reader: all flags false
    ZVLineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, double x1, double y1, double z1, double x2, double y2,
               double z2, bool flowLine);
    ZVLineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& p1, const ZVCoord& p2, bool flowLine);
    ZVLineEdge(const ZVLineEdge& other) = default;
    ZVLineEdge& operator=(const ZVLineEdge& other) = default;

    static ZVLineEdge* downcast(GAtom* atom);
    static const ZVLineEdge* downcast(const GAtom* atom);
    // Stored as given, for the solid when its body changes.
    void SetStartAndEnd(const ZVCoord& p1, const ZVCoord& p2);
    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVLineEdge>(*this); }
    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10570; }
    unsigned FlowString() const override { return 12045; }
};
