#include "app/commands/ZVModCurveModels.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "services/ZVMacroText.h"

#include <cmath>

namespace {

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
    choice = 0;
    Recompute();
}

void ZVModLineModel::Recompute() {
    delta = choice == 0 ? end - start : start - end;
    length = delta.Magnitude();
}

bool ZVModLineModel::Leave(Field field) {
    using namespace ZVModCurves;
    ZVCoord& moving = choice == 0 ? end : start;
    const ZVCoord& fixed = choice == 0 ? start : end;
    switch (field) {
        case kStart:
        case kEnd:
            if (!Finite(start) || !Finite(end)) return false;
            Recompute();
            return true;
        case kDelta:
            if (!Finite(delta) || !Finite(fixed + delta)) return false;
            moving = fixed + delta;
            length = delta.Magnitude();
            return true;
        case kLength: {
            if (!std::isfinite(length) || length < kMinLength || length > kMaxLength) return false;
            ZVCoord direction = moving - fixed;
            // Ends that meet give no direction to measure along.
            if (!Finite(direction) || direction.Magnitude() < kMinLength) return false;
            direction.Normalize();
            moving = fixed + direction * length;
            Recompute();
            return true;
        }
    }
    return false;
}

void ZVModLineModel::SetChoice(int fixedEnd) {
    choice = fixedEnd == 1 ? 1 : 0;
    Recompute();
}

bool ZVModLineModel::Apply() {
    if (cancelled_) return true;
    ZVLine* line = line_.get();
    if (!line) return false;
    using namespace ZVModCurves;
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

std::string ZVModArcModel::Record(const std::string& handle) const {
    return "MODIFYENT " + handle + ", ARC, " + FormatMacroNumber(start, 0) + ", " +
           FormatMacroNumber(end, 0) + ", " + FormatMacroNumber(radius, 0) + Numbers({centre}) + "\n";
}
