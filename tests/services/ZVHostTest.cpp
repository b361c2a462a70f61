#include "services/ZVHost.h"

#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Model code reaches whichever host is in charge; a host that goes puts the one before it back,
// with its own services, lock and current texts untouched by the other's.
TEST(ZVHost, TheHostInChargeServesUntilItGoesAndTheOneBeforeComesBack) {
    ZVScratchFolder dir;
    EXPECT_EQ(ZVWinApp::Settings(), nullptr);  // the quiet host: no services
    ZVTestHost outer;
    outer.settings = std::make_unique<ZVSettingsStore>(dir / "outer.conf", "");
    ASSERT_EQ(ZVWinApp::PutSetting("Misc", "Who", 1, 0), 1);
    ZVLanguageCatalog module;
    ZVRes::SetCurrent(&module);
    ZVWinApp::LockDB();
    {
        ZVTestHost inner;
        EXPECT_EQ(ZVWinApp::Settings(), nullptr);
        EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Who", 0), 0);
        EXPECT_FALSE(ZVWinApp::DBLocked());
        EXPECT_EQ(ZVRes::Current(), nullptr);
        inner.boxes.QueueAnswer(ZVID::No);
        EXPECT_EQ(ZVWinApp::DoMessageBox("Inner?", ZVMB::YesNo), ZVID::No);
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Who", 0), 1);
    EXPECT_TRUE(ZVWinApp::DBLocked());
    EXPECT_EQ(ZVRes::Current(), &module);
    EXPECT_TRUE(outer.boxes.Shown().empty());
    ZVWinApp::UnlockDB();
    ZVRes::SetCurrent(nullptr);
}

}  // namespace
