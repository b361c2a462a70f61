/*
 * Numeric helpers for geometry: comparing points, building perpendicular axes, fitting a plane,
 * solving linear equations and finding the principal curvatures of a surface. Input that has no
 * usable answer yields nullopt instead of a guess. AxesFromZ builds on Orthogonal, and
 * PlaneFromPoints takes its normal from the eigenvectors of SymmetricEigen. The functions keep no
 * state between calls.
 */
#include "modeller/ZVModellerMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/ZVModellerTolerance.h"

namespace {
bool Finite(const ZVCoord& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Unit v, computed without the snapping of ZVCoord's arithmetic so that tiny components survive.
ZVCoord Unit(const ZVCoord& v) {
    // Divides without testing the length, so callers must first make sure that v is not zero.
    const double length = v.Magnitude();
    ZVCoord u;
    u.x(v.x() / length);
    u.y(v.y() / length);
    u.z(v.z() / length);
    return u;
}

// Eigenvalues (ascending) and eigenvectors (columns) of a symmetric 3 x 3 matrix by cyclic Jacobi
// rotations; a handful of sweeps reach double precision for 3 x 3.
void SymmetricEigen(std::array<std::array<double, 3>, 3> a, std::array<double, 3>& values,
                    std::array<ZVCoord, 3>& vectors) {
    // Collects the product of all rotations; once a is diagonal, column i of v is the eigenvector
    // for a[i][i].
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        if (off == 0.0) break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                // The rotation is chosen to make a[p][q] zero. Of the two possible tangents, t is
                // the smaller, so the angle stays within 45 degrees. For diagonal values 2 and 2
                // with 1 beside them, theta is 0, t is 1, and the diagonal becomes 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 3; ++k) {  // columns p and q
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {  // rows p and q
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    int order[3] = {0, 1, 2};
    // Sorts indices rather than values, so that each eigenvector stays with its eigenvalue.
    std::sort(order, order + 3, [&](int i, int j) { return a[i][i] < a[j][j]; });
    for (int i = 0; i < 3; ++i) {
        values[i] = a[order[i]][order[i]];
        vectors[i] = ZVCoord();
        vectors[i].x(v[0][order[i]]);
        vectors[i].y(v[1][order[i]]);
        vectors[i].z(v[2][order[i]]);
    }
}
}  // namespace

bool ZVModellerMath::SamePoint(const ZVCoord& p, const ZVCoord& q) {
    return SamePoint(p, q, ZVModellerTolerance::SPAresabs());
}

// Compares squares to save the root. A distance equal to the tolerance still counts as the same
// point, and a NaN coordinate makes the answer false.
bool ZVModellerMath::SamePoint(const ZVCoord& p, const ZVCoord& q, double tolerance) {
    const double dx = p.x() - q.x(), dy = p.y() - q.y(), dz = p.z() - q.z();
    return dx * dx + dy * dy + dz * dz <= tolerance * tolerance;
}

std::optional<ZVCoord> ZVModellerMath::Orthogonal(const ZVCoord& v) {
    if (!Finite(v) || !(v.Magnitude() > ZVModellerTolerance::SPAresnor)) return std::nullopt;
    // Crossing with the world axis along which v is smallest keeps the product well away from
    // zero: its length is at least about 0.8. Ties prefer x, then y, so (0, 0, 5) is crossed with
    // x and gives (0, 1, 0).
    const double ax = std::fabs(v.x()), ay = std::fabs(v.y()), az = std::fabs(v.z());
    const ZVCoord axis = ax <= ay && ax <= az ? ZVCoord(1, 0, 0)
                         : ay <= az           ? ZVCoord(0, 1, 0)
                                              : ZVCoord(0, 0, 1);
    return Unit(Unit(v).Cross(axis));
}

std::optional<ZVModellerMath::Axes> ZVModellerMath::AxesFromZ(const ZVCoord& z) {
    const std::optional<ZVCoord> x = Orthogonal(z);
    if (!x) return std::nullopt;
    const ZVCoord unitZ = Unit(z);
    // z cross x makes the frame right-handed, and it needs no scaling because both are
    // perpendicular unit vectors.
    return Axes{*x, unitZ.Cross(*x), unitZ};
}

// A least-squares fit through the centroid. Points far off the plane do not make it fail;
// maxDeviation tells the caller how well they fit. Fewer than three points, a non-finite one, or
// points along a line give nullopt.
std::optional<ZVModellerMath::Plane> ZVModellerMath::PlaneFromPoints(const std::vector<ZVCoord>& points) {
    if (points.size() < 3) return std::nullopt;
    double c[3] = {0, 0, 0};
    for (const ZVCoord& p : points) {
        if (!Finite(p)) return std::nullopt;
        for (unsigned i = 0; i < 3; ++i) c[i] += p[i];
    }
    for (double& v : c) v /= static_cast<double>(points.size());
    // For the corners (±1, ±1, 0) the scatter matrix is diagonal with 4, 4, 0. The smallest
    // eigenvalue, 0, belongs to z, the normal; the middle one gives a spread of sqrt(4 / 4) = 1,
    // well above the tolerance.
    std::array<std::array<double, 3>, 3> scatter{};
    for (const ZVCoord& p : points)
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j) scatter[i][j] += (p[i] - c[i]) * (p[j] - c[j]);
    std::array<double, 3> values;
    std::array<ZVCoord, 3> vectors;
    SymmetricEigen(scatter, values, vectors);
    // Spread across the best line below the tolerance: the points give no plane.
    const double n = static_cast<double>(points.size());
    if (!(std::sqrt(std::max(values[1], 0.0) / n) > ZVModellerTolerance::SPAresabs())) return std::nullopt;

    Plane plane;
    plane.root = ZVCoord();
    plane.root.x(c[0]);
    plane.root.y(c[1]);
    plane.root.z(c[2]);
    plane.normal = Unit(vectors[0]);
    // Newell's sum follows the points' order; it only chooses the side.
    double newell[3] = {0, 0, 0};
    // The last point is joined to the first. Points running counterclockwise as seen from the tip
    // of the normal give a positive product below; if the product is zero, the eigenvector keeps
    // the sign it came with.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ZVCoord& p = points[i];
        const ZVCoord& q = points[(i + 1) % points.size()];
        newell[0] += (p.y() - q.y()) * (p.z() + q.z());
        newell[1] += (p.z() - q.z()) * (p.x() + q.x());
        newell[2] += (p.x() - q.x()) * (p.y() + q.y());
    }
    if (plane.normal.x() * newell[0] + plane.normal.y() * newell[1] + plane.normal.z() * newell[2] < 0.0)
        plane.normal = plane.normal * -1.0;
    for (const ZVCoord& p : points) {
        const double d = (p.x() - c[0]) * plane.normal.x() + (p.y() - c[1]) * plane.normal.y() +
                         (p.z() - c[2]) * plane.normal.z();
        plane.maxDeviation = std::max(plane.maxDeviation, std::fabs(d));
    }
    return plane;
}

// Solves a x = b for a square matrix stored row by row, by elimination with row exchange on
// copies. With a = 0, 2, 1, 1 and b = 4, 3 the rows are exchanged first, then x[1] = 4 / 2 = 2 and
// x[0] = 3 - 2 = 1.
std::optional<std::vector<double>> ZVModellerMath::SolveLinear(const std::vector<double>& a,
                                                               const std::vector<double>& b) {
    const std::size_t n = b.size();
    if (n == 0 || a.size() != n * n) return std::nullopt;
    std::vector<double> m = a, x = b;
    double largest = 0.0;
    for (double v : m) {
        if (!std::isfinite(v)) return std::nullopt;
        largest = std::max(largest, std::fabs(v));
    }
    for (double v : x)
        if (!std::isfinite(v)) return std::nullopt;
    // Measured against the largest entry, so scaling the whole matrix does not change whether it
    // counts as singular. For a matrix of zeros the limit is 0 and the strict comparison below
    // still refuses it.
    const double tiny = 1e-12 * largest;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < n; ++row)
            if (std::fabs(m[row * n + col]) > std::fabs(m[pivot * n + col])) pivot = row;
        if (!(std::fabs(m[pivot * n + col]) > tiny)) return std::nullopt;
        if (pivot != col) {
            for (std::size_t k = 0; k < n; ++k) std::swap(m[col * n + k], m[pivot * n + k]);
            // The right-hand side must follow each row exchange, or the equations would be mixed
            // up.
            std::swap(x[col], x[pivot]);
        }
        for (std::size_t row = col + 1; row < n; ++row) {
            const double f = m[row * n + col] / m[col * n + col];
            if (f == 0.0) continue;
            for (std::size_t k = col; k < n; ++k) m[row * n + k] -= f * m[col * n + k];
            x[row] -= f * x[col];
        }
    }
    // Works from the last unknown up, since each row needs the ones after it; the test decrements
    // i because an unsigned index cannot go below 0.
    for (std::size_t i = n; i-- > 0;) {
        double s = x[i];
        for (std::size_t k = i + 1; k < n; ++k) s -= m[i * n + k] * x[k];
        x[i] = s / m[i * n + i];
    }
    return x;
}

// Solves for the curvatures k1 <= k2 from the first (E, F, G) and second (L, M, N) fundamental
// forms. Their signs depend on the normal du x dv, so exchanging du and dv flips them. A cylinder
// of radius 2 with the normal outward has E = 4, G = 1, L = -2 and the rest 0, which gives mean
// -0.25, root 0.25, k1 = -0.5 around it and k2 = 0 along it.
std::optional<ZVModellerMath::Curvatures> ZVModellerMath::SurfaceCurvatures(
    const ZVCoord& du, const ZVCoord& dv, const ZVCoord& duu, const ZVCoord& duv, const ZVCoord& dvv) {
    if (!Finite(du) || !Finite(dv) || !Finite(duu) || !Finite(duv) || !Finite(dvv)) return std::nullopt;
    const ZVCoord cross = du.Cross(dv);
    // Relative to both lengths this limits the sine of the angle between du and dv, so the
    // parametrisation's speed does not matter.
    if (!(cross.Magnitude() > ZVModellerTolerance::SPAresnor * du.Magnitude() * dv.Magnitude()) ||
        !(cross.Magnitude() > 0.0))
        return std::nullopt;
    const ZVCoord n = Unit(cross);
    const double E = du.Dot(du), F = du.Dot(dv), G = dv.Dot(dv);
    const double L = duu.Dot(n), M = duv.Dot(n), N = dvv.Dot(n);
    // det(II - k I) = 0: (EG - F^2) k^2 - (EN + GL - 2FM) k + (LN - M^2) = 0.
    const double qa = E * G - F * F, qb = -(E * N + G * L - 2.0 * F * M), qc = L * N - M * M;
    const double mean = -qb / (2.0 * qa);
    // In exact arithmetic this is never negative; rounding can push it just below zero where both
    // curvatures are equal.
    const double disc = std::max(mean * mean - qc / qa, 0.0);
    const double root = std::sqrt(disc);
    Curvatures result;
    result.k1 = mean - root;
    result.k2 = mean + root;

    auto direction = [&](double k) -> std::optional<ZVCoord> {
        // (II - k I) (a, b) = 0; take the row with more weight for a stable null vector.
        const double r0a = L - k * E, r0b = M - k * F, r1a = M - k * F, r1b = N - k * G;
        const bool useFirst = r0a * r0a + r0b * r0b >= r1a * r1a + r1b * r1b;
        const double pa = useFirst ? r0a : r1a, pb = useFirst ? r0b : r1b;
        const double scale = std::fabs(L) + std::fabs(M) + std::fabs(N) + std::fabs(k) * (E + G);
        if (!(std::hypot(pa, pb) > 1e-12 * scale)) return std::nullopt;  // umbilic: every direction
        // The pair (-pb, pa) is what the row (pa, pb) maps to zero; it is turned into a space
        // vector through du and dv.
        const ZVCoord d = du * -pb + dv * pa;
        return Unit(d);
    };
    const std::optional<ZVCoord> d1 = direction(result.k1);
    // With equal curvatures any tangent direction serves, so du is taken.
    if (!d1 || !(root > 1e-12 * (std::fabs(mean) + 1.0))) {
        result.dir1 = Unit(du);
        result.dir2 = Unit(n.Cross(result.dir1));
        return result;
    }
    result.dir1 = *d1;
    // Principal directions are perpendicular, so the second follows from the normal and the first
    // without solving again.
    result.dir2 = Unit(n.Cross(*d1));
    return result;
}
