#pragma once
// The NURBS curve of a solid's edge or flow line: a ZVNURBSpline with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVNURBSpline.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVSplineEdge : public zv_stored<ZVSplineEdge, ZVEdgeCurve<ZVNURBSpline>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSplineEdge", "SE", 2};

    ZVSplineEdge();  // for the reader: all flags false
    // From a modeller B-spline edge; an edge of any other kind leaves the curve empty.
    ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge, bool flowLine);
    ZVSplineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree, bool rational,
                 bool closed, const g_array<double>& knots, const g_array<ZVCoor4D>& controls, bool flowLine);
    ZVSplineEdge(const ZVSplineEdge& other) = default;
    ZVSplineEdge& operator=(const ZVSplineEdge& other) = default;

    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10577; }
    unsigned FlowString() const override { return 12044; }
};
