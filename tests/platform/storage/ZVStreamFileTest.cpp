#include "platform/storage/ZVStreamFile.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Large streams grow through their own path (fresh room, then the old bytes moved in), and a
// writer may make room ahead: whatever the pieces, overwrites, gaps and room made, the stream must
// hold exactly what a plain byte array would.
TEST(ZVStreamFile, LargeStreamsWrittenInPiecesHoldEveryByte) {
    ZVStorage storage;
    ZVStreamFile f;
    ASSERT_TRUE(f.CreateStream(storage, "Big").ok());
    std::vector<uint8_t> expected;
    auto write = [&](uint64_t at, std::size_t n, uint8_t seed) {
        std::vector<uint8_t> piece(n);
        for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 13));
        ASSERT_EQ(f.Seek(static_cast<int64_t>(at), ZVSeekFrom::Begin).value(), at);
        ASSERT_TRUE(f.Write(piece.data(), n).ok());
        if (at + n > expected.size()) expected.resize(at + n);
        std::copy(piece.begin(), piece.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    };
    uint8_t seed = 1;
    for (std::size_t n : {std::size_t{100}, std::size_t{777'777}, std::size_t{3} << 20, std::size_t{1}})
        for (int i = 0; i < 5; ++i) write(expected.size(), n, seed++);
    f.ReserveStored(expected.size() + (std::size_t{40} << 20));  // room made while holding bytes
    f.ReserveStored(SIZE_MAX / 2);  // a hint that cannot be granted is no failure
    f.ReserveStored(SIZE_MAX);
    write(expected.size(), 50, seed++);
    write(expected.size() - 1'000'000, 9'000'000, seed++);  // over written bytes and on past the end
    write(expected.size() + 4'500'000, 100, seed++);        // a gap of zeros, then bytes far out
    write(1, 300'000, seed++);
    ASSERT_TRUE(f.Close().ok());
    ASSERT_EQ(storage.FindStream("Big")->bytes.size(), expected.size());
    EXPECT_TRUE(storage.FindStream("Big")->bytes == expected);
}
