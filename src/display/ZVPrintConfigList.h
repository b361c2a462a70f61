#pragma once
// The named print configurations in the settings: the list ("Configs" of "PrintConfig"), the
// default ("Default"), and each configuration's own section. The print page calls these for its
// commands; each writes the store at once. A list entry shows the default's name with the mark
// " *" after it.
#include <optional>
#include <string>
#include <vector>

class ZVPrintConfigList {
public:
    static constexpr const char* kMark = " *";
    static constexpr std::size_t kMaxName = 255;

    // The list as the page shows it: the stored names in order, the default marked; text 252 alone
    // when none is stored.
    static std::vector<std::string> Entries();
    // The name an entry stands for: without trailing blanks and asterisks (and so without the mark).
    static std::string NameOf(const std::string& entry);

    // The name rules for a name the user typed, trimmed of surrounding blanks first: an empty name
    // (10919), one already in the list in any letter case (10920), one holding "/", "\", "*" or
    // "|", a control character, or longer than kMaxName bytes (10921). A refused name is told with
    // its message and gives nothing; `except` is left out of the comparison (a rename's old name).
    static std::optional<std::string> CheckName(const std::string& typed, const std::string& except = {});

    // Appends a name to the stored list.
    static void Add(const std::string& name);
    // Writes the list from the page's entries, marks removed, empty entries skipped.
    static void SaveNames(const std::vector<std::string>& entries);
    // Removes a configuration: from the list, as the default, and its section, so that a later
    // configuration of that name starts from the defaults.
    static void Delete(const std::string& name);
    // Renames in place: the list, the default when it was this one, and the stored values, which
    // move to the new name's section.
    static void Rename(const std::string& oldName, const std::string& newName);
    static void SetDefault(const std::string& name);
    // Reads a ".zpc" file and stores it under `name` (already checked) and in the list; false after
    // telling why the file could not be read, with nothing stored.
    static bool Import(const std::string& path, const std::string& name);
    // Writes the stored configuration `name` into a ".zpc" file; false after telling why not.
    static bool Export(const std::string& name, const std::string& path);
};
