/*
 * Holds a cubic spline as coefficient blocks and carries loading, edits, trims, transforms,
 * measuring and display through them, leaving the curve mathematics to ZVSplineMath. The parameter
 * table params_ is derived from coeffs_ and has one entry more than there are pieces, so an edit
 * that replaces the coefficients rebuilds the table before UpdateAll. Edits call backup_geometry
 * before they change a member. DoTrim, ConversionTrim and the upgrade of old records all end in
 * Truncate, which works on the global parameter.
 */
#include "entities/curves/ZVSpline.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/curves/detail/ZVFreeformCurve.h"
#include "core/curves/ZVGaussLength.h"
#include "core/curves/ZVSplineMath.h"
#include "modeller/geometry/ZVModellerCurveTrim.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <cmath>

ZVSpline::ZVSpline() = default;

ZVSpline::ZVSpline(ZVBase* parent, const ZVEntityAttrib& attrib, bool is3D, bool closed,
                   const g_array<double>& coeffs)
    : zv_stored(parent, attrib), is3D_(is3D), closed_(closed), coeffs_(coeffs) {
    // The coefficient count is not checked here; a spline without pieces is turned away later, in
    // OnAddToDocument.
    UpdateParamValues();
}

ZVSpline::ZVSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, bool is3D, bool closed,
                   const g_array<double>& coeffs)
    : zv_stored(parent, attrib, m), is3D_(is3D), closed_(closed), coeffs_(coeffs) {
    UpdateParamValues();
}

ZVSpline::ZVSpline(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, bool is3D, bool closed,
                   const g_array<double>& coeffs)
    : zv_stored(attrib, id, m, nullptr), is3D_(is3D), closed_(closed), coeffs_(coeffs) {
    UpdateParamValues();
}

int ZVSpline::NodesToCoeffs(const g_array<ZVCoord>& nodes, bool closed, bool is3D, bool useStartTangent,
                            bool useEndTangent, const ZVCoord& startTangent, const ZVCoord& endTangent,
                            g_array<double>& coeffs) {
    return ZVSplineMath::NodesToCoeffs(nodes, closed, is3D, useStartTangent, useEndTangent, startTangent, endTangent,
                                       coeffs);
}

void ZVSpline::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << is3D_ << closed_;
    // Version 1 records hold the two trim values between the flags and the arrays, so they must be
    // read at this point or the arrays would be read from the wrong place.
    if (s.is_reading() && s.type_version(Type) <= 1) s << pendingStart_ << pendingEnd_;
    s << coeffs_ << params_;
    if (s.is_reading()) {
        // A record whose table does not fit its pieces (damaged, or written by another program) is
        // brought back to the one the coefficients imply, so evaluation never reads past either array.
        const int bs = ZVSplineMath::BlockSize(is3D_);
        // Drops an incomplete last block: 26 values in 3D (block size 12) become 24, which is two
        // pieces and needs three parameters.
        coeffs_.resize(coeffs_.size() - coeffs_.size() % bs);
        if (static_cast<int>(params_.size()) != LocalSegmentCount() + 1) ZVSplineMath::ParamValues(coeffs_, is3D_, params_);
    }
}

void ZVSpline::post_old_to_new() {
    // 0 and 1 stand for no pending trim, so a current record passes through untouched, and the
    // reset below makes a second call do nothing.
    if (pendingStart_ != 0.0 || pendingEnd_ != 1.0) (void)Truncate(pendingStart_, pendingEnd_);
    pendingStart_ = 0.0;
    pendingEnd_ = 1.0;
}

void ZVSpline::SetClosed(bool closed) {
    backup_geometry();
    // Only the flag changes; no piece is added to join the ends.
    closed_ = closed;
    UpdateAll();
}

int ZVSpline::SetCoeffs(bool is3D, const g_array<double>& coeffs) {
    const size_t bs = ZVSplineMath::BlockSize(is3D);
    // Tested before the backup, so a refused array leaves the spline as it was.
    if (coeffs.empty() || coeffs.size() % bs != 0) return kZVInvalid;
    backup_geometry();
    is3D_ = is3D;
    coeffs_ = coeffs;
    UpdateParamValues();
    UpdateAll();
    return 0;
}

int ZVSpline::LocalSegmentCount() const { return ZVSplineMath::PieceCount(coeffs_, is3D_); }

void ZVSpline::UpdateParamValues() { ZVSplineMath::ParamValues(coeffs_, is3D_, params_); }

void ZVSpline::GetNodes(g_array<ZVCoord>& nodes, ZVCoord& startTangent, ZVCoord& endTangent) const {
    ZVSplineMath::GetNodes(coeffs_, is3D_, nodes, startTangent, endTangent);
}

int ZVSpline::GenerateNURBS(g_array<ZVCoord>& controls, g_array<double>& knots) const {
    ZVSplineMath::GenerateNURBS(coeffs_, params_, is3D_, controls, knots);
    return 0;
}

int ZVSpline::Truncate(double u1, double u2) {
    // The trim works on a copy, so a failure returns with coeffs_ and params_ still matching.
    g_array<double> trimmed = coeffs_;
    if (ZVModellerCurveTrim::TrimCubicSplineCurve(trimmed, ZVSplineMath::BlockSize(is3D_), params_, u1, u2) != 0)
        return kZVInvalid;
    backup_geometry();
    coeffs_ = trimmed;
    UpdateParamValues();
    UpdateAll();
    return 0;
}

void ZVSpline::ConversionTrim(int piece1, int piece2, double t1, double t2) {
    const int m = LocalSegmentCount();
    // Without pieces the clamps below would have an upper bound under their lower one, and params_
    // would have no interval to index.
    if (m == 0) return;
    piece1 = std::clamp(piece1, 1, m);
    piece2 = std::clamp(piece2, 1, m);
    // When the end would fall before the start on the same piece, or the pieces come in reverse
    // order, the range runs to the end of the later piece instead.
    if (piece1 >= piece2 && t2 < t1) t2 = 1;
    const int last = std::max(piece1, piece2);
    // Maps a position within a piece to the global parameter: with params_ {0, 0.25, 1}, piece 2
    // at t1 = 0.5 gives 0.25 + 0.5 * 0.75 = 0.625.
    const double u1 = params_[piece1 - 1] + t1 * (params_[piece1] - params_[piece1 - 1]);
    const double u2 = params_[last - 1] + t2 * (params_[last] - params_[last - 1]);
    (void)Truncate(u1, u2);
}

int ZVSpline::LocalEvaluate(bool, bool, int segment, double t, ZVCoord* point, ZVCoord* d1, ZVCoord* d2,
                            ZVCoord* d3) const {
    // NaN compares false with every number, so it could not be placed in the parameter table; it
    // is taken as the curve start.
    if (std::isnan(t)) t = 0.0;
    return ZVSplineMath::Evaluate(coeffs_, params_, is3D_, segment, t, point, d1, d2, d3);
}

int ZVSpline::Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
                     const ZVMatrix* instance) const {
    if (segment1 != 1 || segment2 != 1) return kZVBadSegment;
    length = 0.0;
    // Integrand for the quadrature: the first derivative scaled by w, projected before its
    // magnitude is taken, so the result is the length of the projected curve. Result 76 from
    // Evaluate is accepted like 0; other non-zero results stop the measurement.
    const auto speed = [&](double t, double w, double& s) {
        ZVCoord d;
        const int r = Evaluate(false, false, 1, t, instance, nullptr, &d);
        if (r != 0 && r != 76) return r;
        d *= w;
        if (projection) ZVMath::ProjectVector(d, projection);
        s = d.Magnitude();
        return 0;
    };
    // Goes piece by piece because the polynomial changes at each table entry. With no pieces the
    // loop does not run and the length stays 0.
    for (size_t i = 1; i < params_.size(); ++i)
        if (const int r = ZVGaussLength::AddPiece(params_[i - 1], params_[i], t1, t2, speed, length); r != 0) return r;
    return 0;
}

int ZVSpline::DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) {
    // A negative result means the trim should go ahead; zero or more is the final answer for the
    // caller.
    if (const int r = zv_freeform::CheckTrim(trimStart, segment1, t1, trimEnd, segment2, t2); r >= 0) return r;
    // Needed here although Truncate makes its own backup, because closed_ changes before Truncate
    // runs. An end that is not flagged keeps its limit, so trimming only the start at 0.3 keeps
    // 0.3 to 1.
    backup_geometry();
    closed_ = false;
    (void)Truncate(trimStart ? t1 : 0.0, trimEnd ? t2 : 1.0);
    return 0;
}

int ZVSpline::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                    std::vector<ZVCoord>* points2) {
    // The ends must be taken before anything moves; points2 receives them again after the
    // transform. The base call therefore gets null for both lists.
    zv_freeform::AppendEnds(*this, closed_, points);
    if (type == ZVS::Rigid) {
        if (const int r = ZVEntity::XForm(world, type, nullptr, nullptr); r != 0) return r;
    } else {
        backup_geometry();
        if (!is3D_) {
            g_array<double> wide;
            // Appends four zero z coefficients to each x, y block, so two pieces grow from 16
            // values to 24 and the loop below can treat every block as 3D.
            for (size_t k = 0; k + 8 <= coeffs_.size(); k += 8) {
                wide.insert(wide.end(), coeffs_.begin() + k, coeffs_.begin() + k + 8);
                wide.insert(wide.end(), 4, 0.0);
            }
            coeffs_ = wide;
            is3D_ = true;
        }
        // The transform seen from the spline's own coordinates: to world, through m, back.
        ZVMatrix local;
        GetNetMatrix(local);
        ZVMatrix inverse = local;
        local *= world;
        local /= inverse;
        for (size_t k = 0; k + 12 <= coeffs_.size(); k += 12) {
            double* b = &coeffs_[k];
            // Column c holds one power of t across x, y and z. Only the constant term (c == 3) is
            // a position and takes the translation; the higher powers are directions and go
            // through VectorMultiply.
            for (int c = 0; c < 4; ++c) {
                ZVCoord v(b[c], b[4 + c], b[8 + c]);
                if (c == 3)
                    local.Multiply(v);
                else
                    local.VectorMultiply(v);
                b[c] = v.x();
                b[4 + c] = v.y();
                b[8 + c] = v.z();
            }
        }
        // A non-rigid transform can change the speed of one piece relative to another, so the old
        // table may no longer give a continuous derivative.
        UpdateParamValues();
        UpdateAll();
    }
    zv_freeform::AppendEnds(*this, closed_, points2);
    return 0;
}

void ZVSpline::DoCopyEntity(ZVEntity*& copy) {
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    // Empties both lists on the copy after the base has made it, so the copy does not keep entries
    // meant for the source.
    copy->copious_list_clear();
    copy->reference_list_clear();
}

bool ZVSpline::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    if (LocalSegmentCount() == 0) {
        // Only a spline that already lies in a store is forgotten, and the object is not touched
        // afterwards.
        if (molecule()) g_forget(this);
        return false;
    }
    if (static_cast<int>(params_.size()) != LocalSegmentCount() + 1) {
        backup_geometry();
        UpdateParamValues();
    }
    return true;
}

void ZVSpline::OnUpdate() {
    // Covers the case where the matrix counts as changed but the geometry does not. Only keys that
    // already exist are redrawn, so a spline without one is not inserted here.
    if (MatrixCounted() && !GeometryCounted()) {
        for (const bool ref : {false, true})
            if (GetGeometryKey(ref) != 0) AddToHDB(ref);
    }
    ZVEntity::OnUpdate();
}

int ZVSpline::AddToHDB(bool ref) {
    // The inner AddToHDB must run while this segment is open; if it cannot be opened, no key is
    // recorded.
    ParentSegment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    UseGeometryKey(ref, AddToHDB());
    return 0;
}

// The segment numbers are ignored because the spline has a single segment, so t1 and t2 are
// already global parameters.
long ZVSpline::AddToHDB(int, double t1, int, double t2) const { return AddToHDBFaceted(t1, t2); }

long ZVSpline::AddToHDB() const { return AddToHDBFaceted(); }

void ZVSpline::InitFacetingPoints(int capacity, ZVGPoint* points, double* params, bool* flags, double a, double b,
                                  int& n) const {
    GetPointsAtParams(capacity, points, params_, params, flags, a, b, n);
}
