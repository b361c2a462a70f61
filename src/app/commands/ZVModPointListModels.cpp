/*
 * Keeps the editing state behind the modify pages of polylines, NURBS curves and cubic splines,
 * and drives the drag feedback while a point is picked. Load copies the entity's points into the
 * model, SetCurrent chooses one for display, and Apply or Pick writes a change to both the copy
 * and the live entity. Until Load has run the lists are empty and edits are refused. Polyline
 * vertices are held in world coordinates, while the other two models hold the entity's own and
 * convert picked positions with FromWorld. The animations change the entity directly and leave the
 * model's copy alone, so that copy can serve to set the entity back. Record writes its macro
 * statement from the copy, not from the entity.
 */
#include "app/commands/ZVModPointListModels.h"

#include "app/commands/ZVModCurveModels.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "services/ZVMacroText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The separator comes first, so triples can be appended one after another to a statement that
// already names its entity.
std::string Triple(const ZVCoord& p) {
    return ", " + FormatMacroNumber(p.x(), 0) + ", " + FormatMacroNumber(p.y(), 0) + ", " +
           FormatMacroNumber(p.z(), 0);
}

// The offset of the page's moves, when there were any.
std::string MovedBy(const ZVCoord& moved) {
    // The test has no tolerance: moves that cancel to exactly zero leave the three optional
    // numbers out of the statement.
    return moved.MagnitudeSq() == 0.0 ? std::string() : Triple(moved);
}

// With 5 points, 9 becomes 5 and 0 becomes 1. An empty list also gives 1, because std::clamp must
// not get an upper bound below its lower one; callers therefore still check for an empty list
// before indexing.
int Clamp(int number, int count) {
    return count < 1 ? 1 : std::clamp(number, 1, count);
}

}  // namespace

// ---- polyline

ZVModPolylineModel::ZVModPolylineModel(ZVPolyline& polyline) : polyline_(&polyline, kPtrStandard) {}

// If the entity is gone, the model keeps the values it had.
void ZVModPolylineModel::Load() {
    ZVPolyline* polyline = polyline_.get();
    if (!polyline) return;
    polyline->GetWorldPoints(vertices);
    closed = polyline->IsClosed();
    filled = polyline->IsFilled();
    SetCurrent(1);
}

void ZVModPolylineModel::SetCurrent(int number) {
    current = Clamp(number, Count());
    vertex = vertices.empty() ? ZVCoord() : vertices[static_cast<std::size_t>(current - 1)];
}

bool ZVModPolylineModel::FilledEnabled() const {
    // This reads the model's own flag, so a change of closed on the page counts before it is
    // applied.
    return closed && ZVMath::IsPlanar(vertices);
}

bool ZVModPolylineModel::Apply() {
    ZVPolyline* polyline = polyline_.get();
    if (!polyline || vertices.empty() || !ZVModCurves::Finite(vertex)) return false;
    const auto i = static_cast<unsigned long>(current - 1);
    // A nonzero result is a refusal. Leaving here, before the copy and the two flags are touched,
    // keeps the vertex list in step with the polyline.
    if (polyline->SetPoint(i, vertex) != 0) return false;
    vertices[i] = vertex;
    polyline->SetClosed(closed);
    polyline->SetFilled(filled);
    polyline->OnUpdate();
    return true;
}

// Changed closed and filled flags are not sent from here; they wait for Apply.
bool ZVModPolylineModel::Pick(const ZVCoord& world) {
    if (!ZVModCurves::Finite(world)) return false;
    vertex = world;
    ZVPolyline* polyline = polyline_.get();
    if (!polyline || vertices.empty()) return false;
    const auto i = static_cast<unsigned long>(current - 1);
    if (polyline->SetPoint(i, world) != 0) return false;
    vertices[i] = world;
    polyline->OnUpdate();
    return true;
}

// Only the copy is shifted, the polyline itself having been moved already. The shown vertex moves
// too, so a value typed but not yet applied keeps its place relative to the others.
void ZVModPolylineModel::Moved(const ZVCoord& displacement) {
    for (ZVCoord& v : vertices) v = v + displacement;
    vertex = vertex + displacement;
}

// Every vertex is written, even after a change to just one. A closed, unfilled polyline ends in ",
// 1, 0".
std::string ZVModPolylineModel::Record(const std::string& handle) const {
    std::string out = "MODIFYENT " + handle + ", POLYLINE";
    for (const ZVCoord& v : vertices) out += Triple(v);
    return out + ", " + (closed ? "1" : "0") + ", " + (filled ? "1" : "0") + "\n";
}

// ---- NURBS curve

ZVModNURBSModel::ZVModNURBSModel(ZVNURBSpline& curve) : curve_(&curve, kPtrStandard) {}

void ZVModNURBSModel::Load() {
    ZVNURBSpline* curve = curve_.get();
    if (!curve) return;
    controls = curve->GetControls();
    knots_ = curve->GetKnots();
    closed_ = curve->Closed();
    // Offsets count from this load, because the control points just read are what Record writes
    // them against.
    moved = ZVCoord();
    SetCurrent(1);
}

void ZVModNURBSModel::SetCurrent(int number) {
    current = Clamp(number, Count());
    if (controls.empty()) return;
    const ZVCoor4D& c = controls[static_cast<std::size_t>(current - 1)];
    point = ZVCoord(c.x(), c.y(), c.z());
    weight = c.w();
}

// The coordinates are used as stored, without division by the weight. An index out of range gives
// a default coordinate, and a curve that is gone leaves the point in the curve's own coordinates.
ZVCoord ZVModNURBSModel::World(int index) const {
    if (index < 0 || index >= Count()) return {};
    const ZVCoor4D& c = controls[static_cast<std::size_t>(index)];
    ZVCoord p(c.x(), c.y(), c.z());
    if (const ZVNURBSpline* curve = curve_.get()) curve->ToWorld(p);
    return p;
}

std::vector<ZVCoord> ZVModNURBSModel::WorldPolygon() const {
    std::vector<ZVCoord> out;
    out.reserve(controls.size());
    for (int i = 0; i < Count(); ++i) out.push_back(World(i));
    return out;
}

// The shared last step of Apply, MoveControl and Restore sends the whole list of control points.
// The loaded knots are reused while their number still matches the curve's; otherwise the curve is
// set without them.
bool ZVModNURBSModel::Set() {
    ZVNURBSpline* curve = curve_.get();
    if (!curve) return false;
    // The curve keeps its knots: new uniform ones would reshape all of a curve whose knots are not
    // uniform (one fitted through points, say) when a single control point moves.
    if (knots_.size() == curve->GetKnots().size())
        curve->SetControls(controls, knots_, closed_);
    else
        curve->SetControls(controls, closed_);
    curve->OnUpdate();
    return true;
}

bool ZVModNURBSModel::Apply() {
    // The finite test on the weight is needed beside the sign test, since NaN <= 0.0 is false and
    // would pass.
    if (controls.empty() || !ZVModCurves::Finite(point) || !std::isfinite(weight) || weight <= 0.0)
        return false;
    controls[static_cast<std::size_t>(current - 1)] = ZVCoor4D(point, weight);
    return Set();
}

bool ZVModNURBSModel::Pick(const ZVCoord& world) {
    if (controls.empty() || !ZVModCurves::Finite(world)) return false;
    // SetCurrent reads the stored point back, so the page shows the curve's coordinates rather
    // than the picked world ones, and a weight typed but not applied returns to the stored one.
    // The comma expression then yields true.
    return MoveControl(current - 1, world) && (SetCurrent(current), true);
}

int ZVModNURBSModel::Nearest(const ZVCoord& world, const ZVMatrix* view) const {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < Count(); ++i) {
        const double d = ZVMath::Distance(world, World(i), view);
        // For distances 4, 2, 2 the strict comparison gives index 1. A NaN distance fails it and
        // is passed over.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The index counts from 0, unlike the number SetCurrent takes. The shown point and weight are not
// refreshed here; Pick does that itself afterwards.
bool ZVModNURBSModel::MoveControl(int index, const ZVCoord& world) {
    ZVNURBSpline* curve = curve_.get();
    if (!curve || index < 0 || index >= Count() || !ZVModCurves::Finite(world)) return false;
    ZVCoord local = world;
    curve->FromWorld(local);
    ZVCoor4D& c = controls[static_cast<std::size_t>(index)];
    // The old weight is read while the new value is being built, before the assignment replaces
    // it.
    c = ZVCoor4D(local, c.w());
    return Set();
}

// This works because the drag animation moves the curve's control points without changing this
// copy.
void ZVModNURBSModel::Restore() {
    (void)Set();
}

std::string ZVModNURBSModel::Record(const std::string& handle) const {
    std::string out = "MODIFYENT " + handle + ", NURBS";
    for (const ZVCoor4D& c : controls)
        out += Triple(ZVCoord(c.x(), c.y(), c.z())) + ", " + FormatMacroNumber(c.w(), 0);
    return out + MovedBy(moved) + "\n";
}

// ---- cubic spline

ZVModSplineModel::ZVModSplineModel(ZVSpline& spline) : spline_(&spline, kPtrStandard) {}

void ZVModSplineModel::Load() {
    ZVSpline* spline = spline_.get();
    if (!spline) return;
    spline->GetNodes(nodes, startTangent, endTangent);
    is3D = spline->Is3D();
    // The last node repeats the first, so two nodes would leave a single distinct one; such a
    // spline is treated as open.
    closed = spline->IsClosed() && nodes.size() > 2;
    message.clear();
    moved = ZVCoord();
    SetCurrent(1);
}

// A closed spline stored as A, B, C, A counts 3 nodes.
int ZVModSplineModel::Count() const {
    const int n = static_cast<int>(nodes.size());
    return closed ? n - 1 : n;
}

void ZVModSplineModel::SetCurrent(int number) {
    current = Clamp(number, Count());
    if (!nodes.empty()) node = nodes[static_cast<std::size_t>(current - 1)];
}

// The bound is the full list rather than Count, so the repeated last node of a closed spline can
// be asked for too.
ZVCoord ZVModSplineModel::World(int index) const {
    if (index < 0 || index >= static_cast<int>(nodes.size())) return {};
    ZVCoord p = nodes[static_cast<std::size_t>(index)];
    if (const ZVSpline* spline = spline_.get()) spline->ToWorld(p);
    return p;
}

// The index is not checked here: callers first make sure there are nodes and pass current - 1,
// which SetCurrent keeps in range.
void ZVModSplineModel::StoreNode(int index, const ZVCoord& local) {
    ZVCoord p = local;
    if (!is3D) p.z(0.0);
    nodes[static_cast<std::size_t>(index)] = p;
    // A closed spline's last node is its first.
    if (closed && index == 0) nodes.back() = p;
}

// Both the model and the drag animation compute through here. Only neighbours in the list are
// compared, so A, A, B is refused while the equal ends of a closed A, B, C, A pass.
bool ZVModSplineModel::Compute(const g_array<ZVCoord>& nodes, bool closed, bool is3D, bool useStart,
                               bool useEnd, const ZVCoord& startTangent, const ZVCoord& endTangent,
                               g_array<double>& coeffs) {
    for (const ZVCoord& p : nodes)
        if (!ZVModCurves::Finite(p)) return false;
    if (!ZVModCurves::Finite(startTangent) || !ZVModCurves::Finite(endTangent)) return false;
    // A node on its neighbour would be passed over by the interpolation and the spline would lose
    // it: refused, so that the spline keeps every node it has.
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (ZVMath::CompareToZero(ZVMath::Distance(nodes[i], nodes[i - 1], nullptr)) == 0) return false;
    // A closed spline has no free ends, so both tangent conditions are switched off for it
    // whatever the caller asks.
    if (ZVSpline::NodesToCoeffs(nodes, closed, is3D, useStart && !closed, useEnd && !closed, startTangent,
                                endTangent, coeffs) != 0)
        return false;
    // The solver can report success and still yield infinite or NaN values; these must not reach
    // the spline.
    return std::all_of(coeffs.begin(), coeffs.end(), [](double c) { return std::isfinite(c); });
}

bool ZVModSplineModel::Set(bool useStart, bool useEnd) {
    ZVSpline* spline = spline_.get();
    if (!spline) return false;
    g_array<double> coeffs;
    // Nothing on the spline changes until the coefficients have been computed. Handing over the
    // model's is3D here is what carries Make3D to the spline.
    if (!Compute(nodes, closed, is3D, useStart, useEnd, startTangent, endTangent, coeffs) ||
        spline->SetCoeffs(is3D, coeffs) != 0) {
        message = "The spline cannot pass through these nodes with these tangents.";
        return false;
    }
    message.clear();
    spline->SetClosed(closed);
    spline->OnUpdate();
    return true;
}

bool ZVModSplineModel::Apply() {
    if (nodes.empty()) return false;
    if (!ZVModCurves::Finite(node)) {
        message = "The node must be finite numbers.";
        return false;
    }
    // The whole list is saved because storing node 1 of a closed spline changes two entries. The
    // typed node is not put back, so it stays on the page to be corrected.
    const g_array<ZVCoord> before = nodes;
    StoreNode(current - 1, node);
    if (Set(true, true)) return true;
    nodes = before;  // the page keeps what the spline still is
    return false;
}

bool ZVModSplineModel::Pick(int mode, const ZVCoord& world) {
    ZVSpline* spline = spline_.get();
    if (!spline || nodes.empty() || !ZVModCurves::Finite(world)) return false;
    ZVCoord local = world;
    spline->FromWorld(local);
    // The tangent modes do not go through StoreNode, so the height is dropped here for them as
    // well.
    if (!is3D) local.z(0.0);
    const g_array<ZVCoord> before = nodes;
    const ZVCoord oldStart = startTangent, oldEnd = endTangent, oldNode = node;
    if (mode == 0) {
        StoreNode(current - 1, local);
        node = nodes[static_cast<std::size_t>(current - 1)];
    } else if (mode == 1) {
        // With the first node at (1, 2, 0), a pick at (4, 6, 0) gives the tangent (3, 4, 0).
        startTangent = local - nodes.front();
    } else {
        endTangent = local - nodes.back();
    }
    // Both end conditions are on again here, even if SetTangent had switched one off.
    if (Set(true, true)) return true;
    nodes = before;
    startTangent = oldStart;
    endTangent = oldEnd;
    node = oldNode;
    return false;
}

bool ZVModSplineModel::SetTangent(int mode, const ZVCoord& vector, bool given) {
    if (!ZVModCurves::Finite(vector)) return false;
    (mode == 1 ? startTangent : endTangent) = vector;
    // Mode 1 with its condition given calls Set(true, false); a condition not given calls
    // Set(false, false), which leaves both ends free.
    return Set(mode == 1 && given, mode == 2 && given);
}

// Count leaves out the repeated node, so a closed A, B, C, A is written as A, B, C.
std::string ZVModSplineModel::Record(const std::string& handle) const {
    std::string out = "MODIFYENT " + handle + ", SPLINE";
    for (int i = 0; i < Count(); ++i) out += Triple(nodes[static_cast<std::size_t>(i)]);
    return out + Triple(startTangent) + Triple(endTangent) + ", " + (is3D ? "1" : "0") + MovedBy(moved) + "\n";
}

// ---- animations

namespace {
constexpr bool kNoTransform = false;
bool Follows(int event) {
    return event == EvMouseMove || event == EvToggle;
}
}  // namespace

ModLineAnim::ModLineAnim(ZVLine& line, bool end)
    : ZVAnim(nullptr, false, kNoTransform), line_(&line, kPtrStandard), end_(end) {}

void ModLineAnim::OnEvent(int event) {
    ZVLine* line = line_.get();
    if (!line || !Follows(event) || !ZVModCurves::Finite(GetBasePt())) return;
    // FromWorld converts in place, so it works on a copy and the base point stays in world
    // coordinates.
    ZVCoord p = GetBasePt();
    line->FromWorld(p);
    if (end_)
        line->SetEnd(p);
    else
        line->SetStart(p);
    line->OnUpdate();
}

ModPolylineAnim::ModPolylineAnim(ZVPolyline& polyline, int index)
    : ZVAnim(nullptr, false, kNoTransform), polyline_(&polyline, kPtrStandard), index_(index) {}

void ModPolylineAnim::OnEvent(int event) {
    ZVPolyline* polyline = polyline_.get();
    // A negative index must be stopped before the cast, which would turn it into a huge unsigned
    // number. The upper bound is left to SetPoint's result.
    if (!polyline || !Follows(event) || index_ < 0 || !ZVModCurves::Finite(GetBasePt())) return;
    if (polyline->SetPoint(static_cast<unsigned long>(index_), GetBasePt()) == 0) polyline->OnUpdate();
}

// The knots and the closed flag are taken once, so every step of the drag uses the same ones. The
// polygon is borrowed: it may be null, and otherwise must outlive the animation.
ModNURBSplineAnim::ModNURBSplineAnim(ZVNURBSpline& curve, int index, std::vector<ZVCoord>* polygon)
    : ZVAnim(nullptr, false, kNoTransform),
      curve_(&curve, kPtrStandard),
      index_(index),
      polygon_(polygon),
      knots_(curve.GetKnots()),
      closed_(curve.Closed()) {}

void ModNURBSplineAnim::OnEvent(int event) {
    if (Follows(event)) Follow(GetBasePt());
}

void ModNURBSplineAnim::Follow(const ZVCoord& world) {
    ZVNURBSpline* curve = curve_.get();
    if (!curve || index_ < 0 || index_ >= static_cast<int>(curve->GetControls().size()) ||
        !ZVModCurves::Finite(world))
        return;
    ZVCoord local = world;
    curve->FromWorld(local);
    // Each step starts from the curve's present control points and replaces one, keeping its
    // weight.
    g_array<ZVCoor4D> controls = curve->GetControls();
    ZVCoor4D& c = controls[static_cast<std::size_t>(index_)];
    c = ZVCoor4D(local, c.w());
    if (knots_.size() == curve->GetKnots().size())
        curve->SetControls(controls, knots_, closed_);
    else
        curve->SetControls(controls, closed_);
    if (polygon_) {
        // The polygon through every control point as the curve now places them.
        polygon_->resize(controls.size());
        ZVMatrix net;
        curve->GetNetMatrix(net);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            ZVCoord p(controls[i].x(), controls[i].y(), controls[i].z());
            net.Multiply(p);
            (*polygon_)[i] = p;
        }
        // The callback is optional and runs before the curve's own update.
        if (polygonMoved) polygonMoved(*polygon_);
    }
    curve->OnUpdate();
}

// The node number is copied too, so choosing another point on the page does not redirect a drag
// under way.
ModSplineAnim::ModSplineAnim(ZVSpline& spline, const ZVModSplineModel& model, int mode)
    : ZVAnim(nullptr, false, kNoTransform),
      spline_(&spline, kPtrStandard),
      nodes_(model.nodes),
      startTangent_(model.startTangent),
      endTangent_(model.endTangent),
      is3D_(model.is3D),
      closed_(model.closed),
      current_(model.current),
      mode_(mode) {}

void ModSplineAnim::OnEvent(int event) {
    if (Follows(event)) Follow(GetBasePt());
}

void ModSplineAnim::Follow(const ZVCoord& world) {
    ZVSpline* spline = spline_.get();
    if (!spline || nodes_.empty() || !ZVModCurves::Finite(world)) return;
    ZVCoord local = world;
    spline->FromWorld(local);
    if (!is3D_) local.z(0.0);
    if (mode_ == 0) {
        // The same rule as in StoreNode: moving node 1 of a closed spline must move its repeat at
        // the end as well, or the ends would part.
        nodes_[static_cast<std::size_t>(current_ - 1)] = local;
        if (closed_ && current_ == 1) nodes_.back() = local;
    } else if (mode_ == 1) {
        startTangent_ = local - nodes_.front();
    } else {
        endTangent_ = local - nodes_.back();
    }
    g_array<double> coeffs;
    // No rollback is needed on a refusal: the spline keeps its last good shape, and the next step
    // overwrites the same node or tangent.
    if (!ZVModSplineModel::Compute(nodes_, closed_, is3D_, true, true, startTangent_, endTangent_, coeffs))
        return;
    if (spline->SetCoeffs(spline->Is3D(), coeffs) == 0) spline->OnUpdate();
}
