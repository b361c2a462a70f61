// The Selection options without their page: the restrict check read from the stored tolerance
// (none stored: on, 0.0002; off: 0 stored), a toggle key another shortcut uses refused with the
// command named and the old key kept, the toggle command's own key accepted and rebound, and the
// snaps applied through the smart cursor.
#include "select/ZVSelectionOptions.h"

#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

namespace {

// Gives the options a two-entry shortcut table owned by the fixture and counts in rebuilt how
// often they ask for the shortcuts to be rebuilt.
class ZVSelectionOptionsTest : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVSmartCur::Init();
        // Key 0x09 starts on command 43536, the toggle command, and 0x70 on 57670, which stands
        // for any other command's key.
        table.Entries() = {{ZVWinKeys::kVirtKey, 0x09, 43536}, {ZVWinKeys::kVirtKey, 0x70, 57670}};
        ZVSelectionOptions::SetShortcuts([this] { return &table; }, [this] { ++rebuilt; });
    }
    // The hooks are static and capture this fixture, so they must be cleared before it is
    // destroyed or they would point at a dead table.
    void TearDown() override { ZVSelectionOptions::SetShortcuts(nullptr, nullptr); }
    ZVShortcutTable table;
    int rebuilt = 0;
};

}  // namespace

TEST_F(ZVSelectionOptionsTest, TheRestrictCheckFollowsTheStoredTolerance) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    ZVSelectionOptions m;
    m.Load();
    EXPECT_TRUE(m.restrict);
    EXPECT_EQ(m.restrictTol, 0.0002);
    EXPECT_TRUE(m.IsEnabled(ZVSelectionOptions::kRestrictTol));
    m.restrict = false;
    EXPECT_FALSE(m.IsEnabled(ZVSelectionOptions::kRestrictTol));
    ASSERT_TRUE(m.Apply());
    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(store.GetDouble("Misc", "RestrictTol", -1.0), 0.0);

    // A fresh object has to take the off state from the store, not from the fields of m.
    ZVSelectionOptions off;
    off.Load();
    EXPECT_FALSE(off.restrict);
    EXPECT_EQ(off.restrictTol, 0.0002) << "shown while off";
    off.restrict = true;
    off.restrictTol = 0.001;
    off.chainTol = 0;
    EXPECT_FALSE(off.Apply()) << "a chain tolerance of 0";
    off.chainTol = 0.0002;
    ASSERT_TRUE(off.Apply());
    EXPECT_EQ(store.GetDouble("Misc", "RestrictTol", -1.0), 0.001);
    // Applying a chain tolerance of 0.0002 leaves no entry behind, unlike the restrict tolerance
    // of 0.001.
    EXPECT_FALSE(store.Exists("Misc", "ChainTol"));
}

TEST_F(ZVSelectionOptionsTest, AKeyAnotherShortcutUsesIsRefusedAndTheToggleKeyIsRebound) {
    ZVSelectionOptions m;
    m.Load();
    const unsigned short old = m.toggleKey;
    EXPECT_FALSE(m.ChooseToggleKey(0x70)) << "F1 is another command's";
    EXPECT_EQ(m.toggleKey, old);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    // rfind from position 0 returns 0 only when the text starts with the message and a line break;
    // what follows is left open.
    EXPECT_EQ(boxes->Shown()[0].text.rfind(ZVWinApp::LoadString(4792) + "\n", 0), 0u)
        << boxes->Shown()[0].text;
    EXPECT_TRUE(m.ChooseToggleKey(0x09)) << "the toggle command's own key";
    EXPECT_TRUE(m.ChooseToggleKey(0x71));
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(ZVSmartCur::GetToggleKey(), 0x71);
    EXPECT_EQ(table.Find(ZVWinKeys::kVirtKey, 0x71), 43536);
    EXPECT_EQ(table.Find(ZVWinKeys::kVirtKey, 0x09), 0) << "the old binding went";
    EXPECT_EQ(table.Find(ZVWinKeys::kVirtKey, 0x70), 57670);
    // Two accepted choices and one Apply cause a single rebuild.
    EXPECT_EQ(rebuilt, 1);
}

TEST_F(ZVSelectionOptionsTest, SnapsApplyThroughTheSmartCursor) {
    ZVSelectionOptions m;
    m.Load();
    // Slot 1 of snaps mirrors the Position switch; the slots set below are applied to their own
    // switches.
    EXPECT_EQ(m.snaps[1], ZVSmartCur::IsPosEnabled());
    m.snaps[7] = true;   // 3D intersections
    m.snaps[3] = false;  // ends
    m.selProx = 0.25;
    ASSERT_TRUE(m.Apply());
    EXPECT_TRUE(ZVSmartCur::IsX3dEnabled());
    EXPECT_FALSE(ZVSmartCur::IsEndEnabled());
    EXPECT_EQ(ZVSmartCur::GetSelProx(), 0.25);
    // 0.25 was accepted above, while 11 is out of range and makes Apply fail.
    m.selProx = 11;
    EXPECT_FALSE(m.Apply());
}
