/*
 * Carries property texts between the fields a page edits and one of four targets: a part, a design
 * file, a part reference, or an optional that the caller owns. The constructor fixes the target
 * through the mode and the pointers it sets, and Load and Apply branch on these. Load fills the
 * fields, Apply refuses unacceptable characters before it writes anything, and Record turns the
 * current fields into a command line. For a part reference, Load and Apply both start from
 * Baseline, so overrides are laid over, and compared with, the referenced part's own texts.
 */
#include "app/documents/ZVPropertyModels.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "platform/storage/ZVDocProperties.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <set>

using ZVPropertyModels::Mode;

// The bytes are compared unsigned: where char is signed, a UTF-8 byte from 0x80 up would be
// negative and count as a control character. A carriage return is refused, and an empty text
// passes.
bool ZVPropertyModels::AcceptableText(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7F) return false;
    }
    return true;
}

namespace {

// Stops at the first bad text, so the user sees one message however many there are.
bool Acceptable(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        if (!ZVPropertyModels::AcceptableText(t)) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, ZVPropertyModels::kControlCharacter);
            return false;
        }
    return true;
}

void ReportDamaged(const ZVStatus& status) {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, ZVPropertyModels::kDamagedSet,
                                     {status.error().message});
}

// The text is escaped before the outer quotes go on, so these stay plain delimiters.
std::string Quoted(const std::string& text) {
    return "\"" + EscapeMacroString(text) + "\"";
}

}  // namespace

// The design file is looked up once, here, and may be null; in mode File, Load and Apply then skip
// the property set. The model keeps bare pointers, so the part must outlive it.
ZVStandardPropertiesModel::ZVStandardPropertiesModel(ZVPartDoc& doc, Mode mode)
    : doc_(&doc), file_(doc.GetParentDoc()), mode_(mode) {}

ZVStandardPropertiesModel::ZVStandardPropertiesModel(ZVDesignFileDoc& file)
    : doc_(nullptr), file_(&file), mode_(Mode::File) {}

ZVStandardPropertiesModel::ZVStandardPropertiesModel(ZVPartRef& ref)
    : doc_(nullptr), file_(nullptr), ref_(&ref), mode_(Mode::Reference) {}

// Mode Reference comes in two forms: this one sets placed_ and leaves ref_ null, the one above
// does the opposite. Load and Apply tell them apart by these pointers.
ZVStandardPropertiesModel::ZVStandardPropertiesModel(ZVPartDoc& shown, Placed& placed)
    : doc_(&shown), file_(nullptr), placed_(&placed), mode_(Mode::Reference) {}

// No part to read from counts as success with empty texts, so every non-empty text then differs
// from the baseline. False comes only from a failed read, which the user has been told of by then.
bool ZVStandardPropertiesModel::Baseline(std::vector<std::string>& texts, std::string& createdAt,
                                         std::string& savedAt) const {
    texts.assign(ZVDocProperties::kStandardCount, std::string());
    createdAt.clear();
    savedAt.clear();
    ZVPartDoc* part = ref_ ? ref_->GetPartRefDoc() : doc_;
    if (!part) return true;
    const ZVStatus read = ZVPartPropertySets::GetStandardProperties(*part, texts, createdAt, savedAt);
    if (read.ok()) return true;
    ReportDamaged(read);
    texts.assign(ZVDocProperties::kStandardCount, std::string());
    createdAt.clear();
    savedAt.clear();
    return false;
}

ZVUserPropertiesModel::ZVUserPropertiesModel(ZVPartDoc& doc, Mode mode)
    : doc_(&doc), file_(doc.GetParentDoc()), mode_(mode) {}

ZVUserPropertiesModel::ZVUserPropertiesModel(ZVDesignFileDoc& file)
    : doc_(nullptr), file_(&file), mode_(Mode::File) {}

ZVUserPropertiesModel::ZVUserPropertiesModel(ZVPartRef& ref)
    : doc_(nullptr), file_(nullptr), ref_(&ref), mode_(Mode::Reference) {}

ZVUserPropertiesModel::ZVUserPropertiesModel(ZVPartDoc& shown, Placed& placed)
    : doc_(&shown), file_(nullptr), placed_(&placed), mode_(Mode::Reference) {}

// After a failed read the map may hold anything; both callers give up on false without using it.
bool ZVUserPropertiesModel::Baseline(std::map<std::string, std::string>& map) const {
    map.clear();
    ZVPartDoc* part = ref_ ? ref_->GetPartRefDoc() : doc_;
    if (!part) return true;
    const ZVStatus read = ZVPartPropertySets::GetUserProperties(*part, map);
    if (read.ok()) return true;
    ReportDamaged(read);
    return false;
}

void ZVStandardPropertiesModel::Load() {
    values.assign(ZVDocProperties::kStandardCount, std::string());
    created.clear();
    saved.clear();
    if (mode_ == Mode::Reference) {
        if (!Baseline(values, created, saved)) return;
        // The baseline goes in and the texts with the reference's overrides come back. Without a
        // reference the shown part's own texts stay as read.
        if (ref_) values = ref_->GetStandardProperties(std::move(values));
        return;
    }
    ZVStatus read;
    if (mode_ == Mode::File) {
        if (file_) read = ZVPartPropertySets::GetStandardProperties(*file_, values, created, saved);
    } else {
        read = ZVPartPropertySets::GetStandardProperties(*doc_, values, created, saved);
    }
    if (!read.ok()) {
        ReportDamaged(read);
        values.assign(ZVDocProperties::kStandardCount, std::string());
        created.clear();
        saved.clear();
    }
}

bool ZVStandardPropertiesModel::Apply() {
    // Texts past the ninth are dropped before the check, so a bad character in one of them cannot
    // cause a refusal.
    if (values.size() > ZVDocProperties::kStandardCount) values.resize(ZVDocProperties::kStandardCount);
    if (!Acceptable(values)) return false;
    if (mode_ == Mode::Reference && placed_) {
        values.resize(ZVDocProperties::kStandardCount);
        *placed_ = values;
        return true;
    }
    if (mode_ == Mode::Reference) {
        values.resize(ZVDocProperties::kStandardCount);
        // A baseline that cannot be read would store every text as an override.
        std::vector<std::string> baseline;
        std::string createdAt, savedAt;
        if (!Baseline(baseline, createdAt, savedAt)) return false;
        ref_->SetStandardProperties(values, baseline);
        return true;
    }
    ZVStatus written;
    if (mode_ == Mode::File) {
        if (file_) written = ZVPartPropertySets::SetStandardProperties(*file_, values);
    } else {
        written = ZVPartPropertySets::SetStandardProperties(*doc_, values);
    }
    // The writer gets the list at the length the caller gave; it is grown to nine only afterwards,
    // whether or not the write succeeded.
    values.resize(ZVDocProperties::kStandardCount);
    if (!written.ok()) {
        ReportDamaged(written);
        return false;
    }
    return true;
}

// Quotes the fields as they are now, without reading the stored set. The statement has a text for
// every slot: a missing one is written as an empty pair of quotes, which keeps the later ones in
// position.
std::vector<std::string> ZVStandardPropertiesModel::Record() const {
    if (mode_ == Mode::Reference) return {};
    std::string line = mode_ == Mode::File ? "SETSTDPROPFILE " : "SETSTDPROPPART ";
    for (std::size_t i = 0; i < ZVDocProperties::kStandardCount; ++i) {
        if (i) line += ", ";
        line += Quoted(i < values.size() ? values[i] : std::string());
    }
    return {line};
}

void ZVUserPropertiesModel::Load() {
    rows.clear();
    std::map<std::string, std::string> map;
    if (mode_ == Mode::Reference) {
        if (!Baseline(map)) return;
        if (ref_) map = ref_->GetUserProperties(std::move(map));
        rows.assign(map.begin(), map.end());
        return;
    }
    ZVStatus read;
    if (mode_ == Mode::File) {
        if (file_) read = ZVPartPropertySets::GetUserProperties(*file_, map);
    } else {
        read = ZVPartPropertySets::GetUserProperties(*doc_, map);
    }
    if (!read.ok()) {
        ReportDamaged(read);
        return;
    }
    rows.assign(map.begin(), map.end());
}

bool ZVUserPropertiesModel::Apply() {
    // Names are checked as well as values, and before the repeated-name warnings, so a refused set
    // raises just the one message.
    std::vector<std::string> texts;
    for (const Row& row : rows) {
        texts.push_back(row.first);
        texts.push_back(row.second);
    }
    if (!Acceptable(texts)) return false;
    std::map<std::string, std::string> map;
    std::set<std::string> warned;
    for (const Row& row : rows) {
        // With rows a=1, a=2, a=3 the second row warns and enters the name in `warned`, the third
        // finds it there and stays silent, and the map ends with a=3.
        if (map.count(row.first) && warned.insert(row.first).second)
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, ZVPropertyModels::kRepeatedName,
                                             {row.first});
        map[row.first] = row.second;
    }
    // The optional is set even when there are no rows: an empty map in it is not the same as no
    // map.
    if (mode_ == Mode::Reference && placed_) {
        *placed_ = std::move(map);
        return true;
    }
    if (mode_ == Mode::Reference) {
        // A baseline that cannot be read would store every value as an override.
        std::map<std::string, std::string> baseline;
        if (!Baseline(baseline)) return false;
        ref_->SetUserProperties(map, baseline);
        return true;
    }
    ZVStatus written;
    if (mode_ == Mode::File) {
        if (file_) written = ZVPartPropertySets::SetUserProperties(*file_, map);
    } else {
        written = ZVPartPropertySets::SetUserProperties(*doc_, map);
    }
    // The writer has told the user of a failure.
    return written.ok();
}

// Rows (a, 1) and (b, 2) give SETUSERPROPPART "a", "1", "b", "2"; without rows the bare keyword is
// returned.
std::vector<std::string> ZVUserPropertiesModel::Record() const {
    if (mode_ == Mode::Reference) return {};
    std::string line = mode_ == Mode::File ? "SETUSERPROPFILE" : "SETUSERPROPPART";
    for (std::size_t i = 0; i < rows.size(); ++i)
        line += (i ? ", " : " ") + Quoted(rows[i].first) + ", " + Quoted(rows[i].second);
    return {line};
}
