/*
 * Translates between the part's active attribute values and the positions of the picker's buttons.
 * The constructor turns a value into a position, Value() turns the choice back into a value, and
 * ApplyTo() hands that to the part. The two translations belong together: if only one is changed,
 * OK on an untouched picker sets a different value.
 */
#include "dialog/detailing/common/ZVAttrPickerModel.h"

#include "entities/document/ZVPartDoc.h"

#include <cctype>
#include <cstdlib>

ZVAttrPickerModel::ZVAttrPickerModel(Kind kind, ZVPartDoc* doc) : kind_(kind), doc_(doc) {
    if (doc == nullptr) return;
    switch (kind) {
        case kColour:
            chosen_ = doc->GetActiveColor(true);
            break;
        case kStyle:
            chosen_ = doc->GetActiveStyle(true) - 1;
            break;
        case kWidth:
            // Buttons 0 to 7 stand for the odd widths 1 to 15: width 5 gives button 2, and Value()
            // returns 2 * 2 + 1 = 5.
            chosen_ = doc->GetActiveWidth(true) >> 1;
            break;
        case kLeader:
            chosen_ = doc->GetActiveLeaderStyle(true);
            break;
        case kWitness:
            chosen_ = doc->GetActiveWitnessStyle(true);
            break;
    }
    if (chosen_ < 0 || chosen_ >= Buttons()) chosen_ = -1;
}

int ZVAttrPickerModel::Buttons() const {
    switch (kind_) {
        case kColour:
            return 64;
        case kStyle:
        case kWitness:
            return 4;
        default:
            return 8;
    }
}

void ZVAttrPickerModel::Choose(int index) {
    if (index >= -1 && index < Buttons()) chosen_ = index;
}

int ZVAttrPickerModel::MaxTypedChars() const { return kind_ == kStyle || kind_ == kWitness ? 1 : 2; }

// Other characters are skipped before the length is counted, so for a width "1a23" keeps "12".
void ZVAttrPickerModel::SetTyped(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) && static_cast<int>(kept.size()) < MaxTypedChars()) kept += c;
    typed_ = kept;
}

// A typed "5" gives 5 for a style or width but 4 for a colour. A typed "0" for a colour gives -1,
// the same as no choice.
int ZVAttrPickerModel::Value() const {
    if (!typed_.empty()) {
        const int n = std::atoi(typed_.c_str());
        return kind_ == kStyle || kind_ == kWidth ? n : n - 1;
    }
    if (chosen_ < 0) return -1;
    switch (kind_) {
        case kStyle:
            return chosen_ + 1;
        case kWidth:
            return 2 * chosen_ + 1;
        default:
            return chosen_;
    }
}

void ZVAttrPickerModel::ApplyTo(ZVPartDoc& doc) const {
    const int v = Value();
    // Without this test the cast would turn -1 into 255.
    if (v < 0 || v > 255) return;  // nothing the setters could take
    const auto b = static_cast<unsigned char>(v);
    switch (kind_) {
        case kColour:
            doc.SetActiveColor(b, true);
            break;
        case kStyle:
            doc.SetActiveStyle(b, true);
            break;
        case kWidth:
            doc.SetActiveWidth(b, true);
            break;
        case kLeader:
            doc.SetActiveLeaderStyle(b, true);
            break;
        case kWitness:
            doc.SetActiveWitnessStyle(b, true);
            break;
    }
}
