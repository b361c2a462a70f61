#pragma once
// The NURBS curve of a solid's edge or flow line: a ZVNURBSpline with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVNURBSpline.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVSplineEdge : public ZVEdgeCurve<ZVNURBSpline> {
public:
    struct GType : g_type {
        GType() : g_type("ZV", "ZVSplineEdge", "SE", &ZVNURBSpline::Type, 2) {}
        std::unique_ptr<GAtom> construct() const override;
    };
    static const GType Type;

    ZVSplineEdge();  // for the reader: all flags false
    // From a modeller B-spline edge; an edge of any other kind leaves the curve empty.
    ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge, bool flowLine);
    ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree, bool rational,
                 bool closed, const g_array<double>& knots, const g_array<ZVCoor4D>& controls, bool flowLine);
    ZVSplineEdge(const ZVSplineEdge& other) = default;
    ZVSplineEdge& operator=(const ZVSplineEdge& other) = default;

    static ZVSplineEdge* downcast(GAtom* atom);
    static const ZVSplineEdge* downcast(const GAtom* atom);
    const g_type& type() const override { return Type; }
    std::unique_ptr<GAtom> copy() const override { return std::make_unique<ZVSplineEdge>(*this); }
    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10577; }
    unsigned FlowString() const override { return 12044; }
};
