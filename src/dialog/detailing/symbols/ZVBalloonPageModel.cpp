/*
 * Keeps the balloon itself as the store for type, leader, arrowhead, ratio and texts, so the
 * getters and Store() read them back from it; only increment and repeat live in the model.
 * Placing, the constructor loads the settings into the balloon first, then the setters change it
 * one choice at a time, and Store() writes the result back. Setters that change the balloon end
 * with its OnUpdate().
 */
#include "dialog/detailing/symbols/ZVBalloonPageModel.h"

#include "app/frame/ZVPageModel.h"
#include "dialog/detailing/symbols/ZVBalloonLeaderList.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "entities/dimensions/ZVBalloon.h"

#include <cfloat>
#include <cmath>

namespace {

namespace K = ZVOptionKeys;
namespace L = ZVBalloonLeaderList;
const K::Int kType{"Detail", "BalloonType", 0, 0, 9};
const K::Int kLeader{"Detail", "BalloonLeader", 0, 0, 4};
const K::Int kArrow{"Detail", "BalloonArrow", 0, 0, 255};
// The lower bound DBL_MIN keeps zero and negative ratios out, in line with LeaveRatio(), which
// takes only values above zero.
const K::Double kRatio{"Detail", "BalloonRatio", 1.5, DBL_MIN, 1e8};
const K::String kText{"Detail", "BalloonText", "1"};
const K::String kSplit{"Detail", "BalloonSplit", ""};
const K::Int kIncrement{"Detail", "BalloonIncrement", 1};
const K::Bool kRepeat{"Detail", "BalloonRepeat", false};

}  // namespace

ZVBalloonPageModel::ZVBalloonPageModel(ZVBalloon& balloon, bool editing) : balloon_(balloon), editing_(editing) {
    if (!editing) {
        balloon.SetBalloonType(static_cast<unsigned char>(K::Read(kType)));
        balloon.SetLeaderType(static_cast<unsigned char>(K::Read(kLeader)));
        balloon.SetArrowStyle(static_cast<unsigned char>(K::Read(kArrow)));
        balloon.SetDiameterRatio(K::Read(kRatio));
        balloon.SetPrimaryText(K::Read(kText).c_str());
        balloon.SetSplitText(K::Read(kSplit).c_str());
        increment_ = K::Read(kIncrement);
        repeat_ = K::Read(kRepeat);
    }
    // A two-leader balloon of a type that does not offer two leaders takes one.
    if (L::Entries(Type()) == 4 && balloon.GetLeaderType() == 2) balloon.SetLeaderType(1);
    balloon.OnUpdate();
}

int ZVBalloonPageModel::Type() const { return balloon_.GetBalloonType(); }
int ZVBalloonPageModel::LeaderEntries() const { return L::Entries(Type()); }
int ZVBalloonPageModel::LeaderEntry() const { return L::Entry(balloon_.GetLeaderType(), LeaderEntries()); }

void ZVBalloonPageModel::SetType(int type) {
    if (type < 0 || type > 9) return;
    balloon_.SetBalloonType(static_cast<unsigned char>(type));
    // The four-entry list has no code 2, so Entry() would show it as no leader although the
    // balloon still had two. Going from type 0 with code 2 to type 6 therefore sets code 1, and
    // going back to type 0 leaves it at 1.
    if (L::Entries(type) == 4 && balloon_.GetLeaderType() == 2) balloon_.SetLeaderType(1);
    balloon_.OnUpdate();
}

void ZVBalloonPageModel::SetLeaderEntry(int entry) {
    // The same entry means different codes by type: entry 3 stores code 2 for type 0 but code 3
    // for type 7. The type must therefore be set before the entry.
    balloon_.SetLeaderType(static_cast<unsigned char>(L::Code(entry, LeaderEntries())));
    balloon_.OnUpdate();
}

void ZVBalloonPageModel::SetPrimary(const std::string& text) {
    balloon_.SetPrimaryText(text.c_str());
    balloon_.OnUpdate();
}

void ZVBalloonPageModel::SetSplit(const std::string& text) {
    balloon_.SetSplitText(text.c_str());
    balloon_.OnUpdate();
}

void ZVBalloonPageModel::SetArrow(int style) {
    // Checked before the narrowing cast, which would turn 256 into style 0.
    if (style < 0 || style > 255) return;
    balloon_.SetArrowStyle(static_cast<unsigned char>(style));
    balloon_.OnUpdate();
}

bool ZVBalloonPageModel::LeaveRatio(std::string& text) {
    double value = 0;
    if (!ZVCalcLeaveField(text, value, 12) || !std::isfinite(value) || value <= 0) return false;
    balloon_.SetDiameterRatio(value);
    balloon_.OnUpdate();
    return true;
}

bool ZVBalloonPageModel::LeaveIncrement(std::string& text) {
    double value = 0;
    // Only whole numbers pass, zero and negative ones included; 2.5 is refused because its floor
    // is 2. The 1e9 limit keeps the cast within a 32-bit int, and a refusal leaves the old
    // increment.
    if (editing_ || !ZVCalcLeaveField(text, value, 0) || !std::isfinite(value) || value != std::floor(value) ||
        std::fabs(value) > 1e9)
        return false;
    increment_ = static_cast<int>(value);
    return true;
}

void ZVBalloonPageModel::Store() const {
    if (editing_) return;
    (void)K::Write(kIncrement, increment_);
    (void)K::Write(kRepeat, repeat_);
    (void)K::Write(kRatio, balloon_.GetDiameterRatio());
    (void)K::Write(kType, balloon_.GetBalloonType());
    (void)K::Write(kLeader, balloon_.GetLeaderType());
    (void)K::Write(kArrow, balloon_.GetArrowStyle());
    (void)K::Write(kText, static_cast<std::string>(balloon_.GetPrimaryText()));
    (void)K::Write(kSplit, static_cast<std::string>(balloon_.GetSplitText()));
}

std::string ZVBalloonPageModel::Primary() const { return static_cast<std::string>(balloon_.GetPrimaryText()); }
std::string ZVBalloonPageModel::Split() const { return static_cast<std::string>(balloon_.GetSplitText()); }
double ZVBalloonPageModel::Ratio() const { return balloon_.GetDiameterRatio(); }
int ZVBalloonPageModel::Arrow() const { return balloon_.GetArrowStyle(); }
