/*
 * Works out the geometry of a chain's sideways copy from plain coordinates, with no model access
 * and no state kept between calls. Elements are oriented first, so that the corner functions can
 * take the end of one and the start of the next as the two sides of a corner. JoinCorner hands two
 * segments to JoinLineCorner and intersects the other pairs as whole lines and circles. Both then
 * either report a trim point or fall back on RoundOrChamfer. A LineCorner with none of its flags
 * set means that the corner stays open.
 */
#include "modify/ZVChainOffsetRules.h"

#include <algorithm>
#include <cmath>

namespace zv_chain_offset {

namespace {

// The size of the curvature term within the plane.
double Planar(const ZVCoord& v) {
    // z is left out because offsets move only within the plane, so bending along the normal must
    // not tighten the sampling.
    return std::hypot(v.x(), v.y());
}

}  // namespace

ZVCoord OffsetEnd(const ZVCoord& p, const ZVCoord& t, double e) {
    const double length = t.Magnitude();
    // Without this the division below would blow up on a degenerate tangent.
    if (length < kTiny) return p;
    // With t = (2, 0, 0) and e = 3 the shift is (0, -2, 0) * 1.5 = (0, -3, 0), to the right of
    // travel along x. A negative e goes to the left.
    return p + ZVCoord(t.y(), -t.x(), 0) * (e / length);
}

double OffsetArcRadius(const ZVCoord& centre, const ZVCoord& start, const ZVCoord& offsetStart) {
    const ZVCoord from = start - centre, to = offsetStart - centre;
    const double r = from.Magnitude(), offsetR = to.Magnitude();
    if (r < kTiny || offsetR < kTiny) return 0;
    // Unit directions are compared, so only the side of the centre matters and not the distance.
    // With the centre at 0 and the start at (5, 0), an offset start at (2, 0) gives 2, while (-1,
    // 0) points the other way and gives 0.
    return (from / r - to / offsetR).Magnitude() <= kTiny ? offsetR : 0;
}

// Only the first element needs to look ahead; each later one follows from the exit of the one
// before, so the flags must be settled in chain order. For (0,0)-(1,0) followed by (2,0)-(1,0) the
// squared distances are 4, 1, 1, 0: the first runs forwards, leaves at (1,0), and the second is
// reversed because its end lies there.
std::vector<bool> OrientChain(const std::vector<std::pair<ZVCoord, ZVCoord>>& ends) {
    std::vector<bool> reversed(ends.size(), false);
    if (ends.size() < 2) return reversed;
    const auto& [s0, e0] = ends[0];
    const auto& [s1, e1] = ends[1];
    const double d[4] = {(s0 - s1).MagnitudeSq(), (s0 - e1).MagnitudeSq(), (e0 - s1).MagnitudeSq(),
                         (e0 - e1).MagnitudeSq()};
    int nearest = 0;
    double best = 1e10;
    for (int i = 0; i < 4; ++i)
        if (d[i] < best) best = d[i], nearest = i;
    // Entries 0 and 1 of d measure from the first element's start, so the nearest being one of
    // them means the chain leaves through that start.
    reversed[0] = nearest < 2;
    for (std::size_t j = 1; j < ends.size(); ++j) {
        const ZVCoord& exit = reversed[j - 1] ? ends[j - 1].first : ends[j - 1].second;
        // The strict comparison keeps an element forwards when both its ends are equally near, as
        // with a closed element.
        reversed[j] = (exit - ends[j].second).MagnitudeSq() < (exit - ends[j].first).MagnitudeSq();
    }
    return reversed;
}

// Walks the parameter with a varying step, remembering the furthest parameter whose chord from the
// last sample is still flat enough, and emits it once a probe goes too far. The tolerance is
// measured on the source curve; only the emitted points are offset.
std::vector<ZVCoord> SampleOffset(const CurveEval& curve, double e, int n, double chordTolerance,
                                  bool closed) {
    std::vector<ZVCoord> samples;
    const CurvePoint first = curve(0.0);
    samples.push_back(OffsetEnd(first.point, first.first, e));

    const double h0 = 1.0 / (std::max(n, 1) * 1000.0);
    // A chord over a parameter span h departs from the curve by about h * h * |second| / 8, so the
    // span may reach sqrt(8 * tolerance / |second|). With tolerance 0.01 and |second| = 8 that is
    // sqrt(0.08 / 8) = 0.1.
    const double limit = 8 * chordTolerance;
    // m is the largest curvature term met since the last sample. The floor avoids dividing by zero
    // on a straight stretch.
    double m = std::max(Planar(first.second), kTiny);
    double step = h0, last = 0, base = 0;
    bool pending = false;
    double candidateT = 0;
    CurvePoint candidate = first;
    for (int pass = 0; base < 1 && pass < kMaxPasses; ++pass) {
        const double t = base + step;
        const CurvePoint c = curve(t > 1 ? t - 1 : t);
        m = std::max(m, Planar(c.second));
        if (t - last <= std::sqrt(limit / m)) {
            // Still within the tolerance: t is the furthest candidate so far; try further.
            candidateT = t;
            candidate = c;
            base = t + step;
            if (pending && step < h0) step *= 2;
            pending = true;
        } else if (pending) {
            // Too far: the last candidate is the next sample, and the search goes on from t.
            samples.push_back(OffsetEnd(candidate.point, candidate.first, e));
            last = candidateT;
            // The search restarts with the gap just found to be too wide, so the step adapts to
            // the local curvature. m starts afresh from this probe, since earlier bends no longer
            // affect the next chord.
            step = t - last;
            m = Planar(c.second);
            candidateT = t;
            candidate = c;
            pending = false;
            base = t;
        } else {
            // Nothing close enough yet: a shorter step, below the first one when it must, but
            // never below kMinStep (a tolerance that small for this curve ends the sampling).
            if (step <= kMinStep) break;
            step /= 2;
            base = last + step;
        }
    }
    if (!closed) {
        const CurvePoint end = curve(1.0);
        const ZVCoord offsetEnd = OffsetEnd(end.point, end.first, e);
        // The exact end replaces a sample that already lies on it. The start is kept even when the
        // end falls on it, hence the size check.
        if (samples.size() > 1 && (samples.back() - offsetEnd).Magnitude() < kTiny) samples.pop_back();
        samples.push_back(offsetEnd);
    }
    return samples;
}

std::vector<Segment> JoinLines(const std::vector<ElementEnds>& elements, bool closedChain) {
    std::vector<Segment> pairs;
    for (const ElementEnds& e : elements) {
        pairs.push_back({e.sourceEntry, e.offsetEntry});
        if (!e.single) pairs.push_back({e.sourceExit, e.offsetExit});
    }
    std::vector<Segment> lines;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // At a trimmed corner one element's exit and the next one's entry share an offset point,
        // so a closed square with four trimmed corners has 8 pairs but yields 4 lines.
        if (i > 0 && (pairs[i].to - pairs[i - 1].to).Magnitude() < kTiny) continue;
        if (closedChain && i > 0 && i + 1 == pairs.size() && (pairs[i].to - pairs[0].to).Magnitude() < kTiny)
            continue;
        lines.push_back(pairs[i]);
    }
    return lines;
}

std::vector<Segment> SampleLines(const std::vector<ZVCoord>& points, bool closed) {
    std::vector<Segment> lines;
    for (std::size_t i = 1; i < points.size(); ++i)
        if ((points[i] - points[i - 1]).Magnitude() >= kTiny) lines.push_back({points[i - 1], points[i]});
    // Two points already have their line, and closing them would only draw it again backwards.
    if (closed && points.size() > 2 && (points.back() - points.front()).Magnitude() >= kTiny)
        lines.push_back({points.back(), points.front()});
    return lines;
}

LineCorner JoinLineCorner(const Segment& previous, const Segment& next, const ZVCoord& corner,
                          int cornering) {
    LineCorner out;
    // The two lines crossing within the plane: previous.from + s u = next.from + t v.
    const ZVCoord u = previous.to - previous.from, v = next.to - next.from;
    const double det = u.x() * v.y() - u.y() * v.x();
    const double scale = std::max(u.Magnitude() * v.Magnitude(), kTiny);
    // det is the product of the lengths and the sine of the angle between the lines, so scaling
    // makes the parallel test independent of their size.
    bool crossing = std::abs(det) > 1e-12 * scale;
    double s = 0, t = 0;
    if (crossing) {
        const ZVCoord w = next.from - previous.from;
        // s and t are fractions along each line. For (0,0)-(10,0) and (12,3)-(12,13), det = 100, s
        // = 1.2 and t = -0.3: the lines meet at (12, 0) only when extended, so an arc or chamfer
        // is still possible there.
        s = (w.x() * v.y() - w.y() * v.x()) / det;
        t = (w.x() * u.y() - w.y() * u.x()) / det;
        crossing = std::isfinite(s) && std::isfinite(t);
    }
    const bool within = crossing && s >= 0 && s <= 1 && t >= 0 && t <= 1;
    if (cornering == TrimExtend || within) {
        if (crossing) {
            out.trimmed = true;
            out.point = previous.from + u * s;
        }
        return out;
    }
    return RoundOrChamfer(previous.to, next.from, corner, cornering);
}

LineCorner RoundOrChamfer(const ZVCoord& a, const ZVCoord& b, const ZVCoord& corner, int cornering) {
    LineCorner out;
    if (cornering == CornerArc) {
        const ZVCoord toA = a - corner, toB = b - corner;
        const double radius = toA.Magnitude();
        if (radius <= kTiny) return out;
        const ZVCoord x = toA / radius;
        // Removing the part of toB along x leaves y pointing towards b's side, so the sweep stays
        // below a half turn. With the corner at 0, a = (0, -2) and b = (2, 0), x is (0, -1), y is
        // (1, 0) and the sweep is 90 degrees.
        ZVCoord y = toB - x * toB.Dot(x);
        const double across = y.Magnitude();
        if (across > kTiny) {
            y /= across;
        } else {
            // b on the line through a: the arc turns in the construction plane (normal z).
            y = ZVCoord(0, 0, 1).Cross(x);
            if (y.Magnitude() <= kTiny) return out;
            y.Normalize();
        }
        const double sweep = std::atan2(toB.Dot(y), toB.Dot(x));
        constexpr double kMinAngle = 1e-5 * 3.14159265358979323846 / 180;
        if (sweep <= kMinAngle) return out;
        out.arc = true;
        out.centre = corner;
        out.xAxis = x;
        out.yAxis = y;
        out.radius = radius;
        out.sweep = sweep;
    } else if (cornering == Chamfer && (a - b).Magnitude() > kTiny) {
        out.chamfer = true;
        out.chamferFrom = a;
        out.chamferTo = b;
    }
    return out;
}

namespace {

double Wrap(double a) {
    constexpr double kTurn = 2 * 3.14159265358979323846;
    // fmod keeps the sign of its argument, so -90 degrees needs a full turn added to become 270.
    a = std::fmod(a, kTurn);
    return a < 0 ? a + kTurn : a;
}

// Where p lies along a shape, 0 at its start and 1 at its end in chain direction.
double Along(const CornerShape& shape, const ZVCoord& p) {
    if (!shape.arc) {
        const ZVCoord d = shape.ends.to - shape.ends.from;
        const double lengthSq = d.x() * d.x() + d.y() * d.y();
        // The value is not clamped: below 0 lies before the start and above 1 past the end, which
        // is what JoinCorner tests.
        return lengthSq > 0 ? ((p.x() - shape.ends.from.x()) * d.x() + (p.y() - shape.ends.from.y()) * d.y()) / lengthSq
                            : 0.0;
    }
    auto angle = [&shape](const ZVCoord& q) {
        return std::atan2(q.y() - shape.centre.y(), q.x() - shape.centre.x());
    };
    // The sign makes angles grow in the direction of travel. A clockwise arc from 90 to 0 degrees
    // then spans 90, not 270.
    const double sign = shape.ccw ? 1.0 : -1.0;
    const double total = Wrap(sign * (angle(shape.ends.to) - angle(shape.ends.from)));
    if (!(total > 0)) return 0.0;
    // The part of the circle outside the arc is split at its middle. On a 90 degree arc the split
    // is at 225, so 350 reads as -10 / 90 and 100 as 100 / 90.
    const double at = Wrap(sign * (angle(p) - angle(shape.ends.from)));
    // Just before the start reads as a little below 0, not as nearly a full turn on.
    return at > total && at > 0.5 * (total + 2 * 3.14159265358979323846) ? (at - 2 * 3.14159265358979323846) / total
                                                                          : at / total;
}

// The points where the whole line or circle of a and of b meet, in the plane.
std::vector<ZVCoord> Meetings(const CornerShape& a, const CornerShape& b, double z) {
    std::vector<ZVCoord> out;
    if (!a.arc && !b.arc) return out;
    if (a.arc && b.arc) {
        const double dx = b.centre.x() - a.centre.x(), dy = b.centre.y() - a.centre.y();
        const double d = std::hypot(dx, dy);
        // Circles about one centre, too far apart or one inside the other have no meeting; the
        // slack still admits circles that just touch.
        if (d < kTiny || d > a.radius + b.radius + kTiny || d < std::abs(a.radius - b.radius) - kTiny) return out;
        // Distance from a's centre to the chord shared by both circles. Radii of 5 with centres 6
        // apart give along = 3 and h = 4, so the meetings lie 4 to either side of the centre line.
        const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2 * d);
        const double h = std::sqrt(std::max(a.radius * a.radius - along * along, 0.0));
        const double ux = dx / d, uy = dy / d;
        const double mx = a.centre.x() + ux * along, my = a.centre.y() + uy * along;
        out.emplace_back(mx - uy * h, my + ux * h, z);
        if (h > kTiny) out.emplace_back(mx + uy * h, my - ux * h, z);
        return out;
    }
    const CornerShape& line = a.arc ? b : a;
    const CornerShape& circle = a.arc ? a : b;
    const double lx = line.ends.to.x() - line.ends.from.x(), ly = line.ends.to.y() - line.ends.from.y();
    const double length = std::hypot(lx, ly);
    if (length < kTiny) return out;
    const double ux = lx / length, uy = ly / length;
    // The foot of the perpendicular from the circle's centre, from which the meetings lie h either
    // way. For the x axis and a circle of radius 5 about (3, 4) the foot is (3, 0), the gap 4 and
    // h = 3, giving (0, 0) and (6, 0).
    const double along = (circle.centre.x() - line.ends.from.x()) * ux + (circle.centre.y() - line.ends.from.y()) * uy;
    const double fx = line.ends.from.x() + ux * along, fy = line.ends.from.y() + uy * along;
    const double gap = std::hypot(fx - circle.centre.x(), fy - circle.centre.y());
    if (gap > circle.radius + kTiny) return out;
    const double h = std::sqrt(std::max(circle.radius * circle.radius - gap * gap, 0.0));
    out.emplace_back(fx - ux * h, fy - uy * h, z);
    if (h > kTiny) out.emplace_back(fx + ux * h, fy + uy * h, z);
    return out;
}

}  // namespace

LineCorner JoinCorner(const CornerShape& previous, const CornerShape& next, const ZVCoord& corner, int cornering) {
    if (!previous.arc && !next.arc) return JoinLineCorner(previous.ends, next.ends, corner, cornering);
    const std::vector<ZVCoord> meetings = Meetings(previous, next, previous.ends.to.z());
    // Of two meetings, the one nearer the source corner.
    const ZVCoord* best = nullptr;
    for (const ZVCoord& m : meetings)
        if (!best || std::hypot(m.x() - corner.x(), m.y() - corner.y()) <
                         std::hypot(best->x() - corner.x(), best->y() - corner.y()))
            best = &m;
    // Rounding may put a meeting exactly on an end slightly outside 0 to 1, and it must still
    // count as within.
    constexpr double kSlack = 1e-9;
    const bool within = best && Along(previous, *best) >= -kSlack && Along(previous, *best) <= 1 + kSlack &&
                        Along(next, *best) >= -kSlack && Along(next, *best) <= 1 + kSlack;
    if (cornering == TrimExtend || within) {
        LineCorner out;
        if (best) {
            out.trimmed = true;
            out.point = *best;
        }
        return out;
    }
    return RoundOrChamfer(previous.ends.to, next.ends.from, corner, cornering);
}

}  // namespace zv_chain_offset
