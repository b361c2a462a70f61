// The design-file tool as a new user runs it: folders it cannot make are named, never a crash; the
// folder given for backups and auto-saves is made when it is missing; and its command line is read
// like every tool's (help anywhere, an option given twice or to a command without options refused).
#include "tests/support/ZVRunProgram.h"
#include "tests/app/DesignFileFixture.h"
#include "tests/app/ZVLinkedFiles.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "platform/storage/ZVStorage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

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

// `members` gzip members of 1 MiB of zeros each: about a thousand times as much data as bytes.
std::vector<uint8_t> GzipBomb(int members) {
    const std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> member(compressBound(zeros.size()) + 64);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = member.data();
    z.avail_out = static_cast<uInt>(member.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    member.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> bomb;
    for (int i = 0; i < members; ++i) bomb.insert(bomb.end(), member.begin(), member.end());
    return bomb;
}

// The tool run on `arguments`, its output dropped: its exit status and the most memory it held
// (kilobytes).
std::pair<int, long> RunToolMeasured(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{ZV_ZVDTOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ZV_ZVDTOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

}  // namespace

// A gzip bomb as a part's model is refused without being inflated: the tool holds hardly more
// memory for it than for a good part, though its stored size would make a few hundred megabytes
// plausible.
TEST_F(DesignFileTest, DumpingAPartWhoseModelIsAGzipBombRefusesItWithoutInflatingIt) {
    const std::string good = MakeFile("good.zvd", {"P1"});
    const std::string bomb = MakeFile("bomb.zvd", {"P1"});
    {
        auto f = ZVDesignFileDoc::OnOpenDocument(bomb);
        ASSERT_TRUE(f.ok());
        (*f)->File().Root().FindStorage("P1")->FindStream("Database")->bytes = GzipBomb(2048);
        ASSERT_TRUE((*f)->File().Save().ok());
    }
    const auto [goodStatus, goodMemory] = RunToolMeasured({"dump", good, "P1"});
    ASSERT_EQ(goodStatus, 0);
    const auto [bombStatus, bombMemory] = RunToolMeasured({"dump", bomb, "P1"});
    EXPECT_EQ(bombStatus, 1);
    EXPECT_LT(bombMemory, goodMemory + 64 * 1024) << "kilobytes held beyond the good part's";
}

// A part shown through a reference in an open assembly leaves its file readable to other
// programs: the tool dumps it while the assembly shows it.
TEST_F(DesignFileTest, AFileThatAnOpenAssemblyShowsCanBeDumpedMeanwhile) {
    const std::string shown = MakeFile("shown.zvd", {"B"});
    const std::string assembly = MakeFile("assembly.zvd", {"A"});
    ZVDFDocTemplate docs;
    ZVPartDoc* a = docs.OpenDesignFile(assembly, {}, false).value()->OnOpenPart("A").value();
    ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
    a->GetActiveLevel(true)->add_entity(ref);
    ref->SetReferencedPart(shown + "#B", true);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_NE(ref->GetPartRefDoc(), nullptr);
    const ZVProgramOutcome dump = RunTool("dump " + Quoted(shown) + " B");
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("[model]"), std::string::npos) << dump.output;
}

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
