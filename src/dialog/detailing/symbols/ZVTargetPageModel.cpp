/*
 * Reads and writes type and diameter directly on the target, keeping only the repeat option
 * itself, so the getters and Store report what the target really holds.
 */
#include "dialog/detailing/symbols/ZVTargetPageModel.h"

#include "app/frame/ZVPageModel.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "entities/annotations/ZVTarget.h"

namespace {

namespace K = ZVOptionKeys;
const K::Int kType{"Detail", "TargetType", 0, 0, 2};
const K::Double kRatio{"Detail", "TargetRatio", 1.0, ZVTarget::kMinDiameter, ZVTarget::kMaxDiameter};
const K::Bool kRepeat{"Detail", "TargetRepeat", false};

// Guards the cast to the enum: 2 passes through, while 7 or -1 becomes Solid.
ZVTarget::PointType Point(int type) {
    return type == 1 || type == 2 ? static_cast<ZVTarget::PointType>(type) : ZVTarget::Solid;
}

}  // namespace

// Editing returns before any setting is read, which leaves the target untouched and repeat off.
ZVTargetPageModel::ZVTargetPageModel(ZVTarget& target, bool editing) : target_(target), editing_(editing) {
    if (editing) return;
    target.SetType(Point(K::Read(kType)));
    (void)target.SetDiameter(K::Read(kRatio));
    repeat_ = K::Read(kRepeat);
}

int ZVTargetPageModel::Type() const { return target_.GetType(); }
double ZVTargetPageModel::Diameter() const { return target_.GetDiameter(); }

void ZVTargetPageModel::SetType(int type) {
    target_.SetType(Point(type));
    target_.OnUpdate();
}

bool ZVTargetPageModel::LeaveDiameter(std::string& text) {
    double value = 0;
    // The calculator must accept the text before the target is asked; a nonzero result from
    // SetDiameter means refusal.
    if (!ZVCalcLeaveField(text, value, 12)) return false;
    if (target_.SetDiameter(value) != 0) return false;
    target_.OnUpdate();
    return true;
}

void ZVTargetPageModel::Store() const {
    if (editing_) return;
    (void)K::Write(kRatio, target_.GetDiameter());
    (void)K::Write(kType, target_.GetType());
    (void)K::Write(kRepeat, repeat_);
}
