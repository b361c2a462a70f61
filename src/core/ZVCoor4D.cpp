/*
 * Transforms a homogeneous point in place by passing it to ZVMatrix.
 */
#include "core/ZVCoor4D.h"

#include "core/ZVMatrix.h"

ZVCoor4D& ZVCoor4D::operator*=(const ZVMatrix& m) {
    m.Multiply(*this);
    return *this;
}

ZVCoor4D& ZVCoor4D::operator/=(const ZVMatrix& m) {
    m.Divide(*this);
    return *this;
}
