/*
 * Checks reading, writing, resizing and locking on real files in a scratch folder. The first test
 * follows one new file from creation through growth, truncation and a read past its end. The
 * second holds a file open through one object while another tries to open or create it, then tries
 * region locks once the first holder is gone.
 */
#include "platform/storage/ZVFileLockBytes.h"
#include "platform/storage/ZVStorageError.h"

#include "StorageTestTools.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

TEST(ZVFileLockBytes, ReadsWritesAndSizesAtOffsets) {
    ZVScratchFolder dir;
    ZVFileLockBytes bytes;
    ASSERT_TRUE(bytes.Create(dir / "f").ok());
    auto stat = bytes.GetStat();
    ASSERT_TRUE(stat.ok());
    EXPECT_EQ(stat->size, 0u);
    EXPECT_EQ(stat->type, 3);

    // Writing at offset 4 of an empty file leaves a gap that reads as zeros, so the file is 8
    // bytes long and the 16-byte read below returns 8 instead of failing.
    ASSERT_EQ(bytes.WriteAt(4, "abcd", 4).value(), 4u);
    char buf[16] = {};
    ASSERT_EQ(bytes.ReadAt(0, buf, sizeof buf).value(), 8u);
    EXPECT_EQ(std::string(buf, 8), std::string("\0\0\0\0abcd", 8));
    ASSERT_TRUE(bytes.SetSize(6).ok());
    EXPECT_EQ(bytes.GetStat()->size, 6u);
    ASSERT_TRUE(bytes.Flush().ok());
    EXPECT_EQ(bytes.ReadAt(100, buf, 4).value(), 0u);
}

TEST(ZVFileLockBytes, HoldsTheFileAndServesOnlyExclusiveRegionLocks) {
    ZVScratchFolder dir;
    std::string path = dir / "f";
    ZVScratchFolder::WriteBytes(path, storagetest::Bytes("content"));
    {
        ZVFileLockBytes reader;
        ASSERT_TRUE(reader.Open(path, false).ok());
        EXPECT_EQ(reader.WriteAt(0, "x", 1).error().code, zvstg::kAccessDenied);
        ZVFileLockBytes writer;
        EXPECT_EQ(writer.Open(path, true).error().code, zvstg::kShareViolation);
        // Creating over a held file must not empty it.
        EXPECT_EQ(writer.Create(path).error().code, zvstg::kShareViolation);
        EXPECT_EQ(ZVScratchFolder::ReadBytes(path), storagetest::Bytes("content"));
    }
    // The reader was destroyed with the scope above, which is why this open succeeds.
    ZVFileLockBytes writer;
    ASSERT_TRUE(writer.Open(path, true).ok());
    struct Case {
        int type;
        bool served;
    };
    for (const Case c :
         {Case{ZVFileLockBytes::kLockWrite, false}, Case{ZVFileLockBytes::kLockExclusive, true},
          Case{ZVFileLockBytes::kLockOnlyOnce, true}, Case{8, false}}) {
        SCOPED_TRACE(c.type);
        ZVStatus locked = writer.LockRegion(0, 4, c.type);
        EXPECT_EQ(locked.ok(), c.served);
        if (!c.served) {
            EXPECT_EQ(locked.error().code, zvstg::kInvalidFunction);
        }
        // Unlocking gives the served cases' region back before the next case uses the same four
        // bytes.
        EXPECT_EQ(writer.UnlockRegion(0, 4, c.type).ok(), c.served);
    }
    EXPECT_EQ(ZVFileLockBytes().Open(dir / "missing", false).error().code, zvstg::kFileNotFound);
}
