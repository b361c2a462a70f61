/*
 * Stores a transformation in the shortest of several forms and applies, combines and inverts it,
 * with points taken as row vectors. The values lie in v_, and count_ alone says how they are to be
 * read, so nearly every operation is a switch over it and both must change together. Construction
 * from values and the array assignments finish in Optimize, which shortens the form, while
 * SetStoredValues keeps exactly what it is given. Products use shortcuts for short forms and fall
 * back to a full 4x4 product. Division applies the inverse, directly for views and offsets and
 * through an inverted copy for the general forms.
 */
#include "core/ZVMatrix.h"

#include <algorithm>
#include <cmath>

#include "base/ZVAssert.h"
#include "core/ZVMath.h"

namespace {

// Rows of the linear part of views 1..6; 7 and 8 come from adIsoValues and adAxoValues.
constexpr int kViewSigns[7][9] = {
    {},
    {1, 0, 0, 0, 1, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 0, -1, 0},
    {-1, 0, 0, 0, 0, 1, 0, 1, 0},
    {1, 0, 0, 0, -1, 0, 0, 0, -1},
    {0, 1, 0, 0, 0, 1, 1, 0, 0},
    {0, -1, 0, 0, 0, 1, -1, 0, 0},
};

// The count is the form: 0 identity, 1 a view code, 3 an offset, 4 a view code then an offset, 9 a
// row-major 3x3, 12 that 3x3 then an offset, 16 a full row-major 4x4 with its offset at index 12.
bool IsFormCount(unsigned n) {
    return n == 0 || n == 1 || n == 3 || n == 4 || n == 9 || n == 12 || n == 16;
}

// code must be 1 to 8. Code 0 would yield nine zeros rather than the identity, so callers rule it
// out first.
void View3x3(int code, double* out) {
    if (code == 7) {
        std::copy(ZVMatrix::adIsoValues.begin(), ZVMatrix::adIsoValues.end(), out);
    } else if (code == 8) {
        std::copy(ZVMatrix::adAxoValues.begin(), ZVMatrix::adAxoValues.end(), out);
    } else {
        for (int i = 0; i < 9; ++i) out[i] = kViewSigns[code][i];
    }
}

// p * V(code). Views 1..6 only exchange and negate components, so they are exact.
void ApplyView(int code, double& x, double& y, double& z) {
    // The inputs are copied because components change places. View 2 takes (1,2,3) to (1,-3,2),
    // and ApplyViewInverse brings that back to (1,2,3).
    const double a = x, b = y, c = z;
    switch (code) {
        case 2:
            x = a, y = -c, z = b;
            break;
        case 3:
            x = -a, y = c, z = b;
            break;
        case 4:
            x = a, y = -b, z = -c;
            break;
        case 5:
            x = c, y = a, z = b;
            break;
        case 6:
            x = -c, y = -a, z = b;
            break;
        case 7:
        case 8: {
            const double* t = code == 7 ? ZVMatrix::adIsoValues.data() : ZVMatrix::adAxoValues.data();
            x = a * t[0] + b * t[3] + c * t[6];
            y = a * t[1] + b * t[4] + c * t[7];
            z = a * t[2] + b * t[5] + c * t[8];
            break;
        }
        default:
            break;
    }
}

// p * transpose(V(code)).
void ApplyViewInverse(int code, double& x, double& y, double& z) {
    const double a = x, b = y, c = z;
    switch (code) {
        case 2:
            x = a, y = c, z = -b;
            break;
        case 3:
            x = -a, y = c, z = b;
            break;
        // The matrices of views 3 and 4 are symmetric, so these two cases equal those in
        // ApplyView.
        case 4:
            x = a, y = -b, z = -c;
            break;
        case 5:
            x = b, y = c, z = a;
            break;
        case 6:
            x = -b, y = c, z = -a;
            break;
        case 7:
        case 8: {
            const double* t = code == 7 ? ZVMatrix::adIsoValues.data() : ZVMatrix::adAxoValues.data();
            // Sums along the rows of the table where ApplyView sums down its columns. This undoes
            // the view as far as the table is orthonormal.
            x = a * t[0] + b * t[1] + c * t[2];
            y = a * t[3] + b * t[4] + c * t[5];
            z = a * t[6] + b * t[7] + c * t[8];
            break;
        }
        default:
            break;
    }
}

// The view (1..6) whose linear part `l` equals within 1e-6, else 0.
int RecogniseView(const double* l) {
    // Each element strikes out the views that disagree with it. For the values of view 4 the
    // leading 1 leaves views 1, 2 and 4, and the -1 in the middle leaves only 4.
    unsigned candidates = 0x7E;  // bits 1..6
    for (int i = 0; i < 9; ++i) {
        const double v = l[i];
        int cls;
        if (std::fabs(v) <= 1e-6) {
            cls = 0;
        } else if (ZVMath::CompareDoubles(v, 1.0, 1e-6) == 0) {
            cls = 1;
        } else if (ZVMath::CompareDoubles(v, -1.0, 1e-6) == 0) {
            cls = -1;
        } else {
            // One element that is near none of 0, 1 and -1 rules out all six views at once.
            return 0;
        }
        for (int code = 1; code <= 6; ++code)
            if (kViewSigns[code][i] != cls) candidates &= ~(1u << code);
    }
    for (int code = 1; code <= 6; ++code)
        if (candidates & (1u << code)) return code;
    // Reached by sign patterns outside the table, such as a diagonal of -1, -1, 1.
    return 0;
}

bool NearZero3(const double* t, double tol) {
    return std::fabs(t[0]) <= tol && std::fabs(t[1]) <= tol && std::fabs(t[2]) <= tol;
}

}  // namespace

const char* ZVMatrix::ViewName(int code) {
    static const char* const kNames[] = {"",      "Top",  "Front",     "Back",       "Bottom",
                                         "Right", "Left", "Isometric", "Axonometric"};
    // Codes outside 1 to 8 give an empty string, never a null pointer.
    return code >= 1 && code <= 8 ? kNames[code] : "";
}

// The values are in the stored layout of the given count, so a count of 1 expects a view code.
// Optimize may shorten them at once: nine identity values end with count 0.
ZVMatrix::ZVMatrix(unsigned long count, const double* values) {
    ZV_ASSERT(count <= 16 && (count == 0 || values != nullptr), "matrix built from more than 16 values");
    std::copy(values, values + count, v_.begin());
    SetCount(static_cast<unsigned>(count));
    Optimize();
}

ZVMatrix& ZVMatrix::operator=(const double (&m)[4][4]) {
    return *this = &m[0][0];
}

ZVMatrix& ZVMatrix::operator=(const double* values16) {
    Set16(values16);
    Optimize();
    return *this;
}

ZVMatrix& ZVMatrix::operator=(const float* values16) {
    double d[16];
    // Widened first so that the double overload does the storing and shortening.
    for (int i = 0; i < 16; ++i) d[i] = values16[i];
    return *this = d;
}

// No shortening takes place, and a size that is no valid form is stored as well; IsValidForm and
// the switches then treat it as damaged. More than 16 values are refused with the matrix
// unchanged.
bool ZVMatrix::SetStoredValues(std::span<const double> values) {
    if (values.size() > 16) return false;
    std::copy(values.begin(), values.end(), v_.begin());
    SetCount(static_cast<unsigned>(values.size()));
    return true;
}

void ZVMatrix::Set16(const double* m) {
    std::copy(m, m + 16, v_.begin());
    SetCount(16);
}

void ZVMatrix::SetStandardView(int code) {
    // Code 1 is the identity and is stored as count 0, as is a code out of range.
    if (code >= 2 && code <= 8) {
        v_[0] = code;
        SetCount(1);
    } else {
        SetCount(0);
    }
}

int ZVMatrix::ViewCode() const {
    if (count_ != 1 && count_ != 4) return 0;
    const double c = v_[0];
    // The range test comes before the cast, because converting a double that does not fit an int
    // is undefined. NaN fails both comparisons and gives 0.
    return (c >= 1.0 && c < 9.0) ? static_cast<int>(c) : 0;
}

// Starts from the identity and overwrites only what the form holds. Count 4 with {2, 10, 20, 30}
// gives the rows (1,0,0,0), (0,0,1,0), (0,-1,0,0), (10,20,30,1).
void ZVMatrix::GetValues(double* out) const {
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(kIdentity, kIdentity + 16, out);
    auto setLinear = [out](const double* l) {
        // The source rows are three values apart and the target rows four, so the last column
        // keeps its identity values.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[r * 4 + c] = l[r * 3 + c];
    };
    double view[9];
    switch (count_) {
        case 1:
        case 4:
            if (ViewCode() != 0) {
                View3x3(ViewCode(), view);
                setLinear(view);
            }
            if (count_ == 4) std::copy(&v_[1], &v_[4], out + 12);
            break;
        case 3:
            std::copy(&v_[0], &v_[3], out + 12);
            break;
        case 9:
            setLinear(v_.data());
            break;
        case 12:
            setLinear(v_.data());
            std::copy(&v_[9], &v_[12], out + 12);
            break;
        case 16:
            std::copy(v_.begin(), v_.end(), out);
            break;
        default:
            break;
    }
}

void ZVMatrix::GetValues(double (&out)[4][4]) const {
    GetValues(&out[0][0]);
}

void ZVMatrix::GetFloatValues(float* out) const {
    double d[16];
    GetValues(d);
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(d[i]);
}

// For the full form these are the raw values, not divided by the scale at index 15.
ZVCoord ZVMatrix::GetOffset() const {
    switch (count_) {
        case 3:
            return {v_[0], v_[1], v_[2]};
        case 4:
            return {v_[1], v_[2], v_[3]};
        case 12:
            return {v_[9], v_[10], v_[11]};
        case 16:
            return {v_[12], v_[13], v_[14]};
        default:
            return {};
    }
}

ZVCoor4D ZVMatrix::GetOffset4() const {
    return {GetOffset(), 1.0};
}

double ZVMatrix::GetScale() const {
    return count_ == 16 ? v_[15] : 1.0;
}

namespace {
bool RowsOrthonormal(const double* r0, const double* r1, const double* r2, double tol) {
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // No determinant is tested, so a mirrored frame passes too. NaN fails every comparison.
    return std::fabs(dot(r0, r0) - 1) <= tol && std::fabs(dot(r1, r1) - 1) <= tol &&
           std::fabs(dot(r2, r2) - 1) <= tol && std::fabs(dot(r0, r1)) <= tol &&
           std::fabs(dot(r0, r2)) <= tol && std::fabs(dot(r1, r2)) <= tol;
}
}  // namespace

bool ZVMatrix::IsRigidTransform() const {
    switch (count_) {
        case 0:
        case 1:
        case 3:
        case 4:
            return true;
        case 9:
        case 12:
            return RowsOrthonormal(&v_[0], &v_[3], &v_[6], 1e-4);
        case 16:
            // The linear rows may deviate by 1e-4, but the last column has to be exactly 0, 0, 0,
            // 1.
            return RowsOrthonormal(&v_[0], &v_[4], &v_[8], 1e-4) && v_[3] == 0.0 && v_[7] == 0.0 &&
                   v_[11] == 0.0 && v_[15] == 1.0;
        default:
            return false;
    }
}

// ---- Applying ----

namespace {

// Point kernels of the general forms; shared by the single-point and the array paths so that both give
// the same bits.
inline void Linear9(const double* m, double& x, double& y, double& z) {
    const double a = x, b = y, c = z;
    x = a * m[0] + b * m[3] + c * m[6];
    y = a * m[1] + b * m[4] + c * m[7];
    z = a * m[2] + b * m[5] + c * m[8];
}

inline void Full16(const double* m, double& x, double& y, double& z, bool translate) {
    const double a = x, b = y, c = z;
    x = a * m[0] + b * m[4] + c * m[8];
    y = a * m[1] + b * m[5] + c * m[9];
    z = a * m[2] + b * m[6] + c * m[10];
    if (translate) x += m[12], y += m[13], z += m[14];
    // w comes from the saved inputs, not from the x, y, z already changed above. It is also
    // applied when translate is false.
    const double w = a * m[3] + b * m[7] + c * m[11] + m[15];
    // The offset has been added by now, so it is divided as well: with an identity 3x3, offset
    // (4,0,0) and m[15] = 2, (2,0,0) becomes (3,0,0). A zero w would make the result infinite and
    // is skipped.
    if (w != 1.0 && w != 0.0) x /= w, y /= w, z /= w;
}

// A view code fixed at compile time, so that a batch through a view is a plain permutation per point.
template <int Code, bool Inverse>
void ViewLoop(std::span<ZVCoord> pts, const double* t) {
    for (ZVCoord& p : pts) {
        double x = p.x(), y = p.y(), z = p.z();
        if constexpr (Inverse) {
            // The forward path maps and then adds the offset, so the inverse has to subtract it
            // before mapping back.
            if (t) x -= t[0], y -= t[1], z -= t[2];
            ApplyViewInverse(Code, x, y, z);
        } else {
            ApplyView(Code, x, y, z);
            if (t) x += t[0], y += t[1], z += t[2];
        }
        p.SetValues(x, y, z);
    }
}

// t: the offset to add after (or subtract before, inverse) the view mapping; null for none.
template <bool Inverse>
void ViewBatch(int code, std::span<ZVCoord> pts, const double* t) {
    // Turns the run-time code into a template argument. Code 0, from a damaged form, matches no
    // case and leaves the points as they are.
    switch (code) {
        case 1:
            ViewLoop<1, Inverse>(pts, t);
            break;
        case 2:
            ViewLoop<2, Inverse>(pts, t);
            break;
        case 3:
            ViewLoop<3, Inverse>(pts, t);
            break;
        case 4:
            ViewLoop<4, Inverse>(pts, t);
            break;
        case 5:
            ViewLoop<5, Inverse>(pts, t);
            break;
        case 6:
            ViewLoop<6, Inverse>(pts, t);
            break;
        case 7:
            ViewLoop<7, Inverse>(pts, t);
            break;
        case 8:
            ViewLoop<8, Inverse>(pts, t);
            break;
        default:
            break;
    }
}

}  // namespace

void ZVMatrix::Multiply(ZVCoord& p) const {
    const double* m = v_.data();
    double x = p.x(), y = p.y(), z = p.z();
    switch (count_) {
        case 1:
        case 4: {
            const int code = ViewCode();
            // Leaves the point alone, offset included, just as ViewBatch does for code 0.
            if (code == 0) return;
            ApplyView(code, x, y, z);
            if (count_ == 4) x += m[1], y += m[2], z += m[3];
            break;
        }
        case 3:
            x += m[0], y += m[1], z += m[2];
            break;
        case 9:
            Linear9(m, x, y, z);
            break;
        case 12:
            Linear9(m, x, y, z);
            x += m[9], y += m[10], z += m[11];
            break;
        case 16:
            Full16(m, x, y, z, true);
            break;
        default:
            return;  // identity, or a damaged form
    }
    p.SetValues(x, y, z);
}

// Directions take no offset, so count 3 falls to the default and changes nothing.
void ZVMatrix::VectorMultiply(ZVCoord& v) const {
    const double* m = v_.data();
    double x = v.x(), y = v.y(), z = v.z();
    switch (count_) {
        case 1:
        case 4: {
            const int code = ViewCode();
            if (code == 0) return;
            ApplyView(code, x, y, z);
            break;
        }
        case 9:
        case 12:
            Linear9(m, x, y, z);
            break;
        case 16:
            Full16(m, x, y, z, false);
            break;
        default:
            return;  // identity, offset, or a damaged form
    }
    v.SetValues(x, y, z);
}

void ZVMatrix::Divide(ZVCoord& p) const {
    // A span of one shares the array code. For the general forms every call inverts a copy, so
    // many points are better passed as one array.
    Divide(std::span<ZVCoord>(&p, 1));
}
void ZVMatrix::VectorDivide(ZVCoord& v) const {
    VectorDivide(std::span<ZVCoord>(&v, 1));
}

// The form is decided once per array, so that a batch through a short form costs what the form costs.
void ZVMatrix::Multiply(std::span<ZVCoord> pts) const {
    const double* m = v_.data();
    switch (count_) {
        case 1:
            ViewBatch<false>(ViewCode(), pts, nullptr);
            break;
        case 4:
            // m + 1 steps over the view code to the offset.
            ViewBatch<false>(ViewCode(), pts, m + 1);
            break;
        case 3:
            for (ZVCoord& p : pts) p.SetValues(p.x() + m[0], p.y() + m[1], p.z() + m[2]);
            break;
        case 9:
            for (ZVCoord& p : pts) {
                double x = p.x(), y = p.y(), z = p.z();
                Linear9(m, x, y, z);
                p.SetValues(x, y, z);
            }
            break;
        case 12:
            for (ZVCoord& p : pts) {
                double x = p.x(), y = p.y(), z = p.z();
                Linear9(m, x, y, z);
                p.SetValues(x + m[9], y + m[10], z + m[11]);
            }
            break;
        case 16:
            for (ZVCoord& p : pts) {
                double x = p.x(), y = p.y(), z = p.z();
                Full16(m, x, y, z, true);
                p.SetValues(x, y, z);
            }
            break;
        default:
            break;  // identity, or a damaged form
    }
}

void ZVMatrix::VectorMultiply(std::span<ZVCoord> vs) const {
    switch (count_) {
        case 1:
        case 4:
            ViewBatch<false>(ViewCode(), vs, nullptr);
            break;
        case 9:
        case 12:
        case 16:
            for (ZVCoord& v : vs) VectorMultiply(v);
            break;
        default:
            break;  // identity, offset, or a damaged form
    }
}

void ZVMatrix::Divide(std::span<ZVCoord> pts) const {
    const double* m = v_.data();
    switch (count_) {
        case 1:
            ViewBatch<true>(ViewCode(), pts, nullptr);
            break;
        case 4:
            ViewBatch<true>(ViewCode(), pts, m + 1);
            break;
        case 3:
            for (ZVCoord& p : pts) p.SetValues(p.x() - m[0], p.y() - m[1], p.z() - m[2]);
            break;
        case 9:
        case 12:
        case 16: {
            // The method is const, so a copy is inverted, once for the whole array.
            ZVMatrix inverse = *this;
            inverse.Invert();
            inverse.Multiply(pts);
            break;
        }
        default:
            break;
    }
}

void ZVMatrix::VectorDivide(std::span<ZVCoord> vs) const {
    switch (count_) {
        case 1:
        case 4:
            ViewBatch<true>(ViewCode(), vs, nullptr);
            break;
        case 9:
        case 12:
        case 16: {
            ZVMatrix inverse = *this;
            // The first nine values are already the 3x3, so lowering the count is enough to drop
            // the offset.
            if (count_ == 12) inverse.SetCount(9);
            // The full form cannot be cut short like this, so its offset is zeroed and takes no
            // part in the inversion.
            if (count_ == 16) inverse.v_[12] = inverse.v_[13] = inverse.v_[14] = 0.0;
            inverse.Invert();
            inverse.VectorMultiply(vs);
            break;
        }
        default:
            break;
    }
}

void ZVMatrix::Multiply(ZVCoor4D& p) const {
    const double* m = v_.data();
    if (count_ == 0 || !IsFormCount(count_)) return;
    const int code = ViewCode();
    if ((count_ == 1 || count_ == 4) && code == 0) return;
    const double w = p.w();
    // Scaling by w first lets the offset be weighted by w too. With x = 1, w = 2 and an offset of
    // 10, x becomes 2 + 20 = 22 before the final division by 2.
    double x = p.x() * w, y = p.y() * w, z = p.z() * w;
    double newW = w;
    switch (count_) {
        case 1:
            ApplyView(code, x, y, z);
            break;
        case 3:
            x += w * m[0], y += w * m[1], z += w * m[2];
            break;
        case 4:
            ApplyView(code, x, y, z);
            x += w * m[1], y += w * m[2], z += w * m[3];
            break;
        case 9:
        case 12: {
            const double a = x, b = y, c = z;
            x = a * m[0] + b * m[3] + c * m[6];
            y = a * m[1] + b * m[4] + c * m[7];
            z = a * m[2] + b * m[5] + c * m[8];
            if (count_ == 12) x += w * m[9], y += w * m[10], z += w * m[11];
            break;
        }
        case 16: {
            const double a = x, b = y, c = z;
            x = a * m[0] + b * m[4] + c * m[8] + w * m[12];
            y = a * m[1] + b * m[5] + c * m[9] + w * m[13];
            z = a * m[2] + b * m[6] + c * m[10] + w * m[14];
            // Only the full form can change w; the other forms keep the incoming one.
            newW = a * m[3] + b * m[7] + c * m[11] + w * m[15];
            break;
        }
        default:
            break;
    }
    p.SetValues(x, y, z, newW);
    p /= newW;
}

void ZVMatrix::Divide(ZVCoor4D& p) const {
    const double* m = v_.data();
    switch (count_) {
        case 1:
        case 3:
        case 4: {
            const int code = ViewCode();
            // Count 3 has no view code and reports 0 here, so it is exempt from the check.
            if (count_ != 3 && code == 0) return;
            const double w = p.w();
            double x = p.x() * w, y = p.y() * w, z = p.z() * w;
            if (count_ == 3) x -= w * m[0], y -= w * m[1], z -= w * m[2];
            // The offset goes first, weighted by w, and only then is the view undone.
            if (count_ == 4) x -= w * m[1], y -= w * m[2], z -= w * m[3];
            if (count_ != 3) ApplyViewInverse(code, x, y, z);
            p.SetValues(x, y, z, w);
            p /= w;
            break;
        }
        case 9:
        case 12:
        case 16: {
            ZVMatrix inverse = *this;
            inverse.Invert();
            inverse.Multiply(p);
            break;
        }
        default:
            break;
    }
}

// ---- Combining ----

void ZVMatrix::Product16(const ZVMatrix& other) {
    double a[16], b[16], c[16];
    // Both operands are expanded into local arrays before anything is stored, so other may be this
    // same matrix.
    GetValues(a);
    other.GetValues(b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            c[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] +
                           a[i * 4 + 3] * b[12 + j];
    Set16(c);
    Optimize();
}

namespace {
bool IsValidForm(const ZVMatrix& m) {
    const auto v = m.StoredValues();
    if (!IsFormCount(m.Count())) return false;
    // The view code is checked as well, because View3x3 must not be called with a code outside its
    // range.
    if (m.Count() == 1 || m.Count() == 4) return v[0] >= 1.0 && v[0] < 9.0;
    return true;
}
}  // namespace

// The result applies this matrix first and other second. The shortcuts run from the cheapest down,
// and a damaged operand leaves this matrix unchanged.
ZVMatrix& ZVMatrix::operator*=(const ZVMatrix& other) {
    if (!IsValidForm(*this) || !IsValidForm(other)) return *this;
    if (other.IsIdentityLike()) return *this;
    if (IsIdentityLike()) return *this = other;
    if (other.count_ == 3) {
        Translate(other.GetOffset());
        return *this;
    }
    if (count_ == 3) {
        // (p + t) * M equals p * M plus t put through the linear part of M. t is copied first
        // because the assignment overwrites it. An offset of (0,0,5) followed by view 2 becomes
        // view 2 with offset (0,-5,0).
        ZVCoord t(v_[0], v_[1], v_[2]);
        *this = other;
        other.VectorMultiply(t);
        Translate(t);
        return *this;
    }
    const bool thisView = count_ == 1 || count_ == 4;
    const bool otherView = other.count_ == 1 || other.count_ == 4;
    if (thisView && otherView) {
        const int c = ViewCode(), d = other.ViewCode();
        ZVCoord offset = count_ == 4 ? ZVCoord(v_[1], v_[2], v_[3]) : ZVCoord();
        // Goes through the view and the offset of other, so the result is already the complete
        // offset of the product.
        other.Multiply(offset);
        if (c == d && d <= 4) {
            // View 2 applied twice takes (a,b,c) to (a,-c,b) and then to (a,-b,-c), which is view
            // 4. Views 1, 3 and 4 applied twice give the identity.
            SetStandardView(d == 2 ? 4 : 1);
        } else {
            // Each row of view c put through view d: exchanges and sign changes for 2..6.
            double l[9];
            View3x3(c, l);
            for (int r = 0; r < 3; ++r) ApplyView(d, l[r * 3], l[r * 3 + 1], l[r * 3 + 2]);
            std::copy(l, l + 9, v_.begin());
            SetCount(9);
        }
        Translate(offset);
        return *this;
    }
    Product16(other);
    return *this;
}

ZVMatrix& ZVMatrix::operator/=(const ZVMatrix& other) {
    // Inverting a copy leaves other as it was.
    ZVMatrix inverse = other;
    inverse.Invert();
    return *this *= inverse;
}

namespace {

// Row-major 3x3; false when singular (the inverse would not be finite).
bool Invert3x3(const double* m, double* out) {
    // c0, c1 and c2 are the cofactors of the first row, used for the determinant and again as the
    // first column of the inverse. out must not overlap m, which is still read after out[0] is
    // written.
    const double c0 = m[4] * m[8] - m[5] * m[7];
    const double c1 = m[5] * m[6] - m[3] * m[8];
    const double c2 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
    const double inv = 1.0 / det;
    // The finite test also catches a determinant so small that its reciprocal overflows, and a
    // NaN. out is untouched on failure.
    if (det == 0.0 || !std::isfinite(inv)) return false;
    out[0] = c0 * inv;
    out[1] = (m[2] * m[7] - m[1] * m[8]) * inv;
    out[2] = (m[1] * m[5] - m[2] * m[4]) * inv;
    out[3] = c1 * inv;
    out[4] = (m[0] * m[8] - m[2] * m[6]) * inv;
    out[5] = (m[2] * m[3] - m[0] * m[5]) * inv;
    out[6] = c2 * inv;
    out[7] = (m[1] * m[6] - m[0] * m[7]) * inv;
    out[8] = (m[0] * m[4] - m[1] * m[3]) * inv;
    return true;
}

// Row-major 4x4 by Gauss-Jordan elimination with partial pivoting; false when singular.
bool Invert4x4(const double* m, double* out) {
    // The left half starts as m and the right half as the identity. The row operations that turn
    // the left half into the identity leave the inverse on the right.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[r * 4 + c];
            a[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // The largest remaining entry of the column becomes the pivot, which limits rounding error
        // and avoids a zero divisor while a nonzero entry exists.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0) return false;
        if (pivot != col) std::swap(a[pivot], a[col]);
        const double scale = 1.0 / a[col][col];
        for (double& v : a[col]) v *= scale;
        for (int r = 0; r < 4; ++r) {
            const double f = a[r][col];
            if (r == col || f == 0.0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // out may be partly written when this fails, so Invert passes a separate buffer and
            // copies it only on success.
            if (!std::isfinite(a[r][4 + c])) return false;
            out[r * 4 + c] = a[r][4 + c];
        }
    return true;
}

void Transpose3x3(double* l) {
    std::swap(l[1], l[3]);
    std::swap(l[2], l[6]);
    std::swap(l[5], l[7]);
}

}  // namespace

void ZVMatrix::Invert() {
    if (!IsValidForm(*this)) return;
    double* m = v_.data();
    switch (count_) {
        case 0:
            break;
        case 3:
            m[0] = -m[0], m[1] = -m[1], m[2] = -m[2];
            break;
        case 1: {
            // The code is read from m[0] before the call overwrites it. The result stays in the
            // nine-value form, since Optimize is not run here.
            View3x3(ViewCode(), m);
            Transpose3x3(m);
            SetCount(9);
            break;
        }
        case 4: {
            // Saved first, because the nine view values overwrite these slots. The 12-value form
            // is then inverted by the recursive call.
            const double t[3] = {m[1], m[2], m[3]};
            View3x3(ViewCode(), m);
            std::copy(t, t + 3, m + 9);
            SetCount(12);
            Invert();
            break;
        }
        case 9:
        case 12: {
            double l[9];
            // Rows orthonormal within 1e-12 are inverted by transposing, which cannot fail. Others
            // use the true inverse in l, and transposition is also the fallback when Invert3x3
            // returns false.
            const bool exact = !RowsOrthonormal(m, m + 3, m + 6, 1e-12) && Invert3x3(m, l);
            if (!exact) {
                std::copy(m, m + 9, l);
                Transpose3x3(l);
            }
            if (count_ == 12) {
                // t' = -t * inverse(L); for the transposition this is -(t . row_i).
                const double tx = m[9], ty = m[10], tz = m[11];
                m[9] = -(tx * l[0] + ty * l[3] + tz * l[6]);
                m[10] = -(tx * l[1] + ty * l[4] + tz * l[7]);
                m[11] = -(tx * l[2] + ty * l[5] + tz * l[8]);
            }
            std::copy(l, l + 9, m);
            break;
        }
        case 16: {
            const bool affine = m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0;
            const bool orthonormal = RowsOrthonormal(m, m + 4, m + 8, 1e-12);
            double inv[16];
            if (!(affine && orthonormal) && Invert4x4(m, inv)) {
                std::copy(inv, inv + 16, m);
                break;
            }
            // Rotation with a uniform divisor: transpose the 3x3, move the translation back through it.
            const double tx = m[12], ty = m[13], tz = m[14], w = m[15];
            // The sums need the rows as they were, so they come before the swaps. With an identity
            // 3x3, offset (4,0,0) and w = 2 this gives -2 and a new w of 0.5: 2 maps to 3, and 3
            // maps back to (3 - 2) / 0.5 = 2.
            m[12] = -(tx * m[0] + ty * m[1] + tz * m[2]) / w;
            m[13] = -(tx * m[4] + ty * m[5] + tz * m[6]) / w;
            m[14] = -(tx * m[8] + ty * m[9] + tz * m[10]) / w;
            std::swap(m[1], m[4]);
            std::swap(m[2], m[8]);
            std::swap(m[6], m[9]);
            m[15] = 1.0 / w;
            break;
        }
        default:
            break;
    }
}

// ---- Optimize ----

void ZVMatrix::Optimize() {
    double* m = v_.data();
    if (count_ == 16 && m[3] == 0.0 && m[7] == 0.0 && m[11] == 0.0 && m[15] == 1.0) {
        // Gathered in a separate array because source and target overlap.
        const double t[12] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]};
        std::copy(t, t + 12, m);
        SetCount(12);
    }
    if (count_ == 9 || count_ == 12) {
        // Snapping replaces elements up to 1e-6 off by exact ones. An error of 5e-7 at a
        // coordinate of 10000 shifts a point by 0.005, so callers that need the raw values use
        // SetStoredValues.
        const int code = RecogniseView(m);
        if (code == 1) {
            if (count_ == 9) {
                SetCount(0);
            } else {
                std::copy(m + 9, m + 12, m);
                SetCount(3);
            }
        } else if (code != 0) {
            // The offset moves before m[0] and the count change, since count_ still tells which
            // form is being shortened.
            if (count_ == 12) std::copy(m + 9, m + 12, m + 1);
            m[0] = code;
            SetCount(count_ == 9 ? 1 : 4);
        }
    }
    // Offsets within 1e-10 on every axis are dropped. These tests follow the view step because
    // that step can produce counts 3 and 4.
    if (count_ == 12 && NearZero3(m + 9, 1e-10)) SetCount(9);
    if (count_ == 4 && NearZero3(m + 1, 1e-10)) SetCount(m[0] == 1.0 ? 0 : 1);
    if (count_ == 3 && NearZero3(m, 1e-10)) SetCount(0);
    // Catches a view code of 1 stored without an offset, which is the identity.
    if (count_ == 1 && m[0] == 1.0) SetCount(0);
}
