// ZVLayoutInstanceOps: the drawing-view commands' work after their input.
#include "app/views/ZVLayoutInstanceOps.h"

#include "core/ZVMath.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVDrawInstPlacement.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTiny = 0x1p-51;

bool Finite(const ZVCoord& c) {
    return std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(c.z());
}

// An angle in [0, 2 pi).
double Normalized(double radians) {
    double a = std::fmod(radians, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    if (a >= kTwoPi) a = 0.0;
    return a;
}

// The angle of (x, y) in [0, 2 pi).
double Atan3(double y, double x) {
    return Normalized(std::atan2(y, x));
}

ZVCoord Cross(const ZVCoord& a, const ZVCoord& b) {
    return ZVCoord(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                   a.x() * b.y() - a.y() * b.x());
}
}  // namespace

unsigned ZVLayoutInstanceOps::Refusal(const ZVDrawInst* inst, bool frozenToo) {
    if (!inst) return 0;
    if (inst->type().is_a("ZVSectionView")) return kSectionView;
    if (frozenToo && inst->Frozen()) return kFrozen;
    return 0;
}

std::vector<ZVDrawInst*> ZVLayoutInstanceOps::Usable(const std::vector<ZVDrawInst*>& picked) {
    std::vector<ZVDrawInst*> usable;
    bool section = false, frozen = false;
    for (ZVDrawInst* inst : picked) {
        if (!inst) continue;
        const unsigned why = Refusal(inst);
        if (why == kSectionView)
            section = true;
        else if (why == kFrozen)
            frozen = true;
        else
            usable.push_back(inst);
    }
    if (section) (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kSectionView);
    if (frozen) (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kFrozen);
    return usable;
}

bool ZVLayoutInstanceOps::CheckFactor(double factor) {
    if (ZVDrawInstPlacement::IsFactor(factor)) return true;
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kBelowMinimum, {ZVDrawInstPlacement::kMinFactor});
    return false;
}

bool ZVLayoutInstanceOps::ScaleInstances(const std::vector<ZVDrawInst*>& instances, double factor) {
    if (!CheckFactor(factor)) return false;
    for (ZVDrawInst* inst : instances) {
        if (!inst) continue;
        const double scale = inst->GetScale() * factor;
        if (!std::isfinite(scale) || scale <= 0.0) continue;
        if (inst->SetHalfSizes(inst->GetHalfWidth() * factor, inst->GetHalfHeight() * factor) != 0) continue;
        (void)inst->SetScale(scale);
    }
    return true;
}

bool ZVLayoutInstanceOps::ScaleBorder(ZVDrawInst& inst, double factor) {
    if (!CheckFactor(factor)) return false;
    return inst.SetHalfSizes(inst.GetHalfWidth() * factor, inst.GetHalfHeight() * factor) == 0;
}

std::optional<int> ZVLayoutInstanceOps::RenderingOfLine(int line) {
    if (line >= 0 && line <= 7) return line;
    if (line == 8) return 9;
    return std::nullopt;
}

bool ZVLayoutInstanceOps::SetRendering(const std::vector<ZVDrawInst*>& instances, int rendering) {
    bool any = false;
    for (ZVDrawInst* inst : Usable(instances))
        if (inst->SetRendering(rendering) == 0) any = true;
    return any;
}

std::optional<double> ZVLayoutInstanceOps::RotationOfDegrees(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // Whole turns go first, so that a huge angle keeps its fraction of a turn.
    return Normalized(std::fmod(degrees, 360.0) * std::numbers::pi / 180.0);
}

double ZVLayoutInstanceOps::DegreesOfRotation(double radians) {
    if (!std::isfinite(radians)) return 0.0;
    const double d = Normalized(radians) * 180.0 / std::numbers::pi;
    return d >= 360.0 ? 0.0 : d;
}

void ZVLayoutInstanceOps::ToggleFreeze(ZVDrawInst& inst) {
    inst.Freeze(!inst.Frozen());
    if (ZVPartDoc* doc = inst.GetDocument()) doc->SetModifiedFlag(true);
}

bool ZVLayoutInstanceOps::AlignPoint(ZVDrawInst& inst, const ZVCoord& p, const ZVCoord& q, const ZVCoord& s,
                                     double angle) {
    ZVCoord t;
    if (!Finite(q) || !ZVDrawInstPlacement::AlignTarget(p, s, angle, t)) return false;
    // The origin moves by what takes q to t.
    ZVCoord origin(0, 0, 0);
    inst.ToWorld(origin);
    const ZVCoord to = origin + (t - q);
    inst.SetPosition(&to, nullptr, false);
    return true;
}

ZVLayoutInstanceOps::Alignment ZVLayoutInstanceOps::AlignWith(const ZVDrawInst& reference,
                                                              const ZVDrawInst& inst) {
    Alignment a;
    // The model directions the two views look along.
    ZVCoord zr(0, 0, 1), za(0, 0, 1);
    reference.GetViewMatrix().VectorDivide(zr);
    inst.GetViewMatrix().VectorDivide(za);
    // Both start from the reference's own turn on the sheet.
    double g = reference.GetRotation();
    double r = reference.GetRotation();
    const ZVCoord axis = Cross(zr, za);
    if (axis.Magnitude() > kTiny) {
        // The views share the model axis `axis`: it takes one direction on the sheet in both.
        ZVCoord inRef = axis, inInst = axis;
        reference.GetViewMatrix().VectorMultiply(inRef);
        inst.GetViewMatrix().VectorMultiply(inInst);
        const double ar = Atan3(inRef.y(), inRef.x()), aa = Atan3(inInst.y(), inInst.x());
        g = ar - std::numbers::pi / 2 + g;
        r = ar - aa + r;
    } else {
        // Parallel views: the view slides sideways when it lies beside the reference, and up and
        // down when it lies above or below it (whichever way the two are further apart).
        ZVCoord ro(0, 0, 0), io(0, 0, 0);
        reference.ToWorld(ro);
        inst.ToWorld(io);
        const ZVCoord d = io - ro;
        if (std::fabs(d.y()) > std::fabs(d.x())) g += std::numbers::pi / 2;
    }
    a.rotation = Normalized(r);
    a.guide = g;
    // The model origin at one sheet point in both views (the view turned first).
    ZVCoord refPoint(0, 0, 0);
    reference.ModelToLayout(refPoint);
    ZVMatrix toInst = inst.GetViewMatrix();
    toInst.Rotate(a.rotation, ZVCoord(0, 0, 1));
    ZVCoord instPoint(0, 0, 0);
    toInst.Multiply(instPoint);
    inst.ToWorld(instPoint);
    ZVCoord origin(0, 0, 0);
    inst.ToWorld(origin);
    a.origin = origin + (refPoint - instPoint);
    return a;
}

void ZVLayoutInstanceOps::ApplyAlignment(ZVDrawInst& inst, const Alignment& a) {
    inst.SetPosition(nullptr, &a.rotation, true);
    inst.SetPosition(&a.origin, nullptr, false);
}

ZVCoord ZVLayoutInstanceOps::OnGuide(const Alignment& a, const ZVCoord& placement) {
    // Along the guide only: the part of the shift across it is dropped.
    const double c = std::cos(a.guide), s = std::sin(a.guide);
    const ZVCoord d = placement - a.origin;
    const double along = d.x() * c + d.y() * s;
    return ZVCoord(a.origin.x() + along * c, a.origin.y() + along * s, a.origin.z());
}

bool ZVLayoutInstanceOps::SetViewDirection(ZVDrawInst& inst, const ZVMatrix& orientation) {
    const ZVCoord centre = inst.GetViewCenter();
    if (!inst.SetViewMatrix(orientation)) return false;
    inst.SetViewCenter(centre);
    return true;
}
