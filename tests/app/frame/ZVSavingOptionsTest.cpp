// The Saving options without their page: the enabling rules, the derived values the timer and the
// copies read (removed when off), and a time or count out of range refused with nothing stored.
#include "app/frame/ZVSavingOptions.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {
using ZVSavingOptionsTest = ZVHeadlessFixture;
using S = ZVSavingOptions;
}  // namespace

// Each row applies the same typed values under different switches and then reads the store, which
// separates what the user typed from what is derived from it.
TEST_F(ZVSavingOptionsTest, DerivedValuesFollowTheOptionsAndOffRemovesThem) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    struct Case {
        const char* what;
        bool autoSave;
        int countOpt;
        bool backup;
        int backupPathOpt;
        int timer, autoVersions, backupVersions;
        const char* backupDirectory;
    };
    // With the count option 0 one version is kept whatever was typed; with 1 the typed 7 is used.
    // In the same way the backup directory is derived from "/b" only when backup is on and its
    // path option is 1.
    const Case cases[] = {
        {"auto-save on, keep one", true, 0, false, 0, 30, 1, 0, ""},
        {"auto-save on, keep typed", true, 1, false, 0, 30, 7, 0, ""},
        {"backup to the file's folder", false, 0, true, 0, 0, 0, 1, ""},
        {"backup to its own folder", false, 0, true, 1, 0, 0, 1, "/b"},
        {"both off", false, 1, false, 1, 0, 0, 0, ""},
    };
    // The store is not cleared between rows, so the later ones also show removal: the timer of 30
    // from the first two must be gone in the third.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S m;
        m.Load();
        m.autoSave = c.autoSave;
        m.autoSaveTime = 30;
        m.autoSaveCountOpt = c.countOpt;
        m.autoSaveCount = 7;
        m.backup = c.backup;
        m.backupPathOpt = c.backupPathOpt;
        m.backupPath = "/b";
        ASSERT_TRUE(m.Apply());
        // A derived 0 means the key is absent, so the expected 0 becomes the fallback -1. The
        // first row therefore expects 30, 1 and -1.
        EXPECT_EQ(std::make_tuple(store.GetInt("Saving", "AutoSaveTimer", -1),
                                  store.GetInt("Saving", "AutoSaveVersions", -1),
                                  store.GetInt("Saving", "BackupVersions", -1)),
                  std::make_tuple(c.timer ? c.timer : -1, c.autoVersions ? c.autoVersions : -1,
                                  c.backupVersions ? c.backupVersions : -1))
            << "0 is not stored";
        EXPECT_EQ(store.GetString("Saving", "BackupDirectory", ""), c.backupDirectory);
        EXPECT_EQ(store.GetString("Saving", "BackupPath", ""), "/b") << "the typed folder stays";
        // The typed time is kept even when auto-save is off, so switching it on again finds the
        // earlier choice.
        EXPECT_EQ(store.GetInt("Saving", "AutoSaveTime", -1), 30);
    }
}

TEST_F(ZVSavingOptionsTest, TheRulesEnableWhatTheChecksAndRadiosAllow) {
    S m;
    m.Load();
    // Both switches are off by default, so every field that depends on them starts disabled.
    for (int id : {S::kAutoSaveTime, S::kAutoSaveCount, S::kAutoSavePath, S::kBackupCount, S::kBackupPath})
        EXPECT_FALSE(m.IsEnabled(id)) << id;
    m.autoSave = true;
    EXPECT_TRUE(m.IsEnabled(S::kAutoSaveTime));
    // The count needs two conditions: auto-save on and the option to keep a typed number.
    EXPECT_FALSE(m.IsEnabled(S::kAutoSaveCount)) << "keep one";
    m.autoSaveCountOpt = 1;
    m.autoSavePathOpt = 1;
    EXPECT_TRUE(m.IsEnabled(S::kAutoSaveCount));
    EXPECT_TRUE(m.IsEnabled(S::kAutoSavePath));
    // Backup is still off, and the auto-save choices must not enable its fields.
    EXPECT_FALSE(m.IsEnabled(S::kBackupPath));
}

TEST_F(ZVSavingOptionsTest, ATimeOrCountOutOfRangeIsRefusedAndStoredOnesReadAsTheDefault) {
    // 4 and 61 lie just outside the accepted times. Auto-save is switched on as well, so a refused
    // Apply that wrote anything would leave the AutoSave key checked below.
    for (int time : {4, 61}) {
        S m;
        m.Load();
        m.autoSave = true;
        m.autoSaveTime = time;
        EXPECT_FALSE(m.Apply()) << time;
    }
    S zero;
    zero.Load();
    // Backup is off here, yet a count of 0 is still refused.
    zero.backupCount = 0;
    EXPECT_FALSE(zero.Apply());
    EXPECT_FALSE(ZVWinApp::Settings()->Exists("Saving", "AutoSave")) << "nothing stored";

    // These values go straight into the store, past the checks in Apply. On reading, 500 becomes
    // the default 10 rather than the nearest limit, and the text "many" becomes 1.
    ZVWinApp::Settings()->PutInt("Saving", "AutoSaveTime", 500, 10);
    ZVWinApp::Settings()->PutString("Saving", "BackupCount", "many", "", false);
    S read;
    read.Load();
    EXPECT_EQ(std::make_tuple(read.autoSaveTime, read.backupCount), std::make_tuple(10, 1));
}
