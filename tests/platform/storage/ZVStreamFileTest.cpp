#include "platform/storage/ZVStreamFile.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"

#include <gtest/gtest.h>

// A stream being written is share-exclusive: nobody else may open or replace it meanwhile.
TEST(ZVStreamFile, AStreamBeingWrittenIsHeldExclusively) {
    ZVStorage storage;
    ZVStreamFile writer;
    ASSERT_TRUE(writer.CreateStream(storage, "Contents").ok());
    ASSERT_TRUE(writer.Write("abc", 3).ok());

    ZVStreamFile other;
    EXPECT_EQ(other.OpenStream(storage, "Contents", ZVStreamFile::Mode::Read).error().code,
              zvstg::kAccessDenied);
    EXPECT_EQ(other.CreateStream(storage, "contents").error().code, zvstg::kAccessDenied);
    ASSERT_TRUE(writer.Close().ok());

    // Readers share; a writer waits for them.
    ZVStreamFile r1, r2;
    ASSERT_TRUE(r1.OpenStream(storage, "Contents", ZVStreamFile::Mode::Read).ok());
    ASSERT_TRUE(r2.OpenStream(storage, "Contents", ZVStreamFile::Mode::Read).ok());
    EXPECT_EQ(other.OpenStream(storage, "Contents", ZVStreamFile::Mode::ReadWrite).error().code,
              zvstg::kAccessDenied);
    EXPECT_EQ(r1.Write("x", 1).error().code, zvstg::kAccessDenied);
    char buf[4] = {};
    ASSERT_EQ(r2.Read(buf, 4).value(), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");

    EXPECT_EQ(other.OpenStream(storage, "Missing", ZVStreamFile::Mode::Read).error().code,
              zvstg::kFileNotFound);
    ASSERT_TRUE(storage.OpenStorage("Solids", true).ok());
    EXPECT_FALSE(other.CreateStream(storage, "Solids").ok());
    EXPECT_FALSE(other.OpenStream(storage, "Solids", ZVStreamFile::Mode::Read).ok());
}

TEST(ZVStreamFile, WritesPastTheEndFillWithZerosAndSeeksStayInRange) {
    ZVStorage storage;
    ZVStreamFile f;
    ASSERT_TRUE(f.CreateStream(storage, "S").ok());
    ASSERT_EQ(f.Seek(4, ZVSeekFrom::Begin).value(), 4u);
    ASSERT_TRUE(f.Write("zz", 2).ok());
    EXPECT_EQ(storage.FindStream("S")->bytes, (std::vector<uint8_t>{0, 0, 0, 0, 'z', 'z'}));
    EXPECT_EQ(f.Seek(-2, ZVSeekFrom::End).value(), 4u);
    EXPECT_FALSE(f.Seek(-7, ZVSeekFrom::End).ok());
    EXPECT_EQ(f.GetPosition(), 4u);
}
