#pragma once
// The Saving options page without its controls: auto-save and backup, each on or off, with a
// folder of its own or the file's, and a count of versions; and whether a save stores a preview.
// Applying writes the options and the values derived from them that the rest of the program
// reads: the auto-save timer's minutes, the numbers of versions and the folders (0 or empty when
// off, which removes them).
#include "app/frame/ZVPageModel.h"

#include <string>

class ZVSavingOptions : public ZVPageModel {
public:
    // Control ids the enabling rules speak of.
    enum Control {
        kAutoSave = 1783, kAutoSaveTime = 1068, kAutoSaveGroupLabel = 1789, kAutoSavePathOwn = 1784,
        kAutoSavePathTyped = 1785, kAutoSavePath = 1786, kAutoSaveCountOne = 1787, kAutoSaveCountTyped = 2156,
        kAutoSaveCount = 1329, kBackup = 1332, kBackupPathOwn = 2153, kBackupPathTyped = 2154, kBackupPath = 1330,
        kBackupCountOne = 1788, kBackupCountTyped = 2158, kBackupCount = 1331, kAutoPreview = 2596,
    };
    static constexpr int kMinTime = 5, kMaxTime = 60, kMinCount = 1, kMaxCount = 1000;

    bool autoSave = false;
    int autoSaveTime = 10;
    int autoSavePathOpt = 0;
    std::string autoSavePath;
    int autoSaveCountOpt = 0;
    int autoSaveCount = 1;
    bool backup = false;
    int backupPathOpt = 0;
    std::string backupPath;
    int backupCountOpt = 0;
    int backupCount = 1;
    bool autoPreview = true;

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a time or count out of range.
    bool Apply() override;
};
