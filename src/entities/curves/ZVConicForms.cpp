// ZVConic: ends set from picked points, the other descriptions of an ellipse, and the packed pieces
// that exporters and extension modules read.
#include "base/ZVResultCode.h"
#include "entities/curves/ZVConic.h"

#include "core/ZVMath.h"
#include "core/curves/ZVConicMath.h"

#include <algorithm>
#include <cmath>

namespace {

// An ellipse's entity parameter as a turn fraction (an arc with start >= end runs through the turn
// origin); the other kinds' parameter is the piece parameter itself.
double AsStoredParam(unsigned char kind, double start, double end, double t) {
    // Parabola and hyperbola pieces already use t as their stored parameter, so only an ellipse
    // needs converting to turn fractions.
    if (kind != ZVConic::Ellipse) return t;
    // Adding a turn makes the interval run forwards. Start 0.75 and end 0.25 become 0.75 to 1.25,
    // so t = 0.5 gives 1.0. The result can therefore exceed 1, and the ellipse branch of SetStart
    // and SetEnd has to wrap it.
    if (ZVMath::CompareDoubles(start, end) >= 0) end += 1;
    return start + t * (end - start);
}

// Piece range [p, q] of one packed coordinate (c3, c2, c1, c0) re-expressed on 0..1.
void Substitute(const double* c, double p, double q, double* out) {
    // Expands c(p + d*t) in powers of t. For c = u*u on [0.5, 1], d is 0.5 and the result is
    // 0.25*t*t + 0.5*t + 0.25, which is 0.25 at t = 0 and 1 at t = 1. Numerators and weight must
    // go through the same substitution, or their quotient would leave the curve.
    const double d = q - p;
    out[0] = d * d * d * c[0];
    out[1] = 3 * p * d * d * c[0] + d * d * c[1];
    out[2] = 3 * d * p * p * c[0] + 2 * p * d * c[1] + d * c[2];
    out[3] = p * p * p * c[0] + p * p * c[1] + p * c[2] + c[3];
}

}  // namespace

namespace {

// The stored parameter of the curve point nearest to world point p (an ellipse may reach past its ends
// for it): 0, or the search's failure other than clamping.
int NearestStoredParam(const ZVConic& conic, const ZVCoord& p, double& param) {
    ZVCoord out;
    int segment = 1;
    double t = 0, dist = 0;
    const bool extend = conic.GetType() == ZVConic::Ellipse;
    const int result = conic.NearPt(p, true, out, segment, t, dist, extend, extend, nullptr, nullptr);
    // 76 reports a position clamped to an end, which is still a usable answer. Any other non-zero
    // code leaves param untouched, so the callers store nothing.
    if (result != 0 && result != 76) return result;
    // The search answers along the visible arc; an ellipse stores turn fractions.
    param = AsStoredParam(conic.GetType(), conic.GetStart(), conic.GetEnd(), t);
    return 0;
}

}  // namespace

// The search answer is converted with the start and end held at that moment, so the conversion has
// to finish before SetStart changes them. Setting both ends one after the other makes the second
// search run on the already changed arc.
int ZVConic::SetStartPoint(const ZVCoord& p) {
    double param = 0;
    const int result = NearestStoredParam(*this, p, param);
    if (result == 0) SetStart(param);
    return result;
}

int ZVConic::SetEndPoint(const ZVCoord& p) {
    double param = 0;
    const int result = NearestStoredParam(*this, p, param);
    if (result == 0) SetEnd(param);
    return result;
}

void ZVConic::GetEllipseZOLVENForm(const ZVCoord& centre, const ZVCoord& normal, const ZVCoord& majorAxis,
                                   double ratio, std::vector<double>& implicit, ZVMatrix& frame) {
    // The equation is b²x² + a²y² - a²b² = 0, in the order A..F. A major axis of length 2 with
    // ratio 0.5 gives 1, 0, 4, 0, 0, -4, which the axis end (2, 0) satisfies.
    const double a = majorAxis.Magnitude(), b = a * ratio;
    implicit = {b * b, 0, a * a, 0, 0, -a * a * b * b};
    frame = ZVMatrix();
    // normal x majorAxis points along the frame's y axis, which puts z on the given normal. If the
    // three points define no frame, the caller gets a default-constructed matrix and no error
    // code.
    if (ZVMath::MatrixThreePoints(centre, centre + majorAxis, centre + normal.Cross(majorAxis), frame) != 0)
        frame = ZVMatrix();
}

int ZVConic::GetEllipseACISForm(ZVCoord& centre, ZVCoord& normal, ZVCoord& majorAxis, double& ratio,
                                ZVCoord& startPoint, ZVCoord& endPoint) const {
    if (kind_ != Ellipse || coeffs_.size() != 15) return 79;
    // The program's ellipses are laid out from their axes: the first piece starts at the end of one and
    // passes the end of the other halfway, so both axes come straight from the pieces.
    ZVCoord c, firstEnd, secondEnd;
    ZVConicMath::GetEllipse(coeffs_, c, firstEnd, secondEnd);
    ToWorld(c);
    ToWorld(firstEnd);
    ToWorld(secondEnd);
    // The subtraction comes after the change to world coordinates, so the translation cancels and
    // the lengths are world lengths.
    const ZVCoord first = firstEnd - c, second = secondEnd - c;
    const double la = first.Magnitude(), lb = second.Magnitude();
    // The negated comparisons also reject NaN. No output has been written up to here, so a return
    // of 79 leaves the caller's values as they were.
    if (!(la > 0) || !(lb > 0) || !std::isfinite(la + lb)) return 79;
    centre = c;
    // Either stored axis can be the longer one, so the ratio stays at most 1: lengths 2 and 5 make
    // the second axis major with ratio 0.4. The normal is still taken from first x second, because
    // swapping the factors would reverse the direction of travel.
    majorAxis = la >= lb ? first : second;
    ratio = la >= lb ? lb / la : la / lb;
    normal = first.Cross(second);
    normal.Normalize();
    (void)Evaluate(false, false, 1, 0, nullptr, &startPoint);
    (void)Evaluate(false, false, 1, 1, nullptr, &endPoint);
    return 0;
}

int ZVConic::UnpackCoeffs(double (&buffer)[kPackedSize], bool withZ) const {
    // Clearing before the check means that a failed call also leaves a defined buffer. It also
    // supplies the zero cubic terms and, with z, the zero z coordinate.
    std::fill(std::begin(buffer), std::end(buffer), 0.0);
    const std::size_t need = kind_ == Ellipse ? 15 : 9;
    if ((kind_ != Ellipse && kind_ != Parabola && kind_ != Hyperbola) || coeffs_.size() != need) return kZVInvalid;
    const int stride = withZ ? 16 : 12;
    const int pieces = kind_ == Ellipse ? 2 : 1;
    for (int k = 0; k < pieces; ++k) {
        // Stored layout: x at 0..2, y at 3..5 and the shared weight at 6..8, then the second
        // half's x at 9..11 and y at 12..14. The weight is copied into both packed pieces, so each
        // can be evaluated alone.
        const double* num = k == 0 ? &coeffs_[0] : &coeffs_[9];
        double* piece = buffer + k * stride;
        std::copy(num, num + 3, piece + 1);
        std::copy(num + 3, num + 6, piece + 5);
        std::copy(&coeffs_[6], &coeffs_[6] + 3, piece + stride - 3);
    }
    return 0;
}

int ZVConic::CvtConicToNPbs(const double (&packed)[kPackedSize], double (&out)[kVisibleSize], int& count,
                            bool withZ, double (*breaks)[4]) const {
    const int stride = withZ ? 16 : 12;
    struct Part {
        int piece;  // 0 or 1
        double p, q;
    };
    Part parts[3];
    double marks[4] = {0, 1, 0, 0};
    count = 0;
    if (kind_ != Ellipse) {
        parts[count++] = {0, start_, end_};
    } else {
        // The whole part of f and e numbers the half, the rest is the position in it: start 0.25
        // gives f = 1.5, the middle of the first half.
        const double f = 2 * start_ + 1, e = 2 * end_ + 1;
        // The comparisons differ on purpose at the half turn. A start of exactly 0.5 opens the
        // second half at 0 and an end of exactly 0.5 closes the first half at 1, so neither
        // produces a part of zero length.
        const bool startInFirst = f < 2, endInFirst = e <= 2;
        if (std::fabs(f - 1) <= 1e-8 && std::fabs(e - 3) <= 1e-8) {
            parts[count++] = {0, 0, 1};
            parts[count++] = {1, 0, 1};
            marks[2] = 2;
        } else if (f < e) {
            if (startInFirst && endInFirst) {
                parts[count++] = {0, f - 1, e - 1};
                marks[0] = f - 1;
                marks[1] = e - 1;
            } else if (!startInFirst) {
                parts[count++] = {1, f - 2, e - 2};
                marks[0] = f - 2;
                marks[1] = e - 2;
            } else {
                // Start 0.25 and end 0.75 give f = 1.5 and e = 2.5: the first half from 0.5 to 1,
                // then the second from 0 to 0.5, with marks 0.5, 1, 1.5.
                parts[count++] = {0, f - 1, 1};
                parts[count++] = {1, 0, e - 2};
                marks[0] = f - 1;
                marks[2] = e - 1;
            }
        } else if (!startInFirst && endInFirst) {
            parts[count++] = {1, f - 2, 1};
            parts[count++] = {0, 0, e - 1};
            marks[0] = f - 2;
            marks[2] = e;
        } else if (startInFirst) {
            // Here end <= start and both lie in the first half, so the arc goes all the way round
            // and returns to the half it began in. Start and end 0.25 give three parts with marks
            // 0.5, 1, 2, 2.5.
            parts[count++] = {0, f - 1, 1};
            parts[count++] = {1, 0, 1};
            parts[count++] = {0, 0, e - 1};
            marks[0] = f - 1;
            marks[2] = 2;
            marks[3] = e + 1;
        } else {
            parts[count++] = {1, f - 2, 1};
            parts[count++] = {0, 0, 1};
            parts[count++] = {1, 0, e - 2};
            marks[0] = f - 2;
            marks[2] = 2;
            marks[3] = e;
        }
    }
    std::fill(std::begin(out), std::end(out), 0.0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < stride; c += 4)
            Substitute(packed + parts[i].piece * stride + c, parts[i].p, parts[i].q, out + i * stride + c);
    if (breaks) std::copy(marks, marks + 4, *breaks);
    return 0;
}

int ZVConic::ConSegBBox(const double* piece, bool withZ, double& xmin, double& ymin, double& xmax, double& ymax) {
    // The weight is the last coordinate of the piece, so its offset depends on whether z is
    // packed. The cubic terms are not read, which limits this to quadratic pieces.
    const double* w = piece + (withZ ? 12 : 8);
    xmin = ymin = 1e39;
    xmax = ymax = -1e39;
    auto take = [&](double u) {
        const double ww = (w[1] * u + w[2]) * u + w[3];
        const double x = ((piece[1] * u + piece[2]) * u + piece[3]) / ww;
        const double y = ((piece[5] * u + piece[6]) * u + piece[7]) / ww;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    };
    take(0);
    take(1);
    for (const double* c : {piece, piece + 4}) {
        // Where the coordinate turns: the numerator of d/du (c(u) / w(u)).
        double r0 = 0, r1 = 0;
        // For quadratics the cubic terms of c'w - cw' cancel, which leaves this quadratic. With c
        // = u² - u and w = 1 it is 2u - 1, so the coordinate turns at u = 0.5.
        const int n = ZVConicMath::SolveQuadratic(c[1] * w[2] - c[2] * w[1], 2 * (c[1] * w[3] - c[3] * w[1]),
                                                  c[2] * w[3] - c[3] * w[2], r0, r1);
        // Roots outside 0..1 belong to the continuation of the curve and would make the box too
        // large.
        if (n >= 1 && r0 >= 0 && r0 <= 1) take(r0);
        if (n >= 2 && r1 >= 0 && r1 <= 1) take(r1);
    }
    return 0;
}

int ZVConic::NormalizeConic(g_array<double>& implicit, ZVCoord& centre, double& angle, double* a, double* b,
                            double* c) {
    return ZVConicMath::NormalizeConic(implicit, centre, angle, a, b, c);
}

int ZVConic::GenEllipse(double angle, double a, double b, const ZVCoord& centre, g_array<double>& coeffs) {
    return ZVConicMath::GenEllipse(angle, a, b, centre, coeffs);
}

int ZVConic::GenConic2P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& t0, const ZVCoord& t1, double rho,
                        g_array<double>& implicit) {
    return ZVConicMath::GenConic2P(p0, p1, t0, t1, rho, implicit);
}

int ZVConic::GenConic3P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, int i, int j, const ZVCoord& ti,
                        const ZVCoord& tj, g_array<double>& implicit) {
    return ZVConicMath::GenConic3P(p0, p1, p2, i, j, ti, tj, implicit);
}

int ZVConic::GenConic4P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, int k,
                        const ZVCoord& tk, g_array<double>& implicit) {
    return ZVConicMath::GenConic4P(p0, p1, p2, p3, k, tk, implicit);
}

int ZVConic::GenConic5P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3,
                        const ZVCoord& p4, g_array<double>& implicit) {
    return ZVConicMath::GenConic5P(p0, p1, p2, p3, p4, implicit);
}

void ZVConic::GetEllipse(const g_array<double>& coeffs, ZVCoord& centre, ZVCoord& firstEnd, ZVCoord& secondEnd) {
    ZVConicMath::GetEllipse(coeffs, centre, firstEnd, secondEnd);
}

void ZVConic::GetEllipse(const g_array<double>& coeffs, ZVCoord& centre, double& angle, double& a, double& b) {
    ZVConicMath::GetEllipse(coeffs, centre, angle, a, b);
}

// Unlike the public overload, this one takes the normalised a, b, c first and the angle last, and
// the call below reorders them. The array size in the parameter is not checked by the compiler, so
// the caller must supply room for 18 values.
void ZVConic::GenEllipse(double a, double b, double c, double out[18], const ZVCoord& centre, double angle) {
    ZVConicMath::GenEllipseNormalized(a, b, c, centre, angle, out);
}

int ZVConic::GenParabola(const g_array<double>& implicit, double a, double b, double c, double angle,
                         const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& vertex, double out[9]) {
    return ZVConicMath::GenParabola(implicit, a, b, c, angle, p1, p2, vertex, out);
}

int ZVConic::GenHyperbola(const g_array<double>& implicit, double a, double b, double c, double angle,
                          const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& centre, double out[18]) {
    return ZVConicMath::GenHyperbola(implicit, a, b, c, angle, p1, p2, centre, out);
}

int ZVConic::GenHyperbolaBranch(const g_array<double>& implicit, const ZVCoord& q0, const ZVCoord& q1,
                                double out[9]) {
    return ZVConicMath::GenHyperbolaBranch(implicit, q0, q1, out);
}

int ZVConic::ComputeRho(const g_array<double>& implicit, ZVCoord& apex, const ZVCoord& p0, const ZVCoord& p1,
                        double& rho) {
    return ZVConicMath::ComputeRho(implicit, apex, p0, p1, rho);
}

int ZVConic::ConicLineInt(const g_array<double>& implicit, const ZVCoord& p, const ZVCoord& q, ZVCoord& x1,
                          ZVCoord& x2) {
    return ZVConicMath::ConicLineInt(implicit, p, q, x1, x2);
}

int ZVConic::NumPntForConSeg(double x1, double y1, double x2, double y2) {
    return ZVConicMath::NumPntForConSeg(x1, y1, x2, y2);
}
