/*
 * Builds, multiplies and inverts 4x4 transforms that act on column vectors: translation sits in
 * the last column, and in a product the right-hand factor applies first. The factories start from
 * the identity and overwrite only the cells they need. Normals go through the inverse, which comes
 * back empty when elimination finds no usable pivot.
 */
#include "platform/graphics/ZVGMatrix.h"

#include <cmath>

ZVGMatrix::ZVGMatrix() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

ZVGMatrix ZVGMatrix::FromRowMajor(const std::array<double, 16>& values)
{
    ZVGMatrix r;
    r.m_ = values;
    return r;
}

ZVGMatrix ZVGMatrix::Translation(double dx, double dy, double dz)
{
    ZVGMatrix r;
    r.Set(0, 3, dx);
    r.Set(1, 3, dy);
    r.Set(2, 3, dz);
    return r;
}

ZVGMatrix ZVGMatrix::Scaling(double sx, double sy, double sz)
{
    ZVGMatrix r;
    r.Set(0, 0, sx);
    r.Set(1, 1, sy);
    r.Set(2, 2, sz);
    return r;
}

// Angles are in degrees. The turn about x applies first, then y, then z, all about the fixed axes:
// (0, 0, 90) takes (1, 0, 0) to (0, 1, 0), up to rounding.
ZVGMatrix ZVGMatrix::Rotation(double degX, double degY, double degZ)
{
    // No turn (most texts): the product below would give exactly the identity, after six sines
    // and cosines.
    if (degX == 0 && degY == 0 && degZ == 0) return ZVGMatrix();
    const double k = std::acos(-1.0) / 180.0;
    ZVGMatrix rx, ry, rz;
    const double cx = std::cos(degX * k), sx = std::sin(degX * k);
    const double cy = std::cos(degY * k), sy = std::sin(degY * k);
    const double cz = std::cos(degZ * k), sz = std::sin(degZ * k);
    rx.Set(1, 1, cx), rx.Set(1, 2, -sx), rx.Set(2, 1, sx), rx.Set(2, 2, cx);
    ry.Set(0, 0, cy), ry.Set(0, 2, sy), ry.Set(2, 0, -sy), ry.Set(2, 2, cy);
    rz.Set(0, 0, cz), rz.Set(0, 1, -sz), rz.Set(1, 0, sz), rz.Set(1, 1, cz);
    return rz * (ry * rx);
}

ZVGMatrix ZVGMatrix::operator*(const ZVGMatrix& rhs) const
{
    ZVGMatrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += At(i, k) * rhs.At(k, j);
            r.Set(i, j, s);
        }
    }
    return r;
}

bool ZVGMatrix::IsIdentity() const { return *this == ZVGMatrix(); }

// Reads only the upper-left 3x3 part, so translation does not affect a direction.
ZVGPoint ZVGMatrix::ApplyVector(const ZVGPoint& v) const
{
    return ZVGPoint::FromDoubles(At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
                                 At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
                                 At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z);
}

// Keeps a normal perpendicular to its surface under uneven scaling: Scaling(2, 1, 1) turns (1, 1,
// 0) into (0.5, 1, 0). The length is not restored to 1, and a singular matrix returns n unchanged.
ZVGPoint ZVGMatrix::ApplyNormal(const ZVGPoint& n) const
{
    const std::optional<ZVGMatrix> inv = Inverse();
    if (!inv) return n;
    // Inverse transpose of the linear part.
    return ZVGPoint::FromDoubles(inv->At(0, 0) * n.x + inv->At(1, 0) * n.y + inv->At(2, 0) * n.z,
                                 inv->At(0, 1) * n.x + inv->At(1, 1) * n.y + inv->At(2, 1) * n.z,
                                 inv->At(0, 2) * n.x + inv->At(1, 2) * n.y + inv->At(2, 2) * n.z);
}

// Negative when the linear part mirrors, as Scaling(-1, 1, 1) gives -1.
double ZVGMatrix::Determinant3() const
{
    return At(0, 0) * (At(1, 1) * At(2, 2) - At(1, 2) * At(2, 1)) -
           At(0, 1) * (At(1, 0) * At(2, 2) - At(1, 2) * At(2, 0)) +
           At(0, 2) * (At(1, 0) * At(2, 1) - At(1, 1) * At(2, 0));
}

std::optional<ZVGMatrix> ZVGMatrix::Inverse() const
{
    // Gauss-Jordan with partial pivoting on a copy.
    double a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = At(i, j);
            a[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        // Searches from row c down only, as the rows above already hold finished pivots.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (std::fabs(a[p][c]) < 1e-300) return std::nullopt;
        if (p != c)
            for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
        // Copied first, because the loop overwrites a[c][c] with 1 before it reaches the later
        // columns.
        const double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            if (f == 0.0) continue;
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    ZVGMatrix r;
    // The left half is now the identity, so the right half holds the inverse.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.Set(i, j, a[i][j + 4]);
    return r;
}
