/*
 * Takes a read-only mapped file through opening, seeking, reading, a refused write and closing,
 * then tries the paths that must not open.
 */
#include "platform/storage/CMemMapFile.h"

#include "StorageTestTools.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

TEST(CMemMapFile, ReadsAndSeeksAMappedFileAndRefusesToWrite) {
    ZVScratchFolder dir;
    ZVScratchFolder::WriteBytes(dir / "font.fnt", storagetest::Bytes("stroke font bytes"));
    CMemMapFile f;
    ASSERT_TRUE(f.Open(dir / "font.fnt"));
    EXPECT_EQ(f.GetLength(), 17u);
    char buf[8] = {};
    // The file has 17 bytes, so five back from the end is offset 12, and the 8-byte read that
    // follows comes up short with 5.
    ASSERT_EQ(f.Seek(-5, ZVSeekFrom::End).value(), 12u);
    ASSERT_EQ(f.Read(buf, sizeof buf).value(), 5u);
    EXPECT_EQ(std::string(buf, 5), "bytes");
    EXPECT_EQ(f.Read(buf, sizeof buf).value(), 0u);
    EXPECT_FALSE(f.Seek(-1, ZVSeekFrom::Begin).ok());

    ASSERT_EQ(f.Seek(0, ZVSeekFrom::Begin).value(), 0u);
    // The refused write must leave the position at 0, as the next read expects "stroke", and the
    // bytes on disk unchanged.
    EXPECT_FALSE(f.Write("XXXX", 4).ok());
    ASSERT_EQ(f.Read(buf, 6).value(), 6u);
    EXPECT_EQ(std::string(buf, 6), "stroke");
    EXPECT_EQ(ZVScratchFolder::ReadBytes(dir / "font.fnt"), storagetest::Bytes("stroke font bytes"));

    ASSERT_TRUE(f.Close().ok());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Read(buf, 1).ok());
}

TEST(CMemMapFile, MissingEmptyAndNonRegularFilesDoNotOpen) {
    ZVScratchFolder dir;
    ZVScratchFolder::WriteBytes(dir / "empty", {});
    for (const std::string& path : {dir / "missing", dir / "empty", dir.Path().string()}) {
        SCOPED_TRACE(path);
        CMemMapFile f;
        EXPECT_FALSE(f.Open(path));
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(f.GetLength(), 0u);
        // Closing a file that never opened still succeeds.
        EXPECT_TRUE(f.Close().ok());
    }
}
