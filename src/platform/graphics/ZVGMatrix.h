#pragma once
// A 4x4 transform of the graphics layer (modelling matrices, cameras, picture projections).
// Points are column vectors: p' = M * p, so A * B applies B first. Stored in doubles so that a
// long chain of modelling matrices loses no more than the float geometry it carries.
#include "platform/graphics/ZVGPoint.h"

#include <array>
#include <optional>

class ZVGMatrix {
public:
    ZVGMatrix();  // identity
    static ZVGMatrix FromRowMajor(const std::array<double, 16>& values);
    static ZVGMatrix Translation(double dx, double dy, double dz);
    static ZVGMatrix Scaling(double sx, double sy, double sz);
    // Rotation by the given degrees about x, then y, then z (the order the segment tree uses).
    static ZVGMatrix Rotation(double degX, double degY, double degZ);

    double At(int row, int col) const { return m_[row * 4 + col]; }
    void Set(int row, int col, double v) { m_[row * 4 + col] = v; }
    const std::array<double, 16>& RowMajor() const { return m_; }

    ZVGMatrix operator*(const ZVGMatrix& rhs) const;
    bool operator==(const ZVGMatrix& rhs) const { return m_ == rhs.m_; }
    bool IsIdentity() const;

    // Affine transform of a point (the projective row is applied and divided out when not 0 0 0 1).
    // In the header: a picture applies one for every point it draws.
    ZVGPoint Apply(const ZVGPoint& p) const
    {
        double in[3] = {p.x, p.y, p.z}, out[3];
        Apply(in, out);
        return ZVGPoint::FromDoubles(out[0], out[1], out[2]);
    }
    void Apply(double in[3], double out[3]) const
    {
        double r[4];
        for (int i = 0; i < 4; ++i) r[i] = At(i, 0) * in[0] + At(i, 1) * in[1] + At(i, 2) * in[2] + At(i, 3);
        const double w = (r[3] != 0.0) ? r[3] : 1.0;
        // An affine matrix (nearly every one): dividing by 1 changes nothing, and costs three
        // divisions for every point a picture projects.
        if (w == 1.0) {
            out[0] = r[0];
            out[1] = r[1];
            out[2] = r[2];
            return;
        }
        out[0] = r[0] / w;
        out[1] = r[1] / w;
        out[2] = r[2] / w;
    }
    // Linear part only: directions and normals (normals need the inverse transpose; see Normal).
    ZVGPoint ApplyVector(const ZVGPoint& v) const;
    ZVGPoint ApplyNormal(const ZVGPoint& n) const;

    // The exact inverse; nothing when the matrix is singular (|det| below 1e-300).
    std::optional<ZVGMatrix> Inverse() const;
    double Determinant3() const;  // of the linear 3x3 part: negative for a mirror

private:
    std::array<double, 16> m_;
};
