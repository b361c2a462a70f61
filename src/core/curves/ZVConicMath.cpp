/*
 * Converts between two descriptions of a plane conic: the six-coefficient implicit equation and
 * rational quadratic pieces with a parameter u from 0 to 1. The constructions from points and
 * tangents blend two line-pair equations into one implicit equation. NormalizeConic classifies
 * such an equation and yields the angle, centre and rotated coefficients from which the generators
 * build pieces. Evaluate reads stored pieces, and PieceImplicit leads from a piece back to an
 * equation. The members are static and share no state, so a caller carries the intermediate values
 * from one step to the next.
 */
#include "core/curves/ZVConicMath.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
// Compared with rotated coefficients only after NormalizeConic has scaled the equation, so the
// limit is relative to its largest coefficient.
constexpr double kPresent = 1e-12;

// a*x + b*y + c = 0 through p and q.
struct Line {
    double a, b, c;
};

Line LineThrough(const ZVCoord& p, const ZVCoord& q) {
    const double a = q.y() - p.y();
    const double b = p.x() - q.x();
    return {a, b, -(a * p.x() + b * p.y())};
}

// Multiplies the two line equations into A to F, so the product is zero exactly on either line.
// The lines x = 0 and y = 0 give B = 1 and zeros elsewhere, which is x*y = 0.
std::vector<double> LinePair(const Line& l1, const Line& l2) {
    return {l1.a * l2.a,
            l1.a * l2.b + l1.b * l2.a,
            l1.b * l2.b,
            l1.a * l2.c + l1.c * l2.a,
            l1.b * l2.c + l1.c * l2.b,
            l1.c * l2.c};
}

// The member (1 - k)*k1 + k*k2 of the pencil with the given condition values g1, g2 (k = g1 / (g1 - g2)).
int PencilMember(const std::vector<double>& k1, const std::vector<double>& k2, double g1, double g2,
                 std::vector<double>& implicit) {
    // The condition is linear in the coefficients, so this k makes the blend meet it: g1 = 3 and
    // g2 = -1 give k = 0.75, and 0.25*3 - 0.75*1 = 0. Equal values leave no usable k.
    if (ZVMath::DivideDoubles(g1, g1 - g2)) return kZVInvalid;
    const double k = g1 / (g1 - g2);
    implicit.resize(6);
    for (int i = 0; i < 6; ++i) implicit[i] = (1 - k) * k1[i] + k * k2[i];
    return 0;
}

// Tangent direction of the conic at p, from its gradient.
ZVCoord TangentAt(const std::vector<double>& q, const ZVCoord& p) {
    // The gradient turned by 90 degrees. It is zero where the gradient vanishes, as at the centre
    // of a conic or the crossing of a line pair, so TangentsMeet tests for that before
    // intersecting.
    return {-(q[1] * p.x() + 2 * q[2] * p.y() + q[4]), 2 * q[0] * p.x() + q[1] * p.y() + q[3], 0};
}

int TangentsMeet(const std::vector<double>& q, const ZVCoord& p0, const ZVCoord& p1, ZVCoord& apex) {
    const ZVCoord t0 = TangentAt(q, p0);
    const ZVCoord t1 = TangentAt(q, p1);
    if (t0.MagnitudeSq() == 0 || t1.MagnitudeSq() == 0) return -1;
    return ZVMath::Intersect(p0, p0 + t0, p1, p1 + t1, apex, nullptr, nullptr, nullptr) == 0 ? 0 : -1;
}

// Rotates by the angle whose sine is s and cosine is k. Passing -S instead of S undoes the turn,
// which is how points enter the conic's own axes.
ZVCoord Turn(const ZVCoord& p, double s, double k) { return {k * p.x() - s * p.y(), s * p.x() + k * p.y(), 0}; }

// Expands (1-u)^2*q0 + 2u(1-u)*w*t + u^2*q1 into powers of u, highest first. The end weights are 1
// and the middle one is w, so the weights become 2-2w, 2w-2 and 1.
void WriteBezierPiece(const ZVCoord& q0, const ZVCoord& t, const ZVCoord& q1, double w, double out[9]) {
    out[0] = q0.x() - 2 * w * t.x() + q1.x();
    out[1] = 2 * w * t.x() - 2 * q0.x();
    out[2] = q0.x();
    out[3] = q0.y() - 2 * w * t.y() + q1.y();
    out[4] = 2 * w * t.y() - 2 * q0.y();
    out[5] = q0.y();
    out[6] = 2 - 2 * w;
    out[7] = 2 * w - 2;
    out[8] = 1;
}

}  // namespace

int ZVConicMath::SolveQuadratic(double a, double b, double c, double& r0, double& r1) {
    const double m = DBL_MIN;
    r0 = r1 = 0;
    // An a that is negligible beside b leaves a linear equation with one root; if b is negligible
    // too, there is nothing to solve.
    if (std::fabs(a) <= std::fabs(b) * m) {
        if (std::fabs(b) <= std::fabs(c) * m) return -1;
        r0 = -c / b;
        return 1;
    }
    const double e = b / a;
    const double q = e * e - 4 * c / a;
    if (q <= -m) return 0;
    const double mid = -e / 2;
    // A discriminant negative by less than DBL_MIN counts as zero and gives the double root.
    if (q < 0) {
        r0 = mid;
        return 1;
    }
    const double g = std::sqrt(q) / 2;
    if (std::fabs(mid) * m >= g) {
        r0 = mid;
        return 1;
    }
    // Having divided by a, g is positive and r0 is the smaller root for either sign of a: u^2 - 3u
    // + 2 gives mid 1.5 and g 0.5, hence 1 and 2.
    r0 = mid - g;
    r1 = mid + g;
    return 2;
}

int ZVConicMath::NormalizeConic(std::vector<double>& q, ZVCoord& centre, double& angle, double* oa, double* ob,
                                double* oc) {
    if (q.size() != 6) return kZVInvalid;
    double s = 0;
    // F is left out of the maximum, so it may exceed 1 after scaling. The caller's vector stays
    // scaled even if a later test returns -1.
    for (int i = 0; i < 5; ++i) s = std::max(s, std::fabs(q[i]));
    if (!(s > kTiny)) return -1;
    for (double& v : q) v /= s;
    const double A = q[0], B = q[1], C = q[2], D = q[3], E = q[4], F = q[5];
    // The xy term vanishes when tan(2*angle) = B / (A - C). Without a usable quotient the turn is
    // 45 degrees by the sign of B, or 0 for a circle, where B is zero as well.
    if (ZVMath::DivideDoubles(B, A - C))
        angle = B > kTiny ? ZVMath::PI0_25 : B < -kTiny ? -ZVMath::PI0_25 : 0.0;
    else
        angle = std::atan(B / (A - C)) / 2;
    const double S = std::sin(angle), K = std::cos(angle);
    const double a1 = K * K * A + K * S * B + S * S * C;
    const double c1 = S * S * A - K * S * B + K * K * C;
    const double d1 = K * D + S * E;
    const double e1 = K * E - S * D;
    const bool hasA = std::fabs(a1) > kPresent, hasC = std::fabs(c1) > kPresent;
    double x0 = 0, y0 = 0, ra = 0, rb = 0, rc = 0;
    int kind = -1;
    if (hasA && hasC) {
        x0 = -d1 / (2 * a1);
        y0 = -e1 / (2 * c1);
        // The constant left after completing both squares. Near zero the equation describes a
        // single point or two crossing lines, which is refused.
        const double f2 = F - e1 * e1 / (4 * c1) - d1 * d1 / (4 * a1);
        if (!(std::fabs(f2) > kTiny)) return -1;
        // The squares can add up to -f2 only if f2 opposes the sign both share: x^2 + y^2 - 4 = 0
        // has f2 = -4. Three equal signs have no real points, and squares of opposite sign give a
        // hyperbola.
        if ((a1 > 0 && c1 > 0 && f2 < 0) || (a1 < 0 && c1 < 0 && f2 > 0))
            kind = kEllipse;
        else if ((a1 > 0) == (c1 > 0) && (c1 > 0) == (f2 > 0))
            return -1;
        else
            kind = kHyperbola;
        ra = a1;
        rb = c1;
        rc = f2;
    } else if (hasC) {
        // With one square and no linear term along the other axis the equation is a pair of
        // parallel lines or nothing, not a parabola.
        if (!(std::fabs(d1) > kPresent)) return -1;
        x0 = (-F + e1 * e1 / (4 * c1)) / d1;
        y0 = -e1 / (2 * c1);
        kind = kParabola;
        ra = 0;
        rb = 1;
        // Dividing by c1 makes the square's coefficient 1: y^2 - 4x = 0 is scaled to c1 = 0.25 and
        // d1 = -1, and comes out with rc = -4.
        rc = d1 / c1;
    } else if (hasA) {
        if (!(std::fabs(e1) > kPresent)) return -1;
        x0 = -d1 / (2 * a1);
        y0 = (-F + d1 * d1 / (4 * a1)) / e1;
        kind = kParabola;
        ra = 1;
        rb = 0;
        rc = e1 / a1;
    } else {
        return -1;
    }
    // x0 and y0 were found in the turned axes, so they are turned back into the original ones.
    centre = Turn({x0, y0, 0}, S, K);
    if (oa) *oa = ra;
    if (ob) *ob = rb;
    if (oc) *oc = rc;
    return kind;
}

int ZVConicMath::GenEllipse(double angle, double a, double b, const ZVCoord& centre, std::vector<double>& c) {
    const double S = std::sin(angle), K = std::cos(angle);
    const double cx = centre.x(), cy = centre.y();
    // The first half runs from the +a end through the +b end at u = 0.5 to the -a end, and the
    // second half returns through the -b end. Both use the weights 2, -2, 1, stored once at 6 to
    // 8; the second numerator starts at 9. Evaluate and GetEllipse rely on this layout.
    c = {2 * cx + 2 * b * S, -2 * b * S - 2 * a * K - 2 * cx, a * K + cx,
         2 * cy - 2 * b * K, 2 * b * K - 2 * a * S - 2 * cy, a * S + cy,
         2, -2, 1,
         2 * cx - 2 * b * S, 2 * b * S + 2 * a * K - 2 * cx, cx - a * K,
         2 * cy + 2 * b * K, 2 * a * S - 2 * b * K - 2 * cy, cy - a * S};
    return 0;
}

void ZVConicMath::GenEllipseNormalized(double a, double b, double c, const ZVCoord& centre, double angle,
                                       double out[18]) {
    std::vector<double> coeffs;
    // The roots need c to have the opposite sign to both a and b, as NormalizeConic gives for an
    // ellipse.
    GenEllipse(angle, std::sqrt(-c / a), std::sqrt(-c / b), centre, coeffs);
    std::copy(coeffs.begin(), coeffs.begin() + 15, out);
    // The shared weights are repeated here so that out[9..17] is a complete piece on its own.
    out[15] = 2;
    out[16] = -2;
    out[17] = 1;
}

int ZVConicMath::GenParabola(const std::vector<double>& q, double a, double b, double c, double angle,
                             const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& vertex, double out[9]) {
    if (q.size() != 6) return kZVInvalid;
    const double S = std::sin(angle), K = std::cos(angle);
    const ZVCoord o1 = Turn(p1 - vertex, -S, K);
    const ZVCoord o2 = Turn(p2 - vertex, -S, K);
    // Axis along x' when b carries the square of y', else along y'.
    const bool alongX = std::fabs(b) >= std::fabs(a);
    const double lead = alongX ? b : a;
    const double ax1 = alongX ? o1.x() : o1.y();
    const double ax2 = alongX ? o2.x() : o2.y();
    double g;
    double fallback;
    // The square equals -(c / lead) times the axial value, so equal signs open the curve towards
    // negative values and g must be negative too. For y'^2 - 4x' = 0 and points at x' = 1 and 4, g
    // is 4 and lateral is 4.
    if ((lead > 0) == (c > 0)) {
        g = -std::fabs(std::min(ax1, ax2));
        fallback = -10;
    } else {
        g = std::fabs(std::max(ax1, ax2));
        fallback = 10;
    }
    // Points close to the vertex would give a nearly empty piece, so a fixed reach is used
    // instead.
    if (std::fabs(g) < 0.1) g = fallback;
    const double lateral = std::sqrt(std::max(0.0, -(c / lead) * g));
    ZVCoord e1 = alongX ? ZVCoord(g, -lateral, 0) : ZVCoord(-lateral, g, 0);
    ZVCoord e2 = alongX ? ZVCoord(g, lateral, 0) : ZVCoord(lateral, g, 0);
    e1 = Turn(e1, S, K) + vertex;
    e2 = Turn(e2, S, K) + vertex;
    ZVCoord t;
    if (TangentsMeet(q, e1, e2, t) != 0) return -1;
    // A parabola has middle weight 1, so the weight polynomial is the constant 1. The piece runs
    // from e2 at u = 0 to e1 at u = 1.
    for (int i = 0; i < 2; ++i) {
        out[3 * i + 0] = e1[i] - 2 * t[i] + e2[i];
        out[3 * i + 1] = 2 * t[i] - 2 * e2[i];
        out[3 * i + 2] = e2[i];
    }
    out[6] = 0;
    out[7] = 0;
    out[8] = 1;
    return 1;
}

int ZVConicMath::GenHyperbola(const std::vector<double>& q, double a, double b, double c, double angle,
                              const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& centre, double out[18]) {
    if (q.size() != 6) return kZVInvalid;
    const double S = std::sin(angle), K = std::cos(angle);
    // The transverse axis is the one that meets the curve.
    const bool alongX = -c / a > 0;
    const double semi = std::sqrt(alongX ? -c / a : -c / b);
    const double axialCoef = alongX ? a : b, lateralCoef = alongX ? b : a;
    int made[2] = {0, 0};
    const ZVCoord* points[2] = {&p1, &p2};
    for (int k = 0; k < 2; ++k) {
        const ZVCoord local = Turn(*points[k] - centre, -S, K);
        const double axial = alongX ? local.x() : local.y();
        // The sign of axial selects the branch, and the factor 16 carries the piece well beyond
        // the point. A point near the centre gets 8 more semi-axes in the same direction, so that
        // reach stays outside the vertex and lateral stays real.
        double reach = 16 * axial;
        if (std::fabs(reach) <= 4 * semi) reach += (axial < 0 ? -8 : 8) * semi;
        const double lateral = std::sqrt(std::max(0.0, (-c - axialCoef * reach * reach) / lateralCoef));
        ZVCoord q0 = alongX ? ZVCoord(reach, -lateral, 0) : ZVCoord(-lateral, reach, 0);
        ZVCoord q1 = alongX ? ZVCoord(reach, lateral, 0) : ZVCoord(lateral, reach, 0);
        q0 = Turn(q0, S, K) + centre;
        q1 = Turn(q1, S, K) + centre;
        made[k] = GenHyperbolaBranch(q, q0, q1, out + 9 * k);
    }
    // One piece is enough for success. If only the first was made, out[9..17] is not written.
    if (made[0] != 1 && made[1] != 1) return -1;
    if (made[0] != 1) std::copy(out + 9, out + 18, out);
    return 0;
}

int ZVConicMath::GenHyperbolaBranch(const std::vector<double>& q, const ZVCoord& q0, const ZVCoord& q1,
                                    double out[9]) {
    if (q.size() != 6) return kZVInvalid;
    ZVCoord apex;
    double rho = 0;
    // The middle weight is rho / (1 - rho), which grows without bound as rho nears 1. A rho of 0.5
    // would give weight 1, a parabola; 0.75 gives 3.
    if (ComputeRho(q, apex, q0, q1, rho) != 0 || std::fabs(rho - 1) < 1e-4) return -1;
    WriteBezierPiece(q0, apex, q1, rho / (1 - rho), out);
    return 1;
}

int ZVConicMath::ComputeRho(const std::vector<double>& q, ZVCoord& apex, const ZVCoord& p0, const ZVCoord& p1,
                            double& rho) {
    if (q.size() != 6) return kZVInvalid;
    if (TangentsMeet(q, p0, p1, apex) != 0) return -1;
    const ZVCoord m = (p0 + p1) * 0.5;
    ZVCoord x[2];
    const int roots = ConicLineInt(q, m, apex, x[0], x[1]);
    const ZVCoord toApex = apex - m;
    // Measuring along the larger component avoids dividing by one that is nearly zero.
    const int axis = std::fabs(toApex.x()) >= std::fabs(toApex.y()) ? 0 : 1;
    for (int i = 0; i < roots && i < 2; ++i) {
        if (ZVMath::DivideDoubles(x[i][axis] - m[axis], toApex[axis])) continue;
        const double h = (x[i][axis] - m[axis]) / toApex[axis];
        // Only the crossing between chord midpoint and apex lies on the wanted arc. For the unit
        // circle from (1, 0) to (0, 1) the apex is (1, 1); the crossing at 0.707 has h = 0.414 and
        // is taken, the one at -0.707 has h = -2.41 and is skipped.
        if (h < 0 || h > 1) continue;
        const double num = (x[i] - m).Magnitude(), den = toApex.Magnitude();
        if (ZVMath::DivideDoubles(num, den)) {
            rho = num;
            return -1;
        }
        rho = num / den;
        return 0;
    }
    return -1;
}

int ZVConicMath::ConicLineInt(const std::vector<double>& q, const ZVCoord& p, const ZVCoord& r, ZVCoord& x1,
                              ZVCoord& x2) {
    if (q.size() != 6) return kZVInvalid;
    const double px = p.x(), py = p.y(), dx = r.x() - p.x(), dy = r.y() - p.y();
    // Putting p + s*(r - p) into the equation gives a quadratic in s, with s = 0 at p and s = 1 at
    // r. An unused root is 0, so its output point is p itself; go by the returned count.
    const double qa = q[0] * dx * dx + q[1] * dx * dy + q[2] * dy * dy;
    const double qb = 2 * q[0] * px * dx + q[1] * (px * dy + py * dx) + 2 * q[2] * py * dy + q[3] * dx + q[4] * dy;
    const double qc = ImplicitValue(q, p);
    double s0 = 0, s1 = 0;
    const int n = SolveQuadratic(qa, qb, qc, s0, s1);
    x1 = ZVCoord(px + s0 * dx, py + s0 * dy, 0);
    x2 = ZVCoord(px + s1 * dx, py + s1 * dy, 0);
    return n;
}

int ZVConicMath::GenConic2P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& t0, const ZVCoord& t1, double rho,
                            std::vector<double>& implicit) {
    ZVCoord t;
    if (ZVMath::Intersect(p0, p0 + t0, p1, p1 + t1, t, nullptr, nullptr, nullptr) != 0) return kZVInvalid;
    // The tangent pair and the doubled chord both meet the given tangents at p0 and p1, and so
    // does each blend. The last condition is to pass through x, the point at fraction rho from the
    // chord midpoint to the apex.
    const auto k1 = LinePair(LineThrough(p0, p0 + t0), LineThrough(p1, p1 + t1));
    const Line chord = LineThrough(p0, p1);
    const auto k2 = LinePair(chord, chord);
    const ZVCoord m = (p0 + p1) * 0.5;
    const ZVCoord x = m + (t - m) * rho;
    return PencilMember(k1, k2, ImplicitValue(k1, x), ImplicitValue(k2, x), implicit);
}

int ZVConicMath::GenConic3P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, int i, int j, const ZVCoord& ti,
                            const ZVCoord& tj, std::vector<double>& implicit) {
    const ZVCoord* p[3] = {&p0, &p1, &p2};
    if (i < 0 || i > 2 || j < 0 || j > 2 || i == j) return kZVInvalid;
    const ZVCoord& pi = *p[i];
    const ZVCoord& pj = *p[j];
    const auto k1 = LinePair(LineThrough(pi, pi + ti), LineThrough(pj, pj + tj));
    const Line chord = LineThrough(pi, pj);
    const auto k2 = LinePair(chord, chord);
    // The point that carries no tangent fixes the blend: i = 0 and j = 2 leave p1.
    const ZVCoord& x = (i != 0 && j != 0) ? p0 : (i == 1 || j == 1) ? p2 : p1;
    return PencilMember(k1, k2, ImplicitValue(k1, x), ImplicitValue(k2, x), implicit);
}

int ZVConicMath::GenConic4P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, int k,
                            const ZVCoord& tk, std::vector<double>& implicit) {
    const ZVCoord* p[4] = {&p0, &p1, &p2, &p3};
    if (k < 0 || k > 3) return kZVInvalid;
    // Each pair of lines contains all four points, so each blend does too. The tangent then fixes
    // the member: the derivative along tk must vanish at point k.
    const auto k1 = LinePair(LineThrough(p0, p1), LineThrough(p2, p3));
    const auto k2 = LinePair(LineThrough(p0, p3), LineThrough(p1, p2));
    const auto slope = [&](const std::vector<double>& q) {
        const double x = p[k]->x(), y = p[k]->y();
        return tk.x() * (2 * q[0] * x + q[1] * y + q[3]) + tk.y() * (q[1] * x + 2 * q[2] * y + q[4]);
    };
    return PencilMember(k1, k2, slope(k1), slope(k2), implicit);
}

int ZVConicMath::GenConic5P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3,
                            const ZVCoord& p4, std::vector<double>& implicit) {
    // Both pairs contain p0, p1, p3 and p4, which leaves p2 to fix the blend.
    const auto k1 = LinePair(LineThrough(p0, p1), LineThrough(p3, p4));
    const auto k2 = LinePair(LineThrough(p0, p4), LineThrough(p1, p3));
    return PencilMember(k1, k2, ImplicitValue(k1, p2), ImplicitValue(k2, p2), implicit);
}

void ZVConicMath::PieceImplicit(const double* c, std::vector<double>& out) {
    // Eliminates u from X(u) - x*W(u) = 0 and Y(u) - y*W(u) = 0. The piece x = u, y = u^2 gives
    // -x^2 + y = 0. The result is not scaled.
    const double x2 = c[0], x1 = c[1], x0 = c[2], y2 = c[3], y1 = c[4], y0 = c[5], w2 = c[6], w1 = c[7], w0 = c[8];
    const double v = y1 * w0 - y0 * w1, p = y2 * w1 - y1 * w2, q = y2 * w0 - y0 * w2;
    const double f = x1 * w2 - x2 * w1, u = x0 * w1 - x1 * w0, r = x0 * w2 - x2 * w0;
    const double h = y1 * x2 - x1 * y2, d = x1 * y0 - y1 * x0, e = x2 * y0 - y2 * x0;
    out = {v * p - q * q,
           v * f + p * u - 2 * q * r,
           f * u - r * r,
           v * h + p * d - 2 * q * e,
           u * h + f * d - 2 * r * e,
           h * d - e * e};
}

double ZVConicMath::ImplicitValue(const std::vector<double>& q, const ZVCoord& p) {
    const double x = p.x(), y = p.y();
    return q[0] * x * x + q[1] * x * y + q[2] * y * y + q[3] * x + q[4] * y + q[5];
}

void ZVConicMath::EvaluatePiece(const double* num, const double* w, double u, ZVCoord* point, ZVCoord* d1,
                                ZVCoord* d2) {
    const double W = (w[0] * u + w[1]) * u + w[2];
    const double dW = 2 * w[0] * u + w[1];
    double xy[2], der[2];
    for (int i = 0; i < 2; ++i) {
        const double* n = num + 3 * i;
        // With P = N / W, the quotient rule gives P' = (N' - P*W') / W, and the second derivative
        // below reuses P' in the same way.
        xy[i] = ((n[0] * u + n[1]) * u + n[2]) / W;
        der[i] = (2 * n[0] * u + n[1] - xy[i] * dW) / W;
    }
    if (point) *point = ZVCoord(xy[0], xy[1], 0);
    if (d1) *d1 = ZVCoord(der[0], der[1], 0);
    if (d2) {
        double sec[2];
        for (int i = 0; i < 2; ++i) sec[i] = (2 * num[3 * i] - 2 * der[i] * dW - 2 * w[0] * xy[i]) / W;
        *d2 = ZVCoord(sec[0], sec[1], 0);
    }
}

int ZVConicMath::Evaluate(unsigned char kind, const std::vector<double>& c, double start, double end, bool closed,
                          bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                          ZVCoord* d2, ZVCoord* d3) {
    if (segment != 1) return kZVBadSegment;
    const bool ellipse = kind == kEllipse;
    if (c.size() != (ellipse ? 15u : 9u)) return kZVInvalid;
    // A closed curve wraps t, so the clamping below does not affect it; an open one is held at its
    // end and still evaluated, with 76 returned.
    if (closed && (t < 0 || t > 1)) t = WrapTurn(t);
    int result = 0;
    if (!extendStart && t < 0) {
        t = 0;
        result = 76;
    } else if (!extendEnd && t > 1) {
        t = 1;
        result = 76;
    }
    double u = t, k = 1;
    const double* num = c.data();
    if (ellipse) {
        // An end not beyond the start means the arc passes the turn's zero, and equal values mean
        // a full turn. u counts half turns: start 0.75, end 0.25 and t = 0.75 give u = 2.25, which
        // is 0.25 on the first half.
        const double e = ZVMath::CompareDoubles(start, end) >= 0 ? end + 1 : end;
        k = 2 * (e - start);
        u = k * t + 2 * start;
        if (u >= 2) u -= 2;
        if (u > 1) {
            u -= 1;
            num = c.data() + 9;
        }
    }
    ZVCoord first;
    EvaluatePiece(num, c.data() + 6, u, point, (d1 || d2) ? &first : nullptr, d2);
    // Chain rule: u moves k times as fast as t, so the first derivative gains k and the second k
    // squared.
    if (d1) *d1 = first * k;
    if (d2) *d2 = *d2 * (k * k);
    if (d3) *d3 = ZVCoord(0, 0, 0);
    return result;
}

void ZVConicMath::ReparmPiece(double* piece, double s, double d) {
    for (int i = 0; i < 3; ++i) {
        // Substitutes s + d*u into each quadratic. Numerators and weights must change together, or
        // the shape would change. With s = 1 and d = -1 the piece runs backwards.
        double* p = piece + 3 * i;
        const double p2 = p[0], p1 = p[1], p0 = p[2];
        p[0] = d * d * p2;
        p[1] = d * (2 * s * p2 + p1);
        p[2] = p0 + s * p1 + s * s * p2;
    }
}

double ZVConicMath::WrapTurn(double v) {
    // Both 0 and 1 stay as they are, so a full turn from 0 to 1 keeps its end. Outside, 1.25
    // becomes 0.25 and -0.25 becomes 0.75.
    if (v >= 0 && v <= 1) return v;
    double f = v - std::trunc(v);
    if (f < 0) f += 1;
    return f;
}

bool ZVConicMath::CheckClosedParam(double start, double end) {
    const double s = WrapTurn(start), e = WrapTurn(end);
    const double tol = 1e-10;
    // The ends may also meet across the zero of the turn, so 0 and 1 match in either order.
    return std::fabs(e - s) <= tol || std::fabs(e - 1 - s) <= tol || std::fabs(e - (s - 1)) <= tol;
}

void ZVConicMath::GetEllipse(const std::vector<double>& c, ZVCoord& centre, ZVCoord& firstEnd, ZVCoord& secondEnd) {
    ZVCoord opposite;
    EvaluatePiece(c.data(), c.data() + 6, 0, &firstEnd, nullptr, nullptr);
    // The second half starts opposite the first, so the two starting points average to the centre.
    // The array must hold all 15 values.
    EvaluatePiece(c.data() + 9, c.data() + 6, 0, &opposite, nullptr, nullptr);
    EvaluatePiece(c.data(), c.data() + 6, 0.5, &secondEnd, nullptr, nullptr);
    centre = (firstEnd + opposite) * 0.5;
}

void ZVConicMath::GetEllipse(const std::vector<double>& c, ZVCoord& centre, double& angle, double& a, double& b) {
    ZVCoord first, second, opposite;
    EvaluatePiece(c.data(), c.data() + 6, 0, &first, nullptr, nullptr);
    EvaluatePiece(c.data() + 9, c.data() + 6, 0, &opposite, nullptr, nullptr);
    EvaluatePiece(c.data(), c.data() + 6, 0.5, &second, nullptr, nullptr);
    centre = (first + opposite) * 0.5;
    a = (first - opposite).Magnitude() / 2;
    b = (second - centre).Magnitude();
    std::vector<double> q;
    // Both halves lie on the same ellipse, so the first nine values are enough for its equation.
    PieceImplicit(c.data(), q);
    angle = ZVMath::DivideDoubles(q[1], q[0] - q[2])
                ? (q[1] > kTiny ? ZVMath::PI0_25 : q[1] < -kTiny ? -ZVMath::PI0_25 : 0.0)
                : std::atan(q[1] / (q[0] - q[2])) / 2;
}

int ZVConicMath::NumPntForConSeg(double x1, double y1, double x2, double y2) {
    const double distance = std::hypot(x2 - x1, y2 - y1);
    // Grows with the square root of the distance: 15 gives 18*3 = 54 points, while 5 gives 31 and
    // is raised to 40.
    const int n = static_cast<int>(std::floor(18 * std::sqrt(0.6 * distance)));
    return std::clamp(n, 40, 999);
}
