/*
 * Computes the placement of a print from its arguments alone, with no state between calls. The
 * paper's size over the model, from PaperField, is the field that Place lays around a point and
 * that Finish turns into device scale and offsets. PlaceTarget uses Place too, in the camera's
 * screen axes, and carries the result back into the world. Place moves the centre it is given, and
 * Finish measures the window against that centre, so the two must belong together. In the
 * rectangles y grows upwards.
 */
#include "app/views/ZVPrintPlacement.h"

#include <algorithm>
#include <cmath>

namespace {
// Serves as the smallest size that counts as displayed and as the shortest vector that still has a
// direction.
constexpr double kNothing = 1e-8;
}  // namespace

ZVPrintPlacement::Area ZVPrintPlacement::PrintedArea(const Rect& window, const Point& extentsCentre,
                                                     double extentsWidth, double extentsHeight) {
    Rect r{extentsCentre.x - extentsWidth / 2, extentsCentre.y - extentsHeight / 2,
           extentsCentre.x + extentsWidth / 2, extentsCentre.y + extentsHeight / 2};
    r.left = std::max(r.left, window.left);
    r.bottom = std::max(r.bottom, window.bottom);
    r.right = std::min(r.right, window.right);
    r.top = std::min(r.top, window.top);
    double w = r.right - r.left, h = r.top - r.bottom;
    if (!(w >= kNothing) && !(h >= kNothing)) {
        r = window;
        w = r.right - r.left;
        h = r.top - r.bottom;
    }
    // Extents beside the window on one axis give a negative size: 20..30 clipped to 0..10 is 10 -
    // 20 = -10, which is returned as 0.
    return {{(r.left + r.right) / 2, (r.bottom + r.top) / 2}, std::max(w, 0.0), std::max(h, 0.0)};
}

ZVPrintPlacement::Point ZVPrintPlacement::PaperField(double scale, double paperWidthInches,
                                                     double paperHeightInches, double unitsPerInch) {
    // At scale 0.5 with 25.4 units to the inch, 11 inches of paper cover 11 / 0.5 * 25.4 = 558.8
    // units. The scale must not be 0.
    return {paperWidthInches / scale * unitsPerInch, paperHeightInches / scale * unitsPerInch};
}

namespace {
using Vec = ZVPrintPlacement::Vec;
Vec Minus(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// On failure v stays as it was. The negated test also refuses a length that is NaN.
bool Normalise(Vec& v) {
    const double l = std::sqrt(Dot(v, v));
    if (!(l > kNothing) || !std::isfinite(l)) return false;
    v = {v.x / l, v.y / l, v.z / l};
    return true;
}
}  // namespace

ZVPrintPlacement::Vec ZVPrintPlacement::PlaceTarget(const Vec& target, const Vec& position, const Vec& up,
                                                    const Point& field, const std::optional<Vec>& picked,
                                                    int anchor) {
    if (!picked) return target;
    Vec sight = Minus(target, position);
    if (!Normalise(sight)) return target;
    // The screen's right and up: the camera's up made square to the line of sight.
    Vec right = Cross(sight, up);
    // Fails when up runs along the line of sight, as the cross product is then zero.
    if (!Normalise(right)) return target;
    Vec screenUp = Cross(right, sight);
    if (!Normalise(screenUp)) return target;
    const Vec d = Minus(*picked, target);
    // The picked point is measured from the target, so the centre starts at zero and comes back as
    // the shift itself. With a 10 by 8 field, anchor 0 and the target picked, it is (5, -4): 5
    // right and 4 down.
    Point centre{0, 0};
    (void)Place(centre, field, Point{Dot(d, right), Dot(d, screenUp)}, anchor);
    return {target.x + centre.x * right.x + centre.y * screenUp.x,
            target.y + centre.x * right.y + centre.y * screenUp.y,
            target.z + centre.x * right.z + centre.y * screenUp.z};
}

ZVPrintPlacement::Rect ZVPrintPlacement::Place(Point& centre, const Point& field,
                                               const std::optional<Point>& picked, int anchor) {
    const double pw = field.x, ph = field.y;
    if (!picked) return {centre.x - pw / 2, centre.y - ph / 2, centre.x + pw / 2, centre.y + ph / 2};
    const Point p = *picked;
    Rect r;
    // The remainder is the column and the quotient the row: anchor 5 gives column 2 and row 1, the
    // middle of the right edge.
    switch (anchor % 3) {
        case 1:
            r.left = p.x - pw / 2, r.right = p.x + pw / 2, centre.x = p.x;
            break;
        case 2:
            r.left = p.x - pw, r.right = p.x, centre.x = p.x - pw / 2;
            break;
        default:
            r.left = p.x, r.right = p.x + pw, centre.x = p.x + pw / 2;
            break;
    }
    switch (anchor / 3) {
        case 0:
            r.bottom = p.y - ph, r.top = p.y, centre.y = p.y - ph / 2;
            break;
        case 2:
            r.bottom = p.y, r.top = p.y + ph, centre.y = p.y + ph / 2;
            break;
        default:
            r.bottom = p.y - ph / 2, r.top = p.y + ph / 2, centre.y = p.y;
            break;
    }
    return r;
}

ZVPrintPlacement::Result ZVPrintPlacement::Finish(Rect w, const Rect& view, const Point& centre, Point field,
                                                  const Paper& paper, double u) {
    Result out;
    // Kept apart from field, which is enlarged further down; scale and offsets must use the size
    // before that.
    const double pw = field.x, ph = field.y;
    w.left = std::max(w.left, view.left);
    w.bottom = std::max(w.bottom, view.bottom);
    w.right = std::min(w.right, view.right);
    w.top = std::min(w.top, view.top);
    const double ox = paper.offsetXInches / paper.scale * u, oy = paper.offsetYInches / paper.scale * u;
    // The target moves against the offsets, so the model moves with them on the paper.
    out.targetShift = {-ox, -oy};
    const Point target{centre.x - ox, centre.y - oy};
    w.left = std::max(w.left, target.x - pw / 2);
    w.bottom = std::max(w.bottom, target.y - ph / 2);
    w.right = std::min(w.right, target.x + pw / 2);
    w.top = std::min(w.top, target.y + ph / 2);
    out.scaleX = paper.pixelsWide / pw;
    // Negative because device y runs against the y of the view.
    out.scaleY = -(paper.pixelsHigh / ph);
    // The distance from the paper's left edge to the window's, or 0 if the window starts further
    // left, plus the print offset.
    const double mx = std::max(w.left - (centre.x - pw / 2), 0.0) + ox;
    const double my = std::max(w.bottom - (centre.y - ph / 2), 0.0) + oy;
    // Chosen so that scaleX * x + offsetX puts the window's left edge at scaleX * mx. With scale
    // 10, w.left 20 and mx 10 the offset is -100, and x = 20 lands on pixel 100.
    out.offsetX = out.scaleX * (mx - w.left);
    out.offsetY = (my - w.bottom) * out.scaleY;
    out.window = w;
    out.sizeCmX = paper.widthInches * 2.54;
    out.sizeCmY = paper.heightInches * 2.54;
    // The size and the field grow by the same factor, while the pixel scale above stays
    // uncalibrated.
    if (paper.calibrationX != 1.0) out.sizeCmX *= paper.calibrationX, field.x *= paper.calibrationX;
    if (paper.calibrationY != 1.0) out.sizeCmY *= paper.calibrationY, field.y *= paper.calibrationY;
    if (paper.fitted && paper.dpi > 0) {
        // Two printer pixels in document units: at 600 dpi and 25.4 units to the inch about 0.085.
        field.x += 2 / paper.dpi * u;
        field.y += 2 / paper.dpi * u;
    }
    out.field = field;
    return out;
}
