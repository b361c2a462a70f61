/*
 * Approximates a helix by a spline fitted through evenly spaced helix points. Build reduces the
 * arguments to a Helix in the axis frame; Make fits the points from At and doubles the span count
 * until Deviation is within the tolerance. Deviation calls Build again with the same arguments, so
 * the check measures the very helix the points came from.
 */
#include "xform/ZVHelixSpline.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/g_array.h"
#include "xform/ZVXFormMatrices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstSpans = 8, kMostSpans = 4096;

struct Helix {
    ZVMatrix frame;  // origin p0, Z along the axis
    double radius = 0, angle0 = 0, z0 = 0, turn = 0, rise = 0;

    // The helix point at u in [0, 1].
    ZVCoord At(double u) const {
        const double a = angle0 + u * turn;
        ZVCoord p(radius * std::cos(a), radius * std::sin(a), z0 + u * rise);
        frame.Multiply(p);
        return p;
    }
};

bool Build(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& start, double fraction, double advance,
           Helix& h) {
    if (ZVXFormMatrices::AxisFrame(p0, p1, h.frame) != 0) return false;
    ZVMatrix back = h.frame;
    back.Invert();
    ZVCoord local = start;
    back.Multiply(local);
    h.radius = std::hypot(local.x(), local.y());
    h.angle0 = std::atan2(local.y(), local.x());
    h.z0 = local.z();
    h.turn = 2 * ZVMath::PI * fraction;
    h.rise = advance;
    // Off divides by turn, so a turn near zero must not get through, and a start almost on the
    // axis has no usable angle0. A false return can leave h partly filled.
    return h.radius >= 1e-8 && std::isfinite(h.turn) && std::fabs(h.turn) > 1e-12 && std::isfinite(h.rise);
}

// The distance of p from the helix, near the helix parameter u.
double Off(const Helix& h, const ZVCoord& p, double u) {
    ZVMatrix back = h.frame;
    back.Invert();
    ZVCoord local = p;
    back.Multiply(local);
    // The angle of p, unwrapped next to the expected one.
    const double expected = h.angle0 + u * h.turn;
    double a = std::atan2(local.y(), local.x());
    // atan2 gives at most pi, so whole turns are added back: with 7.0 expected and a = 0.7,
    // round(6.3 / 6.283) is 1 and a becomes 6.983.
    a += 2 * ZVMath::PI * std::round((expected - a) / (2 * ZVMath::PI));
    // The height is compared at the angle of p, not at u, so a spline point that merely runs ahead
    // along the helix counts as no error.
    const double along = h.z0 + (a - h.angle0) / h.turn * h.rise;
    return std::hypot(std::hypot(local.x(), local.y()) - h.radius, local.z() - along);
}

}  // namespace

double ZVHelixSpline::Deviation(const ZVEntity& spline, const ZVCoord& p0, const ZVCoord& p1,
                                const ZVCoord& start, double fraction, double advance, int spans) {
    Helix h;
    if (!Build(p0, p1, start, fraction, advance, h) || spans < 1) return HUGE_VAL;
    double worst = 0;
    const int samples = 8 * spans;
    for (int k = 0; k <= samples; ++k) {
        const double u = static_cast<double>(k) / samples;
        ZVCoord p;
        if (spline.Evaluate(false, false, 1, u, nullptr, &p) != 0) return HUGE_VAL;
        worst = std::max(worst, Off(h, p, u));
    }
    return worst;
}

int ZVHelixSpline::Make(ZVPartDoc* doc, double tolerance, double advance, double /*pitch*/, double fraction,
                        int /*mode*/, const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& start,
                        int /*flags*/, ZVEntity*& result) {
    result = nullptr;
    Helix h;
    if (!doc || !(tolerance > 0) || !Build(p0, p1, start, fraction, advance, h)) return 29;
    // Spans of at most a quarter turn to start with, doubled until the spline is close enough.
    int spans = std::max(kFirstSpans, static_cast<int>(std::ceil(std::fabs(h.turn) / (ZVMath::PI / 2))));
    // The cap need not be hit exactly: a turn of 10 quarter turns tries 10, 20 and so on up to
    // 2560, since 5120 is above it.
    for (; spans <= kMostSpans; spans *= 2) {
        g_array<ZVCoord> fits;
        for (int k = 0; k <= spans; ++k) fits.push_back(h.At(static_cast<double>(k) / spans));
        auto* spline = doc->GetGDoc().create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), fits, nullptr, nullptr);
        if (!spline) return 29;
        if (Deviation(*spline, p0, p1, start, fraction, advance, spans) <= tolerance) {
            result = spline;
            return 0;
        }
        g_forget(spline);
    }
    return 29;
}
