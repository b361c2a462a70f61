/*
 * Loads and stores the auto-save and backup options, then works out from them the values that the
 * rest of the program reads. The options keep what the user chose even while a feature is off,
 * whereas the derived values turn to 0 or empty. Load reads the options alone, so a derived
 * setting never flows back into the page. Both groups follow the same pattern: an on/off switch,
 * and a choice of 0 or 1 for the folder and for the count.
 */
#include "app/frame/ZVSavingOptions.h"

namespace {
namespace K = ZVOptionKeys;
constexpr const char* kSection = "Saving";
using S = ZVSavingOptions;
const K::Bool keyAutoSave{kSection, "AutoSave", false};
// A stored 3 or 90 lies outside 5 to 60 and reads as 10.
const K::Int keyAutoSaveTime{kSection, "AutoSaveTime", 10, S::kMinTime, S::kMaxTime};
const K::Int keyAutoSavePathOpt{kSection, "AutoSavePathOpt", 0, 0, 1};
const K::String keyAutoSavePath{kSection, "AutoSavePath", ""};
const K::Int keyAutoSaveCountOpt{kSection, "AutoSaveCountOpt", 0, 0, 1};
const K::Int keyAutoSaveCount{kSection, "AutoSaveCount", 1, S::kMinCount, S::kMaxCount};
const K::Bool keyBackup{kSection, "Backup", false};
const K::Int keyBackupPathOpt{kSection, "BackupPathOpt", 0, 0, 1};
const K::String keyBackupPath{kSection, "BackupPath", ""};
const K::Int keyBackupCountOpt{kSection, "BackupCountOpt", 0, 0, 1};
const K::Int keyBackupCount{kSection, "BackupCount", 1, S::kMinCount, S::kMaxCount};
const K::Bool keyAutoPreview{kSection, "AutoPreview", true};

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}
}  // namespace

void ZVSavingOptions::Load() {
    autoSave = K::Read(keyAutoSave);
    autoSaveTime = K::Read(keyAutoSaveTime);
    autoSavePathOpt = K::Read(keyAutoSavePathOpt);
    autoSavePath = K::Read(keyAutoSavePath);
    autoSaveCountOpt = K::Read(keyAutoSaveCountOpt);
    autoSaveCount = K::Read(keyAutoSaveCount);
    backup = K::Read(keyBackup);
    backupPathOpt = K::Read(keyBackupPathOpt);
    backupPath = K::Read(keyBackupPath);
    backupCountOpt = K::Read(keyBackupCountOpt);
    backupCount = K::Read(keyBackupCount);
    autoPreview = K::Read(keyAutoPreview);
}

// A typed folder or count needs both its group switched on and its choice set to 1; the choices
// themselves need only the switch. Ids not listed, such as the two switches and the preview, stay
// enabled.
bool ZVSavingOptions::IsEnabled(int id) const {
    switch (id) {
        case kAutoSaveGroupLabel:
        case kAutoSaveTime:
        case kAutoSavePathOwn:
        case kAutoSavePathTyped:
        case kAutoSaveCountOne:
        case kAutoSaveCountTyped:
            return autoSave;
        case kAutoSaveCount:
            return autoSave && autoSaveCountOpt == 1;
        case kAutoSavePath:
            return autoSave && autoSavePathOpt == 1;
        case kBackupPathOwn:
        case kBackupPathTyped:
        case kBackupCountOne:
        case kBackupCountTyped:
            return backup;
        case kBackupCount:
            return backup && backupCountOpt == 1;
        case kBackupPath:
            return backup && backupPathOpt == 1;
        default:
            return true;
    }
}

bool ZVSavingOptions::Apply() {
    // Times and counts are checked even when their group is off, because they are stored in either
    // case.
    if (!InRange(autoSaveTime, kMinTime, kMaxTime) || !InRange(autoSaveCount, kMinCount, kMaxCount) ||
        !InRange(backupCount, kMinCount, kMaxCount))
        return false;
    K::Write(keyAutoSave, autoSave);
    K::Write(keyAutoSaveTime, autoSaveTime);
    K::Write(keyAutoSavePathOpt, autoSavePathOpt);
    K::Write(keyAutoSavePath, autoSavePath);
    K::Write(keyAutoSaveCountOpt, autoSaveCountOpt);
    K::Write(keyAutoSaveCount, autoSaveCount);
    K::Write(keyBackup, backup);
    K::Write(keyBackupPathOpt, backupPathOpt);
    K::Write(keyBackupPath, backupPath);
    K::Write(keyBackupCountOpt, backupCountOpt);
    K::Write(keyBackupCount, backupCount);
    K::Write(keyAutoPreview, autoPreview);
    // What the auto-save timer and the design file's copies read.
    K::WriteDerived(kSection, "AutoSaveTimer", autoSave ? autoSaveTime : 0);
    // With a count of 5, auto-save on gives 5 versions when the count choice is 1 and 1 version
    // when it is 0; auto-save off gives 0.
    K::WriteDerived(kSection, "AutoSaveVersions", autoSave ? (autoSaveCountOpt != 0 ? autoSaveCount : 1) : 0);
    K::WriteDerived(kSection, "BackupVersions", backup ? (backupCountOpt != 0 ? backupCount : 1) : 0);
    // The typed folder survives in "AutoSavePath" when this one is emptied, so switching auto-save
    // on again brings it back.
    K::WriteDerived(kSection, "AutoSaveDirectory", autoSave && autoSavePathOpt == 1 ? autoSavePath : std::string());
    K::WriteDerived(kSection, "BackupDirectory", backup && backupPathOpt == 1 ? backupPath : std::string());
    return true;
}
