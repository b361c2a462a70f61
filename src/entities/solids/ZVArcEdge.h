#pragma once
// The circular arc of a solid's edge or flow line: a ZVArc with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVArc.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVArcEdge : public zv_stored<ZVArcEdge, ZVEdgeCurve<ZVArc>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVArcEdge", "AE", 2};

    ZVArcEdge();  // for the reader: all flags false
    ZVArcEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double radius, double start,
              double sweep, bool flowLine);
    ZVArcEdge(const ZVArcEdge& other) = default;
    ZVArcEdge& operator=(const ZVArcEdge& other) = default;

    // Stored as given, for the solid when its body changes.
    void SetValues(double radius, double start, double sweep, const ZVMatrix& m);
    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10566; }
    unsigned FlowString() const override { return 12047; }
};
