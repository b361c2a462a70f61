/*
 * Composes boxes, circles, arrows and rectangles from the database's shell, circle, polyline and
 * text inserts. The arrow's rings of points come from PointsOnCircle and are joined by index into
 * one shell. Shapes go into the open segment, except that the arrow and the rectangle open a
 * segment first and give up when that fails.
 */
#include "platform/graphics/ZVGUtility.h"

#include "platform/graphics/ZVGOpenSegment.h"

#include <algorithm>
#include <cmath>

ZVGKey ZVGUtility::InsertBox(ZVGraphicsDB& db, const ZVGPoint& c1, const ZVGPoint& c2)
{
    // Sorting the corners keeps the faces below wound outwards whichever pair is given: (1, 0, 0)
    // and (0, 1, 1) become (0, 0, 0) and (1, 1, 1).
    const ZVGPoint lo{std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::min(c1.z, c2.z)};
    const ZVGPoint hi{std::max(c1.x, c2.x), std::max(c1.y, c2.y), std::max(c1.z, c2.z)};
    const std::vector<ZVGPoint> pts = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Outward-facing quadrilaterals.
    const std::vector<int> faces = {4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 1, 5, 4,
                                    4, 1, 2, 6, 5, 4, 2, 3, 7, 6, 4, 3, 0, 4, 7};
    return db.InsertShell(pts, faces);
}

std::optional<ZVGPoint> ZVGUtility::PointOnCircle(const ZVGPoint& c, float r, int plane, double a)
{
    const float ca = static_cast<float>(r * std::cos(a)), sa = static_cast<float>(r * std::sin(a));
    switch (plane) {
    case 0: return ZVGPoint{c.x + ca, c.y + sa, c.z};
    case 1: return ZVGPoint{c.x + ca, c.y, c.z + sa};
    case 2: return ZVGPoint{c.x, c.y + ca, c.z + sa};
    default: return std::nullopt;
    }
}

// Starts at angle 0 and stops one step short of closing: four points lie at 0, 90, 180 and 270
// degrees. Empty for a bad plane or a count below one.
std::vector<ZVGPoint> ZVGUtility::PointsOnCircle(const ZVGPoint& c, float r, int plane, int count)
{
    std::vector<ZVGPoint> out;
    const double step = 2.0 * std::acos(-1.0) / std::max(1, count);
    for (int i = 0; i < count; ++i)
        if (const std::optional<ZVGPoint> p = PointOnCircle(c, r, plane, i * step)) out.push_back(*p);
    return out;
}

ZVGKey ZVGUtility::CreateAxisCircle(ZVGraphicsDB& db, const ZVGPoint& centre, float radius, int plane)
{
    // The plane is checked before p[0] to p[2] are read, as a bad one gives no points.
    if (std::fabs(radius) <= 4.440892e-16 || plane < 0 || plane > 2) return kZVGFailed;
    db.SetVisibility("faces=off");
    const std::vector<ZVGPoint> p = PointsOnCircle(centre, radius, plane, 3);
    return db.InsertCircle(p[0], p[1], p[2]);
}

ZVGKey ZVGUtility::InsertArrow(ZVGraphicsDB& db, float stickLength, float tipLength, float stickRadius, float tipRadius,
                               std::string_view label, std::string_view color, int sides, float taper)
{
    ZVGOpenSegment seg(db, "");
    if (seg.Key() == kZVGFailed) return kZVGFailed;
    if (!color.empty()) db.SetColor(color);
    const int n = std::max(3, sides);
    std::vector<ZVGPoint> pts;
    const ZVGPoint base{0, 0, 0}, top{0, stickLength, 0};
    for (const ZVGPoint& p : PointsOnCircle(base, stickRadius - taper, 1, n)) pts.push_back(p);
    for (const ZVGPoint& p : PointsOnCircle(top, stickRadius, 1, n)) pts.push_back(p);
    for (const ZVGPoint& p : PointsOnCircle(top, tipRadius, 1, n)) pts.push_back(p);
    pts.push_back({0, stickLength + tipLength, 0});
    pts.push_back(base);
    // Rings of n points come first: base at 0, stick top at n, cone base at 2n. With three sides
    // the tip is 9 and the base's centre 10.
    const int tip = 3 * n, bottom = 3 * n + 1;
    std::vector<int> faces;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        faces.insert(faces.end(), {4, i, j, n + j, n + i});                // stick
        faces.insert(faces.end(), {4, n + i, n + j, 2 * n + j, 2 * n + i});  // collar
        faces.insert(faces.end(), {3, 2 * n + i, 2 * n + j, tip});          // cone
        faces.insert(faces.end(), {3, bottom, j, i});                       // base
    }
    db.InsertShell(pts, faces);
    if (!label.empty()) {
        db.SetTextFont("name=stroked, size=0.2oru, transforms=character position only");
        db.SetColorByIndex("text", 65);
        db.InsertText({0, stickLength + tipLength + 0.1f, 0}, label);
    }
    return seg.Key();
}

ZVGKey ZVGUtility::InsertRectangle(ZVGraphicsDB& db, std::string_view segment, float x1, float y1, float x2, float y2)
{
    ZVGOpenSegment seg(db, segment);
    if (seg.Key() == kZVGFailed) return kZVGFailed;
    // The first corner is repeated because a polyline does not close itself.
    return db.InsertPolyline({{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}, {x1, y1, 0}});
}
