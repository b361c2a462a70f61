/*
 * Builds, evaluates and converts piecewise cubic curves held as flat coefficient blocks.
 * NodesToCoeffs turns nodes into blocks by solving for second derivatives with SolveTridiagonal;
 * ParamValues then derives the table of piece boundaries that Evaluate and GenerateNURBS take
 * along with the same blocks. GetNodes goes the other way and recovers nodes and end tangents. The
 * methods share no state, so the caller must keep coeffs, params and is3D matched: is3D alone
 * decides how the flat array is cut into pieces.
 */
#include "core/curves/ZVSplineMath.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"

#include <cmath>

namespace {

constexpr double kPivotFloor = 1e-300;

// Refuses NaN and infinity as well as a vanishing pivot. The floor is absolute, so 1e-200 still
// passes.
bool Usable(double pivot) { return std::isfinite(pivot) && std::fabs(pivot) > kPivotFloor; }

}  // namespace

// Gaussian elimination without row exchanges. The diagonals arrive by value because elimination
// uses them as scratch. After a false return r may already be partly reduced.
bool ZVSplineMath::SolveTridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c,
                                    std::vector<double>& r, int columns, bool cyclic) {
    const int n = static_cast<int>(b.size());
    if (n == 0) return true;
    auto R = [&](int row, int col) -> double& { return r[row * columns + col]; };
    if (cyclic && n <= 2) {
        // The wrapped neighbours coincide with the ordinary ones: a plain system of one or two rows.
        if (n == 1) {
            const double d = a[0] + b[0] + c[0];
            if (!Usable(d)) return false;
            for (int k = 0; k < columns; ++k) R(0, k) /= d;
            return true;
        }
        // Both neighbours of either row are the other unknown, hence the sums off the diagonal;
        // Cramer's rule does the rest.
        const double m00 = b[0], m01 = a[0] + c[0], m10 = a[1] + c[1], m11 = b[1];
        const double det = m00 * m11 - m01 * m10;
        if (!Usable(det)) return false;
        for (int k = 0; k < columns; ++k) {
            const double r0 = R(0, k), r1 = R(1, k);
            R(0, k) = (r0 * m11 - m01 * r1) / det;
            R(1, k) = (m00 * r1 - m10 * r0) / det;
        }
        return true;
    }
    if (!cyclic) {
        for (int i = 1; i < n; ++i) {
            if (!Usable(b[i - 1])) return false;
            const double m = a[i] / b[i - 1];
            b[i] -= m * c[i - 1];
            for (int k = 0; k < columns; ++k) R(i, k) -= m * R(i - 1, k);
        }
        if (!Usable(b[n - 1])) return false;
        for (int k = 0; k < columns; ++k) R(n - 1, k) /= b[n - 1];
        // No pivot test is needed here: the forward loop has already checked b[0] to b[n - 2].
        for (int i = n - 2; i >= 0; --i)
            for (int k = 0; k < columns; ++k) R(i, k) = (R(i, k) - c[i] * R(i + 1, k)) / b[i];
        return true;
    }
    // Cyclic: rows 0 .. n-2 are eliminated as a tridiagonal system that carries the coefficients of the
    // last unknown as an extra column e; the last row is reduced alongside and solved first.
    const int last = n - 1;
    std::vector<double> e(n, 0.0);
    // Row 0 reaches the last unknown through its wrapped left neighbour, row last - 1 through its
    // ordinary right one. The latter coefficient moves into e and c is zeroed, or later steps
    // would count it twice.
    e[0] = a[0];
    e[last - 1] += c[last - 1];
    c[last - 1] = 0;
    for (int i = 1; i < last; ++i) {
        if (!Usable(b[i - 1])) return false;
        const double m = a[i] / b[i - 1];
        b[i] -= m * c[i - 1];
        e[i] -= m * e[i - 1];
        for (int k = 0; k < columns; ++k) R(i, k) -= m * R(i - 1, k);
    }
    double lastDiag = b[last];
    double f = c[last];  // the last row's coefficient of the unknown being eliminated
    // Removing unknown j from the last row leaves -m * c[j] on unknown j + 1, which is the next f.
    // With n = 3, a and c all 1, b all 4 and r all 6, f is 1 and then -0.25 + 1 = 0.75; lastDiag
    // goes 4, 3.75, 3.6 and the right side also ends at 3.6, so the last unknown is 1.
    for (int j = 0; j < last; ++j) {
        if (j == last - 1) f += a[last];
        // The loop above leaves b[last - 1] untested; this check covers it before the
        // back-substitution divides by it.
        if (!Usable(b[j])) return false;
        const double m = f / b[j];
        lastDiag -= m * e[j];
        for (int k = 0; k < columns; ++k) R(last, k) -= m * R(j, k);
        f = -m * c[j];
    }
    if (!Usable(lastDiag)) return false;
    for (int k = 0; k < columns; ++k) R(last, k) /= lastDiag;
    for (int i = last - 1; i >= 0; --i)
        for (int k = 0; k < columns; ++k)
            R(i, k) = (R(i, k) - c[i] * (i + 1 < last ? R(i + 1, k) : 0.0) - e[i] * R(last, k)) / b[i];
    return true;
}

// The unknowns are the second derivatives by chord length at the nodes; equal slopes on both sides
// of an inner node give its row. coeffs is assigned only after the solve, so a failure leaves it
// untouched.
int ZVSplineMath::NodesToCoeffs(const std::vector<ZVCoord>& in, bool closed, bool is3D, bool useStartTangent,
                                bool useEndTangent, const ZVCoord& startTangent, const ZVCoord& endTangent,
                                std::vector<double>& coeffs) {
    std::vector<ZVCoord> nodes;
    // Each point is measured against the last node kept, not its input predecessor, so many tiny
    // steps in one direction still yield a node once they add up.
    for (const ZVCoord& p : in)
        if (nodes.empty() || ZVMath::CompareToZero(ZVMath::Distance(p, nodes.back(), nullptr)) != 0)
            nodes.push_back(p);
    const int n = static_cast<int>(nodes.size());
    if (n < 2) return kZVInvalid;
    const int chords = n - 1;
    std::vector<ZVCoord> d(chords), u(chords);
    std::vector<double> len(chords);
    for (int k = 0; k < chords; ++k) {
        d[k] = nodes[k + 1] - nodes[k];
        len[k] = std::sqrt(d[k].x() * d[k].x() + d[k].y() * d[k].y() + d[k].z() * d[k].z());
        u[k] = ZVCoord(d[k].x() / len[k], d[k].y() / len[k], d[k].z() / len[k]);
    }
    // A closed chain needs a real loop: at least two distinct chords.
    const bool cyclic = closed && chords >= 2;
    // The repeated last node shares the first node's second derivative and gets no row. A closed
    // chain of one chord takes the open branch, tangent flags included.
    const int unknowns = cyclic ? n - 1 : n;
    std::vector<double> a(unknowns, 0.0), b(unknowns, 0.0), c(unknowns, 0.0), r(unknowns * 3, 0.0);
    auto setRhs = [&](int row, const ZVCoord& v) {
        for (int k = 0; k < 3; ++k) r[row * 3 + k] = 6 * v[k];
    };
    // For nodes (0,0), (1,0), (1,1) with free ends, row 1 reads 4 * M = 6 * (-1, 1), so M = (-1.5,
    // 1.5).
    for (int k = 1; k < n - 1; ++k) {
        a[k] = len[k - 1];
        b[k] = 2 * (len[k - 1] + len[k]);
        c[k] = len[k];
        setRhs(k, u[k] - u[k - 1]);
    }
    if (cyclic) {
        a[0] = len[chords - 1];
        b[0] = 2 * (len[chords - 1] + len[0]);
        c[0] = len[0];
        setRhs(0, u[0] - u[chords - 1]);
    } else {
        if (useStartTangent) {
            b[0] = 2 * len[0];
            c[0] = len[0];
            setRhs(0, u[0] - startTangent);
        } else {
            // The row states that the second derivative is 0; c[0] and the right side keep their
            // initial zeros.
            b[0] = 1;
        }
        if (useEndTangent) {
            a[n - 1] = len[n - 2];
            b[n - 1] = 2 * len[n - 2];
            setRhs(n - 1, endTangent - u[n - 2]);
        } else {
            a[n - 1] = 0;
            b[n - 1] = 1;
            for (int k = 0; k < 3; ++k) r[(n - 1) * 3 + k] = 0;
        }
    }
    if (!SolveTridiagonal(a, b, c, r, 3, cyclic)) return kZVInvalid;
    std::vector<double> m(n * 3);
    for (int i = 0; i < unknowns * 3; ++i) m[i] = r[i];
    if (cyclic)
        for (int k = 0; k < 3; ++k) m[(n - 1) * 3 + k] = m[k];
    // z takes part in the chord lengths and the solve even in 2D; only the output leaves it out.
    const int dims = is3D ? 3 : 2;
    coeffs.assign(static_cast<size_t>(chords) * 4 * dims, 0.0);
    for (int k = 0; k < chords; ++k) {
        // Rescales from chord length to h. In the example above, piece 0 has w = 1/6 and x
        // coefficients -0.25, 0, 1.25, 0, which sum to 1, the x of the next node.
        const double w = len[k] * len[k] / 6;
        for (int j = 0; j < dims; ++j) {
            const double mk = m[k * 3 + j], mk1 = m[(k + 1) * 3 + j];
            double* block = &coeffs[static_cast<size_t>(k) * 4 * dims + 4 * j];
            block[0] = w * (mk1 - mk);
            block[1] = 3 * w * mk;
            block[2] = d[k][j] - w * (2 * mk + mk1);
            block[3] = nodes[k][j];
        }
    }
    return 0;
}

namespace {

// Gathers one coefficient across the coordinates: which is 0 for c3 down to 3 for c0. A 2D block
// ends before index 8, so z must not be read there.
ZVCoord Vec(const double* block, bool is3D, int which) {
    return {block[which], block[4 + which], is3D ? block[8 + which] : 0.0};
}

ZVCoord EndDerivative(const double* block, bool is3D) {
    const ZVCoord c3 = Vec(block, is3D, 0), c2 = Vec(block, is3D, 1), c1 = Vec(block, is3D, 2);
    return c3 * 3 + c2 * 2 + c1;
}

}  // namespace

void ZVSplineMath::ParamValues(const std::vector<double>& coeffs, bool is3D, std::vector<double>& params) {
    const int m = PieceCount(coeffs, is3D);
    params.clear();
    if (m == 0) return;
    const int bs = BlockSize(is3D);
    params.resize(m + 1);
    params[0] = 0;
    params[1] = 1;
    double prev = 1;
    for (int k = 2; k <= m; ++k) {
        const double* block = &coeffs[static_cast<size_t>(k - 1) * bs];
        double s = Vec(block, is3D, 2).MagnitudeSq();
        double e = EndDerivative(block - bs, is3D).MagnitudeSq();
        // The negated comparison also sends NaN to the floor, and a vanishing derivative cannot
        // make the ratio zero or divide by zero.
        if (!(s > 1e-40)) s = 1e-40;
        if (!(e > 1e-40)) e = 1e-40;
        // The global derivative is the local one divided by the piece's width, so widths must grow
        // with the local speeds at the join. If piece 1 ends at speed 1 and piece 2 starts at
        // speed 2, the widths are 1 and 2 and the table becomes 0, 1/3, 1.
        prev *= std::sqrt(s / e);
        params[k] = params[k - 1] + prev;
    }
    const double total = params[m];
    for (int k = 1; k < m; ++k) params[k] /= total;
    params[m] = 1;
}

int ZVSplineMath::Evaluate(const std::vector<double>& coeffs, const std::vector<double>& params, bool is3D,
                           int segment, double u, ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3) {
    if (segment != 1) return kZVBadSegment;
    int result = 0;
    if (u < 0) {
        u = 0;
        result = 76;
    } else if (u > 1) {
        u = 1;
        result = 76;
    }
    const int m = PieceCount(coeffs, is3D);
    if (m == 0 || static_cast<int>(params.size()) < m + 1) return kZVInvalid;
    // Stops at the first piece whose end is not below u, so a join belongs to the piece before it,
    // which decides the d3 returned there. With params 0, 1/3, 1 and u = 2/3, k is 2 and h is 0.5.
    int k = 1;
    while (u > params[k] && k < m) ++k;
    double delta = params[k] - params[k - 1];
    if (!(delta > 1e-12)) delta = 1e-12;
    const double h = (u - params[k - 1]) / delta;
    const double* block = &coeffs[static_cast<size_t>(k - 1) * BlockSize(is3D)];
    double p[3] = {0, 0, 0}, v1[3] = {0, 0, 0}, v2[3] = {0, 0, 0}, v3[3] = {0, 0, 0};
    for (int j = 0; j < (is3D ? 3 : 2); ++j) {
        const double c3 = block[4 * j], c2 = block[4 * j + 1], c1 = block[4 * j + 2], c0 = block[4 * j + 3];
        p[j] = ((c3 * h + c2) * h + c1) * h + c0;
        // Each derivative by h is divided by delta once per order to become one by the global
        // parameter.
        v1[j] = (3 * c3 * h * h + 2 * c2 * h + c1) / delta;
        v2[j] = (6 * c3 * h + 2 * c2) / (delta * delta);
        v3[j] = 6 * c3 / (delta * delta * delta);
    }
    if (point) *point = ZVCoord(p);
    if (d1) *d1 = ZVCoord(v1);
    if (d2) *d2 = ZVCoord(v2);
    if (d3) *d3 = ZVCoord(v3);
    return result;
}

void ZVSplineMath::GetNodes(const std::vector<double>& coeffs, bool is3D, std::vector<ZVCoord>& nodes,
                            ZVCoord& startTangent, ZVCoord& endTangent) {
    const int m = PieceCount(coeffs, is3D), bs = BlockSize(is3D);
    nodes.clear();
    if (m == 0) return;
    for (int k = 0; k < m; ++k) nodes.push_back(Vec(&coeffs[static_cast<size_t>(k) * bs], is3D, 3));
    const double* lastBlock = &coeffs[static_cast<size_t>(m - 1) * bs];
    // c3 + c2 + c1 is the piece's end minus its start, so its magnitude is the chord length that
    // turns derivatives by h into tangents by arc length.
    const ZVCoord lastEnd = Vec(lastBlock, is3D, 0) + Vec(lastBlock, is3D, 1) + Vec(lastBlock, is3D, 2);
    nodes.push_back(lastEnd + Vec(lastBlock, is3D, 3));
    const double* firstBlock = coeffs.data();
    const double firstChord =
        (Vec(firstBlock, is3D, 0) + Vec(firstBlock, is3D, 1) + Vec(firstBlock, is3D, 2)).Magnitude();
    startTangent = Vec(firstBlock, is3D, 2) / firstChord;
    endTangent = EndDerivative(lastBlock, is3D) / lastEnd.Magnitude();
}

void ZVSplineMath::GenerateNURBS(const std::vector<double>& coeffs, const std::vector<double>& params, bool is3D,
                                 std::vector<ZVCoord>& controls, std::vector<double>& knots) {
    const int m = PieceCount(coeffs, is3D), bs = BlockSize(is3D);
    controls.clear();
    knots.clear();
    if (m == 0) return;
    for (int k = 0; k < m; ++k) {
        const double* block = &coeffs[static_cast<size_t>(k) * bs];
        const ZVCoord c3 = Vec(block, is3D, 0), c2 = Vec(block, is3D, 1), c1 = Vec(block, is3D, 2),
                      c0 = Vec(block, is3D, 3);
        const ZVCoord b3 = c3 + c2 + c1 + c0;
        if (k == 0) controls.push_back(c0);
        // Bezier form of the piece: the inner controls lie a third of the end derivatives away
        // from the ends. Join points are not stored, because double knots and a continuous first
        // derivative imply them; params must therefore come from ParamValues for the same coeffs.
        controls.push_back(c0 + c1 / 3);
        controls.push_back(b3 - (c3 + c2 * (2.0 / 3) + c1 / 3));
        if (k == m - 1) controls.push_back(b3);
    }
    // Two extra knots at each end make the end knots fourfold, so the curve starts and ends on its
    // outer controls. Two pieces give 0, 0, 0, 0, t, t, 1, 1, 1, 1.
    knots.push_back(params[0]);
    knots.push_back(params[0]);
    for (int k = 0; k <= m; ++k) {
        knots.push_back(params[k]);
        knots.push_back(params[k]);
    }
    knots.push_back(params[m]);
    knots.push_back(params[m]);
}
