#include "modeller/ZVGeomConvert.h"

#include "base/ZVResultCode.h"

#include <Standard_Failure.hxx>
#include <gp.hxx>
#include <gp_Mat.hxx>
#include <gp_XYZ.hxx>

#include <cmath>

#include "core/ZVModellerTolerance.h"

namespace {
ZVError Refused(const char* what) {
    return ZVError{kZVInvalid, what};
}
bool Finite(const ZVCoord& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
}  // namespace

ZVResult<gp_Dir> ZVGeomConvert::ToDir(const ZVCoord& v) {
    // The same length test gp_Dir makes before it would throw.
    const double length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    if (!Finite(v) || !(length > gp::Resolution()))
        return Refused("a direction needs a finite vector of some length");
    return gp_Dir(v.x(), v.y(), v.z());
}

ZVResult<gp_Trsf> ZVGeomConvert::ToTrsf(const ZVMatrix& m) {
    if (m.IsIdentity()) return gp_Trsf();
    if (m.Count() == 3) {
        const ZVCoord t = m.GetOffset();
        if (!Finite(t)) return Refused("the translation is not finite");
        gp_Trsf trsf;
        trsf.SetTranslation(ToVec(t));
        return trsf;
    }
    double v[16];
    m.GetValues(v);
    for (double d : v)
        if (!std::isfinite(d)) return Refused("the matrix holds values that are not finite");
    if (v[15] == 0.0) return Refused("the matrix has no homogeneous divisor");

    const gp_XYZ row0(v[0], v[1], v[2]), row1(v[4], v[5], v[6]), row2(v[8], v[9], v[10]);
    if (!(row0.Modulus() > gp::Resolution())) return Refused("the matrix has no x direction");
    const gp_XYZ x = row0 / row0.Modulus();
    gp_XYZ y = row1 - x * row1.Dot(x);
    if (!(y.Modulus() > ZVModellerTolerance::SPAresnor * row1.Modulus()) || !(y.Modulus() > gp::Resolution()))
        return Refused("the matrix has no y direction across its x direction");
    y /= y.Modulus();
    // z from x and y as a right-handed frame would lose a mirror; follow the matrix's own handedness.
    const double handedness = row2.Dot(row0.Crossed(row1)) < 0.0 ? -1.0 : 1.0;
    const gp_XYZ z = x.Crossed(y) * handedness;

    double k = 1.0 / v[15];
    if (!(std::fabs(k - 1.0) > ZVModellerTolerance::SPAresabs())) k = 1.0;
    const gp_XYZ t = gp_XYZ(v[12], v[13], v[14]) * k;
    try {
        gp_Trsf trsf;
        // Column j of the modeller's matrix is our row j: we map row vectors, it maps column vectors.
        trsf.SetValues(x.X(), y.X(), z.X(), t.X(),  //
                       x.Y(), y.Y(), z.Y(), t.Y(),  //
                       x.Z(), y.Z(), z.Z(), t.Z());
        // SetValues took the sign of the determinant as the scale (the cube root of +-1); set the exact
        // signed factor, which leaves the rotation part as it is.
        trsf.SetScaleFactor(handedness * k);
        return trsf;
    } catch (const Standard_Failure& failure) {
        return ZVError{kZVInvalid, failure.GetMessageString()};
    }
}

ZVMatrix ZVGeomConvert::ToMatrix(const gp_Trsf& t) {
    const gp_Mat& r = t.HVectorialPart();  // a rotation; the sign of a mirror sits in the scale
    const double s = t.ScaleFactor();
    const double sign = s < 0.0 ? -1.0 : 1.0;
    const double size = std::fabs(s);
    const gp_XYZ& loc = t.TranslationPart();
    double v[16];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) v[row * 4 + col] = sign * r.Value(col + 1, row + 1);
        v[row * 4 + 3] = 0.0;
    }
    v[12] = loc.X() / size;
    v[13] = loc.Y() / size;
    v[14] = loc.Z() / size;
    v[15] = 1.0 / size;
    ZVMatrix m;
    m = static_cast<const double*>(v);
    return m;
}
