#include "app/documents/ZVBufferedReadFile.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <numeric>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file of 40000 bytes whose byte i is i mod 251, so any read shows where it came from.
class BufferedReadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string data(40000, '\0');
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i % 251);
        ZVScratchFolder::WriteFile(path, data);
        ASSERT_TRUE(file.Open(path).ok());
    }
    unsigned char At(std::uint64_t pos) {
        unsigned char b = 0;
        EXPECT_TRUE(file.Read(&b, 1));
        EXPECT_EQ(b, pos % 251);
        return b;
    }
    ZVScratchFolder dir;
    std::string path = dir / "data.bin";
    ZVBufferedReadFile file;
};

TEST_F(BufferedReadFileTest, SmallReadsAndShortSeeksStayInTheBuffer) {
    std::vector<unsigned char> head(100);
    ASSERT_TRUE(file.Read(head.data(), head.size()));
    EXPECT_EQ(file.FileReads(), 1u);
    std::vector<unsigned char> rest(ZVBufferedReadFile::kBufferSize - 100);  // exactly the unread bytes
    ASSERT_TRUE(file.Read(rest.data(), rest.size()));
    EXPECT_EQ(file.FileReads(), 1u);
    EXPECT_EQ(rest.back(), (ZVBufferedReadFile::kBufferSize - 1) % 251);

    EXPECT_EQ(file.Seek(-500, ZVBufferedReadFile::Current), ZVBufferedReadFile::kBufferSize - 500);
    At(ZVBufferedReadFile::kBufferSize - 500);
    EXPECT_EQ(file.FileReads(), 1u);  // backwards into consumed data: no read

    file.Seek(10, ZVBufferedReadFile::Begin);  // behind what the buffer holds now? no: still inside
    At(10);
    EXPECT_EQ(file.FileReads(), 1u);
}

TEST_F(BufferedReadFileTest, LongSeeksReadTheFileAgainFromTheTarget) {
    At(0);
    EXPECT_EQ(file.Seek(30000, ZVBufferedReadFile::Begin), 30000u);
    At(30000);
    EXPECT_EQ(file.FileReads(), 2u);
    EXPECT_EQ(file.Seek(-1, ZVBufferedReadFile::End), 39999u);
    At(39999);
    EXPECT_EQ(file.Seek(5, 7), 40000u);  // an unknown origin keeps the position
    EXPECT_EQ(file.GetLength(), 40000u);
}

TEST_F(BufferedReadFileTest, ReadingPastTheEndFails) {
    file.Seek(-3, ZVBufferedReadFile::End);
    unsigned char tail[4];
    EXPECT_FALSE(file.Read(tail, 4));
    EXPECT_EQ(file.GetPosition(), 40000u);
    ZVBufferedReadFile missing;
    EXPECT_FALSE(missing.Open(dir / "none").ok());
    EXPECT_EQ(missing.GetLength(), 0u);
}

// A FIFO (whose open waits for a writer) and a device are refused at once. The opens run in a
// child with an alarm, so that one that blocks fails the test instead of hanging it.
TEST(ZVBufferedReadFile, OnlyRegularFilesAreOpened) {
    ZVScratchFolder dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(
        {
            ::alarm(20);
            ZVBufferedReadFile a;
            ZVBufferedReadFile b;
            const ZVStatus pipe = a.Open(fifo);
            const ZVStatus zero = b.Open("/dev/zero");
            const bool refused = !pipe.ok() && !zero.ok() &&
                                 pipe.error().message.find("not a regular file") != std::string::npos;
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
