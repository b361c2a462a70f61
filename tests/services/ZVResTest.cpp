#include "services/ZVRes.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVRes, ScopesMakeTheLanguageTextsCurrentAndPutBackAModulesTexts) {
    auto host = std::make_unique<ZVTestHost>();
    host->texts = std::make_unique<ZVLanguageCatalog>();
    host->texts->Parse("version = 2.1.0.9\n[texts]\n200 = from the language texts\n");
    ZVLanguageCatalog module;
    module.Parse("[texts]\n200 = from the module\n");

    ZVRes::SetCurrent(&module);  // a module's palette frame
    EXPECT_EQ(ZVWinApp::LoadString(200), "from the module");
    {
        ZVRes command;
        EXPECT_EQ(ZVWinApp::LoadString(200), "from the language texts");
        {
            ZVRes nested;
            EXPECT_EQ(ZVRes::Current(), ZVRes::GetResHandle());
        }
        EXPECT_EQ(ZVWinApp::LoadString(200), "from the language texts");
    }
    EXPECT_EQ(ZVWinApp::LoadString(200), "from the module");
    ZVRes::SetCurrent(nullptr);
    EXPECT_EQ(ZVRes::GetMajorVersion(), 2);
    EXPECT_EQ(ZVRes::GetBuildNumber(), 9);
    host.reset();
    EXPECT_EQ(ZVRes::GetMajorVersion(), -1);
}

}  // namespace
