// The file behind a file note: where a relative path leads, what is shown of the file's bytes,
// and the files that are refused without being read.
#include "entities/text/ZVNoteFile.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Checks how a file note gets from the path a user typed to the text it displays. Resolve turns
// the path into a location beside the design file, ShownText turns raw bytes into display lines,
// and Read combines a check of the file with that same trimming. The cases are tables compared
// string for string; those that need real files work in a scratch folder.
TEST(ZVNoteFileTest, RelativePathsResolveAgainstTheDesignFilesFolder) {
    ZVScratchFolder dir;
    // The temporary folder may lie behind a symbolic link. Expected paths are compared as plain
    // strings, so the base has to be in canonical form first.
    const std::string base = std::filesystem::canonical(dir.Path()).string();
    ZVScratchFolder::WriteFile(base + "/notes/a.txt", "x");
    struct Case {
        const char* path;
        std::string designFile;
        std::string expected;
    } cases[] = {
        {"notes/a.txt", base + "/parts/d.zvd", base + "/parts/notes/a.txt"},
        {"../notes/a.txt", base + "/parts/d.zvd", base + "/notes/a.txt"},
        {"./notes/../notes/a.txt", base + "/d.zvd", base + "/notes/a.txt"},
        {"notes/a.txt", "", "notes/a.txt"},  // no design file path: unchanged
        {"/tmp/../tmp/x.txt", base + "/d.zvd", std::filesystem::weakly_canonical("/tmp/x.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ZVNoteFile::Resolve(c.path, c.designFile), c.expected);
    }
}

TEST(ZVNoteFileTest, ShownTextTrimsLinesAndTheEndAndReadsAnyBytesAsText) {
    // Shown lines are joined with CRLF whatever the input used. In the Latin-1 cases each byte
    // becomes its own character, so C0 AF gives C3 80 C2 AF. The binary case passes a length of 4
    // because the zero byte would otherwise end the string.
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"lines trimmed, CRLF and LF alike", "one  \r\ntwo\t\nthree", "one\r\ntwo\r\nthree"},
        {"blank last lines go", "a\n\n  \n\r\n", "a"},
        {"blank inner lines stay", "a\n\nb\n", "a\r\n\r\nb"},
        {"UTF-8 kept", "\xC3\xA9t\xC3\xA9 \xE2\x8C\x80", "\xC3\xA9t\xC3\xA9 \xE2\x8C\x80"},
        {"not UTF-8: Latin-1", "caf\xE9 50\xB0", "caf\xC3\xA9 50\xC2\xB0"},
        {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"binary shows as text", std::string("a\0b\x01", 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZVNoteFile::ShownText(c.bytes), c.shown);
    }
}

TEST(ZVNoteFileTest, OnlyARegularFileUpToOneMegabyteIsRead) {
    ZVScratchFolder dir;
    ZVScratchFolder::WriteFile(dir / "note.txt", "Bore 10 H7  \n\n");
    ASSERT_TRUE(ZVNoteFile::Read(dir / "note.txt").ok());
    EXPECT_EQ(*ZVNoteFile::Read(dir / "note.txt"), "Bore 10 H7");

    // Sparse: the size counts, not what was written.
    ZVScratchFolder::WriteFile(dir / "big.txt", "");
    // One byte over the limit is refused, while limit.txt at exactly kMaxBytes is accepted, so the
    // bound is inclusive.
    ASSERT_EQ(::truncate((dir / "big.txt").c_str(), ZVNoteFile::kMaxBytes + 1), 0);
    ZVScratchFolder::WriteFile(dir / "limit.txt", "");
    ASSERT_EQ(::truncate((dir / "limit.txt").c_str(), ZVNoteFile::kMaxBytes), 0);
    EXPECT_TRUE(ZVNoteFile::Read(dir / "limit.txt").ok());
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");

    // A size check alone would not stop /dev/zero, which reports no size and never ends; the kind
    // of file has to be tested too.
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {dir / "big.txt", "too large"},
        {dir / "fifo", "not a regular file"},  // never waits for a writer
        {dir / "folder", "folder"},
        {"/dev/zero", "not a regular file"},
        {dir / "missing.txt", "No such file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        const ZVResult<std::string> r = ZVNoteFile::Read(c.path);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().message.find(c.reason), std::string::npos) << r.error().message;
    }
}

}  // namespace
