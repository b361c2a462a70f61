#include "services/ZVStdioFile.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include "ZVTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ZVStdioFile, WritesTextAndLanguageTextsWithValuesAndMayDeleteItself) {
    ZVWinApp::Reset();
    auto catalog = std::make_unique<ZVLanguageCatalog>();
    catalog->Parse("[texts]\n200 = %1 of %2 failed (100%%)\\n\n");
    ZVWinApp::InstallCatalog(std::move(catalog));
    ZVTempFolder dir;
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(dir / "log.txt").ok());
        EXPECT_TRUE(file.WriteString("first %s line\n"));
        EXPECT_TRUE(file.WriteString(200, {3, "%n"}));
    }
    EXPECT_EQ(ZVTempFolder::ReadFile(dir / "log.txt"), "first %s line\n3 of %n failed (100%)\n");

    ZVStdioFile temporary;
    ASSERT_TRUE(temporary.Open(dir / "tmp.txt").ok());
    temporary.SetDeleteOnClose(true);
    temporary.Close();
    EXPECT_FALSE(std::filesystem::exists(dir / "tmp.txt"));
    ZVWinApp::Reset();
}

}  // namespace
