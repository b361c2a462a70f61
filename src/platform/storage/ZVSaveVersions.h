#pragma once
// Names of the backup copies ("-B") and auto-save versions ("-A") of a design file, and the
// pruning that keeps only the newest few: base name, mark, local time as twelve digits
// (year, month, day, hour, minute) and the file's own extension, beside the file or in the
// folder the settings name. Only files whose names have exactly that form, with the ".zvd"
// extension, count as old versions; nothing else in the folder is ever deleted, apart from the
// stale temporary files of such versions.
#include "base/ZVResult.h"

#include <ctime>
#include <string>
#include <vector>

class ZVSaveVersions {
public:
    enum class Kind { Backup, AutoSave };

    // The copy's path; empty when `keep` is 0 or less (no copies wanted).
    static std::string VersionName(const std::string& filePath, Kind kind, int keep,
                                   const std::string& folder, const std::tm& localTime);
    // The old versions of the file in that folder, sorted by name case-blind (oldest first).
    static std::vector<std::string> FindVersions(const std::string& filePath, Kind kind,
                                                 const std::string& folder);
    // Which of `found` (sorted, oldest first) to delete so that, once `newName` is written, at
    // most `keep` remain. A found file named `newName` is replaced by the write and is not counted
    // twice.
    static std::vector<std::string> ToDelete(const std::vector<std::string>& found,
                                             const std::string& newName, int keep);
    // Deletes the versions beyond the limit once `newName` (a VersionName) has been written
    // whole: a copy that failed must never cost the older ones. Temporary files that killed copies
    // left for versions of this file in that folder go too (ZVReplacingFile's rules). Nothing is
    // deleted when `keep` is 0 or less.
    [[nodiscard]] static ZVStatus Prune(const std::string& filePath, Kind kind, int keep, const std::string& folder,
                                        const std::string& newName);
};
