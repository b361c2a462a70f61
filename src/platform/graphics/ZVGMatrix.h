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
    ZVGPoint Apply(const ZVGPoint& p) const;
    void Apply(double in[3], double out[3]) const;
    // Linear part only: directions and normals (normals need the inverse transpose; see Normal).
    ZVGPoint ApplyVector(const ZVGPoint& v) const;
    ZVGPoint ApplyNormal(const ZVGPoint& n) const;

    // The exact inverse; nothing when the matrix is singular (|det| below 1e-300).
    std::optional<ZVGMatrix> Inverse() const;
    double Determinant3() const;  // of the linear 3x3 part: negative for a mirror

private:
    std::array<double, 16> m_;
};
