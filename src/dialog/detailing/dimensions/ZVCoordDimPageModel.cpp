/*
 * Puts the unit, scale, shrink and display choices of a coordinate dimension straight into that
 * dimension, so there is no separate copy to commit. The unit choices are held as list entries
 * plus one remembered custom factor each, and WriteUnits turns them into the stored code and
 * scale. While placing, the constructor loads the saved settings into the dimension and Apply
 * saves them again; while editing, Apply does nothing.
 */
#include "dialog/detailing/dimensions/ZVCoordDimPageModel.h"

#include "app/frame/ZVPageModel.h"
#include "core/ZVMath.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "entities/dimensions/ZVCoordinateDim.h"

#include <cfloat>

namespace {

namespace K = ZVOptionKeys;
// The lower limit is the smallest normal positive double, which keeps a zero or negative factor
// out.
const K::Double kPrimaryFactor{"Detail", "CoordDimFctr", 1.0, DBL_MIN, 1e8};
const K::Double kDualFactor{"Detail", "CoordDimFctr2", 1.0, DBL_MIN, 1e8};
const K::Double kShrink{"Detail", "CoordDimShrink", 0.0, 0.0, 1.0};
const K::Int kDisplay{"Detail", "CoordDimDisplay", 0, 0, 9};
const K::Bool kThreeD{"Detail", "CoordDim3D", true};
const K::Bool kPoint{"Detail", "CoordDimPoint", false};

// Codes 0 to 5 are their own list entries and 6 or above shows as the custom entry; Code goes the
// other way, turning entry 6 into ZVMath::kCustom.
int Entry(unsigned char units) { return units >= 6 ? ZVCoordDimPageModel::kCustomEntry : units; }
unsigned char Code(int entry) {
    return static_cast<unsigned char>(entry == ZVCoordDimPageModel::kCustomEntry ? int{ZVMath::kCustom} : entry);
}

}  // namespace

ZVCoordDimPageModel::ZVCoordDimPageModel(ZVCoordinateDim& dim, bool editing) : dim_(dim), editing_(editing) {
    ZVDimAttrib a;
    dim.GetAttrib(a);
    primaryEntry_ = Entry(a.units);
    dualEntry_ = Entry(a.dualUnits);
    // The saved factors are read even while editing, so a dimension in a standard unit has a
    // starting factor if the user switches it to custom.
    primaryCustom_ = K::Read(kPrimaryFactor);
    dualCustom_ = K::Read(kDualFactor);
    if (editing) {
        // A placed dimension keeps its own custom scales.
        if (primaryEntry_ == kCustomEntry) primaryCustom_ = a.unitScale;
        if (dualEntry_ == kCustomEntry) dualCustom_ = a.dualConversion;
    } else {
        dim.SetShrink(K::Read(kShrink));
        dim.SetDisplayType(static_cast<unsigned char>(K::Read(kDisplay)));
        dim.Set3D(K::Read(kThreeD));
        point_ = K::Read(kPoint);
    }
    // Runs after the custom factors are settled, since WriteUnits takes the scale of a custom
    // entry from them.
    WriteUnits(false);
    WriteUnits(true);
}

unsigned char ZVCoordDimPageModel::ActualUnits() const { return dim_.actualUnits_; }
double ZVCoordDimPageModel::ActualScale() const {
    return dim_.actualUnits_ == ZVMath::kCustom ? dim_.actualUnitScale_ : 1.0;
}
double ZVCoordDimPageModel::Shrink() const { return dim_.GetShrink(); }
int ZVCoordDimPageModel::DisplayType() const { return dim_.GetDisplayType(); }
bool ZVCoordDimPageModel::ThreeD() const { return dim_.Is3D(); }

void ZVCoordDimPageModel::WriteUnits(bool dual) {
    const int entry = dual ? dualEntry_ : primaryEntry_;
    double scale = dual ? dualCustom_ : primaryCustom_;
    if (entry != kCustomEntry) {
        double factor = 1.0;
        if (ZVMath::GetScaleFactor(factor, dim_.actualUnits_, Code(entry), dim_.actualUnitScale_, 1.0) == 0)
            scale = factor;
    }
    (dual ? dualScale_ : primaryScale_) = scale;
    // Starts from the dimension's current attributes, so the other unit and everything else in
    // them survive the write.
    ZVDimAttrib a;
    dim_.GetAttrib(a);
    const ZVDimAttrib before = a;
    if (dual) {
        a.dualUnits = Code(entry);
        a.dualConversion = scale;
    } else {
        a.units = Code(entry);
        a.unitScale = scale;
    }
    // With units and scales unchanged, the dimension is neither rewritten nor redrawn.
    if (a.units == before.units && a.unitScale == before.unitScale && a.dualUnits == before.dualUnits &&
        a.dualConversion == before.dualConversion)
        return;
    dim_.SetAttrib(a);
    dim_.RefreshText();
    dim_.RefreshDisplay();
}

void ZVCoordDimPageModel::SetPrimaryEntry(int entry) {
    if (entry < 0 || entry > kCustomEntry) return;
    primaryEntry_ = entry;
    WriteUnits(false);
}

void ZVCoordDimPageModel::SetDualEntry(int entry) {
    if (entry < 0 || entry > kCustomEntry) return;
    dualEntry_ = entry;
    WriteUnits(true);
}

bool ZVCoordDimPageModel::LeavePrimaryScale(std::string& text) {
    // A standard unit's scale is derived, so leaving its field succeeds without reading the text.
    if (primaryEntry_ != kCustomEntry) return true;  // read only
    double value = primaryCustom_;
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the remembered factor is then left alone.
    if (!ZVCalcLeaveField(text, value, 6) || !(value > 0)) return false;
    primaryCustom_ = value;
    WriteUnits(false);
    return true;
}

bool ZVCoordDimPageModel::LeaveDualScale(std::string& text) {
    if (dualEntry_ != kCustomEntry) return true;
    double value = dualCustom_;
    if (!ZVCalcLeaveField(text, value, 6) || !(value > 0)) return false;
    dualCustom_ = value;
    WriteUnits(true);
    return true;
}

bool ZVCoordDimPageModel::LeaveShrink(std::string& text) {
    double value = dim_.GetShrink();
    if (!ZVCalcLeaveField(text, value, 6)) return false;
    dim_.SetShrink(value);
    return true;
}

void ZVCoordDimPageModel::SetDisplayType(int type) {
    if (type >= 0 && type <= 9) dim_.SetDisplayType(static_cast<unsigned char>(type));
}

void ZVCoordDimPageModel::Set3D(bool threeD) { dim_.Set3D(threeD); }

void ZVCoordDimPageModel::Apply() const {
    // A placed dimension already holds its changes, and its choices must not become the defaults
    // for new ones.
    if (editing_) return;
    (void)K::Write(kThreeD, dim_.Is3D());
    (void)K::Write(kShrink, dim_.GetShrink());
    (void)K::Write(kDisplay, static_cast<int>(dim_.GetDisplayType()));
    (void)K::Write(kPoint, point_);
    (void)K::Write(kPrimaryFactor, primaryCustom_);
    (void)K::Write(kDualFactor, dualCustom_);
}
