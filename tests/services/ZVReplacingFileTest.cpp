#include "services/ZVReplacingFile.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file left by a run that ended before this one started.
void MakeOld(const std::string& path, const std::string& content) {
    ZVScratchFolder::WriteFile(path, content);
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), anHourAgo, 0), 0);
}

TEST(ZVReplacingFile, ReplacesTheTargetOnlyWhenCommitted) {
    ZVScratchFolder dir;
    const std::string path = dir / "a.txt";
    ZVScratchFolder::WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ZVReplacingFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.Write("new text").ok());
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "old");
    EXPECT_EQ(Names(dir.Path()).size(), 2u);  // the target and the temporary file beside it
    ASSERT_TRUE(file.Commit().ok());
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "new text");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.txt"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions are kept
}

// A full disk (or any failing write) is reported with the file's name and the reason, and leaves
// the old file and no temporary file behind, whether it strikes at the first byte or later.
TEST(ZVReplacingFile, AFullDiskIsReportedAndLeavesTheOldFile) {
    for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{70000}}) {
        SCOPED_TRACE(room);
        ZVScratchFolder dir;
        const std::string path = dir / "b.dim";
        ZVScratchFolder::WriteFile(path, "old");
        ZVReplacingFile file;
        ASSERT_TRUE(file.Open(path).ok());
        ZVReplacingFile::WriteFault full(room);
        for (int i = 0; i < 10000; ++i) (void)file.Write("0123456789\r\n");
        const ZVStatus committed = file.Commit();
        ASSERT_FALSE(committed.ok());
        EXPECT_NE(committed.error().message.find(path), std::string::npos) << committed.error().message;
        EXPECT_NE(committed.error().message.find("No space left on device"), std::string::npos)
            << committed.error().message;
        EXPECT_EQ(ZVScratchFolder::ReadFile(path), "old");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"b.dim"});
    }
}

// Temporary files that killed runs left are removed at the next write of the same file; a live
// one (its writer holds the lock), a fresh one, and files of other names are not.
TEST(ZVReplacingFile, RemovesOnlyStaleTemporariesOfItsOwnTarget) {
    ZVScratchFolder dir;
    const std::string path = dir / "part.zvd";
    ZVScratchFolder::WriteFile(path, "old");
    MakeOld(dir / ".part.zvd.Ab3dE9", std::string(5000, 'x'));  // a killed save's
    MakeOld(dir / ".part.zvd.orig", "not one of ours: not six letters and digits");
    MakeOld(dir / ".other.zvd.Ab3dE9", "another file's");
    ZVScratchFolder::WriteFile(dir / ".part.zvd.Fresh1", "changed after this run started");
    ZVReplacingFile live;  // another writer of the same file, still running
    ASSERT_TRUE(live.Open(path).ok());
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, live.TemporaryPath().c_str(), anHourAgo, 0), 0);

    ZVReplacingFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.Commit().ok());
    const std::vector<std::string> left = Names(dir.Path());
    EXPECT_EQ(std::count(left.begin(), left.end(), ".part.zvd.Ab3dE9"), 0);
    for (const std::string kept : {".part.zvd.orig", ".other.zvd.Ab3dE9", ".part.zvd.Fresh1"})
        EXPECT_EQ(std::count(left.begin(), left.end(), kept), 1) << kept;
    EXPECT_TRUE(fs::exists(live.TemporaryPath()));
    EXPECT_EQ(ZVReplacingFile::RemoveStaleTemporaries(path), 0);  // the live one stays while locked
}

TEST(ZVReplacingFile, TemporaryNamesAreExactlyTheTargetsOwn) {
    struct Case {
        const char* name;
        bool want;
    };
    const Case cases[] = {{".a.zvd.x1Y2z3", true},  {".a.zvd.x1Y2z", false}, {"a.zvd.x1Y2z3", false},
                          {".a.zvd.x1Y2z3a", false}, {".a.zvd.x1-2z3", false}, {".b.zvd.x1Y2z3", false},
                          {".a.zvdXx1Y2z3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVReplacingFile::IsTemporaryName(c.name, "a.zvd"), c.want);
    }
}

TEST(ZVReplacingFile, RefusesATargetThatIsNoRegularFile) {
    ZVScratchFolder dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ZVReplacingFile file;
    const ZVStatus opened = file.Open(fifo);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().message.find("not a regular file"), std::string::npos) << opened.error().message;
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"pipe"});
}

}  // namespace
