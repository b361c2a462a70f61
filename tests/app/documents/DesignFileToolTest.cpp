// The design-file tool as a new user runs it: folders it cannot make are named, never a crash; the
// folder given for backups and auto-saves is made when it is missing; and its command line is read
// like every tool's (help anywhere, an option given twice or to a command without options refused).
#include "tests/support/ZVRunProgram.h"
#include "tests/app/DesignFileFixture.h"
#include "tests/app/ZVLinkedFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

ZVProgramOutcome RunTool(const std::string& arguments) { return RunProgram(ZV_ZVDTOOL, arguments); }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::size_t FilesIn(const std::string& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

}  // namespace

TEST(DesignFileTool, AFolderThatCannotBeMadeIsNamedNotACrash) {
    ExpectCommandLines(ZV_ZVDTOOL, {
        {"demo /proc/zv", 1, "zvdtool: the folder /proc/zv cannot be made"},
        {"demo /dev/null/zv", 1, "zvdtool: the folder /dev/null/zv cannot be made"},
    });
}

TEST_F(DesignFileTest, SavingMakesAMissingBackupFolder) {
    const std::string path = MakeFile("kept.zvd", {"Part1"});
    const std::string folder = Path("not yet/backups");
    const ZVProgramOutcome save =
        RunTool("save " + Quoted(path) + " --backups 2 --autosaves 1 --folder " + Quoted(folder));
    ASSERT_EQ(save.status, 0) << save.output;
    EXPECT_EQ(save.output.find("warning"), std::string::npos) << save.output;
    // One backup of the file as it was, one auto-save version.
    EXPECT_EQ(FilesIn(folder), 2u) << save.output;

    const std::string blocked = Path("a file");
    ZVScratchFolder::WriteFile(blocked, "not a folder");
    ExpectCommandLines(ZV_ZVDTOOL, {
        {"save " + Quoted(path) + " --folder " + Quoted(blocked + "/backups"), 1,
         "zvdtool: the folder " + blocked + "/backups cannot be made"},
    });
}

TEST(DesignFileTool, ReadsItsCommandLineLikeEveryTool) {
    ExpectCommandLines(ZV_ZVDTOOL, {
        {"dump --help", 0, "usage:"},
        {"save x.zvd --folder a --help", 0, "usage:"},
        {"save x.zvd --backups 1 --backups 2", 2, "zvdtool: option --backups is given twice"},
        {"list x.zvd --backups 1", 2, "zvdtool: unknown option --backups"},
        {"--frob", 2, "zvdtool: unknown option --frob"},
        {"", 2, "zvdtool: a command is needed"},
    });
    const ZVProgramOutcome help = RunTool("--help 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage:"), std::string::npos) << help.output;
}

// A part whose linked file is now a FIFO is dumped at once, with a warning that names the file and
// the reason; the shell's timeout only guards the test run, the status and the output are the test.
TEST_F(DesignFileTest, DumpingAPartThatLinksToAFifoNeitherWaitsNorFails) {
    const std::string fifo = Path("linked.png");
    SaveFileLinkingTo(Path("link.zvd"), Path("scratch.txt"), {fifo});
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ZVProgramOutcome dump =
        RunProgram("timeout 60 " ZV_ZVDTOOL, "dump " + Quoted(Path("link.zvd")) + " P1");
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("zvdtool: warning: part \"P1\": the linked file \"" + fifo +
                               "\" is not shown: it is not a regular file"),
              std::string::npos)
        << dump.output;
    EXPECT_NE(dump.output.find("[model]"), std::string::npos) << dump.output;
}
