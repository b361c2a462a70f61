#pragma once
// The ellipse of a solid's edge or flow line: a ZVConic with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVConic.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVEllipseEdge : public zv_stored<ZVEllipseEdge, ZVEdgeCurve<ZVConic>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEllipseEdge", "EE", 2};

    ZVEllipseEdge();  // for the reader: all flags false
    ZVEllipseEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double start, double end,
                  const g_array<double>& coeffs, bool flowLine);
    // The ellipse of an implicit equation in the frame m, between the curve points nearest to the world
    // points start and end, made in `store`. Null, and nothing made, when the equation is not of an
    // ellipse or the store refuses it.
    static ZVEllipseEdge* FromQuadratic(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib,
                                        const ZVMatrix& m, const ZVCoord& start, const ZVCoord& end,
                                        const std::vector<double>& implicit, bool flowLine);
    ZVEllipseEdge(const ZVEllipseEdge& other) = default;
    ZVEllipseEdge& operator=(const ZVEllipseEdge& other) = default;

    // Stored as given, for the solid when its body changes.
    void SetValues(double start, double end, const g_array<double>& coeffs, const ZVMatrix& m);
    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10569; }
    unsigned FlowString() const override { return 12046; }
};
