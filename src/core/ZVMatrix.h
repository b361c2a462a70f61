#pragma once
// The one transform of the model: local-to-world placement of entities, views, construction planes.
// Row-vector convention: a point p maps to p * M, the translation sits in the last row; A *= B applies A
// first, then B. The stored form holds 0, 1, 3, 4, 9, 12 or 16 values so that the common transforms
// (none, a standard view, a pure shift) cost almost nothing to apply and to store:
//   0 identity | 1 view code (2..8) | 3 offset | 4 view code + offset | 9 3x3 | 12 3x3 + offset |
//   16 4x4 (elements 3, 7, 11 the projective column, 15 the homogeneous divisor).
// Any other count is damaged: the transform operations leave it alone and OnCleanObject resets it.
// Defined in ZVMatrix.cpp (forms, applying, combining) and ZVMatrixChange.cpp (changing, repair).
//
// An object-store stream takes it through `stream` (ZVMatrixStream.cpp: the stored values as one
// counted array). The graphics output `AddToHDB` is the free function AddToHDB(matrix, ...) of
// display/ZVModellingMatrix.h (core knows nothing of the display); the database browser's rows are
// ZVDoctorNode::AddToTree(const ZVMatrix&, row) of the entity layer. The modeller conversions live
// in modeller/ZVGeomConvert.h.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"

class g_stream;

class ZVMatrix {
public:
    // Standard views 1..8, start-up constants (Cos35 comes from the angle 0.19591327600000003 * pi).
    static inline const double Cos45 = std::cos(std::acos(-1.0) * 0.25);
    static inline const double Sin45 = std::sin(std::acos(-1.0) * 0.25);
    static inline const double Cos35 = std::cos(std::acos(-1.0) * 0.19591327600000003);
    static inline const double Sin35 = std::sin(std::acos(-1.0) * 0.19591327600000003);
    static inline const std::array<double, 9> adIsoValues = {
        Cos45, Sin45, 0.0, -Sin35* Cos45, Sin35* Sin45, Cos35, Cos35* Cos45, -Cos35* Sin45, Sin35};
    static inline const std::array<double, 9> adAxoValues = {Cos45 * Cos45,
                                                             -Sin45* Cos45 - Sin45* Sin45* Cos45,
                                                             Sin45* Sin45 - Sin45* Cos45* Cos45,
                                                             Sin45* Cos45,
                                                             Cos45* Cos45 - Sin45* Sin45* Sin45,
                                                             -Sin45* Cos45 - Sin45* Sin45* Cos45,
                                                             Sin45,
                                                             Sin45* Cos45,
                                                             Cos45* Cos45};
    // "Top", "Front", "Back", "Bottom", "Right", "Left", "Isometric", "Axonometric"; "" for anything else.
    static const char* ViewName(int code);

    ZVMatrix() = default;
    // Takes the values as a stored form, then Optimize. A count that is no form gives a damaged matrix.
    ZVMatrix(unsigned long count, const double* values);
    explicit ZVMatrix(const double (&m)[4][4]) { *this = m; }
    // Assignments of a full 4x4 (row-major), then Optimize.
    ZVMatrix& operator=(const double (&m)[4][4]);
    ZVMatrix& operator=(const double* values16);
    ZVMatrix& operator=(const float* values16);

    // The stored form exactly as it is kept and streamed (no Optimize on the way in).
    std::span<const double> StoredValues() const { return {v_.data(), count_}; }
    unsigned Count() const { return count_; }
    // False (and nothing changes) for more than 16 values.
    bool SetStoredValues(std::span<const double> values);

    // Codes 2..8 store the one-value form; anything else (1 included) makes the identity.
    void SetStandardView(int code);
    bool IsIdentity() const { return count_ == 0; }

    // The 16-value expansion (row-major).
    void GetValues(double* out16) const;
    void GetValues(double (&out)[4][4]) const;
    void GetFloatValues(float* out16) const;
    ZVCoord GetOffset() const;
    ZVCoor4D GetOffset4() const;
    // The stored divisor (element 15 of the 16-value form, else 1): 0.5 after SetScale(2).
    double GetScale() const;
    // Views and offsets always; 3x3 rows of unit length and pairwise perpendicular within 1e-4 (mirrors
    // pass); the 4x4 also needs a zero projective column and element 15 exactly 1.
    bool IsRigidTransform() const;

    // Point transforms local -> world (Multiply) and world -> local (Divide); results are snapped.
    void Multiply(ZVCoord& p) const;
    void Divide(ZVCoord& p) const;
    // Directions: the translation is not applied.
    void VectorMultiply(ZVCoord& v) const;
    void VectorDivide(ZVCoord& v) const;
    // Homogeneous points: weighted, transformed, divided by the new weight.
    void Multiply(ZVCoor4D& p) const;
    void Divide(ZVCoor4D& p) const;
    // Whole arrays, element by element, with the same results as the single forms.
    void Multiply(std::span<ZVCoord> pts) const;
    void Divide(std::span<ZVCoord> pts) const;
    void VectorMultiply(std::span<ZVCoord> vs) const;
    void VectorDivide(std::span<ZVCoord> vs) const;

    // this = this * other (this first, then other), keeping short forms where it can.
    ZVMatrix& operator*=(const ZVMatrix& other);
    // this = this * inverse(other).
    ZVMatrix& operator/=(const ZVMatrix& other);
    // Rows orthonormal within 1e-12: by transposition (exact for rotations with a uniform divisor);
    // otherwise the exact inverse of the 3x3 or, for a 4x4 with a projective column, of the 4x4.
    // A singular matrix keeps the transposition. The result is not optimised.
    void Invert();

    // Adds a world-axis translation after the current transform (nothing for a vector within 2^-51).
    void Translate(const ZVCoord& v);
    void Translate(double x, double y, double z) { Translate(ZVCoord(x, y, z)); }
    // A translation along the local axes.
    void TranslateLocal(const ZVCoord& v);
    void TranslateLocal(double x, double y, double z) { TranslateLocal(ZVCoord(x, y, z)); }
    // Moves the transform so that the local origin lands on p.
    void TranslateTo(const ZVCoord& p);
    void TranslateTo(double x, double y, double z) { TranslateTo(ZVCoord(x, y, z)); }
    void RemoveTranslation();
    // Turns about the world X, then Y, then Z axis; angles are normalised and snapped (RoundAngle) and
    // quarter turns become view codes. Counter-clockwise seen from the positive axis.
    void Rotate(double ax, double ay, double az);
    // Turns about an axis through the origin, counter-clockwise seen from its tip; not snapped.
    void Rotate(double angle, const ZVCoord& axis);
    // The same turns applied in the local axes, before the current transform.
    void RotateLocal(double ax, double ay, double az);
    void RotateLocal(double angle, const ZVCoord& axis);
    // Element 15 becomes 1 / s (the matrix is expanded to 16 values unless s is exactly 1).
    void SetScale(double s);
    // The frame of three points (ZVMath::MatrixThreePoints): 0 or 29.
    [[nodiscard]] int PlaneMatrix(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3);
    // The frame with z along the normal and the origin as translation, twelve values, not optimised.
    // -1 (and the identity) for a normal of no length or non-finite input; else 0.
    [[nodiscard]] int PlaneMatrix(const ZVCoord& normal, const ZVCoord& origin);
    // Shrinks the stored form without changing the value (views recognised within 1e-6, translations
    // dropped within 1e-10).
    void Optimize();

    // Repair of damaged stored values while a part is cleaned; `report` is not written.
    void OnCleanObject(std::string& report);

    // The value as a sub-atom of an object-store stream (defined in ZVMatrixStream.cpp).
    void stream(g_stream& s);

private:
    bool IsIdentityLike() const { return count_ == 0 || (count_ == 1 && v_[0] == 1.0); }
    int ViewCode() const;  // forms 1 and 4: the stored code, else 0
    void SetCount(unsigned n) { count_ = static_cast<std::uint8_t>(n); }
    void Set16(const double* m);  // stores a 16-value form as is
    void Product16(const ZVMatrix& other);

    std::array<double, 16> v_{};
    std::uint8_t count_ = 0;
};
