#pragma once
// The arithmetic of the plain value types handed to extension modules (ZVSMatrix, ZVSCoord): each
// operation converts to the model's own ZVMatrix and ZVCoord, applies the operation there and
// converts back, so a module gets exactly the model's results. The value types sit below the core
// and cannot reach ZVMatrix themselves; the module kit exposes these functions.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "services/ZVSCoord.h"
#include "services/ZVSMatrix.h"

namespace ZVSMatrixOps {

// The matrix of the stored values (optimised on the way in, as the model builds a matrix from
// its stored form). A stored form that is no matrix form gives a damaged matrix, which the
// operations below leave as it is.
ZVMatrix ToMatrix(const ZVSMatrix& m);
// The stored values of the matrix, exactly (0 to 16 values).
ZVSMatrix FromMatrix(const ZVMatrix& m);
// A count and values built as a ZVMatrix and stored back, so the stored form is the matrix's.
// False (and nothing changes) for more than 16 values or a null array with a count.
bool SetValues(ZVSMatrix& m, unsigned long count, const double* values);

// A point or vector copied without snapping, and back.
ZVSCoord FromCoord(const ZVCoord& c);
ZVCoord ToCoord(const ZVSCoord& c);

bool IsRigidTransform(const ZVSMatrix& m);
void Optimize(ZVSMatrix& m);
// The standard view after optimising a copy: 1 for the identity, the view code for a stored
// view code, -1 for anything else.
int StandardView(const ZVSMatrix& m);
void Invert(ZVSMatrix& m);
double GetScale(const ZVSMatrix& m);

// In place, the result snapped at 2^-51: a point local to world (Multiply) and back (Divide), a
// direction without the translation (VectorMultiply, VectorDivide).
void Multiply(const ZVSMatrix& m, ZVSCoord& p);
void Divide(const ZVSMatrix& m, ZVSCoord& p);
void VectorMultiply(const ZVSMatrix& m, ZVSCoord& v);
void VectorDivide(const ZVSMatrix& m, ZVSCoord& v);

}  // namespace ZVSMatrixOps

// a first, then b (the model's operator *=); a *= inverse(b).
ZVSMatrix& operator*=(ZVSMatrix& a, const ZVSMatrix& b);
ZVSMatrix& operator/=(ZVSMatrix& a, const ZVSMatrix& b);
// The transformed copy of a point, and the back-transformed copy.
ZVSCoord operator*(const ZVSMatrix& m, const ZVSCoord& p);
ZVSCoord operator/(const ZVSCoord& p, const ZVSMatrix& m);
