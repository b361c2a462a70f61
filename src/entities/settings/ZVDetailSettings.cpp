/*
 * Handles whole records of detailing settings and reads out their attributes and texts. Swapping,
 * resetting and marking run over one field table, so a setting missing from that table would be
 * skipped by all of them. Init builds on swap, and copying goes through Copy.
 */
#include "entities/settings/ZVDetailSettings.h"

#include "display/ZVBasicAttrib.h"
#include "entities/settings/detail/ZVDetailSettingsFields.h"

#include <type_traits>

ZVDetailSettings::ZVDetailSettings() = default;

ZVDetailSettings::ZVDetailSettings(const ZVDetailSettings& other) {
    // The in-class defaults are already in place when Copy runs.
    Copy(other);
}

ZVDetailSettings& ZVDetailSettings::operator=(const ZVDetailSettings& other) {
    if (this != &other) Copy(other);
    return *this;
}

ZVDetailSettings::~ZVDetailSettings() = default;

void swap(ZVDetailSettings& a, ZVDetailSettings& b) noexcept {
    ZVArchiveFields::Swap(a, b, ZVDetailSettings::Fields::kTable);
}

void ZVDetailSettings::Init() {
    ZVDetailSettings defaults;
    // The old values move into the local record and are destroyed with it.
    swap(*this, defaults);
}

void ZVDetailSettings::UnInitialize() {
    ZVArchiveFields::ForEach(Fields::kTable, [this](const auto& row) {
        auto& setting = this->*row.member;
        // The marker is picked by the member's type; the reference must be stripped from the
        // decltype to find it.
        setting = Fields::Markers<std::remove_cvref_t<decltype(setting)>>::NotSet();
    });
}

void ZVDetailSettings::TriStateMix() {
    ZVArchiveFields::ForEach(Fields::kTable, [this](const auto& row) {
        // Decided at compile time, since TriMixed need not be assignable to the other field types,
        // such as strings.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(this->*row.member)>, TriState>) {
            if (row.mixes) this->*row.member = TriMixed;
        }
    });
}

// Values come back raw, markers included: after SetWitnessColor(70) the colour read here is 255,
// while 63 comes back as 63.
void ZVDetailSettings::GetWitnessAttributes(std::uint8_t& pen, std::uint8_t& colour) const {
    pen = witnessPen_;
    colour = witnessColor_;
}

void ZVDetailSettings::GetArrowAttributes(std::uint8_t& pen, std::uint8_t& colour) const {
    pen = arrowPen_;
    colour = arrowColor_;
}

void ZVDetailSettings::GetLeaderAttributes(std::uint8_t& pen, std::uint8_t& colour) const {
    pen = leaderPen_;
    colour = leaderColor_;
}

void ZVDetailSettings::GetWitnessAttributes(ZVBasicAttrib& attrib) const {
    GetWitnessAttributes(attrib.pen, attrib.colour);
}

void ZVDetailSettings::GetArrowAttributes(ZVBasicAttrib& attrib) const {
    GetArrowAttributes(attrib.pen, attrib.colour);
}

void ZVDetailSettings::GetLeaderAttributes(ZVBasicAttrib& attrib) const {
    GetLeaderAttributes(attrib.pen, attrib.colour);
}

void ZVDetailSettings::SymbolText(const zv_string& symbols, std::string& text) {
    // Both markers are tested before conversion, so a marker entry yields its one-character text
    // and not its own text form.
    if (Fields::Markers<zv_string>::IsNotSet(symbols)) {
        text = kTextNotSet;
    } else if (Fields::Markers<zv_string>::IsMixed(symbols)) {
        text = kTextMixed;
    } else {
        symbols.MakeCString(text);
    }
}

void ZVDetailSettings::GetTextParts(zv_string& prefix, zv_string& body, zv_string& suffix) const {
    prefix = prefix_;
    body = body_;
    suffix = suffix_;
}
