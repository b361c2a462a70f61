/*
 * Cuts a curve down to the part between two parameters, for two representations: chains of cubic
 * pieces stored as polynomial coefficients, and NURBS curves, which are handed to Open CASCADE.
 * Both functions check their input, build the result aside and overwrite the caller's curve only
 * on success, returning 0 or kZVInvalid. The cubic form can keep a part that runs through the
 * joint of a closed curve; the NURBS form refuses a start beyond the end.
 */
#include "modeller/ZVModellerCurveTrim.h"

#include "base/ZVResultCode.h"

#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Serves both as the shortest parameter stretch worth keeping and as the distance within which
// knots count as one.
constexpr double kParamTol = 1e-12;

// Re-expresses the piece on [p, p + d] of its own parameter as a piece on 0..1.
void CutPiece(const double* in, double* out, int dims, double p, double d) {
    // Each dimension has four coefficients, highest power first; the formulas come from putting t
    // = p + d * s into the cubic. For t^2 with p = d = 0.5 they give 0.25 s^2 + 0.5 s + 0.25,
    // which runs from 0.25 to 1 as it should.
    for (int j = 0; j < dims; ++j) {
        const double c3 = in[4 * j], c2 = in[4 * j + 1], c1 = in[4 * j + 2], c0 = in[4 * j + 3];
        out[4 * j] = d * d * d * c3;
        out[4 * j + 1] = 3 * p * d * d * c3 + d * d * c2;
        out[4 * j + 2] = 3 * d * p * p * c3 + 2 * p * d * c2 + d * c1;
        out[4 * j + 3] = ((c3 * p + c2) * p + c1) * p + c0;
    }
}

// A value on an inner border belongs to the piece before it: with params 0, 0.5, 1, both 0.3 and
// 0.5 give piece 0, and 0.6 gives piece 1. Values past the end give the last piece.
int PieceOf(const std::vector<double>& params, double u) {
    const int m = static_cast<int>(params.size()) - 1;
    int k = 1;
    while (u > params[k] && k < m) ++k;
    return k - 1;
}

bool EndsMeet(const std::vector<double>& coeffs, int blockSize) {
    const int dims = blockSize / 4;
    const double* last = &coeffs[coeffs.size() - blockSize];
    for (int j = 0; j < dims; ++j) {
        // At t = 1 a cubic equals the sum of its coefficients; at t = 0 it is the constant term,
        // which is what the first piece is compared by.
        const double end = last[4 * j] + last[4 * j + 1] + last[4 * j + 2] + last[4 * j + 3];
        if (std::fabs(end - coeffs[4 * j + 3]) > 1e-9 * (1 + std::fabs(end))) return false;
    }
    return true;
}

}  // namespace

// Each kept part becomes one block of coeffs with its own 0..1 range. The number of pieces can
// change, while params still describes the old ones.
int ZVModellerCurveTrim::TrimCubicSplineCurve(std::vector<double>& coeffs, int blockSize,
                                              const std::vector<double>& params, double u1, double u2) {
    if (blockSize != 8 && blockSize != 12) return kZVInvalid;
    const int m = static_cast<int>(coeffs.size()) / blockSize;
    if (m == 0 || static_cast<int>(params.size()) != m + 1) return kZVInvalid;
    if (!std::isfinite(u1) || !std::isfinite(u2)) return kZVInvalid;
    u1 = std::clamp(u1, 0.0, 1.0);
    u2 = std::clamp(u2, 0.0, 1.0);
    const int dims = blockSize / 4;
    // The kept part as (piece, from, to) in piece parameters.
    struct Part {
        int piece;
        double from, to;
    };
    std::vector<Part> parts;
    const auto local = [&](int k, double u) {
        const double w = params[k + 1] - params[k];
        // A piece without width maps everything to 0, so its part comes out empty and is dropped.
        return w > kParamTol ? (u - params[k]) / w : 0.0;
    };
    // With params 0, 0.25, 0.5, 1, keeping 0.3 to 0.75 gives piece 1 from 0.2 to 1 and piece 2
    // from 0 to 0.5.
    const auto keep = [&](double a, double b) {
        for (int k = PieceOf(params, a); k < m; ++k) {
            if (params[k] >= b && k > PieceOf(params, a)) break;
            const double from = std::max(0.0, local(k, a)), to = std::min(1.0, local(k, b));
            // When a lies on a border, PieceOf names the piece before it, whose part would run
            // from 1 to 1; this test drops it.
            if (to - from > kParamTol) parts.push_back({k, from, to});
            if (params[k + 1] >= b) break;
        }
    };
    if (u1 < u2 - kParamTol) {
        keep(u1, u2);
    } else if (u1 > u2 + kParamTol && EndsMeet(coeffs, blockSize)) {
        // The order matters: the new curve starts at u1, passes the joint and ends at u2.
        keep(u1, 1.0);
        keep(0.0, u2);
    } else {
        return kZVInvalid;
    }
    if (parts.empty()) return kZVInvalid;
    std::vector<double> out(parts.size() * blockSize);
    for (size_t i = 0; i < parts.size(); ++i)
        CutPiece(&coeffs[static_cast<size_t>(parts[i].piece) * blockSize], &out[i * blockSize], dims,
                 parts[i].from, parts[i].to - parts[i].from);
    coeffs = std::move(out);
    return 0;
}

int ZVModellerCurveTrim::TrimNurbCurve(ZVModellerSpline& spline, double u1, double u2) {
    const int n = static_cast<int>(spline.controls.size()), p = spline.degree;
    if (p < 1 || p > 25 || n < p + 1 || static_cast<int>(spline.knots.size()) != n + p + 1) return kZVInvalid;
    if (!std::isfinite(u1) || !std::isfinite(u2) || std::fabs(u1 - u2) <= kParamTol) return kZVInvalid;
    for (int i = 1; i < n + p + 1; ++i)
        if (spline.knots[i] < spline.knots[i - 1]) return kZVInvalid;
    // A B-spline is defined only between these two knots; the ones outside merely shape its ends.
    const double lo = spline.knots[p], hi = spline.knots[n];
    if (!(hi - lo > kParamTol)) return kZVInvalid;
    u1 = std::clamp(u1, lo, hi);
    u2 = std::clamp(u2, lo, hi);
    if (u1 > u2) return kZVInvalid;  // a wrapped part of a closed NURBS curve is not kept
    try {
        // Clamp at the domain ends on the full knot vector, so that a periodic curve keeps its shape.
        const int count = n + p + 1;
        TColgp_Array1OfPnt poles(1, n);
        TColStd_Array1OfReal weights(1, n);
        for (int i = 0; i < n; ++i) {
            // The coordinates go in as they are, not divided by w, so controls hold plain points
            // with the weight beside them.
            poles.SetValue(i + 1, gp_Pnt(spline.controls[i].x(), spline.controls[i].y(), spline.controls[i].z()));
            weights.SetValue(i + 1, spline.rational ? spline.controls[i].w() : 1.0);
        }
        std::vector<double> values;
        std::vector<int> mults;
        // Open CASCADE wants distinct knots with multiplicities: 0, 0, 0, 0, 0.5, 1, 1, 1, 1
        // becomes 0, 0.5, 1 with 4, 1, 4.
        for (int i = 0; i < count; ++i) {
            const double k = spline.knots[i];
            if (!values.empty() && std::fabs(k - values.back()) <= kParamTol)
                ++mults.back();
            else {
                values.push_back(k);
                mults.push_back(1);
            }
        }
        TColStd_Array1OfReal kv(1, static_cast<int>(values.size()));
        TColStd_Array1OfInteger km(1, static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            kv.SetValue(static_cast<int>(i) + 1, values[i]);
            km.SetValue(static_cast<int>(i) + 1, std::min(mults[i], p + 1));
        }
        Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, weights, kv, km, p);
        curve->Segment(u1, u2);
        ZVModellerSpline out;
        out.degree = curve->Degree();
        out.rational = spline.rational;
        out.closed = false;
        out.periodic = false;
        const double a = curve->FirstParameter(), b = curve->LastParameter();
        // Spells the multiplicities out again and rescales the kept range to 0..1: after a cut to
        // 2..6, knot 3 becomes 0.25.
        for (int i = 1; i <= curve->NbKnots(); ++i)
            for (int r = 0; r < curve->Multiplicity(i); ++r) out.knots.push_back((curve->Knot(i) - a) / (b - a));
        for (int i = 1; i <= curve->NbPoles(); ++i) {
            const gp_Pnt q = curve->Pole(i);
            out.controls.emplace_back(q.X(), q.Y(), q.Z(), curve->Weight(i));
        }
        spline = std::move(out);
        return 0;
    } catch (const Standard_Failure&) {
        return kZVInvalid;
    }
}
