#include "services/ZVStdioFile.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ZVStdioFile, WritesTextAndLanguageTextsWithValuesAndMayDeleteItself) {
    ZVTestHost host;
    host.texts = std::make_unique<ZVLanguageCatalog>();
    host.texts->Parse("[texts]\n200 = %1 of %2 failed (100%%)\\n\n");
    ZVScratchFolder dir;
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(dir / "log.txt").ok());
        EXPECT_TRUE(file.WriteString("first %s line\n"));
        EXPECT_TRUE(file.WriteString(200, {3, "%n"}));
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(dir / "log.txt"), "first %s line\n3 of %n failed (100%)\n");

    ZVStdioFile temporary;
    ASSERT_TRUE(temporary.Open(dir / "tmp.txt").ok());
    temporary.SetDeleteOnClose(true);
    temporary.Close();
    EXPECT_FALSE(std::filesystem::exists(dir / "tmp.txt"));
}

}  // namespace
