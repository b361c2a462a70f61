#pragma once
// The straight line of a solid's edge or flow line: a ZVLine with the edge flags and the link to the solid's modeller
// edge (detail/ZVEdgeCurve.h). Version 1 records have no add-on flag.
#include "entities/curves/ZVLine.h"
#include "entities/solids/detail/ZVEdgeCurve.h"

class ZVLineEdge : public zv_stored<ZVLineEdge, ZVEdgeCurve<ZVLine>> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLineEdge", "LE", 2};

    ZVLineEdge();  // for the reader: all flags false
    ZVLineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, double x1, double y1, double z1, double x2, double y2,
               double z2, bool flowLine);
    ZVLineEdge(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVCoord& p1, const ZVCoord& p2, bool flowLine);
    ZVLineEdge(const ZVLineEdge& other) = default;
    ZVLineEdge& operator=(const ZVLineEdge& other) = default;

    // Stored as given, for the solid when its body changes.
    void SetStartAndEnd(const ZVCoord& p1, const ZVCoord& p2);
    void stream(g_stream& s) override;

protected:
    unsigned EdgeString() const override { return 10570; }
    unsigned FlowString() const override { return 12045; }
};
