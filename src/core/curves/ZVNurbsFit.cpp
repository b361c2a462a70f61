/*
 * Finds the controls of B-spline curves through given points from a square linear system, where a
 * point's row states that the curve at its parameter equals that point. Each fit rejects a bad
 * degree or too few points, takes parameters from Parametrize, makes its knots, fills rows from
 * BasisValues and solves one coordinate at a time. Open tries elimination within the band first
 * and falls back to the dense matrix, which the other two fits use directly. Decompose replaces
 * that matrix by its factors and must run before Solve, which needs both the factors and the row
 * swaps in index.
 */
#include "core/curves/ZVNurbsFit.h"

#include "core/ZVMath.h"
#include "core/curves/ZVNurbsMath.h"

#include <cmath>

namespace {

constexpr double kTinyPivot = 1e-20;

// Solves the collocation system for x, y, z and a column of ones (whose solution is the weight, 1 up to
// rounding) and writes the controls.
void SolveControls(std::vector<double>& a, int m, const std::vector<ZVCoord>& rhs, std::vector<ZVCoor4D>& out) {
    std::vector<int> index;
    ZVNurbsFit::Decompose(a, m, index);
    std::vector<double> col[4];
    for (int k = 0; k < 4; ++k) {
        col[k].resize(m);
        for (int r = 0; r < m; ++r) col[k][r] = k < 3 ? rhs[r][k] : 1.0;
        ZVNurbsFit::Solve(a, m, index, col[k].data());
    }
    out.resize(m);
    for (int r = 0; r < m; ++r) out[r] = ZVCoor4D(col[0][r], col[1][r], col[2][r], col[3][r]);
}

// The open fit's collocation matrix is banded (each row holds the p + 1 basis values of its span,
// the spans never step back) and totally positive, so elimination without pivoting within the band
// is stable: O(m p^2) time and O(m p) memory instead of the dense O(m^3) and O(m^2). Each row keeps
// only its run of non-zero values, from column lo to hi, at a stride of `width`; elimination fills
// nothing outside a row's run because the runs' ends never step back. False when the rows are not so
// banded or a pivot vanishes; the dense solve then runs.
struct BandedRows {
    int width = 0;
    std::vector<int> lo, hi;
    std::vector<double> values;
    double& At(int r, int c) {
        // Valid only for columns inside the row's run. With width 4 and lo[5] = 3, element (5, 4)
        // sits at 5 * 4 + 1 = 21; a column outside the run could land in a neighbouring row.
        return values[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c - lo[r])];
    }
};

bool SolveControlsBanded(BandedRows& rows, const std::vector<ZVCoord>& rhs, std::vector<ZVCoor4D>& out) {
    const int m = static_cast<int>(rows.lo.size());
    const std::vector<int>& lo = rows.lo;
    const std::vector<int>& hi = rows.hi;
    for (int r = 0; r < m; ++r) {
        // The diagonal must lie in the run, because the pivot is read through At(k, k).
        if (lo[r] > r || hi[r] < r) return false;
        // With hi never stepping back, a lower row reaches at least as far right as the pivot row,
        // so the update below stays inside its run. With lo never stepping back, the row loop can
        // stop at the first row that starts after column k.
        if (r > 0 && (lo[r] < lo[r - 1] || hi[r] < hi[r - 1])) return false;
    }
    for (int k = 0; k < m; ++k) {
        const double pivot = rows.At(k, k);
        if (std::fabs(pivot) < kTinyPivot) return false;
        for (int i = k + 1; i < m && lo[i] <= k; ++i) {
            const double f = rows.At(i, k) / pivot;
            // The multiplier takes the place of the entry it eliminates; the forward substitution
            // reads it from there.
            rows.At(i, k) = f;
            for (int j = k + 1; j <= hi[k]; ++j) rows.At(i, j) -= f * rows.At(k, j);
        }
    }
    std::vector<double> col[4];
    for (int k = 0; k < 4; ++k) {
        std::vector<double>& x = col[k];
        x.resize(m);
        for (int r = 0; r < m; ++r) {
            double sum = k < 3 ? rhs[r][k] : 1.0;
            // No division here: the lower factor has an implied diagonal of ones.
            for (int j = lo[r]; j < r; ++j) sum -= rows.At(r, j) * x[j];
            x[r] = sum;
        }
        for (int r = m - 1; r >= 0; --r) {
            double sum = x[r];
            for (int j = r + 1; j <= hi[r]; ++j) sum -= rows.At(r, j) * x[j];
            x[r] = sum / rows.At(r, r);
        }
    }
    out.resize(m);
    for (int r = 0; r < m; ++r) out[r] = ZVCoor4D(col[0][r], col[1][r], col[2][r], col[3][r]);
    return true;
}

// Adds the basis values at u into one row of a, which must come in zeroed.
void FillRow(std::vector<double>& a, int m, int row, const std::vector<double>& knots, int controls, int p, double u,
             bool wrap) {
    // The search returns the index of the span's upper knot, hence the - 1. A parameter equal to
    // an interior knot counts to the span that ends there.
    const int s = ZVNurbsMath::FindKnotSpan(knots, controls, p, u) - 1;
    double values[ZVNurbsMath::kMaxDegree + 1];
    ZVNurbsFit::BasisValues(knots, s, p, u, values);
    for (int j = 0; j <= p; ++j) {
        int col = s - p + j;
        // Folds the repeated controls of a closed curve onto the first ones: with m = 5, p = 3 and
        // s = 6, columns 3, 4, 5, 6 become 3, 4, 0, 1.
        if (wrap) col %= m;
        if (col >= 0 && col < m) a[row + col * m] += values[j];
    }
}

}  // namespace

// The length sums plain chords even where the parameters use their square roots. Chords 1 and 9
// give parameters 0, 0.1, 1 for p = 3 and 0, 0.25, 1 for p = 7, with length 10 both times.
void ZVNurbsFit::Parametrize(const std::vector<ZVCoord>& q, int p, std::vector<double>& u, double& length) {
    const int k = static_cast<int>(q.size());
    u.assign(k, 0.0);
    length = 0;
    if (k == 0) return;
    std::vector<double> c(k, 0.0);
    double sum = 0;
    for (int i = 1; i < k; ++i) {
        c[i] = ZVMath::Distance(q[i], q[i - 1], nullptr);
        length += c[i];
        if (p >= 7) c[i] = std::sqrt(c[i]);
        sum += c[i];
    }
    double run = 0;
    for (int j = 1; j < k - 1; ++j) {
        run += c[j];
        // When the points practically coincide the sum is no usable divisor, so the parameters are
        // spaced evenly.
        u[j] = sum >= 1e-8 ? run / sum : static_cast<double>(j) / (k - 1);
    }
    // Set outright so that rounding in the running sum cannot move the end off the last knot. A
    // single point keeps 0.
    if (k > 1) u[k - 1] = 1;
}

// Raises the degree one step per pass, overwriting N in place; saved carries the part of each old
// value that belongs to the next entry. For knots 0, 0, 1, 1, span 1, p = 1 and u = 0.25 the
// result is 0.75, 0.25.
void ZVNurbsFit::BasisValues(const std::vector<double>& U, int span, int p, double u, double* N) {
    double left[ZVNurbsMath::kMaxDegree + 1], right[ZVNurbsMath::kMaxDegree + 1];
    N[0] = 1;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0;
        for (int r = 0; r < j; ++r) {
            double den = right[r + 1] + left[j - r];
            // The denominator is a distance between two knots and vanishes when they coincide.
            if (std::fabs(den) < kTinyPivot) den = kTinyPivot;
            const double temp = N[r] / den;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

// Works column by column: first the upper factor's entries, then the pivot candidates on and below
// the diagonal, which become the multipliers of a lower factor with unit diagonal. index[j]
// records the row swapped with j at step j, not a finished permutation.
void ZVNurbsFit::Decompose(std::vector<double>& a, int m, std::vector<int>& index) {
    auto A = [&](int r, int c) -> double& { return a[r + c * m]; };
    index.assign(m, 0);
    std::vector<double> scale(m);
    for (int i = 0; i < m; ++i) {
        double big = 0;
        for (int j = 0; j < m; ++j) big = std::max(big, std::fabs(A(i, j)));
        scale[i] = big > 0 ? 1 / big : 1 / kTinyPivot;
    }
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = A(i, j);
            for (int k = 0; k < i; ++k) sum -= A(i, k) * A(k, j);
            A(i, j) = sum;
        }
        double big = -1;
        int imax = j;
        for (int i = j; i < m; ++i) {
            double sum = A(i, j);
            for (int k = 0; k < j; ++k) sum -= A(i, k) * A(k, j);
            A(i, j) = sum;
            // Candidates are weighed against their row's largest original entry: 1 in a row with
            // maximum 1000 scores 0.001 and loses to 0.5 in a row with maximum 0.5.
            if (scale[i] * std::fabs(sum) > big) {
                big = scale[i] * std::fabs(sum);
                imax = i;
            }
        }
        if (imax != j) {
            // Whole rows move, multipliers already found included, so that Solve can replay the
            // swaps while it substitutes.
            for (int k = 0; k < m; ++k) std::swap(A(imax, k), A(j, k));
            // One direction is enough, since scale[j] is not read again after this column.
            scale[imax] = scale[j];
        }
        index[j] = imax;
        if (A(j, j) == 0) A(j, j) = kTinyPivot;
        const double inv = 1 / A(j, j);
        for (int i = j + 1; i < m; ++i) A(i, j) *= inv;
    }
}

// Overwrites b with the solution. The forward pass replays the swaps in order and skips the
// products with leading zeros of b; the backward pass divides by the upper factor's diagonal.
void ZVNurbsFit::Solve(const std::vector<double>& a, int m, const std::vector<int>& index, double* b) {
    auto A = [&](int r, int c) { return a[r + c * m]; };
    int firstNonZero = -1;
    for (int i = 0; i < m; ++i) {
        const int ip = index[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (firstNonZero >= 0)
            for (int j = firstNonZero; j < i; ++j) sum -= A(i, j) * b[j];
        else if (sum != 0)
            firstNonZero = i;
        b[i] = sum;
    }
    for (int i = m - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < m; ++j) sum -= A(i, j) * b[j];
        b[i] = sum / A(i, i);
    }
}

int ZVNurbsFit::Open(const std::vector<ZVCoord>& fits, int p, std::vector<double>& U,
                     std::vector<ZVCoor4D>& controls) {
    const int n = static_cast<int>(fits.size());
    if (p < 1 || p > ZVNurbsMath::kMaxDegree || n < p + 1) return -1;
    std::vector<double> ubar;
    double length = 0;
    Parametrize(fits, p, ubar, length);
    U.assign(n + p + 1, 0.0);
    // Each interior knot is the mean of p successive parameters, which keeps the knots in step
    // with the points and the system solvable. Parameters 0, 0.25, 0.5, 0.75, 1 with p = 3 give
    // the single interior knot U[4] = 0.5.
    for (int j = p + 1; j <= n - 1; ++j) {
        double sum = 0;
        for (int i = j - p; i <= j - 1; ++i) sum += ubar[i];
        U[j] = sum / p;
    }
    for (int j = n; j <= n + p; ++j) U[j] = 1;
    BandedRows rows;
    rows.width = p + 1;
    rows.lo.assign(n, 0);
    rows.hi.assign(n, -1);
    rows.values.assign(static_cast<size_t>(n) * static_cast<size_t>(p + 1), 0.0);
    bool banded = true;
    for (int k = 0; k < n && banded; ++k) {
        const int s = ZVNurbsMath::FindKnotSpan(U, n, p, ubar[k]) - 1;
        double values[ZVNurbsMath::kMaxDegree + 1];
        ZVNurbsFit::BasisValues(U, s, p, ubar[k], values);
        int first = -1, last = -1;
        for (int j = 0; j <= p; ++j) {
            const int c = s - p + j;
            // Zeros are trimmed only at the ends of the run; one between two non-zero values is
            // stored, as a run has no gaps. The first row, at u = 0, shrinks to column 0 alone.
            if (values[j] == 0.0) continue;
            if (c < 0 || c >= n) {
                banded = false;  // a value outside the matrix: leave it to the dense solve's rules
                break;
            }
            if (first < 0) first = j;
            last = j;
        }
        if (!banded || first < 0) {
            banded = false;
            break;
        }
        rows.lo[k] = s - p + first;
        rows.hi[k] = s - p + last;
        for (int j = first; j <= last; ++j) rows.At(k, s - p + j) = values[j];
    }
    if (banded && SolveControlsBanded(rows, fits, controls)) return 0;
    // A failed banded attempt may have overwritten part of its rows, so the dense matrix is filled
    // afresh from the knots and parameters.
    std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
    for (int k = 0; k < n; ++k) FillRow(a, n, k, U, n, p, ubar[k], false);
    SolveControls(a, n, fits, controls);
    return 0;
}

int ZVNurbsFit::Closed(const std::vector<ZVCoord>& fits, int p, std::vector<double>& U,
                       std::vector<ZVCoor4D>& controls) {
    const int n = static_cast<int>(fits.size());
    if (p < 1 || p > ZVNurbsMath::kMaxDegree || n < p + 1) return -1;
    std::vector<ZVCoord> loop = fits;
    // The repeated first point gives the closing chord its share of the parameter range. Its own
    // parameter 1 is the same place as 0 on the closed curve, so it gets no row.
    loop.push_back(fits.front());
    std::vector<double> ubar;
    double length = 0;
    Parametrize(loop, p, ubar, length);
    ZVNurbsMath::GenKnots(n + p, p, true, U);
    std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
    for (int k = 0; k < n; ++k) FillRow(a, n, k, U, n + p, p, ubar[k], true);
    SolveControls(a, n, fits, controls);
    // n >= p + 1 guarantees that there are p controls to repeat.
    for (int i = 0; i < p; ++i) controls.push_back(controls[i]);
    return 0;
}

int ZVNurbsFit::WithTangents(const std::vector<ZVCoord>& fits, int p, const ZVCoord* startTangent,
                             const ZVCoord* endTangent, std::vector<double>& U, std::vector<ZVCoor4D>& controls) {
    const int n = static_cast<int>(fits.size());
    if (p < 1 || p > ZVNurbsMath::kMaxDegree || n < p + 1) return -1;
    const int m = n + (startTangent ? 1 : 0) + (endTangent ? 1 : 0);
    ZVCoord t0, t1;
    if (startTangent) {
        t0 = *startTangent;
        t0.Normalize();
    }
    if (endTangent) {
        t1 = *endTangent;
        t1.Normalize();
    }
    std::vector<double> ubar;
    double length = 0;
    Parametrize(fits, p, ubar, length);
    U.assign(m + p + 1, 0.0);
    const int from = startTangent ? 0 : 1;
    // Both index ranges fill U[p + 1] to U[m - 1]; a start tangent adds a knot that averages from
    // the first parameter on. Four evenly spaced points with p = 3 and both tangents (m = 6) get
    // the knots 1/3 and 2/3.
    for (int j = from; j <= (startTangent ? m - p - 2 : m - p - 1); ++j) {
        double sum = 0;
        for (int i = j; i <= j + p - 1; ++i) sum += ubar[std::min(i, n - 1)];
        U[(startTangent ? p + 1 : p) + j] = sum / p;
    }
    for (int j = m; j <= m + p; ++j) U[j] = 1;
    std::vector<double> a(static_cast<size_t>(m) * m, 0.0);
    std::vector<ZVCoord> rhs(m);
    for (int r = 0; r < m; ++r) {
        if (startTangent && r == 1) {
            a[1 + 0 * m] = -1;
            a[1 + 1 * m] = 1;
            // The start derivative is p / U[p + 1] times the difference of the first two controls,
            // and its size is set to the chord length. For U[p + 1] = 1/3, p = 3 and length 9 the
            // controls lie 1 apart.
            rhs[r] = t0 * (U[p + 1] / p * length);
            continue;
        }
        if (endTangent && r == m - 2) {
            a[r + (m - 2) * m] = -1;
            a[r + (m - 1) * m] = 1;
            rhs[r] = t1 * ((1 - U[m - 1]) / p * length);
            continue;
        }
        // Tangent rows sit next to the end rows, so point indices shift around them: with four
        // points and both tangents, rows 0, 2, 3, 5 take points 0, 1, 2, 3.
        int f = r - (startTangent && r > 1 ? 1 : 0);
        if (endTangent && r == m - 1) f = n - 1;
        FillRow(a, m, r, U, m, p, ubar[f], false);
        rhs[r] = fits[f];
    }
    std::vector<int> index;
    Decompose(a, m, index);
    std::vector<double> col[3];
    for (int k = 0; k < 3; ++k) {
        col[k].resize(m);
        for (int r = 0; r < m; ++r) col[k][r] = rhs[r][k];
        Solve(a, m, index, col[k].data());
    }
    controls.resize(m);
    // The weight is written directly; a tangent row's coefficients sum to 0, so a right side of
    // all ones would not yield it.
    for (int r = 0; r < m; ++r) controls[r] = ZVCoor4D(col[0][r], col[1][r], col[2][r], 1.0);
    return 0;
}
