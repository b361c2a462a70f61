#include "services/ZVStdioFile.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ZVStdioFile, WritesTextAndLanguageTextsWithValues) {
    ZVTestHost host;
    host.texts = std::make_unique<ZVLanguageCatalog>();
    host.texts->Parse("[texts]\n200 = %1 of %2 failed (100%%)\\n\n");
    ZVScratchFolder dir;
    ZVStdioFile file;
    ASSERT_TRUE(file.Open(dir / "log.txt").ok());
    EXPECT_TRUE(file.WriteString("first %s line\n"));
    EXPECT_TRUE(file.WriteString(200, {3, "%n"}));
    EXPECT_TRUE(file.Close().ok());
    EXPECT_EQ(ZVScratchFolder::ReadFile(dir / "log.txt"), "first %s line\n3 of %n failed (100%)\n");
}

// A file we write whole is never seen half-written under its own name: a run killed while writing
// leaves the file that was there before exactly as it was.
TEST(ZVStdioFile, AKillWhileWritingLeavesTheOldFileWhole) {
    ZVScratchFolder dir;
    const std::string path = dir / "settings.dim";
    const std::string old(3479, 'o');
    ZVScratchFolder::WriteFile(path, old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZVStdioFile file;
        if (!file.Open(path).ok()) ::_exit(1);
        for (int i = 0; i < 1000; ++i) (void)file.WriteString("NEW LINE OF TEXT\r\n");
        ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), old);
}

TEST(ZVStdioFile, ADiscardedFileLeavesTheTargetAsItWas) {
    ZVScratchFolder dir;
    const std::string path = dir / "export.zml";
    ZVScratchFolder::WriteFile(path, "old");
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_TRUE(file.WriteString("new"));
        file.Discard();
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
