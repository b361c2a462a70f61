/*
 * Keeps a NURBS curve as degree, knots and weighted controls and offers it as a single segment
 * with parameters from 0 to 1. Constructors, setters, fitting and modeller edges all fill the same
 * fields, which evaluation, length, box, trimming and display then read. Evaluation passes the
 * curve's address to ZVNurbsMath, which caches data for it, so a change to these fields must be
 * followed by Changed() before the curve is evaluated again. Editing methods call
 * backup_geometry() before the first change. A request to be closed is granted only if
 * VerifyClosed() finds that the new geometry really closes.
 */
#include "entities/curves/ZVNURBSpline.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/curves/detail/ZVFreeformCurve.h"
#include "core/curves/ZVNurbsFit.h"
#include "core/curves/ZVNurbsMath.h"
#include "core/curves/ZVGaussLength.h"
#include "modeller/geometry/ZVModellerCurveTrim.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <cmath>

namespace {

constexpr double kClosedGap = 1e-6;
const double kCosOneDegree = std::cos(ZVMath::Normalize(ZVMath::DegToRad));

}  // namespace

ZVNURBSpline::ZVNURBSpline() = default;

ZVNURBSpline::ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree,
                           bool rational, bool closed, const g_array<double>& knots, const g_array<ZVCoor4D>& controls)
    : zv_stored(parent, attrib, m), degree_(degree), rational_(rational), knots_(knots), controls_(controls) {
    // This must come last, because VerifyClosed evaluates the curve and so needs the degree, knots
    // and controls in place.
    closed_ = closed && VerifyClosed();
}

// A failed fit is not reported here. The curve then has no controls, and OnAddToDocument turns it
// away.
ZVNURBSpline::ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, int degree,
                           bool rational, bool closed, const g_array<ZVCoord>& fits)
    : zv_stored(parent, attrib, m), degree_(degree), rational_(rational) {
    (void)GenControlsForFitPoints(fits, closed);
}

ZVNURBSpline::ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, const g_array<ZVCoord>& fits,
                           const ZVCoord* startTangent, const ZVCoord* endTangent)
    : zv_stored(parent, attrib) {
    (void)GenControlsForFitPoints(fits, startTangent, endTangent);
}

ZVNURBSpline::ZVNURBSpline(ZVBase* parent, const ZVEntityAttrib& attrib, int degree, const g_array<ZVCoor4D>& controls)
    : zv_stored(parent, attrib), degree_(degree), controls_(controls) {
    ZVNurbsMath::GenKnots(static_cast<int>(controls_.size()), degree_, false, knots_);
}

// The cached data is filed under this address. If it stayed, a later curve created at the same
// address could be evaluated with it.
ZVNURBSpline::~ZVNURBSpline() { ZVNurbsMath::Forget(this); }

void ZVNURBSpline::Changed() const { ZVNurbsMath::Forget(this); }

void ZVNURBSpline::stream(g_stream& s) {
    ZVEntity::stream(s);
    // The degree goes through a 32-bit integer so that its size in the stream is fixed. Assigning
    // it back matters when reading and changes nothing when writing.
    std::int32_t degree = degree_;
    s << degree << rational_;
    degree_ = degree;
    // Writing always uses the layout of version 3; the older branch is therefore only ever taken
    // when reading.
    const std::uint16_t version = s.is_reading() ? s.type_version(Type) : 3;
    if (version >= 3) {
        s << closed_ << knots_ << controls_;
    } else {
        bool flagA = false, flagB = false;
        if (version <= 1)
            s << flagA << flagB;
        else
            s << flagA;
        // Versions up to 1 hold two flags that must both be set, and version 2 holds one. The
        // result stays provisional until post_old_to_new has tested it against the geometry.
        pendingClosed_ = version <= 1 ? (flagA && flagB) : flagA;
        closed_ = pendingClosed_;
        std::int32_t unusedInt = 0;
        bool unusedByte = false;
        double unusedDouble = 0;
        ZVCoord unusedPoint;
        g_array<ZVCoord> unusedPoints;
        // The values nobody uses must still be read, in exactly this order, or the knots and
        // controls after them would be taken from the wrong place in the stream.
        s << unusedInt << unusedInt << pendingStart_ << pendingEnd_ << unusedByte << unusedByte << unusedDouble;
        s << unusedPoint << unusedPoint << knots_ << controls_ << unusedPoints << unusedPoints;
    }
    // Undo and redo restore the curve through here: its cached span must not outlive the old data.
    if (s.is_reading()) Changed();
}

// Old data could keep a whole curve together with the range in use, for example 0.25 to 0.75. The
// curve is cut to that range first and only then tested for closure, since a cut may open it.
// Resetting the range keeps a second call from cutting again.
void ZVNURBSpline::post_old_to_new() {
    if (pendingStart_ != 0.0 || pendingEnd_ != 1.0) (void)Truncate(pendingStart_, pendingEnd_);
    closed_ = pendingClosed_ && VerifyClosed();
    pendingStart_ = 0.0;
    pendingEnd_ = 1.0;
}

// An index past the end gives the first control, and a curve without controls gives a default one,
// so any index may be passed.
ZVCoor4D ZVNURBSpline::GetControl(unsigned i) const {
    if (controls_.empty()) return ZVCoor4D();
    return i < controls_.size() ? controls_[i] : controls_[0];
}

// The backup has to come first, while the old state is still there, and the cache is dropped
// before UpdateAll can cause an evaluation. The knots stay as they are, so they fit the new degree
// only if there are controls + degree + 1 of them.
void ZVNURBSpline::SetDegree(int degree) {
    backup_geometry();
    degree_ = degree;
    Changed();
    UpdateAll();
}

void ZVNURBSpline::SetRational(bool rational) {
    backup_geometry();
    rational_ = rational;
    Changed();
    UpdateAll();
}

int ZVNURBSpline::SetKnots(const g_array<double>& knots) {
    backup_geometry();
    knots_ = knots;
    Changed();
    UpdateAll();
    return 0;
}

void ZVNURBSpline::SetControls(const g_array<ZVCoor4D>& controls, bool closed) {
    backup_geometry();
    controls_ = controls;
    GenKnotsForControls();
    Changed();
    // Closure is tested after the new controls and knots are in place and the cache is dropped,
    // otherwise the old curve would be judged.
    closed_ = closed && VerifyClosed();
    UpdateAll();
}

void ZVNURBSpline::SetControls(const g_array<ZVCoor4D>& controls, const g_array<double>& knots, bool closed) {
    backup_geometry();
    controls_ = controls;
    knots_ = knots;
    Changed();
    closed_ = closed && VerifyClosed();
    UpdateAll();
}

// An index equal to the size appends a control, and a larger one is ignored. The knots are
// generated anew in both cases, so knots given earlier through SetKnots are lost.
void ZVNURBSpline::SetControl(unsigned i, const ZVCoor4D& control) {
    if (i > controls_.size()) return;
    backup_geometry();
    if (i == controls_.size())
        controls_.push_back(control);
    else
        controls_[i] = control;
    GenKnotsForControls();
    Changed();
    UpdateAll();
}

void ZVNURBSpline::SetClosed(bool closed) {
    // Opening is always possible, but closing must pass the geometry test. Returning before the
    // backup means that a refused or needless call records no change.
    if (closed == closed_ || (closed && !VerifyClosed())) return;
    backup_geometry();
    closed_ = closed;
    UpdateAll();
}

int ZVNURBSpline::SetFits(const g_array<ZVCoord>& fits, bool closed) {
    (void)GenControlsForFitPoints(fits, closed);
    UpdateAll();
    return 0;
}

// Replaces everything under one backup but does not call UpdateAll; the caller decides when
// dependents are refreshed.
void ZVNURBSpline::SetData(int degree, bool rational, bool closed, const g_array<double>& knots,
                           const g_array<ZVCoor4D>& controls) {
    backup_geometry();
    degree_ = degree;
    rational_ = rational;
    knots_ = knots;
    controls_ = controls;
    Changed();
    closed_ = closed && VerifyClosed();
}

void ZVNURBSpline::GenKnotsForControls() {
    backup_geometry();
    ZVNurbsMath::GenKnots(static_cast<int>(controls_.size()), degree_, closed_, knots_);
    Changed();
}

// The ends must lie within 1e-6 of each other and the curve must leave the start in nearly the
// direction in which it arrives, so a loop with a sharp corner at the seam does not count as
// closed.
bool ZVNURBSpline::VerifyClosed() const {
    ZVCoord p0, t0, p1, t1, mid;
    if (LocalEvaluate(false, false, 1, 0.0, &p0, &t0, nullptr, nullptr) != 0) return false;
    if (LocalEvaluate(false, false, 1, 1.0, &p1, &t1, nullptr, nullptr) != 0) return false;
    t0.Normalize();
    t1.Normalize();
    const double gap = ZVMath::Distance(p0, p1, nullptr);
    if (gap > kClosedGap || t0.Dot(t1) < kCosOneDegree) return false;
    (void)LocalEvaluate(false, false, 1, 0.5, &mid, nullptr, nullptr, nullptr);
    // A curve shrunk to a point would pass the tests above. A midpoint farther from the start than
    // the gap proves real extent at little cost; only if it is not, as when the curve passes its
    // start again halfway, is the length integrated.
    if (ZVMath::Distance(mid, p0, nullptr) > gap) return true;
    return Length() > gap;
}

void ZVNURBSpline::GetUniqueKnots(g_array<double>& unique) const { ZVNurbsMath::UniqueKnots(knots_, degree_, unique); }

// Gives the curve point at each distinct knot. A point is added even if its evaluation fails, so
// nodes and unique knots keep the same count and order.
void ZVNURBSpline::GetNodes(g_array<ZVCoord>& nodes) const {
    g_array<double> unique;
    GetUniqueKnots(unique);
    nodes.clear();
    for (double u : unique) {
        ZVCoord p;
        (void)Evaluate(false, false, 1, u, nullptr, &p);
        nodes.push_back(p);
    }
}

int ZVNURBSpline::GenControlsForFitPoints(const g_array<ZVCoord>& fits, bool closed) {
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
    // The fit works on local arrays, so a failure returns before the backup and leaves the curve
    // as it was.
    const int r = closed ? ZVNurbsFit::Closed(fits, degree_, knots, controls)
                         : ZVNurbsFit::Open(fits, degree_, knots, controls);
    if (r != 0) return r;
    backup_geometry();
    knots_.assign(knots.begin(), knots.end());
    controls_.assign(controls.begin(), controls.end());
    Changed();
    if (closed) closed_ = VerifyClosed();
    return 0;
}

int ZVNURBSpline::GenControlsForFitPoints(const g_array<ZVCoord>& fits, const ZVCoord* startTangent,
                                          const ZVCoord* endTangent) {
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
    // A null tangent means that this end has none prescribed. As in the other overload, the
    // members are replaced only after the fit has succeeded.
    if (const int r = ZVNurbsFit::WithTangents(fits, degree_, startTangent, endTangent, knots, controls); r != 0)
        return r;
    backup_geometry();
    knots_.assign(knots.begin(), knots.end());
    controls_.assign(controls.begin(), controls.end());
    Changed();
    return 0;
}

int ZVNURBSpline::LocalEvaluate(bool, bool, int segment, double t, ZVCoord* point, ZVCoord* d1, ZVCoord* d2,
                                ZVCoord* d3) const {
    // The whole curve is one segment numbered 1, whatever its number of knot spans. A parameter
    // that is not a number is taken as 0.
    if (segment != 1) return kZVBadSegment;
    if (std::isnan(t)) t = 0.0;
    return ZVNurbsMath::Evaluate(degree_, knots_, controls_, t, point, d1, d2, d3, this);
}

int ZVNURBSpline::Length(int segment1, double t1, int segment2, double t2, double& length,
                         const ZVMatrix* projection, const ZVMatrix* instance) const {
    if (segment1 != 1 || segment2 != 1) return kZVBadSegment;
    length = 0.0;
    // Lengths are world lengths: the placement of a drawing instance counts with or without a
    // projection, as for the other curves.
    const auto speed = [&](double t, double w, double& s) {
        // The integrand is the size of the first derivative, scaled by w. With a matrix given, the
        // derivative goes to the world first, then through the instance and last through the
        // projection; projecting earlier would lose the depth the instance may still turn into
        // view.
        ZVCoord d;
        const int r = LocalEvaluate(false, false, 1, t, nullptr, &d, nullptr, nullptr);
        if (r != 0 && r != 76) return r;
        d *= w;
        if (projection || instance) {
            VectorToWorld(d);
            if (instance) instance->VectorMultiply(d);
            if (projection) ZVMath::ProjectVector(d, projection);
        }
        s = d.Magnitude();
        return 0;
    };
    g_array<double> unique;
    GetUniqueKnots(unique);
    // Each stretch between distinct knots is integrated on its own, because the derivatives may
    // jump at a knot and a quadrature rule needs a smooth integrand. Knots 0, 0.5 and 1 give two
    // pieces, and t1 and t2 are passed to both.
    for (size_t i = 1; i < unique.size(); ++i)
        if (const int r = ZVGaussLength::AddPiece(unique[i - 1], unique[i], t1, t2, speed, length); r != 0) return r;
    return 0;
}

int ZVNURBSpline::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    if (knots_.size() < 2) return kZVNotSupported;
    double longest = 0;
    for (size_t i = 1; i < knots_.size(); ++i) longest = std::max(longest, knots_[i] - knots_[i - 1]);
    // If no two neighbouring knots are at least 1e-8 apart, the curve has no span to sample.
    if (!(longest >= 1e-8)) return kZVNotSupported;
    std::vector<double> samples = {knots_[0]};
    for (size_t i = 1; i < knots_.size(); ++i) {
        const double d = knots_[i] - knots_[i - 1];
        // Repeated knots give spans of no length and are skipped. Each remaining span adds at
        // least five samples, the last of them at its end knot.
        if (d < 1e-8) continue;
        const int s = std::max(5, 20 * static_cast<int>(d / longest));
        for (int j = 1; j <= s; ++j) samples.push_back(knots_[i - 1] + d * j / s);
    }
    // The box starts inside out, so the first point found sets both corners.
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    for (double u : samples) {
        // Knots may lie outside 0 to 1, but the curve itself covers only that range, so samples
        // beyond it must not widen the box.
        if (u < 0 || u > 1) continue;
        ZVCoord p;
        if (Evaluate(false, false, 1, u, extra, &p) != 0) continue;
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    }
    return 0;
}

// The cut is made on a copy, so a failure returns before the backup and changes nothing. The
// closed flag is left alone; both callers in this class settle it themselves.
int ZVNURBSpline::Truncate(double u1, double u2) {
    ZVModellerSpline spline;
    spline.degree = degree_;
    spline.rational = rational_;
    spline.knots.assign(knots_.begin(), knots_.end());
    spline.controls.assign(controls_.begin(), controls_.end());
    if (ZVModellerCurveTrim::TrimNurbCurve(spline, u1, u2) != 0) return kZVInvalid;
    backup_geometry();
    degree_ = spline.degree;
    knots_.assign(spline.knots.begin(), spline.knots.end());
    controls_.assign(spline.controls.begin(), spline.controls.end());
    Changed();
    UpdateAll();
    return 0;
}

int ZVNURBSpline::DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2) {
    // A result of 0 or more is final and is returned at once; only a negative one means that there
    // is something to cut.
    if (const int r = zv_freeform::CheckTrim(trimStart, segment1, t1, trimEnd, segment2, t2); r >= 0) return r;
    backup_geometry();
    // A cut piece is treated as open. An end that is not trimmed keeps its limit, so trimming just
    // the start at 0.25 leaves the range 0.25 to 1.
    closed_ = false;
    (void)Truncate(trimStart ? t1 : 0.0, trimEnd ? t2 : 1.0);
    return 0;
}

int ZVNURBSpline::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) {
    zv_freeform::AppendEnds(*this, closed_, points);
    backup_geometry();
    // A rigid move is left to the base class and the controls stay as they are. It gets null lists
    // because the ends before and after are collected here.
    if (type == ZVS::Rigid) {
        (void)ZVEntity::XForm(world, type, nullptr, nullptr);
    } else {
        // The matrix built here takes a control to the world, applies the transform there and
        // brings it back to local coordinates. With a placement that shifts x by 10 and a scaling
        // by 2 about the world origin, a local x of 1 goes to 11, then 22, and back to 12.
        ZVMatrix local;
        ToWorld(local);
        ZVMatrix back = local;
        local *= world;
        local /= back;
        for (ZVCoor4D& c : controls_) local.Multiply(c);
        Changed();
        UpdateAll();
    }
    zv_freeform::AppendEnds(*this, closed_, points2);
    return 0;
}

// The copy starts with empty lists, so it does not carry over the entries the base class copied
// from the original. A null copy means that there is nothing to clear.
void ZVNURBSpline::DoCopyEntity(ZVEntity*& copy) {
    ZVEntity::DoCopyEntity(copy);
    if (!copy) return;
    copy->copious_list_clear();
    copy->reference_list_clear();
}

bool ZVNURBSpline::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    // A curve without controls, such as one whose fit failed, cannot be evaluated or drawn. It is
    // refused, and forgotten by the store if it belongs to a molecule.
    if (controls_.empty()) {
        if (molecule()) g_forget(this);
        return false;
    }
    // A B-spline needs controls + degree + 1 knots, so 4 controls of degree 3 need 8. Any other
    // count is replaced by generated knots.
    if (knots_.size() != controls_.size() + degree_ + 1) GenKnotsForControls();
    return true;
}

void ZVNURBSpline::OnUpdate() {
    if (GeometryCounted()) Changed();
    // When only the matrix has changed, the displayed curve is inserted again, but just for those
    // of the two ref states that already have a geometry key.
    if (MatrixCounted() && !GeometryCounted()) {
        for (const bool ref : {false, true})
            if (GetGeometryKey(ref) != 0) AddToHDB(ref);
    }
    ZVEntity::OnUpdate();
}

int ZVNURBSpline::AddToHDB(bool ref) {
    // The segment object has to stay in scope until the key is stored, because the insert goes
    // into the segment it holds open. If it did not open, nothing is inserted.
    ParentSegment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    UseGeometryKey(ref, AddToHDB());
    return 0;
}

long ZVNURBSpline::AddToHDB(int, double t1, int, double t2) const { return AddToHDBFaceted(t1, t2); }

long ZVNURBSpline::AddToHDB() const { return AddToHDBFaceted(); }

void ZVNURBSpline::InitFacetingPoints(int capacity, ZVGPoint* points, double* params, bool* flags, double a,
                                      double b, int& n) const {
    // Faceting starts from the distinct knots, so the places where the curve's pieces join are
    // among its first points.
    g_array<double> unique;
    GetUniqueKnots(unique);
    GetPointsAtParams(capacity, points, unique, params, flags, a, b, n);
}

// Makes no backup itself; SetGeometryByEdge does that first. The controls are in the edge's own
// coordinates, so the curve also needs the edge's owner transform as its net matrix.
bool ZVNURBSpline::DoSetGeometryByEdge(const ZVModellerShape& edge) {
    const auto data = ZVModellerEdgeQuery::SplineData(edge);
    if (!data) return false;
    degree_ = data->degree;
    rational_ = data->rational;
    knots_.assign(data->knots.begin(), data->knots.end());
    controls_.assign(data->controls.begin(), data->controls.end());
    Changed();
    if (SetNetMatrix(ZVModellerTransform::OwnerTransform(edge), true) != 0) return false;
    closed_ = data->closed && VerifyClosed();
    return true;
}

bool ZVNURBSpline::SetGeometryByEdge(const ZVModellerShape& edge) {
    // The edge is checked before the backup, so one without spline data leaves no trace of a
    // change.
    if (!ZVModellerEdgeQuery::SplineData(edge)) return false;
    backup_geometry();
    return DoSetGeometryByEdge(edge);
}

bool ZVNURBSpline::SetGeometryByEdgeIfChanged(const ZVModellerShape& edge) {
    const auto data = ZVModellerEdgeQuery::SplineData(edge);
    if (!data || data->controls.empty()) return false;
    // The cheap comparisons come first, and the ends are evaluated only if they all agree. An open
    // edge against a closed curve counts as a change, but a closed edge against an open curve does
    // not.
    bool changed = data->degree != degree_ || data->rational != rational_ ||
                   data->controls.size() != controls_.size() || (!data->closed && closed_);
    if (!changed) {
        ZVCoord s, e;
        if (EndPts(s, e, nullptr) != 0) return false;
        // The edge's controls are in its own coordinates: compare them where they are in the world.
        const ZVMatrix place = ZVModellerTransform::OwnerTransform(edge);
        const ZVCoor4D& first = data->controls.front();
        const ZVCoor4D& last = data->controls.back();
        ZVCoord a(first.x(), first.y(), first.z()), b(last.x(), last.y(), last.z());
        place.Multiply(a);
        place.Multiply(b);
        // Both ends must agree within 1e-6; a larger shift of either one makes the curve take over
        // the edge's data.
        changed = ZVMath::Distance(s, a, nullptr) > 1e-6 || ZVMath::Distance(e, b, nullptr) > 1e-6;
    }
    if (!changed) return false;
    SetData(data->degree, data->rational, data->closed, g_array<double>(data->knots.begin(), data->knots.end()),
            g_array<ZVCoor4D>(data->controls.begin(), data->controls.end()));
    return true;
}
