#pragma once
// The two-copy settings store: a user copy that the program writes and a read-only machine-wide
// copy that an installation may provide. Reads take the user's value, else the machine-wide one,
// else the caller's default; writes keep only the user's departures from what a read would give.
// Sections may name nested groups with backslashes ("Defaults\Inches"). Nothing here throws: a copy
// that cannot be read behaves as empty and makes writes fail.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZVSettingsStore {
public:
    // Both copies are INI files; the machine-wide file is never written.
    ZVSettingsStore(const std::string& userFile, const std::string& machineFile);
    ~ZVSettingsStore();
    ZVSettingsStore(const ZVSettingsStore&) = delete;
    ZVSettingsStore& operator=(const ZVSettingsStore&) = delete;

    // The files for a profile ("ZOLVEN\2.1") under the XDG config folders: the user's under
    // $XDG_CONFIG_HOME, the machine-wide one under the first folder of $XDG_CONFIG_DIRS.
    static std::string UserFileFor(std::string_view profile);
    static std::string MachineFileFor(std::string_view profile);

    // What went wrong opening the files (unreadable, damaged), for one message at start-up.
    const std::vector<std::string>& Problems() const { return problems_; }

    int GetInt(std::string_view section, std::string_view name, int def) const;
    bool GetBool(std::string_view section, std::string_view name, bool def) const;
    double GetDouble(std::string_view section, std::string_view name, double def) const;
    std::string GetString(std::string_view section, std::string_view name, std::string_view def) const;
    // Empties `out`; false when neither copy holds the value.
    bool GetStringList(std::string_view section, std::string_view name, std::vector<std::string>& out) const;
    std::optional<std::vector<unsigned char>> GetBytes(std::string_view section, std::string_view name) const;
    // True when either copy holds the value.
    bool Exists(std::string_view section, std::string_view name) const;

    // Scalars and strings: stored only when they differ from what a read with `def` would give
    // once the user's value is gone; false only when a needed write failed.
    bool PutInt(std::string_view section, std::string_view name, int value, int def);
    bool PutBool(std::string_view section, std::string_view name, bool value, bool def);
    bool PutDouble(std::string_view section, std::string_view name, double value, double def);
    bool PutString(std::string_view section, std::string_view name, std::string_view value,
                   std::string_view def, bool noCase);
    // Lists and blocks are not compared: a non-empty one is always stored; an empty one removes the
    // user's value and hides a non-empty machine-wide value with an empty one.
    bool PutStringList(std::string_view section, std::string_view name,
                       const std::vector<std::string>& value);
    bool PutBytes(std::string_view section, std::string_view name, const std::vector<unsigned char>& value);

    // Removes the user's value; the machine-wide copy is never touched.
    bool Delete(std::string_view section, std::string_view name);
    // Removes a whole group of the user's copy, given beside "Settings" ("Toolbars", "Settings\DontWarn").
    bool DeleteGroup(std::string_view group);
    // The names of the groups directly inside a group of the user's copy ("Settings": its sections).
    std::vector<std::string> ChildGroups(std::string_view group) const;

private:
    struct Copies;
    std::unique_ptr<Copies> copies_;
    std::vector<std::string> problems_;
};
