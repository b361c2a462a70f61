// The merge rule for single settings of a collected detail settings record, and the codes the
// merge and fill steps share.
#include "entities/settings/ZVDetailSettings.h"

#include "entities/settings/detail/ZVDetailSettingsFields.h"

#include <type_traits>

void ZVDetailSettings::MergeValue(std::uint8_t& setting, std::uint8_t value) {
    Fields::Merge(setting, value);
}

void ZVDetailSettings::MergeValue(char& setting, char value) {
    Fields::Merge(setting, value);
}

void ZVDetailSettings::MergeValue(double& setting, double value) {
    Fields::Merge(setting, value);
}

// A bool knows only two states, so it becomes TriYes or TriNo before the merge and can never bring
// in a third.
void ZVDetailSettings::MergeValue(TriState& setting, bool value) {
    Fields::Merge(setting, value ? TriYes : TriNo);
}

void ZVDetailSettings::MergeValue(std::string& setting, const std::string& value) {
    Fields::Merge(setting, value);
}

void ZVDetailSettings::MergeValue(zv_string& setting, const zv_string& value) {
    Fields::Merge(setting, value);
}

// Walks the same field table as Serialize, so a field added to that table is merged here without
// further code.
void ZVDetailSettings::MergeSettings(const ZVDetailSettings& picture) {
    ZVArchiveFields::ForEach(Fields::kTable, [&](const auto& row) {
        const auto& value = picture.*row.member;
        // A field the picture never set is skipped, so it leaves what was collected so far
        // untouched.
        if (!Fields::Markers<std::remove_cvref_t<decltype(value)>>::IsNotSet(value)) {
            Fields::Merge(this->*row.member, value);
        }
    });
}

// Returns false for an unknown type and then leaves both outputs as they were. Type 1 gives
// editValue no and userText yes; no type sets both to yes.
bool ZVDetailSettings::ValueTypeFlags(int valueType, TriState& editValue, TriState& userText) {
    switch (valueType) {
        case 0:
        case 4:
            editValue = TriNo;
            userText = TriNo;
            return true;
        case 1:
            editValue = TriNo;
            userText = TriYes;
            return true;
        case 2:
        case 3:
        case 5:
            editValue = TriYes;
            userText = TriNo;
            return true;
        default:
            return false;
    }
}

// Both sides give 0, only the first 1, only the second 2 and neither 3, so 0 does not mean none.
std::uint8_t ZVDetailSettings::WitnessStyleCode(bool first, bool second) {
    if (first && second) return 0;
    if (first) return 1;
    if (second) return 2;
    return 3;
}

// Adding 4 keeps solid apart from the four side codes: only the first side and solid gives 1 + 4 =
// 5, and results run from 0 to 7.
std::uint8_t ZVDetailSettings::LeaderStyleCode(bool first, bool second, bool solid) {
    return static_cast<std::uint8_t>(WitnessStyleCode(first, second) + (solid ? 4 : 0));
}
