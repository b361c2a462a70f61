/*
 * Does the matrix work of the ZVS value types by converting them to ZVMatrix and ZVCoord,
 * computing there and converting the result back. ToMatrix and FromMatrix carry the stored value
 * list across in both directions. The point and vector functions overwrite their argument through
 * StoreSnapped, while the binary operators at the end run them on a copy and return it.
 */
#include "core/ZVSMatrixOps.h"

namespace ZVSMatrixOps {

namespace {

// The result of a model transform stored back with the value type's snapping.
void StoreSnapped(ZVSCoord& p, const ZVCoord& c) {
    p.Set(c.x(), c.y(), c.z());
}

}  // namespace

ZVMatrix ToMatrix(const ZVSMatrix& m) {
    const std::vector<double>& values = m.StoredValues();
    return ZVMatrix(values.size(), values.data());
}

ZVSMatrix FromMatrix(const ZVMatrix& m) {
    ZVSMatrix s;
    const std::span<const double> values = m.StoredValues();
    (void)s.SetStoredValues(std::vector<double>(values.begin(), values.end()));
    return s;
}

bool SetValues(ZVSMatrix& m, unsigned long count, const double* values) {
    // A count of 0 passes even with null values; a count of 17, or 3 with null values, returns
    // false and leaves m as it was.
    if (count > 16 || (count > 0 && !values)) return false;
    m = FromMatrix(ZVMatrix(count, values));
    return true;
}

// Assigns the members directly, so the coordinates do not go through Set as they do in
// StoreSnapped.
ZVSCoord FromCoord(const ZVCoord& c) {
    ZVSCoord s;
    s.x = c.x();
    s.y = c.y();
    s.z = c.z();
    return s;
}

ZVCoord ToCoord(const ZVSCoord& c) {
    ZVCoord coord;
    coord.x(c.x);
    coord.y(c.y);
    coord.z(c.z);
    return coord;
}

bool IsRigidTransform(const ZVSMatrix& m) {
    return ToMatrix(m).IsRigidTransform();
}

void Optimize(ZVSMatrix& m) {
    ZVMatrix matrix = ToMatrix(m);
    matrix.Optimize();
    m = FromMatrix(matrix);
}

int StandardView(const ZVSMatrix& m) {
    // Optimize rewrites its argument, so the view is taken from a copy and the caller's matrix
    // keeps its stored values.
    ZVSMatrix copy = m;
    Optimize(copy);
    return copy.GetStandardView();
}

void Invert(ZVSMatrix& m) {
    ZVMatrix matrix = ToMatrix(m);
    matrix.Invert();
    m = FromMatrix(matrix);
}

double GetScale(const ZVSMatrix& m) {
    return ToMatrix(m).GetScale();
}

void Multiply(const ZVSMatrix& m, ZVSCoord& p) {
    ZVCoord c = ToCoord(p);
    ToMatrix(m).Multiply(c);
    StoreSnapped(p, c);
}

void Divide(const ZVSMatrix& m, ZVSCoord& p) {
    ZVCoord c = ToCoord(p);
    ToMatrix(m).Divide(c);
    StoreSnapped(p, c);
}

void VectorMultiply(const ZVSMatrix& m, ZVSCoord& v) {
    ZVCoord c = ToCoord(v);
    ToMatrix(m).VectorMultiply(c);
    StoreSnapped(v, c);
}

void VectorDivide(const ZVSMatrix& m, ZVSCoord& v) {
    ZVCoord c = ToCoord(v);
    ToMatrix(m).VectorDivide(c);
    StoreSnapped(v, c);
}

}  // namespace ZVSMatrixOps

ZVSMatrix& operator*=(ZVSMatrix& a, const ZVSMatrix& b) {
    ZVMatrix matrix = ZVSMatrixOps::ToMatrix(a);
    matrix *= ZVSMatrixOps::ToMatrix(b);
    // a is assigned only after b has been converted, so a *= a multiplies by the old value.
    return a = ZVSMatrixOps::FromMatrix(matrix);
}

ZVSMatrix& operator/=(ZVSMatrix& a, const ZVSMatrix& b) {
    ZVMatrix matrix = ZVSMatrixOps::ToMatrix(a);
    matrix /= ZVSMatrixOps::ToMatrix(b);
    return a = ZVSMatrixOps::FromMatrix(matrix);
}

ZVSCoord operator*(const ZVSMatrix& m, const ZVSCoord& p) {
    ZVSCoord copy = p;
    ZVSMatrixOps::Multiply(m, copy);
    return copy;
}

ZVSCoord operator/(const ZVSCoord& p, const ZVSMatrix& m) {
    ZVSCoord copy = p;
    ZVSMatrixOps::Divide(m, copy);
    return copy;
}
