/*
 * Draws the datum target symbols into their include segments, one segment for each variant. Build
 * opens each segment by the name Segment gives and calls Draw only where there is no geometry yet;
 * Draw composes the variant from a shared circle, a dividing line and optional parts.
 */
#include "display/ZVDatumTargetSymbols.h"

#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <cmath>

namespace {

constexpr double kRadius = 1.75;
// For a tangent from distance 3.5 the touching point has x = 1.75 * 1.75 / 3.5 = 0.875.
constexpr double kTouchX = 0.875;         // where the tangents from (+-3.5, 0) touch the circle
constexpr double kTouchY = 1.5155444566;  // 1.75 sin 60 degrees

ZVGPoint P(double x, double y) {
    return ZVGPoint::FromDoubles(x, y, 0);
}

void Circle(ZVGraphicsDB& db, double cx, double cy, double r) {
    db.InsertCircle(P(cx + r, cy), P(cx, cy + r), P(cx - r, cy));
}

void Draw(ZVGraphicsDB& db, ZVDatumTargetSymbols::Variant v) {
    using namespace ZVDatumTargetSymbols;
    Circle(db, 0, 0, kRadius);
    const bool left = v == Left || v == OutsideLeft, right = v == Right || v == OutsideRight;
    if (right) {
        db.InsertLine(P(3.5, 0), P(kTouchX, kTouchY));
        db.InsertLine(P(3.5, 0), P(kTouchX, -kTouchY));
        // The dividing line runs from the far side of the circle to 0.5 beyond the tip at 3.5.
        db.InsertLine(P(-kRadius, 0), P(4, 0));
    } else if (left) {
        db.InsertLine(P(-3.5, 0), P(-kTouchX, -kTouchY));
        db.InsertLine(P(-3.5, 0), P(-kTouchX, kTouchY));
        db.InsertLine(P(-4, 0), P(kRadius, 0));
    } else {
        db.InsertLine(P(kRadius, 0), P(-kRadius, 0));
    }
    if (v == Outside || v == OutsideLeft || v == OutsideRight) {
        // The leader starts at the centre of the dot drawn next.
        db.InsertPolyline({P(0, 0.875), P(0.875, 2.625), P(1.375, 2.625)});
        Circle(db, 0, 0.875, 0.125);
    }
}

}  // namespace

const char* ZVDatumTargetSymbols::Segment(Variant variant) {
    static const char* const kNames[Count] = {
        "?Include Library/DatumTargetSymb",
        "?Include Library/DatumTargetLeftSymb",
        "?Include Library/DatumTargetRightSymb",
        "?Include Library/DatumTargetOutsideSymb",
        "?Include Library/DatumTargetOutsideLeftSymb",
        "?Include Library/DatumTargetOutsideRightSymb",
    };
    // A value outside the table, Count included, falls back to the plain symbol.
    return variant >= 0 && variant < Count ? kNames[variant] : kNames[Plain];
}

void ZVDatumTargetSymbols::Build(ZVGraphicsDB& db) {
    for (int v = 0; v < Count; ++v) {
        ZVOpenSegment seg(Segment(static_cast<Variant>(v)));
        // Drawing again would add a second copy of the geometry.
        if (!db.ShowContents(seg.Key(), "geometry").empty()) continue;
        Draw(db, static_cast<Variant>(v));
    }
}
