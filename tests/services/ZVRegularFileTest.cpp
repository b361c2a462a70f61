// The one check every path named by a file, a setting or a module goes through before it is read:
// a regular file is read whole, at its head or by its descriptor; a FIFO, a device, a folder or a
// missing name is refused with the reason and never waited on; a size bound holds. And readers
// built on it: language catalogs and the module check.
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRegularFile.h"
#include "services/ZVSharedObjectFile.h"

#include "tests/support/ZVFifoGuard.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

TEST(ZVRegularFile, OnlyRegularFilesAreReadAndNothingElseIsWaitedOn) {
    ZVScratchFolder dir;
    ZVScratchFolder::WriteFile(dir / "data.txt", "0123456789");
    ZVScratchFolder::WriteFile(dir / "empty.txt", "");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "data.txt", dir / "link.txt");
    ZVFifoGuard fifo(dir / "fifo");
    ASSERT_TRUE(fifo.Made());
    struct Case {
        std::string path;
        const char* content;  // null: refused
        const char* reason;
    };
    const Case cases[] = {
        {dir / "data.txt", "0123456789", ""},
        {dir / "empty.txt", "", ""},
        {dir / "link.txt", "0123456789", ""},  // a link to a regular file is one
        {fifo.Path(), nullptr, "it is not a regular file"},
        {"/dev/zero", nullptr, "it is not a regular file"},
        {"/dev/null", nullptr, "it is not a regular file"},
        {dir / "folder", nullptr, "it is a folder"},
        {dir / "missing", nullptr, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto whole = ZVRegularFile::Read(c.path, 100);
        const auto head = ZVRegularFile::ReadHead(c.path, 4);
        const auto named = ZVRegularFile::ReadAll(c.path, 100);
        auto opened = ZVRegularFile::Open(c.path);
        if (opened.ok()) ::close(*opened);
        if (c.content) {
            ASSERT_TRUE(whole.ok()) << whole.error().message;
            EXPECT_EQ(*whole, c.content);
            ASSERT_TRUE(head.ok());
            EXPECT_EQ(*head, std::string(c.content).substr(0, 4));
            EXPECT_TRUE(named.ok());
            EXPECT_TRUE(opened.ok());
        } else {
            ASSERT_FALSE(whole.ok());
            EXPECT_EQ(whole.error().message, c.reason);
            ASSERT_FALSE(head.ok());
            EXPECT_EQ(head.error().message, c.reason);
            ASSERT_FALSE(named.ok());
            EXPECT_EQ(named.error().message, "cannot read \"" + c.path + "\": " + c.reason);
            EXPECT_FALSE(opened.ok());
        }
    }
    EXPECT_FALSE(fifo.Released()) << "a reader waited on the FIFO";

    // The bound: a file above it is refused before a byte is read; one at it is read whole.
    const auto large = ZVRegularFile::Read(dir / "data.txt", 9);
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.error().message, "it is too large (10 bytes; at most 9 are read)");
    EXPECT_TRUE(ZVRegularFile::Read(dir / "data.txt", 10).ok());
    // Without a bound the whole file is read.
    const auto unbounded = ZVRegularFile::Read(dir / "data.txt", ZVRegularFile::kNoLimit);
    ASSERT_TRUE(unbounded.ok());
    EXPECT_EQ(*unbounded, "0123456789");
}

// Readers built on the check: a catalog or a module under a FIFO's name is refused at once.
TEST(ZVRegularFile, CatalogsAndModulesUnderAFifosNameAreRefusedAtOnce) {
    ZVScratchFolder dir;
    ZVFifoGuard fifo(dir / "Tool.catalog");
    ASSERT_TRUE(fifo.Made());
    ZVLanguageCatalog catalog;
    const ZVStatus loaded = catalog.Load(fifo.Path());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message, "Unable to read " + fifo.Path() + ": it is not a regular file");
    const ZVStatus module = ZVSharedObjectFile::Check(fifo.Path());
    ASSERT_FALSE(module.ok());
    EXPECT_NE(module.error().message.find("it is not a regular file"), std::string::npos)
        << module.error().message;
    EXPECT_FALSE(fifo.Released());
}

}  // namespace
