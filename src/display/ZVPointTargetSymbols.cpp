/*
 * Draws three flat target symbols into library segments that other drawings include. Build goes
 * through the kinds, making sure of the alias, opening the segment and calling Draw only where
 * there is no geometry yet. Draw puts filled areas together from Band polygons and adds outlines
 * and diameters as lines.
 */
#include "display/ZVPointTargetSymbols.h"

#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kSteps = 48;  // polygon sides of a full circle
constexpr double kOuter = 0.5, kInner = 0.25;

ZVGPoint At(double r, double a) {
    return ZVGPoint::FromDoubles(r * std::cos(a), r * std::sin(a), 0);
}

// The region between two radii over an angle range, as a polygon; an inner radius of 0 gives a sector.
std::vector<ZVGPoint> Band(double inner, double outer, double from, double to) {
    std::vector<ZVGPoint> out;
    // The step count follows the share of a full turn: a quarter needs 48 / 4 = 12. ceil takes up
    // fractions, and the minimum of 2 keeps a very narrow band from losing its curve.
    const int steps = std::max(2, static_cast<int>(std::ceil(kSteps * (to - from) / (2 * std::numbers::pi))));
    for (int i = 0; i <= steps; ++i) out.push_back(At(outer, from + (to - from) * i / steps));
    if (inner <= 0) {
        out.push_back(ZVGPoint(0, 0, 0));
    } else {
        // The inner arc runs backwards, so the outline goes round the band without crossing
        // itself.
        for (int i = steps; i >= 0; --i) out.push_back(At(inner, from + (to - from) * i / steps));
    }
    return out;
}

// A circle as a closed line (a circle primitive would be a filled face).
void CircleOutline(ZVGraphicsDB& db, double r) {
    std::vector<ZVGPoint> points;
    // The last step returns to the starting angle, which closes the line with 49 points.
    for (int i = 0; i <= kSteps; ++i) points.push_back(At(r, 2 * std::numbers::pi * i / kSteps));
    db.InsertPolyline(points);
}

// The kind is the index into the name and path arrays of Build, so the cases must keep their
// order.
void Draw(ZVGraphicsDB& db, int kind) {
    constexpr double q = std::numbers::pi / 2;
    db.SetVisibility("faces = on, edges = on");
    switch (kind) {
        case 0:
            db.InsertPolygon(Band(0, kOuter, 0, 4 * q));
            break;
        case 1:
            // The quarters lie opposite each other: 0 to 90 and 180 to 270 degrees.
            db.InsertPolygon(Band(kInner, kOuter, 0, q));
            db.InsertPolygon(Band(kInner, kOuter, 2 * q, 3 * q));
            CircleOutline(db, kOuter);
            CircleOutline(db, kInner);
            break;
        default:
            db.InsertPolygon(Band(0, kOuter, 0, q));
            db.InsertPolygon(Band(0, kOuter, 2 * q, 3 * q));
            CircleOutline(db, kOuter);
            db.InsertLine(-kOuter, 0, 0, kOuter, 0, 0);
            db.InsertLine(0, -kOuter, 0, 0, kOuter, 0);
            break;
    }
}

}  // namespace

void ZVPointTargetSymbols::Build(ZVGraphicsDB& db) {
    const char* const names[] = {"?PointTargetSolid", "?PointTargetQuadRing", "?PointTargetQuad"};
    const char* const paths[] = {"/include library/PointTargetSolidSymb",
                                 "/include library/PointTargetQuadRingSymb",
                                 "/include library/PointTargetQuadSymb"};
    for (int kind = 0; kind < 3; ++kind) {
        if (!db.ShowAlias(names[kind])) db.DefineAlias(names[kind], paths[kind]);
        ZVOpenSegment seg(names[kind]);
        // Skips a symbol drawn earlier; the guard still closes the segment on continue.
        if (!db.ShowContents(seg.Key(), "geometry").empty()) continue;
        Draw(db, kind);
    }
}
