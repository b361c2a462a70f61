#include "modeller/geometry/ZVModellerCurveTrim.h"

#include "base/ZVResultCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kParamTol = 1e-12;

// Re-expresses the piece on [p, p + d] of its own parameter as a piece on 0..1.
void CutPiece(const double* in, double* out, int dims, double p, double d) {
    for (int j = 0; j < dims; ++j) {
        const double c3 = in[4 * j], c2 = in[4 * j + 1], c1 = in[4 * j + 2], c0 = in[4 * j + 3];
        out[4 * j] = d * d * d * c3;
        out[4 * j + 1] = 3 * p * d * d * c3 + d * d * c2;
        out[4 * j + 2] = 3 * d * p * p * c3 + 2 * p * d * c2 + d * c1;
        out[4 * j + 3] = ((c3 * p + c2) * p + c1) * p + c0;
    }
}

int PieceOf(const std::vector<double>& params, double u) {
    const int m = static_cast<int>(params.size()) - 1;
    int k = 1;
    while (u > params[k] && k < m) ++k;
    return k - 1;
}

bool EndsMeet(const std::vector<double>& coeffs, int blockSize) {
    const int dims = blockSize / 4;
    const double* last = &coeffs[coeffs.size() - blockSize];
    for (int j = 0; j < dims; ++j) {
        const double end = last[4 * j] + last[4 * j + 1] + last[4 * j + 2] + last[4 * j + 3];
        if (std::fabs(end - coeffs[4 * j + 3]) > 1e-9 * (1 + std::fabs(end))) return false;
    }
    return true;
}

}  // namespace

int ZVModellerCurveTrim::TrimCubicSplineCurve(std::vector<double>& coeffs, int blockSize,
                                              const std::vector<double>& params, double u1, double u2) {
    if (blockSize != 8 && blockSize != 12) return kZVInvalid;
    const int m = static_cast<int>(coeffs.size()) / blockSize;
    if (m == 0 || static_cast<int>(params.size()) != m + 1) return kZVInvalid;
    if (!std::isfinite(u1) || !std::isfinite(u2)) return kZVInvalid;
    u1 = std::clamp(u1, 0.0, 1.0);
    u2 = std::clamp(u2, 0.0, 1.0);
    const int dims = blockSize / 4;
    // The kept part as (piece, from, to) in piece parameters.
    struct Part {
        int piece;
        double from, to;
    };
    std::vector<Part> parts;
    const auto local = [&](int k, double u) {
        const double w = params[k + 1] - params[k];
        return w > kParamTol ? (u - params[k]) / w : 0.0;
    };
    const auto keep = [&](double a, double b) {
        for (int k = PieceOf(params, a); k < m; ++k) {
            if (params[k] >= b && k > PieceOf(params, a)) break;
            const double from = std::max(0.0, local(k, a)), to = std::min(1.0, local(k, b));
            if (to - from > kParamTol) parts.push_back({k, from, to});
            if (params[k + 1] >= b) break;
        }
    };
    if (u1 < u2 - kParamTol) {
        keep(u1, u2);
    } else if (u1 > u2 + kParamTol && EndsMeet(coeffs, blockSize)) {
        keep(u1, 1.0);
        keep(0.0, u2);
    } else {
        return kZVInvalid;
    }
    if (parts.empty()) return kZVInvalid;
    std::vector<double> out(parts.size() * blockSize);
    for (size_t i = 0; i < parts.size(); ++i)
        CutPiece(&coeffs[static_cast<size_t>(parts[i].piece) * blockSize], &out[i * blockSize], dims,
                 parts[i].from, parts[i].to - parts[i].from);
    coeffs = std::move(out);
    return 0;
}

int ZVModellerCurveTrim::TrimNurbCurve(ZVModellerSpline& spline, double u1, double u2) {
    const int n = static_cast<int>(spline.controls.size()), p = spline.degree;
    if (p < 1 || p > 25 || n < p + 1 || static_cast<int>(spline.knots.size()) != n + p + 1) return kZVInvalid;
    if (!std::isfinite(u1) || !std::isfinite(u2) || std::fabs(u1 - u2) <= kParamTol) return kZVInvalid;
    for (int i = 1; i < n + p + 1; ++i)
        if (spline.knots[i] < spline.knots[i - 1]) return kZVInvalid;
    const double lo = spline.knots[p], hi = spline.knots[n];
    if (!(hi - lo > kParamTol)) return kZVInvalid;
    u1 = std::clamp(u1, lo, hi);
    u2 = std::clamp(u2, lo, hi);
    if (u1 > u2) return kZVInvalid;  // a wrapped part of a closed NURBS curve is not kept
    // The part between u1 and u2 by knot insertion on the homogeneous points: each end is made
    // a knot of multiplicity p, so that the curve passes through a control point there, and the
    // points and knots between the two ends are the part's own. The full knot vector stays as it
    // is beyond the domain, so a periodic curve keeps its shape.
    std::vector<double> knots(spline.knots.begin(), spline.knots.end());
    std::vector<std::array<double, 4>> points(n);
    for (int i = 0; i < n; ++i) {
        const double w = spline.rational ? spline.controls[i].w() : 1.0;
        if (!(w > 0.0) || !std::isfinite(w)) return kZVInvalid;
        points[i] = {spline.controls[i].x() * w, spline.controls[i].y() * w, spline.controls[i].z() * w, w};
    }
    // Inserts u until it has multiplicity p (a knot within the tolerance counts as u itself);
    // answers the index of u's first and last place in the knot vector.
    const auto insert = [&](double& u) {
        for (double k : knots)
            if (std::fabs(k - u) <= kParamTol) {
                u = k;
                break;
            }
        int s = 0;
        for (double k : knots) s += k == u ? 1 : 0;
        while (s < p) {
            // The span holding u: the last knot at or before it (its own last place when u is one).
            const int last = static_cast<int>(points.size()) - 1;
            const int k = static_cast<int>(std::upper_bound(knots.begin(), knots.end(), u) - knots.begin()) - 1;
            if (k - p + 1 < 1 || k - s > last) return std::pair<int, int>(-1, -1);
            std::vector<std::array<double, 4>> next(points.size() + 1);
            for (int i = 0; i <= k - p; ++i) next[i] = points[i];
            for (int i = k - s; i <= last; ++i) next[i + 1] = points[i];
            for (int i = k - p + 1; i <= k - s; ++i) {
                const double a = (u - knots[i]) / (knots[i + p] - knots[i]);
                for (int c = 0; c < 4; ++c) next[i][c] = a * points[i][c] + (1.0 - a) * points[i - 1][c];
            }
            points.swap(next);
            knots.insert(knots.begin() + k + 1, u);
            ++s;
        }
        int first = 0;
        while (knots[first] != u) ++first;
        int lastAt = first;
        while (lastAt + 1 < static_cast<int>(knots.size()) && knots[lastAt + 1] == u) ++lastAt;
        return std::pair<int, int>(first, lastAt);
    };
    const std::pair<int, int> from = insert(u1);
    const std::pair<int, int> to = insert(u2);
    if (from.first < 0 || to.first < 0 || !(u2 - u1 > kParamTol)) return kZVInvalid;
    const int startAt = from.second - p + 1;  // the part starts at points[startAt - 1]
    const int endAt = to.first;               // and ends at points[endAt - 1]
    if (startAt < 1 || endAt - startAt < 1 || endAt > static_cast<int>(points.size())) return kZVInvalid;
    ZVModellerSpline out;
    out.degree = p;
    out.rational = spline.rational;
    out.closed = false;
    out.periodic = false;
    out.knots.assign(p + 1, 0.0);
    for (int i = startAt + p; i < endAt; ++i) out.knots.push_back((knots[i] - u1) / (u2 - u1));
    out.knots.insert(out.knots.end(), p + 1, 1.0);
    for (int i = startAt - 1; i <= endAt - 1; ++i) {
        const std::array<double, 4>& q = points[i];
        if (!(q[3] > 0.0)) return kZVInvalid;
        out.controls.emplace_back(q[0] / q[3], q[1] / q[3], q[2] / q[3], spline.rational ? q[3] : 1.0);
    }
    if (out.knots.size() != out.controls.size() + p + 1) return kZVInvalid;
    spline = std::move(out);
    return 0;
}
