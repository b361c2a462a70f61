/*
 * Keeps the stored list of print configuration names in step with the section that holds each
 * one's values. Commands that change a single name read the list afresh, edit the copy and write
 * it back whole, so nothing is cached between calls. Add, Rename and Import do not test the name
 * they are given; the caller passes it through CheckName first.
 */
#include "display/ZVPrintConfigList.h"

#include "display/ZVPrintConfig.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cctype>

namespace {

const CKey kList(ZVPrintConfig::kListSection, true);

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    std::size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

void PutNames(const std::vector<std::string>& names) {
    ZVWinApp::PutSetting(kList, "Configs", names);
}

std::string StoredDefault() {
    return ZVWinApp::GetSetting(kList, "Default", std::string());
}

void Refuse(unsigned id, const std::string& name = {}) {
    ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, id, {name});
}

}  // namespace

std::vector<std::string> ZVPrintConfigList::Entries() {
    std::vector<std::string> names = ZVPrintConfig::Names();
    // The placeholder text is returned before the default is looked up, so it never carries the
    // mark.
    if (names.empty()) return {ZVWinApp::LoadString(252)};
    const std::string def = StoredDefault();
    for (std::string& n : names)
        if (n == def) n += kMark;
    return names;
}

// Strips from the end, so "Plan B *" loses the asterisk, then the blank, and gives "Plan B". A
// name that itself ended in either would not survive this, which is why CheckName trims blanks and
// refuses asterisks.
std::string ZVPrintConfigList::NameOf(const std::string& entry) {
    std::size_t n = entry.size();
    while (n > 0 && (entry[n - 1] == ' ' || entry[n - 1] == '*')) --n;
    return entry.substr(0, n);
}

std::optional<std::string> ZVPrintConfigList::CheckName(const std::string& typed, const std::string& except) {
    const std::string name = Trim(typed);
    if (name.empty()) {
        Refuse(10919);
        return std::nullopt;
    }
    // The exception is matched exactly while the rest ignore letter case, so renaming "Draft" to
    // "draft" passes when "Draft" is the exception.
    for (const std::string& other : ZVPrintConfig::Names())
        if (other != except && Lower(other) == Lower(name)) {
            Refuse(10920, name);
            return std::nullopt;
        }
    // The limit counts bytes, not characters: 255 pass, 256 are refused.
    const bool bad = name.size() > kMaxName || std::any_of(name.begin(), name.end(), [](char c) {
                         const auto u = static_cast<unsigned char>(c);
                         return u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '*' || c == '|';
                     });
    if (bad) {
        Refuse(10921, name.substr(0, 64));
        return std::nullopt;
    }
    return name;
}

void ZVPrintConfigList::Add(const std::string& name) {
    std::vector<std::string> names = ZVPrintConfig::Names();
    names.push_back(name);
    PutNames(names);
}

void ZVPrintConfigList::SaveNames(const std::vector<std::string>& entries) {
    std::vector<std::string> names;
    for (const std::string& e : entries)
        if (std::string n = NameOf(e); !n.empty()) names.push_back(std::move(n));
    PutNames(names);
}

void ZVPrintConfigList::Delete(const std::string& name) {
    std::vector<std::string> names = ZVPrintConfig::Names();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    PutNames(names);
    if (StoredDefault() == name) ZVWinApp::DeleteSetting(kList, "Default");
    // With an empty name the key would be the bare prefix, which is no configuration's section.
    if (!name.empty()) ZVWinApp::RegClearSettingsSection(ZVPrintConfig::kSectionPrefix + name);
}

void ZVPrintConfigList::Rename(const std::string& oldName, const std::string& newName) {
    if (oldName == newName || oldName.empty() || newName.empty()) return;
    std::vector<std::string> names = ZVPrintConfig::Names();
    // Replacing in place keeps the configuration's position in the list.
    std::replace(names.begin(), names.end(), oldName, newName);
    PutNames(names);
    if (StoredDefault() == oldName) ZVWinApp::PutSetting(kList, "Default", newName, std::string());
    ZVPrintConfig config;
    // The values travel through a configuration object, so one out of its range arrives as its
    // default. The old section is cleared last, once the new one has been written.
    config.LoadFromRegistry(oldName);
    config.SaveToRegistry(newName);
    ZVWinApp::RegClearSettingsSection(ZVPrintConfig::kSectionPrefix + oldName);
}

void ZVPrintConfigList::SetDefault(const std::string& name) {
    ZVWinApp::PutSetting(kList, "Default", name, std::string());
}

bool ZVPrintConfigList::Import(const std::string& path, const std::string& name) {
    ZVPrintConfig config;
    if (!config.LoadFromFile(path)) return false;
    // The values are stored before the name is listed. Add appends without looking for duplicates.
    config.SaveToRegistry(name);
    Add(name);
    return true;
}

bool ZVPrintConfigList::Export(const std::string& name, const std::string& path) {
    ZVPrintConfig config;
    config.LoadFromRegistry(name);
    return config.SaveToFile(path);
}
