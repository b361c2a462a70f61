/*
 * Stores a planar conic as rational quadratic pieces and keeps the part in use as a start and an
 * end parameter. An ellipse has two half-turn pieces, and its ends are positions in a turn of
 * 0..1: a start past the end runs through the turn origin, and equal ends mean the whole turn.
 * Parabolas and hyperbolas have one piece, and Reparm can work their ends into the coefficients so
 * that they become 0 and 1 again. Evaluation and fitting are delegated to ZVConicMath, while this
 * code handles the ranges, world placement, trimming, length and display. The public setters back
 * the geometry up before they change it and update dependants afterwards.
 */
#include "entities/curves/ZVConic.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/curves/ZVConicMath.h"
#include "core/curves/ZVGaussLength.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <cmath>

namespace {

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// An outside value is replaced, not clamped to the nearer end: 1.2 given as a start becomes 0. NaN
// fails both comparisons and takes the fallback as well.
double InRange(double v, double fallback) { return (v >= 0 && v <= 1) ? v : fallback; }

// The tolerance is absolute. At PI it is one step of a double, so only the neighbouring values
// pass; at 1.5*PI a step is twice as large and only an equal value does.
bool Near(double a, double b) { return std::fabs(a - b) <= kTiny; }

}  // namespace

ZVConic::ZVConic() = default;

ZVConic::ZVConic(ZVBase* parent, const ZVEntityAttrib& attrib, unsigned char kind, double start, double end,
                 const g_array<double>& coeffs)
    : zv_stored(parent, attrib), kind_(kind), coeffs_(coeffs), start_(InRange(start, 0)), end_(InRange(end, 1)) {}

ZVConic::ZVConic(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, unsigned char kind, double start,
                 double end, const g_array<double>& coeffs)
    : zv_stored(parent, attrib, m), kind_(kind), coeffs_(coeffs), start_(InRange(start, 0)), end_(InRange(end, 1)) {}

ZVConic::ZVConic(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, unsigned char kind, double start,
                 double end, const g_array<double>& coeffs)
    : zv_stored(attrib, id, m, nullptr),
      kind_(kind),
      coeffs_(coeffs),
      start_(InRange(start, 0)),
      end_(InRange(end, 1)) {}

void ZVConic::stream(g_stream& s) {
    ZVEntity::stream(s);
    // The same statements read and write, so the local is copied back for the reading case. The
    // order of the streamed fields is the storage format.
    std::uint8_t kind = kind_;
    s << kind;
    kind_ = kind;
    s << coeffs_ << start_ << end_;
    // Ends that are not numbers would make every evaluation NaN; the coefficients are checked by the
    // evaluation (wrong counts) and repaired by cleaning.
    if (s.is_reading()) {
        if (!std::isfinite(start_)) start_ = 0.0;
        if (!std::isfinite(end_)) end_ = 1.0;
    }
}

// Only the kind changes. An ellipse needs 15 coefficients and the other kinds 9, so a switch
// between them needs SetCoeffs too.
void ZVConic::SetType(unsigned char kind) {
    backup_geometry();
    kind_ = kind;
    UpdateAll();
}

void ZVConic::SetCoeffs(const g_array<double>& coeffs) {
    backup_geometry();
    coeffs_ = coeffs;
    UpdateAll();
}

void ZVConic::SetStart(double start) {
    // Only an ellipse's parameter is cyclic; for the other kinds the value is stored as given.
    if (kind_ == Ellipse) start = ZVConicMath::WrapTurn(start);
    backup_geometry();
    start_ = start;
    UpdateAll();
}

void ZVConic::SetEnd(double end) {
    if (kind_ == Ellipse) end = ZVConicMath::WrapTurn(end);
    backup_geometry();
    end_ = end;
    UpdateAll();
}

void ZVConic::SetStartAngle(double angle) {
    backup_geometry();
    start_ = ComputeParamAtAngle(angle);
    UpdateAll();
}

void ZVConic::SetEndAngle(double angle) {
    backup_geometry();
    // An end angle of exactly 0 means the end of the turn, where ComputeParamAtAngle would answer
    // 0.
    end_ = angle == 0.0 ? 1.0 : ComputeParamAtAngle(angle);
    UpdateAll();
}

// The angle is measured about the local origin, from the ellipse's point at turn parameter 0 and
// not from the X axis. Anything but an ellipse with 15 coefficients gives 0.
double ZVConic::ComputeAngleAtParam(double t) const {
    if (kind_ != Ellipse || coeffs_.size() != 15) return 0.0;
    ZVCoord p;
    (void)LocalEvaluate(true, true, 1, t, &p, nullptr, nullptr, nullptr);
    // Each polynomial is stored highest power first, so at parameter 0 just the constant terms
    // remain: x at 2, y at 5 and the weight at 8.
    const double x0 = coeffs_[2] / coeffs_[8], y0 = coeffs_[5] / coeffs_[8];
    return ZVMath::Normalize(std::atan2(p.y(), p.x()) - std::atan2(y0, x0));
}

// Finds where the line through the origin at this angle meets the half-turn piece, by solving y(u)
// = tan(a) * x(u). Both coordinates have the same weight, so it cancels and leaves a quadratic in
// u. The quarter turns are answered directly, since the tangent is unbounded at 90 and 270
// degrees.
double ZVConic::ComputeParamAtAngle(double angle) const {
    if (kind_ != Ellipse || coeffs_.size() != 15) return 0.0;
    const double a = ZVMath::Normalize(angle);
    // Normalising turns both 0 and 2*PI into 0; the angle as passed tells them apart, giving 0 for
    // the first and 1 for the second.
    if (std::fabs(a) <= kTiny) return angle >= ZVMath::PI ? 1.0 : 0.0;
    if (Near(a, ZVMath::PI)) return 0.5;
    if (Near(a, ZVMath::PI0_5)) return 0.25;
    if (Near(a, ZVMath::PI1_5)) return 0.75;
    const double c = std::tan(a);
    const bool second = a > ZVMath::PI;
    // The second half has its own x and y terms at 9 and 12; its weight is the shared one at 6.
    const double* x = second ? &coeffs_[9] : &coeffs_[0];
    const double* y = second ? &coeffs_[12] : &coeffs_[3];
    double r0 = 0, r1 = 0;
    const int n = ZVConicMath::SolveQuadratic(c * x[0] - y[0], c * x[1] - y[1], c * x[2] - y[2], r0, r1);
    double u = -1;
    if (n >= 1 && r0 > 0 && r0 < 1)
        u = r0;
    else if (n >= 2 && r1 > 0 && r1 < 1)
        u = r1;
    if (u < 0) return second ? 1.0 : 0.0;
    // Each piece covers half the turn: u = 0.5 on the second piece gives 0.75.
    return u / 2 + (second ? 0.5 : 0.0);
}

int ZVConic::SetPoints(const ZVCoord& p1, const ZVCoord& p2) {
    const double oldStart = start_, oldEnd = end_;
    // The range is opened for the search so that NearPt reports parameters of the whole conic, not
    // of the part in use. The old ends go back before any return and before SetStart, whose backup
    // must record them.
    start_ = 0.0;
    end_ = 1.0;
    ZVCoord out;
    int segment = 1;
    double t1 = 0, t2 = 0, dist = 0;
    int result = NearPt(p1, true, out, segment, t1, dist, false, false, nullptr, nullptr);
    if (result == 0 || result == 76) result = NearPt(p2, true, out, segment, t2, dist, false, false, nullptr, nullptr);
    start_ = oldStart;
    end_ = oldEnd;
    if (result != 0 && result != 76) return result;
    // Equal parameters would leave a parabola or hyperbola with no extent, so its ends stay as
    // they were. On an ellipse an equal pair is the whole turn and is stored.
    if (ZVMath::CompareDoubles(t1, t2) != 0 || kind_ == Ellipse) {
        SetStart(t1);
        SetEnd(t2);
    }
    return 0;
}

int ZVConic::GetWorldCenter(ZVCoord& centre) const {
    if (kind_ != Ellipse || coeffs_.size() != 15) return 79;
    ZVCoord firstEnd, secondEnd;
    ZVConicMath::GetEllipse(coeffs_, centre, firstEnd, secondEnd);
    ToWorld(centre);
    return 0;
}

namespace {

// Nearest sampled distances from two points to a piece: enough to tell the branches of a hyperbola apart.
double SampledDistanceSum(const double* piece, const ZVCoord& a, const ZVCoord& b) {
    // Squared distances are compared in the loop and the roots taken once at the end.
    double da = 1e300, db = 1e300;
    for (int i = 0; i <= 2000; ++i) {
        ZVCoord p;
        ZVConicMath::EvaluatePiece(piece, piece + 6, i / 2000.0, &p, nullptr, nullptr);
        da = std::min(da, (p - a).MagnitudeSq());
        db = std::min(db, (p - b).MagnitudeSq());
    }
    return std::sqrt(da) + std::sqrt(db);
}

}  // namespace

// Classifies the implicit equation on a copy, generates the pieces and then fits the ends to the
// two world points. Every refusal comes before the backup, so a failed call leaves the conic
// unchanged.
int ZVConic::SetQuadratic(const ZVCoord& start, const ZVCoord& end, const std::vector<double>& implicit) {
    if (implicit.size() != 6) return 84;
    std::vector<double> q = implicit;
    ZVCoord centre;
    double angle = 0, a = 0, b = 0, c = 0;
    const int kind = ZVConicMath::NormalizeConic(q, centre, angle, &a, &b, &c);
    ZVCoord ls = start, le = end;
    // The generators work in the conic's own XY plane, so the points are taken to local axes and
    // flattened. SetPoints further down gets the original world points.
    FromWorld(ls);
    FromWorld(le);
    ls.z(0);
    le.z(0);
    // Room for two pieces of nine: the two branches of a hyperbola, or an ellipse's 15 values.
    double out[18];
    switch (kind) {
    case Ellipse: ZVConicMath::GenEllipseNormalized(a, b, c, centre, angle, out); break;
    case Parabola:
        if (ZVConicMath::GenParabola(q, a, b, c, angle, ls, le, centre, out) < 0) return 79;
        break;
    case Hyperbola:
        if (ZVConicMath::GenHyperbola(q, a, b, c, angle, ls, le, centre, out) < 0) return 79;
        // The branch lying closer to the two points is moved to the front, because only the first
        // nine values are kept.
        if (SampledDistanceSum(out, ls, le) > SampledDistanceSum(out + 9, ls, le))
            std::copy(out + 9, out + 18, out);
        break;
    default: return 79;
    }
    backup_geometry();
    kind_ = static_cast<unsigned char>(kind);
    start_ = 0.0;
    end_ = 1.0;
    coeffs_.assign(out, out + 9);
    // The second half adds only its x and y terms, as the weight is shared; that makes 15.
    if (kind == Ellipse) coeffs_.insert(coeffs_.end(), out + 9, out + 15);
    (void)SetPoints(start, end);
    if (kind != Ellipse) Reparm();
    return 0;
}

void ZVConic::GetQuadratic(ZVCoord& start, ZVCoord& end, std::vector<double>& implicit) const {
    (void)Evaluate(false, false, 1, 0.0, nullptr, &start);
    (void)Evaluate(false, false, 1, 1.0, nullptr, &end);
    implicit.assign(6, 0.0);
    // The first piece is enough for an ellipse too, since both halves lie on the same conic. With
    // fewer than nine coefficients the six values stay 0.
    if (coeffs_.size() >= 9) ZVConicMath::PieceImplicit(coeffs_.data(), implicit);
}

bool ZVConic::Closed() const { return kind_ == Ellipse && ZVConicMath::CheckClosedParam(start_, end_); }

int ZVConic::LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                           ZVCoord* d2, ZVCoord* d3) const {
    if (std::isnan(t)) t = 0.0;
    return ZVConicMath::Evaluate(kind_, coeffs_, start_, end_, Closed(), extendStart, extendEnd, segment, t, point,
                                 d1, d2, d3);
}

// Rewrites the piece so that the part from start to end becomes 0..1, with the same curve traced.
// An ellipse keeps its ends as they are.
void ZVConic::Reparm() {
    if (kind_ == Ellipse || coeffs_.size() != 9) return;
    backup_geometry();
    ZVConicMath::ReparmPiece(coeffs_.data(), start_, end_ - start_);
    start_ = 0.0;
    end_ = 1.0;
    Update(nullptr);
}

int ZVConic::DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) {
    if (trimStart) {
        if (segment1 != 1 || (trimEnd && segment2 != 1)) return kZVBadSegment;
    } else {
        if (!trimEnd) return 0;
        if (segment2 != 1) return kZVBadSegment;
    }
    backup_geometry();
    if (kind_ == Ellipse) {
        // t1 and t2 are read on the arc before trimming, so both are converted from the old ends
        // before SetStart or SetEnd changes them.
        const double s = start_, e = end_;
        if (ZVMath::CompareDoubles(s, e) >= 0) {
            // With start 0.75 and end 0.25 the span is 0.5; t1 = 0.75 then gives 1.125, which
            // wraps to 0.125.
            const double span = e + 1 - s;
            t1 = s + t1 * span;
            t2 = s + t2 * span;
            if (t1 > 1) t1 -= 1;
            if (t2 > 1) t2 -= 1;
        } else {
            t1 = s + t1 * (e - s);
            t2 = s + t2 * (e - s);
        }
    }
    if (trimStart) SetStart(t1);
    if (trimEnd) SetEnd(t2);
    Reparm();
    return 0;
}

// Integrates the magnitude of the first derivative, taken after the projection if there is one. An
// ellipse is split where its two pieces join, so no integration interval crosses a joint.
int ZVConic::Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
                    const ZVMatrix* instance) const {
    if (segment1 != 1 || segment2 != 1) return kZVNotSupported;
    length = 0.0;
    const bool ellipse = kind_ == Ellipse;
    const auto speed = [&](double t, double w, double& s) {
        ZVCoord d;
        const int r = Evaluate(false, false, 1, t, instance, nullptr, &d);
        if (r != 0 && r != 76) return r;
        if (ellipse) d *= w;
        if (projection) ZVMath::ProjectVector(d, projection);
        s = d.Magnitude();
        return 0;
    };
    std::vector<double> breaks = {0.0, 1.0};
    if (ellipse) {
        const double s = start_, e = end_;
        // The same wrap rule as the evaluation: start >= end runs through the turn origin, and an
        // equal pair is the whole turn (never a span of zero).
        const bool wraps = ZVMath::CompareDoubles(s, e) >= 0;
        const double span = (wraps ? e + 1 : e) - s;
        // These are the arc parameters at which the turn reaches 0.5 and 1. For start 0.25 and end
        // 0.75 the span is 0.5 and m is 0.5.
        const double m = (0.5 - s) / span, o = (1 - s) / span;
        const bool sSecond = s < 0 || s > 0.5, eSecond = e < 0 || e > 0.5;
        // A start and an end both in the second half cross the origin and then the middle, hence
        // 1.5: for 0.75 to 0.6 the breaks are about 0.29 and 0.88. A wrapping start in the first
        // half has its end there too and passes the middle first.
        if (wraps) {
            if (sSecond && eSecond)
                breaks = {0.0, o, (1.5 - s) / span, 1.0};
            else if (sSecond)
                breaks = {0.0, o, 1.0};
            else
                breaks = {0.0, m, o, 1.0};
        } else if (!sSecond && eSecond) {
            breaks = {0.0, m, 1.0};
        }
    }
    // AddPiece adds to length, which is why it was set to 0 above; a failing piece ends the sum
    // with its code.
    for (size_t i = 1; i < breaks.size(); ++i)
        if (const int r = ZVGaussLength::AddPiece(breaks[i - 1], breaks[i], t1, t2, speed, length); r != 0) return r;
    return 0;
}

long ZVConic::AddToHDB(int, double t1, int, double t2) const {
    if (Closed() && ZVConicMath::CheckClosedParam(t1, t2)) return AddToHDB();
    const double span = end_ - start_;
    // L is the length of the conic's full 0..1 range in parameters of the part in use: ends 0.25
    // and 0.75 give L = 2.
    const double L = span != 0.0 ? 1.0 / span : 1.0;
    if (t2 > t1 + L) return AddToHDBFaceted();
    if (t1 < t2 || Closed()) return AddToHDBFaceted(t1, t2);
    // On an open curve a start past the end is drawn as two stretches, t1 to L and 0 to t2. The
    // two lines below handle the cases where just one of them has any extent.
    if (t1 < L && t2 > 0) return AddToHDBFaceted(t1, L, 0.0, t2);
    if (t1 < L) return AddToHDBFaceted(t1, L);
    if (t2 > 0) return AddToHDBFaceted(0.0, t2);
    return 0;
}

long ZVConic::AddToHDB() const { return AddToHDBFaceted(); }

void ZVConic::OnUpdate() {
    // The faceted display bakes the matrix into its points, so a moved conic is drawn again.
    if (MatrixCounted() && !GeometryCounted()) {
        // A key of 0 means nothing is drawn under that display, so only existing drawings are
        // replaced.
        for (const bool ref : {false, true})
            if (GetGeometryKey(ref) != 0) AddToHDB(ref);
    }
    ZVEntity::OnUpdate();
}

int ZVConic::AddToHDB(bool ref) {
    // The drawing goes into the segment this object opens, so it must stay in scope until the key
    // is stored.
    ParentSegment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    UseGeometryKey(ref, AddToHDB());
    return 0;
}

void ZVConic::DoCopyEntity(ZVEntity*& copy) {
    // The base makes the copy and may leave it null. The copy's two lists are then emptied, so it
    // starts without the entries they held.
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    copy->copious_list_clear();
    copy->reference_list_clear();
}

ZVConic* ZVConic::FromCircle(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& world,
                             double radius, double startAngle, double sweep, bool full) {
    g_array<double> coeffs;
    ZVConicMath::GenEllipse(0, radius, radius, ZVCoord(0, 0, 0), coeffs);
    ZVConic* conic = downcast(store.adopt(std::make_unique<ZVConic>(parent, attrib, ZVMatrix(), Ellipse, 0.0, 1.0, coeffs)));
    if (!conic) return nullptr;
    (void)conic->SetNetMatrix(world, false);
    conic->start_ = conic->ComputeParamAtAngle(startAngle);
    // Equal ends stand for the full circle. A start of 270 degrees with a sweep of 180 gives 0.75
    // and 0.25, an arc through the turn origin. The coefficients must already be in place, as
    // ComputeParamAtAngle reads them.
    conic->end_ = full ? conic->start_ : conic->ComputeParamAtAngle(startAngle + sweep);
    return conic;
}
