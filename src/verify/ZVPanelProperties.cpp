/*
 * Measures a planar profile of curves by slicing it, in view coordinates, into strips of equal
 * width. PlanPanels turns the entered width into a strip count and width, and the width goes into
 * the record's constructor. ComputePanels then steps across the profile: AddStripIntersections
 * fills the record's crossings for the current strip, and AddStripPanels pairs them into
 * rectangles, adds these up and optionally draws them. The record carries the running sums, so
 * each run needs a fresh one. SumCurveLengths stands apart and only totals curve lengths.
 */
#include "verify/ZVPanelProperties.h"

#include "app/commands/ZVTempDisplay.h"
#include "entities/object/ZVEntity.h"

#include <algorithm>
#include <cmath>

namespace {

// A panel corner that cannot be drawn goes to the origin.
constexpr double kFloatMax = 3.4028235e38;
// The panels' look: dashed, width 1, colour 68.
constexpr unsigned char kPanelStyle = 1;
constexpr int kPanelColour = 68;

ZVMatrix Inverse(const ZVMatrix& m) {
    ZVMatrix inverse = m;
    inverse.Invert();
    return inverse;
}

}  // namespace

// Strips are placed by their centre lines, so the first lies half a width in from the low edge:
// with low x 0 and width 2.5 the centres are 1.25, 3.75 and so on.
ZVPanelProperties::ZVPanelProperties(const ZVCoord& low_, const ZVCoord& high_, const ZVMatrix& view_,
                                     double width_, const ZVCoord& reference_, bool secondMoment_)
    : secondMoment(secondMoment_),
      low(low_),
      high(high_),
      reference(reference_),
      view(view_),
      firstX(low_.x() + width_ / 2),
      lastX(high_.x()),
      width(width_) {
    // The reference comes in world coordinates while the crossings are in view coordinates, so a
    // copy goes through the inverse view. In first-moment mode sx and sy stay 0, ready to be
    // summed into.
    if (secondMoment) {
        ZVCoord r = reference;
        Inverse(view).Multiply(r);
        sx = r.x();
        sy = r.y();
    }
}

namespace ZVPanelRules {

WidthCheck PlanPanels(double profileWidth, double entered, Plan& plan) {
    if (!(entered >= kMinWidth)) return WidthCheck::TooSmall;  // also refuses NaN
    if (entered > profileWidth) return WidthCheck::TooWide;
    // The extra panel makes the width smaller than the one entered: a profile 10 wide with 3
    // entered gives floor(3.33) + 1 = 4 panels just under 2.5 wide.
    plan.count = static_cast<int>(std::floor(profileWidth / entered)) + 1;
    plan.width =
        profileWidth > kMinWidth ? (profileWidth - kMinWidth) / plan.count : profileWidth / plan.count;
    return WidthCheck::Ok;
}

void SumCurveLengths(const std::vector<ZVEntity*>& curves, double& planeLength, double& length,
                     const ZVMatrix* plane) {
    planeLength = length = 0.0;
    for (const ZVEntity* e : curves) {
        if (!e || e->SegmentCount() == 0) continue;
        // Seen in the plane: the curve's speed flattened into it.
        double l = 0.0;
        if (e->Length(1, 0.0, e->SegmentCount(), 1.0, l, plane, nullptr) == 0) planeLength += std::fabs(l);
        l = 0.0;
        if (e->Length(l, nullptr) == 0) length += l;
    }
}

bool AddStripIntersections(const ZVEntity& curve, const ZVMatrix& strip, ZVPanelProperties& record) {
    std::vector<ZVCoord> points;
    std::vector<int> segments;
    std::vector<double> params;
    if (curve.IntersectPlane(strip, true, points, segments, params, nullptr) != 0 || points.empty())
        return false;
    const ZVMatrix toView = Inverse(record.view);
    std::vector<ZVCoord>& set = record.crossings;
    // Taken by value, because Multiply changes the point in place.
    for (ZVCoord p : points) {
        toView.Multiply(p);
        const auto at = std::lower_bound(set.begin(), set.end(), p,
                                         [](const ZVCoord& a, const ZVCoord& b) { return a.y() < b.y(); });
        // Only an exactly equal y counts as a duplicate. Two curves meeting at a shared end would
        // otherwise count twice there and upset the pairing.
        if (at != set.end() && at->y() == p.y()) continue;  // a crossing at that height is there
        set.insert(at, p);
    }
    // True even when each point was a duplicate, since the curve was still crossed and
    // ComputePanels must not take it for passed.
    return true;
}

void AddStripPanels(ZVPanelProperties& r, ZVTempPolylineArray* panels) {
    const double g = r.width, h = g / 2;
    // Crossings pair up from the bottom: heights 1, 3, 5 and 6 give panels from 1 to 3 and from 5
    // to 6, and the gap between is a hole.
    for (std::size_t k = 0; k + 1 < r.crossings.size(); k += 2) {
        const double x = r.crossings[k].x(), yl = r.crossings[k].y(), yh = r.crossings[k + 1].y();
        const double xl = x - h, xr = x + h;
        if (panels) {
            std::vector<ZVCoord> outline = {{xl, yl, 0}, {xl, yh, 0}, {xr, yh, 0}, {xr, yl, 0}, {xl, yl, 0}};
            for (ZVCoord& p : outline) {
                r.view.Multiply(p);
                // The negated comparison also catches NaN. This affects only the drawing; the sums
                // below use the view coordinates.
                if (!(p.Magnitude() <= kFloatMax)) p = ZVCoord(0, 0, 0);
            }
            panels->Push(outline, kPanelStyle, kPanelColour, 1, true, 0);
        }
        // For a panel with x from 1 to 3 and y from 0 to 2, area grows by 4, sx by 8 and sy by 4,
        // which gives the centroid (2, 1) after the division.
        if (!r.secondMoment) {
            r.area += g * (yh - yl);
            r.sx += 0.5 * (xr * xr - xl * xl) * (yh - yl);
            r.sy += 0.5 * g * (yh * yh - yl * yl);
        } else {
            const double rx = r.sx, ry = r.sy;
            // The cubes are subtracted low minus high, hence fabs. The same panel about the origin
            // gives iy = 26 * 2 / 3 = 17.33 and ix = 2 * 8 / 3 = 5.33.
            const double iy = std::fabs((std::pow(xl - rx, 3) - std::pow(xr - rx, 3)) * (yh - yl) / 3);
            const double ix = std::fabs(g * (std::pow(yl - ry, 3) - std::pow(yh - ry, 3)) / 3);
            r.iy += iy;
            r.ix += ix;
            r.polar += iy + ix;
        }
    }
}

int ComputePanels(const std::vector<ZVEntity*>& curves, ZVPanelProperties& record,
                  ZVTempPolylineArray* panels) {
    // Whether each curve has been crossed, and whether the strips have passed it: as many as the
    // selection holds.
    std::vector<bool> hit(curves.size(), false), done(curves.size(), false);
    ZVCoord axis(1, 0, 0);
    // The view's x direction in world coordinates is the normal of the strip planes; as a
    // direction it is turned but not shifted.
    record.view.VectorMultiply(axis);
    int strips = 0;
    for (int i = 0;; ++i) {
        const double x = record.firstX + i * record.width;
        // A width that is zero, negative or NaN ends the loop at once; with zero, x would never
        // get past lastX.
        if (x > record.lastX || !(record.width > 0.0)) break;
        ZVCoord origin(x, 0, 0);
        record.view.Multiply(origin);
        ZVMatrix strip;
        if (strip.PlaneMatrix(axis, origin) != 0) return 0;
        record.crossings.clear();
        for (std::size_t k = 0; k < curves.size(); ++k) {
            if (done[k] || !curves[k]) continue;
            if (AddStripIntersections(*curves[k], strip, record))
                hit[k] = true;
            else if (hit[k])
                done[k] = true;
        }
        // Pairing needs an even count. The sums and drawn panels of earlier strips stay behind, so
        // a result of 0 means the record must not be used.
        if (record.crossings.size() % 2 != 0) return 0;
        AddStripPanels(record, panels);
        ++strips;
    }
    // A tiny or zero area skips the division, and sx and sy then remain plain sums.
    if (!record.secondMoment && record.area > kMinWidth) {
        record.sx /= record.area;
        record.sy /= record.area;
    }
    return strips;
}

}  // namespace ZVPanelRules
