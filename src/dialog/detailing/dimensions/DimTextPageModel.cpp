/*
 * Holds the text page of the dimension sheet as plain values: prefix, suffix, body, modifier and
 * the choice between measured, supplied and user-written value. Load copies them from the sheet's
 * working settings, and the setters and clicks then change only these copies and mark the page
 * modified. From there the values go either to the active settings, as script lines through
 * WriteLines and as stored values through StoreActive, or to the sheet's entities through
 * ApplyToEntities. A field that still holds a marker, meaning not set or mixed, is skipped on the
 * way out, so untouched differences between dimensions survive.
 */
#include "dialog/detailing/dimensions/DimTextPageModel.h"

#include "core/ZVMath.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

using DS = ZVDetailSettings;

// Whatever is neither no nor yes counts as a marker, so further tri-state values need no change
// here.
bool IsMarker(TriState v) { return v != TriNo && v != TriYes; }
bool IsMarker(std::uint8_t v) { return v == DS::kByteNotSet || v == DS::kByteMixed; }
bool IsMarker(double v) { return v == DS::kRealNotSet || v == DS::kRealMixed; }
// Type 16 lies inside the span but is left out: 15 and 17 pass, 16 does not.
bool IsDimension(int type) { return (type >= 11 && type <= 15) || type == 17; }

// Indexed by command id minus kFirstSymbol, so the order must follow the command ids. The
// assertion below checks only the number of entries and would not notice two swapped codes.
constexpr const char* kSymbolCodes[] = {
    "|ANG", "|ARC", "|BET", "|BOC", "|CMF", "|CIR", "|CRN", "|CNC", "|CTP", "|CRD", "|CBR", "|CSK",
    "|CYL", "|DSH", "|DEG", "|DPT", "|DIA", "|EOL", "|ENV", "|FLT", "|FTP", "|FRS", "|LPR", "|LMC",
    "|MMC", "|PAR", "|PER", "|PLT", "|PLM", "|PRO", "|RAD", "|REC", "|RFS", "|SDI", "|SRD", "|SQR",
    "|STA", "|STR", "|SUB", "|SUP", "|SPR", "|SYM", "|TPL", "|TRN", "|POS"};
static_assert(std::size(kSymbolCodes) == DimTextPageModel::kLastSymbol - DimTextPageModel::kFirstSymbol + 1);

enum SettingId : int { kIdUserText = 13, kIdBody = 35, kIdPrefix = 36, kIdSuffix = 37, kIdModifier = 47 };

}  // namespace

DimTextPageModel::DimTextPageModel(ZVDimSettingsSheetModel& sheet) : ZVDetailPageModel(sheet) {}

bool DimTextPageModel::IsMarkerText(const std::string& text) {
    return text == DS::kTextNotSet || text == DS::kTextMixed;
}

// Returns null outside the symbol range, which InsertSymbol relies on to reject other commands.
// kFirstSymbol itself gives index 0, "|ANG".
const char* DimTextPageModel::SymbolCode(int commandId) {
    if (commandId < kFirstSymbol || commandId > kLastSymbol) return nullptr;
    return kSymbolCodes[commandId - kFirstSymbol];
}

void DimTextPageModel::Load() {
    const DS& w = Sheet().Working();
    w.GetPrefix(prefix_);
    w.GetSuffix(suffix_);
    w.GetBody(body_);
    modifier_ = w.GetModifier();
    supplied_ = w.GetEditValue();
    userText_ = w.GetUserText();
    suppliedValue_ = w.GetUserValue();
    measuredValue_ = w.GetActualValue();
    // Angular dimensions keep their values in radians; the page shows degrees.
    const auto& set = Sheet().Entities();
    // The test for an empty set is needed because all_of is true for no elements. A null entity or
    // one other type makes the whole page non-angular.
    angular_ = !set.empty() && std::all_of(set.begin(), set.end(), [](ZVEntity* e) {
        return e != nullptr && static_cast<int>(e->GetMaskType()) == 12;
    });
    // Markers must stay bit-exact to be recognised later, so they are not scaled. A stored value
    // of pi/2 is shown as 90, while the working settings keep radians.
    if (angular_) {
        if (!IsMarker(suppliedValue_)) suppliedValue_ *= ZVMath::RadToDeg;
        if (!IsMarker(measuredValue_)) measuredValue_ *= ZVMath::RadToDeg;
    }
    lastField_ = 0;
    SetModified(false);
}

// For active settings only the fields that make sense without a particular dimension remain: the
// body and the value fields are hidden.
bool DimTextPageModel::IsVisible(int controlId) const {
    if (!Sheet().IsActiveSettings()) {
        // The supplied-value check belongs to one dimension.
        return controlId != kSupplied || Sheet().Entities().size() == 1;
    }
    return controlId == kPrefix || controlId == kSuffix || controlId == kModifier || controlId == kSymbolMenu;
}

bool DimTextPageModel::IsEnabled(int controlId) const {
    if (!IsVisible(controlId)) return false;
    // When dimensions must be associative, the user text, body and supplied value are locked,
    // while prefix, suffix and modifier stay editable.
    const bool valuesLocked = ZVWinApp::DimsMustBeAssociative();
    switch (controlId) {
        case kUserText:
            return !valuesLocked;
        case kBody:
            return !valuesLocked && userText_ == TriYes;
        case kSupplied:
            return !valuesLocked && userText_ != TriYes;
        case kSuppliedValue:
            return !valuesLocked && supplied_ == TriYes && userText_ != TriYes;
        case kMeasuredValue:
            return false;  // read only
        case kSymbolMenu:
            return lastField_ == kPrefix || lastField_ == kSuffix || lastField_ == kBody;
        default:
            return true;
    }
}

std::string DimTextPageModel::ShownPrefix() const { return IsMarkerText(prefix_) ? kMixedText : prefix_; }
std::string DimTextPageModel::ShownSuffix() const { return IsMarkerText(suffix_) ? kMixedText : suffix_; }
std::string DimTextPageModel::ShownBody() const { return IsMarkerText(body_) ? kMixedText : body_; }

void DimTextPageModel::SetPrefixText(const std::string& text) {
    // The placeholder text is turned back into the marker, so a field left showing it is not
    // written out as real text.
    prefix_ = text == kMixedText ? DS::kTextMixed : text;
    SetModified();
}

void DimTextPageModel::SetSuffixText(const std::string& text) {
    suffix_ = text == kMixedText ? DS::kTextMixed : text;
    SetModified();
}

void DimTextPageModel::SetBodyText(const std::string& text) {
    body_ = text == kMixedText ? DS::kTextMixed : text;
    SetModified();
}

void DimTextPageModel::SetModifier(int index) {
    // Indexes 0 to 16 are accepted; others, such as -1 for no selection, leave both the value and
    // the modified state alone.
    if (index < 0 || index > 16) return;
    modifier_ = static_cast<std::uint8_t>(index);
    SetModified();
}

void DimTextPageModel::ClickUserText(TriState state) {
    // A mixed state becomes no, so a click always leaves a definite choice. User text and supplied
    // value exclude each other, so switching the first on clears the second; switching it off does
    // not bring the second back.
    userText_ = state == TriYes ? TriYes : TriNo;
    if (userText_ == TriYes) supplied_ = TriNo;
    lastField_ = 0;
    SetModified();
}

void DimTextPageModel::ClickSupplied(TriState state) {
    supplied_ = state == TriYes ? TriYes : TriNo;
    // With neither choice on, the body returns to the stored one and text typed meanwhile is
    // dropped.
    if (supplied_ == TriNo && userText_ != TriYes) Sheet().Working().GetBody(body_);
    lastField_ = 0;
    SetModified();
}

void DimTextPageModel::SetSuppliedValue(double value) {
    // The marker test comes before the clamp, which could otherwise turn a marker into an ordinary
    // limit value. NaN and infinities also become the mixed marker and so are not applied.
    if (IsMarker(value) || !std::isfinite(value))
        suppliedValue_ = DS::kRealMixed;
    else
        suppliedValue_ = std::clamp(value, kMinSupplied, kMaxSupplied);
    lastField_ = 0;
    SetModified();
}

bool DimTextPageModel::InsertSymbol(int commandId, std::size_t bodyAt) {
    const char* code = SymbolCode(commandId);
    if (code == nullptr) return false;
    auto append = [&](std::string& text) {
        if (IsMarkerText(text)) text = kMixedText;  // what the field showed
        text += code;
    };
    switch (lastField_) {
        case kPrefix:
            append(prefix_);
            break;
        case kSuffix:
            append(suffix_);
            break;
        case kBody:
            if (IsMarkerText(body_)) body_.clear();
            // The position is capped because string insert throws beyond the end: with body "AB"
            // and position 5 the code goes in at 2.
            body_.insert(std::min(bodyAt, body_.size()), code);
            break;
        default:
            return false;
    }
    SetModified();
    return true;
}

// Only differences from the working settings are written, so this has to run before StoreActive,
// which makes the two equal.
void DimTextPageModel::WriteLines(std::string& out) const {
    const DS& w = Sheet().Working();
    std::string stored;
    w.GetPrefix(stored);
    if (!IsMarkerText(prefix_) && prefix_ != stored) QuotedLine(out, "SETPREFIX", prefix_);
    w.GetSuffix(stored);
    if (!IsMarkerText(suffix_) && suffix_ != stored) QuotedLine(out, "SETSUFFIX", suffix_);
    if (!IsMarker(userText_) && userText_ != w.GetUserText()) Line(out, "SET AUTOMAN", static_cast<int>(userText_));
    if (!IsMarker(modifier_) && modifier_ != w.GetModifier()) Line(out, "SET DIMMODIFIER", static_cast<int>(modifier_));
}

void DimTextPageModel::StoreActive() {
    DS& w = Sheet().Working();
    ZVPartDoc* doc = Sheet().Document();
    std::string stored;
    w.GetPrefix(stored);
    if (!IsMarkerText(prefix_) && prefix_ != stored) {
        w.SetPrefix(prefix_);
        if (doc != nullptr) (void)doc->Set(kIdPrefix, zv_string(prefix_), true);
    }
    w.GetSuffix(stored);
    if (!IsMarkerText(suffix_) && suffix_ != stored) {
        w.SetSuffix(suffix_);
        if (doc != nullptr) (void)doc->Set(kIdSuffix, zv_string(suffix_), true);
    }
    if (!IsMarker(userText_)) {
        w.SetUserText(userText_);
        if (doc != nullptr) (void)doc->Set(kIdUserText, static_cast<int>(userText_), true);
    }
    if (!IsMarker(modifier_)) {
        w.SetModifier(modifier_);
        if (doc != nullptr) (void)doc->Set(kIdModifier, static_cast<int>(modifier_), true);
    }
    // The body is stored only while user text is on; otherwise the field merely shows a text that
    // is not in use.
    if (userText_ == TriYes && !IsMarkerText(body_)) {
        w.SetBody(body_);
        if (doc != nullptr) (void)doc->Set(kIdBody, zv_string(body_), true);
    }
}

void DimTextPageModel::ApplyTo(ZVDimension& dim, bool angular) const {
    if (!IsMarkerText(prefix_) || !IsMarkerText(suffix_))
        (void)dim.SetAffixes(IsMarkerText(prefix_) ? nullptr : prefix_.c_str(),
                             IsMarkerText(suffix_) ? nullptr : suffix_.c_str());
    if (!IsMarker(modifier_)) {
        // The attributes are read, changed in one member and written back, so the others keep
        // their values.
        ZVDimAttrib a;
        dim.GetAttrib(a);
        if (a.modifier != modifier_) {
            a.modifier = modifier_;
            dim.SetAttrib(a);
        }
    }
    if (ZVWinApp::DimsMustBeAssociative()) {
        // Only measured values in this mode: the value choices stay as they are.
    } else {
        // The supplied value: on gives every dimension it (a user text stays unless that is
        // switched off too); off takes back only supplied values, so frozen values and user texts
        // of a selection are kept.
        const unsigned char type = dim.GetUsedValueType();
        if (supplied_ == TriYes && userText_ != TriYes && (type != 1 || userText_ == TriNo)) {
            dim.SetUsedValueType(2);
            if (!IsMarker(suppliedValue_))
                dim.SetSuppliedValue(angular ? suppliedValue_ * ZVMath::DegToRad : suppliedValue_);
        } else if (supplied_ == TriNo && type == 2) {
            dim.SetUsedValueType(0);
        }
        // The type is asked for again below because the step above may have changed it. With both
        // checks off, type 1 passes the first step untouched and becomes 0 here.
        if (userText_ == TriYes) {
            dim.SetUsedValueType(1);
            if (!IsMarkerText(body_)) dim.SetText(zv_string(body_), nullptr, nullptr, nullptr, nullptr);
        } else if (userText_ == TriNo && dim.GetUsedValueType() == 1) {
            // Leaving the user's text: back to the supplied value when one is chosen, else measured.
            dim.SetUsedValueType(supplied_ == TriYes ? 2 : 0);
        }
    }
    Sheet().Touch(&dim);
}

void DimTextPageModel::ApplyToEntities() {
    for (ZVEntity* entity : Sheet().Entities()) {
        if (entity == nullptr) continue;
        // The unit is decided per entity: type 12 gets its supplied value converted to radians.
        const int type = static_cast<int>(entity->GetMaskType());
        if (IsDimension(type)) {
            if (auto* dim = dynamic_cast<ZVDimension*>(entity)) ApplyTo(*dim, type == 12);
        }
    }
    DS& w = Sheet().Working();
    if (!IsMarker(supplied_)) w.SetEditValue(supplied_);
    if (!IsMarker(userText_)) w.SetUserText(userText_);
    if (!IsMarker(modifier_)) w.SetModifier(modifier_);
    if (!IsMarker(suppliedValue_)) {
        const double value = angular_ ? suppliedValue_ * ZVMath::DegToRad : suppliedValue_;
        if (ZVMath::CompareDoubles(value, w.GetUserValue()) != 0) {
            // The flag read here already includes the page's own choice, stored a few lines above,
            // so that choice is what gets put back.
            const TriState edit = w.GetEditValue();
            w.SetUserValue(value);
            w.SetEditValue(edit);  // storing the value does not choose it
        }
    }
}
