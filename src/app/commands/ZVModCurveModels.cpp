/*
 * Carries the fields of a modify page to a line, point, arc or ellipse and formats the macro line
 * that repeats the edit. Load copies the entity's geometry into public fields, the caller edits
 * them, and Apply checks them and writes them back; Record formats the fields, not the entity, so
 * it belongs after an accepted Apply. The line model also keeps its ends, delta and length in
 * agreement through Leave, and its copy of the last agreed values lets Settle tell which fields
 * were typed.
 */
#include "app/commands/ZVModCurveModels.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "services/ZVMacroText.h"

#include <algorithm>
#include <cmath>

namespace {

// Each number brings its own leading ", ", so the result is appended directly after a keyword or
// another number.
std::string Numbers(std::initializer_list<ZVCoord> points) {
    std::string out;
    for (const ZVCoord& p : points)
        for (double v : {p.x(), p.y(), p.z()}) out += ", " + FormatMacroNumber(v, 0);
    return out;
}

}  // namespace

bool ZVModCurves::Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Moves the entity by `shift` as a whole, as the page's Move does.
static bool Shift(ZVEntity& entity, const ZVCoord& shift) {
    // No displacement counts as success and leaves the entity untouched. Callers check for finite
    // coordinates first.
    if (shift.MagnitudeSq() == 0.0) return true;
    ZVMatrix m;
    m.Translate(shift);
    if (entity.XFormMove(m, ZVS::Rigid) != 0) return false;
    entity.Update(nullptr);
    entity.UpdateAll();
    return true;
}

// ---- line

ZVModLineModel::ZVModLineModel(ZVLine& line) : line_(&line, kPtrStandard) {}

void ZVModLineModel::Load() {
    if (ZVLine* line = line_.get()) {
        start = line->GetWorldStart();
        end = line->GetWorldEnd();
    }
    // Set before Recompute, which reads it to choose the direction of delta.
    choice = 0;
    Recompute();
}

// Delta runs from the fixed end to the moving one: for (0,0,0) to (3,4,0) it is (3,4,0) with
// choice 0 and (-3,-4,0) with choice 1; the length is 5 both times.
void ZVModLineModel::Recompute() {
    delta = choice == 0 ? end - start : start - end;
    length = delta.Magnitude();
    Remember();
}

// Every case tests before it writes, so a refusal leaves the fields as typed. `moving` is a
// reference: assigning it changes start or end itself.
bool ZVModLineModel::Leave(Field field) {
    using namespace ZVModCurves;
    message.clear();
    ZVCoord& moving = choice == 0 ? end : start;
    const ZVCoord& fixed = choice == 0 ? start : end;
    switch (field) {
        case kStart:
        case kEnd:
            if (!Finite(start) || !Finite(end)) {
                message = "The line's ends must be finite numbers.";
                return false;
            }
            Recompute();
            return true;
        case kDelta:
            // The sum is tested too, since two finite numbers can overflow when added.
            if (!Finite(delta) || !Finite(fixed + delta)) {
                message = "The delta must give a finite end.";
                return false;
            }
            if (delta.Magnitude() < kMinLength) {
                message = "The delta must keep the line's ends apart.";
                return false;
            }
            // The typed delta is kept as it is; Recompute would derive it again from the rounded
            // end.
            moving = fixed + delta;
            length = delta.Magnitude();
            Remember();
            return true;
        case kLength: {
            if (!std::isfinite(length) || length < kMinLength || length > kMaxLength) {
                message = "The length must be a finite number above zero and at most 1e10.";
                return false;
            }
            // Measured between the ends, not read from the delta field. With the fixed end at
            // (0,0,0), the moving one at (3,4,0) and length 10, the end goes to (6,8,0).
            ZVCoord direction = moving - fixed;
            // Ends that meet give no direction to measure along.
            if (!Finite(direction) || direction.Magnitude() < kMinLength) {
                message = "The line's ends meet: there is no direction to measure the length along.";
                return false;
            }
            direction.Normalize();
            moving = fixed + direction * length;
            Recompute();
            return true;
        }
    }
    return false;
}

// Whatever is stored here counts as shown, not typed, at the next Settle.
void ZVModLineModel::Remember() {
    shownStart_ = start;
    shownEnd_ = end;
    shownDelta_ = delta;
    shownLength_ = length;
}

// Exact comparison on purpose: NaN differs even from itself, so it counts as typed and reaches the
// checks in Leave.
static bool Same(const ZVCoord& a, const ZVCoord& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

bool ZVModLineModel::Settle() {
    message.clear();
    // Saved first, because Leave(kStart) recomputes length and delta and would lose what was
    // typed.
    const double typedLength = length;
    const ZVCoord typedDelta = delta;
    const bool lengthTyped = !(typedLength == shownLength_), deltaTyped = !Same(typedDelta, shownDelta_);
    // One call serves both ends, as Leave treats kStart and kEnd alike.
    if ((!Same(start, shownStart_) || !Same(end, shownEnd_)) && !Leave(kStart)) return false;
    // A typed length wins over a typed delta and runs along the new ends. If the end is typed as
    // (0,2,0) from a start at (0,0,0), together with length 6, the end becomes (0,6,0).
    if (lengthTyped) {
        length = typedLength;
        return Leave(kLength);
    }
    if (deltaTyped) {
        delta = typedDelta;
        return Leave(kDelta);
    }
    return true;
}

// Any value but 1 means 0. Recompute overwrites a delta or length typed but not yet taken.
void ZVModLineModel::SetChoice(int fixedEnd) {
    choice = fixedEnd == 1 ? 1 : 0;
    Recompute();
}

void ZVModLineModel::Moved(const ZVCoord& displacement) {
    start = start + displacement;
    end = end + displacement;
    // Without this the moved ends would look typed to Settle.
    Remember();
}

bool ZVModLineModel::Apply() {
    if (cancelled_) return true;
    ZVLine* line = line_.get();
    if (!line) return false;
    using namespace ZVModCurves;
    // The distance is tested here as well, because Leave(kStart) only asks for finite ends.
    if (!Finite(start) || !Finite(end) || (end - start).Magnitude() < kMinLength) return false;
    line->SetWorldCoords(start, end);
    line->OnUpdate();
    return true;
}

std::string ZVModLineModel::Record(const std::string& handle) const {
    return "MODIFYENT " + handle + ", LINE" + Numbers({start, end}) + "\n";
}

// ---- point

ZVModPointModel::ZVModPointModel(ZVPoint& point) : point_(&point, kPtrStandard) {}

void ZVModPointModel::Load() {
    if (ZVPoint* point = point_.get()) position = point->GetWorldCoord();
}

bool ZVModPointModel::Apply() {
    ZVPoint* point = point_.get();
    if (!point || !ZVModCurves::Finite(position)) return false;
    // The point is its matrix's origin: it moves as a whole, as a Move of the page would.
    if (!Shift(*point, position - point->GetWorldCoord())) return false;
    point->OnUpdate();
    return true;
}

std::string ZVModPointModel::Record(const std::string& handle) const {
    return "MODIFYENT " + handle + ", POINT" + Numbers({position}) + "\n";
}

// ---- arc

ZVModArcModel::ZVModArcModel(ZVArc& arc) : arc_(&arc, kPtrStandard) {}

void ZVModArcModel::Load() {
    ZVArc* arc = arc_.get();
    if (!arc) return;
    // The end is start plus sweep, normalised again: start 350 and sweep 20 degrees show an end of
    // 10.
    const double s = ZVMath::Normalize(arc->GetSAngle());
    start = s * ZVMath::RadToDeg;
    end = ZVMath::Normalize(s + arc->GetDeltaAngle()) * ZVMath::RadToDeg;
    radius = arc->GetRadius();
    centre = arc->GetWorldCenter();
}

bool ZVModArcModel::Apply() {
    ZVArc* arc = arc_.get();
    if (!arc || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(radius) ||
        radius < ZVModCurves::kMinLength || radius > ZVModCurves::kMaxLength || !ZVModCurves::Finite(centre))
        return false;
    arc->SetRadius(radius);
    arc->SetStart(ZVMath::Normalize(start * ZVMath::DegToRad));
    // Equal angles normalise to a sweep of 0, which the arc keeps as a full circle.
    arc->SetDelta(ZVMath::Normalize((end - start) * ZVMath::DegToRad));
    if (!Shift(*arc, centre - arc->GetWorldCenter())) return false;
    arc->OnUpdate();
    return true;
}

void ZVModArcModel::Moved() {
    if (const ZVArc* arc = arc_.get()) centre = arc->GetWorldCenter();
}

// Only the centre is applied; a radius or angles typed in the fields wait for Apply. The field
// changes once the move has succeeded.
bool ZVModArcModel::PickCentre(const ZVCoord& world) {
    ZVArc* arc = arc_.get();
    if (!arc || !ZVModCurves::Finite(world)) return false;
    if (!Shift(*arc, world - arc->GetWorldCenter())) return false;
    arc->OnUpdate();
    centre = world;
    return true;
}

std::string ZVModArcModel::Record(const std::string& handle) const {
    return "MODIFYENT " + handle + ", ARC, " + FormatMacroNumber(start, 0) + ", " +
           FormatMacroNumber(end, 0) + ", " + FormatMacroNumber(radius, 0) + Numbers({centre}) + "\n";
}

// ---- ellipse

ZVModEllipseModel::ZVModEllipseModel(ZVConic& ellipse) : ellipse_(&ellipse, kPtrStandard) {}

void ZVModEllipseModel::Load() {
    ZVConic* ellipse = ellipse_.get();
    // Other conics leave the fields alone; semi-axes still at their initial 0 are then refused by
    // Apply.
    if (!ellipse || ellipse->GetType() != ZVConic::Ellipse || ellipse->GetCoeffs().size() != 15) return;
    // The rotation is that of the first semi-axis, from the centre to where the turn starts: the
    // principal-axis angle alone cannot tell the two axes apart, and OK would then turn an untouched
    // ellipse by a right angle.
    ZVCoord local, first, second;
    ZVConic::GetEllipse(ellipse->GetCoeffs(), local, first, second);
    a = (first - local).Magnitude();
    b = (second - local).Magnitude();
    rotation = std::atan2(first.y() - local.y(), first.x() - local.x());
    // The ends as angles about the centre from the conic's x axis.
    ZVCoord s, e;
    if (ellipse->EndPts(s, e, nullptr) == 0) {
        // The angles are taken in the conic's own frame, so the world points are converted first.
        ellipse->FromWorld(s);
        ellipse->FromWorld(e);
        // A direction from the centre, not the ellipse's parameter: with a = 4, b = 2 and no
        // rotation, parameter 45 degrees is shown as about 26.57.
        start = ZVMath::Normalize(std::atan2(s.y() - local.y(), s.x() - local.x())) * ZVMath::RadToDeg;
        end = ZVMath::Normalize(std::atan2(e.y() - local.y(), e.x() - local.x())) * ZVMath::RadToDeg;
    }
    // Converted in place, so only after the angles have used the local centre.
    ellipse->ToWorld(local);
    centre = local;
}

bool ZVModEllipseModel::Apply() {
    ZVConic* ellipse = ellipse_.get();
    if (!ellipse || ellipse->GetType() != ZVConic::Ellipse || !std::isfinite(start) || !std::isfinite(end) ||
        !std::isfinite(rotation) || !ZVModCurves::Finite(centre))
        return false;
    for (double axis : {a, b})
        if (!std::isfinite(axis) || axis < ZVModCurves::kMinLength || axis > ZVModCurves::kMaxLength)
            return false;
    ZVCoord local = centre;
    ellipse->FromWorld(local);
    g_array<double> coeffs;
    // Built in a separate array, so a failure here leaves the ellipse unchanged.
    if (ZVConic::GenEllipse(rotation, a, b, local, coeffs) != 0 || coeffs.size() != 15) return false;
    const g_array<double> oldCoeffs = ellipse->GetCoeffs();
    const double oldStart = ellipse->GetStart(), oldEnd = ellipse->GetEnd();
    // Must precede the end points, which are computed on the new shape.
    ellipse->SetCoeffs(coeffs);
    // The ellipse's point in the direction `angle` from the centre (degrees from the conic's x axis).
    auto at = [&](double angle) {
        const double theta = angle * ZVMath::DegToRad, phi = theta - rotation;
        // Polar form about the centre: with a = 4 and b = 2, r is 4 at phi 0 and 2 at phi 90
        // degrees.
        const double r = 1.0 / std::hypot(std::cos(phi) / a, std::sin(phi) / b);
        ZVCoord p = local + ZVCoord(std::cos(theta), std::sin(theta), 0) * r;
        ellipse->ToWorld(p);
        return p;
    };
    // Equal angles give equal turn fractions, which the ellipse runs as the whole turn.
    const bool whole =
        ZVMath::Normalize(start * ZVMath::DegToRad) == ZVMath::Normalize(end * ZVMath::DegToRad);
    if (ellipse->SetStartPoint(at(start)) != 0 || (!whole && ellipse->SetEndPoint(at(end)) != 0)) {
        ellipse->SetCoeffs(oldCoeffs);  // the points lie on the new ellipse: not expected, but kept whole
        ellipse->SetStart(oldStart);
        ellipse->SetEnd(oldEnd);
        return false;
    }
    // Copying the start gives exactly equal fractions, which a second computed point might miss by
    // rounding.
    if (whole) ellipse->SetEnd(ellipse->GetStart());
    ellipse->OnUpdate();
    return true;
}

std::string ZVModEllipseModel::Record(const std::string& handle) const {
    return "MODIFYENT " + handle + ", ELLIPSE, " + FormatMacroNumber(start, 0) + ", " +
           FormatMacroNumber(end, 0) + ", " + FormatMacroNumber(rotation, 0) + ", " +
           FormatMacroNumber(a, 0) + ", " + FormatMacroNumber(b, 0) + Numbers({centre}) + "\n";
}
