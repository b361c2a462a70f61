// The merge rule for single settings of a collected detail settings record, and the codes the
// merge and fill steps share.
#include "entities/settings/ZVDetailSettings.h"

namespace {
template <typename T>
void MergePlain(T& setting, T value, T notSet, T mixed) {
    if (setting == notSet) {
        setting = value;
    } else if (setting != mixed && setting != value) {
        setting = mixed;
    }
}

bool IsOnly(const zv_string& symbols, ZVSSymbolType marker) {
    return symbols.GetNumEntries() == 1 && symbols.GetSymbol(0) == marker &&
           symbols.GetEntry(0).Text().empty();
}
}  // namespace

void ZVDetailSettings::MergeValue(std::uint8_t& setting, std::uint8_t value) {
    MergePlain(setting, value, kByteNotSet, kByteMixed);
}

void ZVDetailSettings::MergeValue(char& setting, char value) {
    MergePlain(setting, value, kCharNotSet, kCharMixed);
}

void ZVDetailSettings::MergeValue(double& setting, double value) {
    MergePlain(setting, value, kRealNotSet, kRealMixed);
}

void ZVDetailSettings::MergeValue(TriState& setting, bool value) {
    MergePlain(setting, value ? TriYes : TriNo, TriNotSet, TriMixed);
}

void ZVDetailSettings::MergeValue(std::string& setting, const std::string& value) {
    if (setting == kTextNotSet) {
        setting = value;
    } else if (setting != kTextMixed && setting != value) {
        setting = kTextMixed;
    }
}

void ZVDetailSettings::MergeValue(zv_string& setting, const zv_string& value) {
    if (IsOnly(setting, ZVSSymbol::NotSet)) {
        setting = value;
    } else if (!IsOnly(setting, ZVSSymbol::Mixed) &&
               static_cast<std::string>(setting) != static_cast<std::string>(value)) {
        setting.ClearEntries();
        setting.AddEntry(ZVSSymbol::Mixed, "");
    }
}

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

std::uint8_t ZVDetailSettings::WitnessStyleCode(bool first, bool second) {
    if (first && second) return 0;
    if (first) return 1;
    if (second) return 2;
    return 3;
}

std::uint8_t ZVDetailSettings::LeaderStyleCode(bool first, bool second, bool solid) {
    return static_cast<std::uint8_t>(WitnessStyleCode(first, second) + (solid ? 4 : 0));
}
