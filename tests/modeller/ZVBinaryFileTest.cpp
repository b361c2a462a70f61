// The 16 KB block between the kernel's binary body form and a part-file stream.
#include <gtest/gtest.h>

#include <istream>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "modeller/bodies/ZVBinaryFile.h"

namespace {

// A stream that notes the size of every write it is given.
struct Recorder {
    std::vector<std::size_t> calls;
    std::string bytes;
    // The returned function holds a pointer to this recorder, so the recorder must outlive the
    // file it is given to and stay where it is.
    ZVBinaryFile::Sink Sink() {
        return [this](const char* b, std::size_t n) {
            calls.push_back(n);
            bytes.append(b, n);
        };
    }
};

TEST(ZVBinaryFileTest, LongWritesGoStraightThroughAndAFullBlockIsSentFirst) {
    Recorder stream;
    const std::string big(20000, 'a'), waiting(16300, 'b'), more(100, 'c');
    {
        // The inner scope ends the file's life before the last checks: destroying it sends the 100
        // bytes still waiting, which is the third write. The recorder stands outside, so that
        // write still has somewhere to go.
        ZVBinaryFile file(stream.Sink(), true);
        file.sputn(big.data(), static_cast<std::streamsize>(big.size()));
        EXPECT_EQ(stream.calls, std::vector<std::size_t>{20000}) << "longer than the block: not buffered";
        EXPECT_EQ(file.Waiting(), 0u);
        file.sputn(waiting.data(), static_cast<std::streamsize>(waiting.size()));
        EXPECT_EQ(stream.calls.size(), 1u) << "16300 bytes fit and wait";
        // 16300 + 100 = 16400 is more than the 16384 of a block, so the new bytes can't join the
        // waiting ones.
        file.sputn(more.data(), static_cast<std::streamsize>(more.size()));
        EXPECT_EQ(stream.calls, (std::vector<std::size_t>{20000, 16300})) << "the waiting bytes go before";
        EXPECT_EQ(file.Waiting(), 100u);
    }
    EXPECT_EQ(stream.calls, (std::vector<std::size_t>{20000, 16300, 100})) << "the rest goes at the end";
    EXPECT_EQ(stream.bytes, big + waiting + more);

    Recorder kept;
    {
        ZVBinaryFile file(kept.Sink(), false);
        file.sputn(more.data(), static_cast<std::streamsize>(more.size()));
    }
    EXPECT_TRUE(kept.calls.empty()) << "a reader's block is never sent";
}

TEST(ZVBinaryFileTest, ReadsInBlocksAndEndsShortAtTheEndOfTheStream) {
    std::string data(40000, '\0');
    // The values wrap round every 256 bytes, so data shifted by a few bytes would not compare
    // equal.
    std::iota(data.begin(), data.end(), '\0');
    std::size_t at = 0;
    std::vector<std::size_t> asked;
    ZVBinaryFile file([&](char* bytes, std::size_t size) {
        asked.push_back(size);
        // The third request finds only 40000 - 32768 = 7232 bytes and returns that short count; a
        // later one returns 0, which is how the end shows.
        const std::size_t n = std::min(size, data.size() - at);
        std::copy_n(data.data() + at, n, bytes);
        at += n;
        return n;
    });
    std::string got(39990, '\0');
    ASSERT_EQ(file.sgetn(got.data(), static_cast<std::streamsize>(got.size())), 39990);
    EXPECT_EQ(got, data.substr(0, 39990));
    EXPECT_EQ(asked, (std::vector<std::size_t>{16384, 16384, 16384})) << "one stream read per block";
    std::string rest(20, 'x');
    // Of the 40000 bytes 39990 are taken, so 10 of the 20 asked for remain.
    EXPECT_EQ(file.sgetn(rest.data(), 20), 10) << "the count delivered before the end";
    EXPECT_EQ(rest.substr(0, 10), data.substr(39990));
    // A move by 0 only asks for the position, which counts the bytes delivered: 40000, not the
    // 40010 asked for.
    EXPECT_EQ(file.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 40000);
}

}  // namespace
