#include "core/curves/ZVNurbsMath.h"

#include "base/ZVResultCode.h"
#include "core/curves/ZVNurbsSpanCache.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDenominatorFloor = 1e-20;
constexpr double kWeightFloor = 1e-8;

double Floored(double d) { return std::fabs(d) < kDenominatorFloor ? kDenominatorFloor : d; }

// The span search's memo: increasing parameters on one curve resume where the last search ended.
struct SpanMemo {
    const void* owner = nullptr;
    double u = 0;
    int span = -1;
};
SpanMemo g_memo;

}  // namespace

void ZVNurbsMath::GenKnots(int n, int p, bool closed, std::vector<double>& U) {
    U.assign(static_cast<size_t>(std::max(n + p + 1, 0)), 0.0);
    if (n <= p) {
        for (int i = std::max(n, 0); i < n + p + 1; ++i) U[i] = 1;
        return;
    }
    const double step = 1.0 / (n - p);
    if (!closed) {
        for (int j = p + 1; j < n; ++j) U[j] = (j - p) * step;
        for (int j = n; j <= n + p; ++j) U[j] = 1;
        return;
    }
    for (int k = 0; k < n - p; ++k) U[p + k] = k * step;
    U[n] = 1;
    for (int i = p - 1; i >= 0; --i) U[i] = U[i + n - p] - 1;
    for (int j = 0; j < p; ++j) U[n + 1 + j] = U[p + 1 + j] + 1;
}

int ZVNurbsMath::FindKnotSpan(const std::vector<double>& U, int n, int p, double u, const void* owner) {
    int from = p + 1;
    if (owner && owner == g_memo.owner && u >= g_memo.u && g_memo.span >= p + 1 && g_memo.span <= n) {
        // Increasing parameters mostly stay in the span found last or move to one of the next few.
        from = g_memo.span;
        for (int steps = 0; steps < 4 && from < n && u > U[from]; ++steps) ++from;
    }
    int span = from;
    if (span < n && u > U[span])
        span = static_cast<int>(std::lower_bound(U.begin() + span, U.begin() + n, u) - U.begin());
    if (owner) g_memo = {owner, u, span};
    return span;
}

void ZVNurbsMath::SpanToBezier(int p, const double* knots, int first, const double* in, double* out) {
    // Bezier point j is the blossom (b^j, a^(p-j)) of the span [a, b]. The de Boor triangle at b is shared
    // by all j: point j continues from its level j with a, which halves the work of p separate triangles.
    const double* T = knots + first;
    const double a = T[p], b = T[p + 1];
    double levels[ZVNurbsMath::kMaxDegree + 1][ZVNurbsMath::kMaxDegree + 1][4];
    for (int i = 0; i <= p; ++i)
        for (int k = 0; k < 4; ++k) levels[0][i][k] = in[4 * i + k];
    for (int r = 1; r <= p; ++r)
        for (int i = p; i >= r; --i) {
            const double alpha = (b - T[i]) / Floored(T[i + p + 1 - r] - T[i]);
            for (int k = 0; k < 4; ++k)
                levels[r][i][k] = (1 - alpha) * levels[r - 1][i - 1][k] + alpha * levels[r - 1][i][k];
        }
    for (int j = 0; j <= p; ++j) {
        double d[ZVNurbsMath::kMaxDegree + 1][4];
        for (int i = j; i <= p; ++i)
            for (int k = 0; k < 4; ++k) d[i][k] = levels[j][i][k];
        for (int r = j + 1; r <= p; ++r)
            for (int i = p; i >= r; --i) {
                const double alpha = (a - T[i]) / Floored(T[i + p + 1 - r] - T[i]);
                for (int k = 0; k < 4; ++k) d[i][k] = (1 - alpha) * d[i - 1][k] + alpha * d[i][k];
            }
        for (int k = 0; k < 4; ++k) out[4 * j + k] = d[p][k];
    }
}

namespace {

// Binomial coefficients C(p, i) up to the highest degree. They are whole numbers well inside the
// exact range of a double, so the table holds exactly what a running product would give, without
// a division per term.
struct BinomialTable {
    double c[ZVNurbsMath::kMaxDegree + 1][ZVNurbsMath::kMaxDegree + 1] = {};
    constexpr BinomialTable() {
        for (int p = 0; p <= ZVNurbsMath::kMaxDegree; ++p) {
            double binom = 1;
            c[p][0] = 1;
            for (int i = 1; i <= p; ++i) {
                binom = binom * (p - i + 1) / i;
                c[p][i] = binom;
            }
        }
    }
};
constexpr BinomialTable kBinomial;

// The sum below for a degree known when compiling: the same operations in the same order, unrolled,
// for the low degrees nearly all curves have.
template <int P>
[[gnu::always_inline]] inline void BernsteinOf(const double* pts, int stride, double t, double out[4]) {
    const double s = 1 - t;
    double f = 1;
    const double* binom = kBinomial.c[P];
    for (int k = 0; k < 4; ++k) out[k] = pts[k] * s;
    for (int i = 1; i < P; ++i) {
        f *= t;
        const double* q = pts + i * stride;
        for (int k = 0; k < 4; ++k) out[k] = (out[k] + f * binom[i] * q[k]) * s;
    }
    const double* last = pts + P * stride;
    for (int k = 0; k < 4; ++k) out[k] += f * t * last[k];
}

// Sum of the Bernstein polynomials of degree p at t times the points (4 doubles each, `stride` apart):
// a Horner-like scheme in t / (1 - t) that costs one multiply-add per point and coordinate.
[[gnu::always_inline]] inline void Bernstein(int p, const double* pts, int stride, double t, double out[4]) {
    switch (p) {
        case 1: return BernsteinOf<1>(pts, stride, t, out);
        case 2: return BernsteinOf<2>(pts, stride, t, out);
        case 3: return BernsteinOf<3>(pts, stride, t, out);
        case 4: return BernsteinOf<4>(pts, stride, t, out);
        case 5: return BernsteinOf<5>(pts, stride, t, out);
        default: break;
    }
    const double s = 1 - t;
    double f = 1;
    const double* binom = kBinomial.c[p];
    for (int k = 0; k < 4; ++k) out[k] = pts[k] * s;
    if (p == 0) {
        for (int k = 0; k < 4; ++k) out[k] = pts[k];
        return;
    }
    for (int i = 1; i < p; ++i) {
        f *= t;
        const double* q = pts + i * stride;
        for (int k = 0; k < 4; ++k) out[k] = (out[k] + f * binom[i] * q[k]) * s;
    }
    const double* last = pts + p * stride;
    for (int k = 0; k < 4; ++k) out[k] += f * t * last[k];
}

// The differences of consecutive Bezier points: the control points of the derivative's span.
void Differences(int p, const double* pts, double diff[][4]) {
    for (int i = 0; i < p; ++i)
        for (int k = 0; k < 4; ++k) diff[i][k] = pts[4 * (i + 1) + k] - pts[4 * i + k];
}

}  // namespace

void ZVNurbsMath::EvalBezier(int p, const double* pts, double a, double b, double u, int order, double out[4][4]) {
    const double t = (u - a) / Floored(b - a);
    if (order <= 1) {
        // The point and first derivative need no subdivision: the Bernstein sums of the points and of
        // their differences (the hodograph) give them directly, which is what repeated evaluation on
        // one cached span spends its time on.
        Bernstein(p, pts, 4, t, out[0]);
        if (order == 1) {
            double diff[ZVNurbsMath::kMaxDegree][4];
            Differences(p, pts, diff);
            Bernstein(p - 1, &diff[0][0], 4, t, out[1]);
            const double scale = p / Floored(b - a);
            for (int k = 0; k < 4; ++k) out[1][k] *= scale;
        }
        return;
    }
    double w[ZVNurbsMath::kMaxDegree + 1][4];
    double left[ZVNurbsMath::kMaxDegree + 1][4], right[ZVNurbsMath::kMaxDegree + 1][4];
    for (int i = 0; i <= p; ++i)
        for (int k = 0; k < 4; ++k) w[i][k] = pts[4 * i + k];
    for (int k = 0; k < 4; ++k) {
        left[0][k] = w[0][k];
        right[p][k] = w[p][k];
    }
    for (int r = 1; r <= p; ++r) {
        for (int i = 0; i <= p - r; ++i)
            for (int k = 0; k < 4; ++k) w[i][k] = (1 - t) * w[i][k] + t * w[i + 1][k];
        if (order == 0) continue;
        for (int k = 0; k < 4; ++k) {
            left[r][k] = w[0][k];
            right[p - r][k] = w[p - r][k];
        }
    }
    for (int k = 0; k < 4; ++k) out[0][k] = w[0][k];
    if (order == 0) return;
    // Derivatives from the sub-curve on the longer side of u, where the differences are best conditioned.
    const bool useLeft = t >= 0.5;
    const double h = Floored(useLeft ? u - a : b - u);
    double falling = 1, scale = 1;
    for (int ord = 1; ord <= order && ord <= 3; ++ord) {
        if (ord > p) {
            for (int k = 0; k < 4; ++k) out[ord][k] = 0;
            continue;
        }
        falling *= p - ord + 1;
        scale *= h;
        double binom = 1;  // C(ord, j)
        double diff[4] = {0, 0, 0, 0};
        for (int j = 0; j <= ord; ++j) {
            const double sign = ((ord - j) % 2) ? -1.0 : 1.0;
            const double* q = useLeft ? left[p - ord + j] : right[j];
            for (int k = 0; k < 4; ++k) diff[k] += sign * binom * q[k];
            binom = binom * (ord - j) / (j + 1);
        }
        for (int k = 0; k < 4; ++k) out[ord][k] = falling * diff[k] / scale;
    }
}

namespace {

// The point and derivatives from the homogeneous ones (A[order][4]).
inline void Project(int order, const double A[4][4], ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3) {
    double W = A[0][3];
    if (std::fabs(W) < kWeightFloor) W = kWeightFloor;
    double pt[3], v1[3], v2[3], v3[3];
    for (int k = 0; k < 3; ++k) {
        pt[k] = A[0][k] / W;
        if (order >= 1) v1[k] = (A[1][k] - A[1][3] * pt[k]) / W;
        if (order >= 2) v2[k] = (A[2][k] - 2 * A[1][3] * v1[k] - A[2][3] * pt[k]) / W;
        if (order >= 3) v3[k] = (A[3][k] - 3 * (A[2][3] * v1[k] + A[1][3] * v2[k]) - A[3][3] * pt[k]) / W;
    }
    if (point) *point = ZVCoord(pt);
    if (d1) *d1 = ZVCoord(v1);
    if (d2) *d2 = ZVCoord(v2);
    if (d3) *d3 = ZVCoord(v3);
}

// Project for the point and first derivative alone, written out so that the three divisions of
// each run side by side; the arithmetic is Project's.
[[gnu::always_inline]] inline void ProjectLow(int order, const double A[4][4], ZVCoord* point, ZVCoord* d1) {
    double W = A[0][3];
    if (std::fabs(W) < kWeightFloor) W = kWeightFloor;
    const double x = A[0][0] / W, y = A[0][1] / W, z = A[0][2] / W;
    if (point) *point = ZVCoord(x, y, z);
    if (order >= 1 && d1)
        *d1 = ZVCoord((A[1][0] - A[1][3] * x) / W, (A[1][1] - A[1][3] * y) / W, (A[1][2] - A[1][3] * z) / W);
}

// Point and first derivative on a span held converted in the cache. The arithmetic is that of
// EvalBezier, term for term; the cache also keeps the span's derivative form, so that repeated
// calls on it spend their time on the sums alone.
[[gnu::always_inline]] inline void EvalCachedSpan(int p, ZVNurbsSpanCache::Entry& entry, double a, double b, double u, int order,
                           double A[4][4]) {
    const double t = (u - a) / Floored(b - a);
    Bernstein(p, &entry.points[0][0], 4, t, A[0]);
    if (order == 1) {
        if (!entry.hasDifferences) {
            Differences(p, &entry.points[0][0], entry.differences);
            entry.differenceScale = p / Floored(b - a);
            entry.hasDifferences = true;
        }
        Bernstein(p - 1, &entry.differences[0][0], 4, t, A[1]);
        for (int k = 0; k < 4; ++k) A[1][k] *= entry.differenceScale;
    }
}

// The path of a parameter outside the cached span (or of a call without a cache): finds the span,
// converts it, evaluates. Kept out of line so that the cached path stays small.
[[gnu::noinline]] int EvaluateGeneral(int p, const std::vector<double>& U, const std::vector<ZVCoor4D>& controls,
                                      double u, int order, ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3,
                                      const void* owner) {
    const int n = static_cast<int>(controls.size());
    ZVNurbsSpanCache::Entry* entry = owner ? &ZVNurbsSpanCache::Shared().Acquire(owner) : nullptr;
    int first;
    // A parameter inside the cached span is in the span the search would find: U[s-1] < u <= U[s].
    const int cached = entry && entry->degree == p ? entry->first : -1;
    if (cached >= 0 && cached + p + 1 <= n && u <= U[cached + p + 1] && (u > U[cached + p] || cached == 0)) {
        first = cached;
    } else {
        const int s = ZVNurbsMath::FindKnotSpan(U, n, p, u, owner);
        first = std::max(s - p - 1, 0);
        if (n < first + p + 1) return kZVNotSupported;
    }

    double local[ZVNurbsMath::kMaxDegree + 1][4];
    double* bezier = entry ? &entry->points[0][0] : &local[0][0];
    if (!entry || entry->first != first || entry->degree != p) {
        double homogeneous[ZVNurbsMath::kMaxDegree + 1][4];
        for (int i = 0; i <= p; ++i) {
            const ZVCoor4D& c = controls[first + i];
            double w = c.w();
            if (std::fabs(w) < kWeightFloor) w = kWeightFloor;
            homogeneous[i][0] = w * c.x();
            homogeneous[i][1] = w * c.y();
            homogeneous[i][2] = w * c.z();
            homogeneous[i][3] = w;
        }
        ZVNurbsMath::SpanToBezier(p, U.data(), first, &homogeneous[0][0], bezier);
        if (entry) {
            entry->first = first;
            entry->degree = p;
            entry->hasDifferences = false;
        }
    }
    double A[4][4];
    if (entry && order <= 1)
        EvalCachedSpan(p, *entry, U[first + p], U[first + p + 1], u, order, A);
    else
        ZVNurbsMath::EvalBezier(p, bezier, U[first + p], U[first + p + 1], u, order, A);
    Project(order, A, point, d1, d2, d3);
    return 0;
}

}  // namespace

int ZVNurbsMath::Evaluate(int p, const std::vector<double>& U, const std::vector<ZVCoor4D>& controls, double u,
                          ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3, const void* owner) {
    int result = 0;
    if (u < 0) {
        u = 0;
        result = 76;
    } else if (u > 1) {
        u = 1;
        result = 76;
    }
    const int order = d3 ? 3 : d2 ? 2 : d1 ? 1 : 0;
    if (!point && !d1 && !d2 && !d3) return result;
    const int n = static_cast<int>(controls.size());
    if (p < 1 || p > kMaxDegree || static_cast<int>(U.size()) != n + p + 1) return kZVInvalid;
    if (n < p + 1) return kZVNotSupported;
    if (owner && order <= 1) {
        // The common case of evaluation along a curve: the parameter lies in the span cached last.
        ZVNurbsSpanCache::Entry& entry = ZVNurbsSpanCache::Shared().Acquire(owner);
        const int c = entry.degree == p ? entry.first : -1;
        if (c >= 0 && c + p + 1 <= n && u <= U[c + p + 1] && (u > U[c + p] || c == 0)) {
            double A[4][4];
            EvalCachedSpan(p, entry, U[c + p], U[c + p + 1], u, order, A);
            ProjectLow(order, A, point, d1);
            return result;
        }
    }
    const int general = EvaluateGeneral(p, U, controls, u, order, point, d1, d2, d3, owner);
    return general != 0 ? general : result;
}

void ZVNurbsMath::UniqueKnots(const std::vector<double>& U, int p, std::vector<double>& unique) {
    unique.clear();
    const int count = static_cast<int>(U.size());
    for (int i = p; i <= count - p - 1 && i < count; ++i)
        if (unique.empty() || U[i] != unique.back()) unique.push_back(U[i]);
}

void ZVNurbsMath::Forget(const void* owner) {
    ZVNurbsSpanCache::Shared().Forget(owner);
    if (g_memo.owner == owner) g_memo = {};
}
