// Compression on several cores: the gzip stream it writes unpacks (with our reader, zlib and
// Python) to exactly the input around the block boundaries, the bytes do not depend on how the
// writes were cut nor on the number of threads, and a failing file stops it without hanging.
#include "platform/storage/ZVParallelDeflate.h"
#include "platform/storage/ZVStorageError.h"
#include "platform/storage/zv_gz_stream.h"

#include "StorageTestTools.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

constexpr size_t kBlock = ZVParallelDeflate::kBlockSize;

// A file object that collects what it is given and fails from its `failAt`-th write on.
class Collector : public ZVFile {
public:
    explicit Collector(int failAt = -1) : failAt_(failAt) {}
    ZVResult<size_t> Read(void* buffer, size_t n) override {
        n = std::min(n, bytes.size() - readAt_);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(readAt_), n, static_cast<uint8_t*>(buffer));
        readAt_ += n;
        return n;
    }
    ZVStatus Write(const void* data, size_t n) override {
        if (failAt_ >= 0 && writes_ >= failAt_) return ZVError{zvstg::kWriteFault, "the disk is full"};
        ++writes_;
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return {};
    }
    ZVResult<uint64_t> Seek(int64_t offset, ZVSeekFrom) override {
        readAt_ = static_cast<size_t>(offset);
        return static_cast<uint64_t>(offset);
    }
    uint64_t GetPosition() const override { return readAt_; }
    uint64_t GetLength() const override { return bytes.size(); }
    ZVStatus Close() override { return {}; }
    std::string Name() const override { return "collector"; }
    std::vector<uint8_t> bytes;

private:
    int failAt_;
    int writes_ = 0;
    size_t readAt_ = 0;
};

std::vector<uint8_t> Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

// Long runs and a short period, so that matches reach back across block boundaries.
std::vector<uint8_t> Repetitive(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v;
    v.reserve(n);
    const std::string words[] = {"ZVLine 0 0 10 10\n", "ZVArc 5 5 2.5\n", "level 7\n"};
    while (v.size() < n) {
        const std::string& w = words[gen() % 3];
        v.insert(v.end(), w.begin(), w.end());
        if (gen() % 50 == 0) v.insert(v.end(), 300, '\0');
    }
    v.resize(n);
    return v;
}

// Writes `data` through a gzip stream in pieces of `piece` bytes (0: one write).
std::vector<uint8_t> Pack(const std::vector<uint8_t>& data, size_t piece = 0) {
    Collector file;
    auto gz = zv_gz_stream::Open(&file, "wb3");
    EXPECT_NE(gz, nullptr);
    if (!gz) return {};
    if (piece == 0) piece = std::max<size_t>(data.size(), 1);
    for (size_t at = 0; at < data.size(); at += piece) {
        unsigned n = static_cast<unsigned>(std::min(piece, data.size() - at));
        EXPECT_EQ(gz->Write(data.data() + at, n), static_cast<int>(n));
    }
    EXPECT_EQ(gz->Tell(), static_cast<long>(data.size()));
    EXPECT_EQ(gz->Close(), Z_OK);
    return file.bytes;
}

std::vector<uint8_t> UnpackOurs(const std::vector<uint8_t>& packed) {
    Collector file;
    file.bytes = packed;
    auto gz = zv_gz_stream::Open(&file, "rb");
    EXPECT_NE(gz, nullptr);
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(100000);
    for (int got; gz && (got = gz->Read(chunk.data(), static_cast<unsigned>(chunk.size()))) != 0;) {
        EXPECT_GT(got, 0) << gz->Error(nullptr);
        if (got < 0) break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    }
    return out;
}

// zlib's own inflate with gzip decoding: checks the header, the CRC-32 and the length as well.
std::vector<uint8_t> UnpackZlib(const std::vector<uint8_t>& packed, bool* whole) {
    z_stream s{};
    inflateInit2(&s, 16 + MAX_WBITS);
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(1 << 16);
    s.next_in = const_cast<Bytef*>(packed.data());
    s.avail_in = static_cast<uInt>(packed.size());
    int r = Z_OK;
    while (r == Z_OK) {
        s.next_out = chunk.data();
        s.avail_out = static_cast<uInt>(chunk.size());
        r = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), s.next_out);
    }
    *whole = r == Z_STREAM_END && s.avail_in == 0;
    inflateEnd(&s);
    return out;
}

// One gzip member is a single deflate stream: exactly one final block, at its end.
TEST(ZVParallelDeflate, RoundTripsAroundBlockBoundaries) {
    const struct {
        size_t size;
        bool random;
    } cases[] = {
        {0, false},
        {1, true},
        {kBlock - 1, true},
        {kBlock, false},
        {kBlock + 1, true},
        {kBlock + 1, false},
        {2 * kBlock, true},
        {3 * kBlock + 12345, false},
        {5 * kBlock + 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.random ? " random" : " repetitive") << " bytes");
        const std::vector<uint8_t> data = c.random ? Random(c.size, 1) : Repetitive(c.size, 2);
        const std::vector<uint8_t> packed = Pack(data);
        ASSERT_GE(packed.size(), 18u);
        const uint8_t header[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x0B};
        EXPECT_TRUE(std::equal(header, header + 10, packed.begin()));
        EXPECT_EQ(UnpackOurs(packed), data);
        bool whole = false;
        EXPECT_EQ(UnpackZlib(packed, &whole), data);
        EXPECT_TRUE(whole) << "one member, ending with its trailer";
        if (!c.random && c.size > kBlock) {
            EXPECT_LT(packed.size(), data.size() / 4) << "blocks see the history before them";
        }
    }
}

TEST(ZVParallelDeflate, PythonUnpacksSeveralBlocks) {
    if (!storagetest::HavePythonModule("gzip")) GTEST_SKIP() << "no Python gzip";
    ZVScratchFolder dir;
    const std::vector<uint8_t> data = Repetitive(3 * kBlock + 999, 5);
    ZVScratchFolder::WriteBytes(dir / "packed.gz", Pack(data));
    ZVScratchFolder::WriteBytes(dir / "plain", data);
    auto said = storagetest::Python(
        "import gzip, sys\n"
        "print(gzip.decompress(open(sys.argv[1], 'rb').read()) == open(sys.argv[2], 'rb').read())",
        {dir / "packed.gz", dir / "plain"});
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(*said, "True\n");
}

TEST(ZVParallelDeflate, BytesDependOnlyOnTheInput) {
    const std::vector<uint8_t> data = Repetitive(2 * kBlock + 4321, 3);
    const std::vector<uint8_t> reference = Pack(data);
    for (size_t piece : {size_t{1}, size_t{777}, kBlock - 1, kBlock + 3}) {
        EXPECT_EQ(Pack(data, piece), reference) << "writes of " << piece << " bytes";
    }
    for (unsigned threads : {1u, 2u, 8u}) {
        std::vector<uint8_t> raw;
        ZVParallelDeflate packer(
            3, Z_DEFAULT_STRATEGY,
            [&](const uint8_t* p, size_t n) {
                raw.insert(raw.end(), p, p + n);
                return true;
            },
            threads);
        ASSERT_EQ(packer.Write(data.data(), data.size()), data.size());
        ASSERT_EQ(packer.Finish(), Z_OK);
        EXPECT_EQ(packer.Crc(), crc32(0L, data.data(), static_cast<uInt>(data.size())));
        ASSERT_GT(reference.size(), 18u);
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), reference.begin() + 10) &&
                    raw.size() == reference.size() - 18)
            << threads << " threads";
    }
}

// A flush in the middle ends a block early; the stream stays one valid member.
TEST(ZVParallelDeflate, FlushesInTheMiddleKeepOneStream) {
    const std::vector<uint8_t> data = Repetitive(kBlock + 50000, 4);
    for (int mode : {Z_SYNC_FLUSH, Z_FULL_FLUSH}) {
        Collector file;
        auto gz = zv_gz_stream::Open(&file, "wb3");
        ASSERT_NE(gz, nullptr);
        ASSERT_EQ(gz->Write(data.data(), 10000), 10000);
        ASSERT_EQ(gz->Flush(mode), Z_OK);
        ASSERT_EQ(gz->Flush(mode), Z_OK);
        const size_t flushed = file.bytes.size();
        EXPECT_GT(flushed, 10u) << "the flush reaches the file";
        const unsigned rest = static_cast<unsigned>(data.size() - 10000);
        ASSERT_EQ(gz->Write(data.data() + 10000, rest), static_cast<int>(rest));
        ASSERT_EQ(gz->Close(), Z_OK);
        bool whole = false;
        EXPECT_EQ(UnpackZlib(file.bytes, &whole), data) << "mode " << mode;
        EXPECT_TRUE(whole);
    }
}

// The file fails at its first, a middle or the last write: the failure is reported, with the
// file's message, and nothing waits forever.
TEST(ZVParallelDeflate, FailingFileIsReportedAndNothingHangs) {
    const std::vector<uint8_t> data = Random(6 * kBlock, 9);
    for (int failAt : {1, 3, 7}) {
        SCOPED_TRACE(failAt);
        Collector file(failAt);
        auto gz = zv_gz_stream::Open(&file, "wb3");
        ASSERT_NE(gz, nullptr);
        bool refused = false;
        for (size_t at = 0; at < data.size(); at += 100000) {
            unsigned n = static_cast<unsigned>(std::min<size_t>(100000, data.size() - at));
            if (gz->Write(data.data() + at, n) != static_cast<int>(n)) {
                refused = true;
                EXPECT_EQ(gz->Write(data.data(), 1), 0) << "nothing is taken after a failure";
                break;
            }
        }
        EXPECT_EQ(gz->Close(), Z_ERRNO);
        EXPECT_EQ(gz->Error(nullptr), "collector: the disk is full") << (refused ? "refused a write" : "");
        EXPECT_EQ(gz->FileError().message, "the disk is full");
    }
    // Dropped while workers still compress: the destructor joins them.
    std::vector<uint8_t> raw;
    {
        ZVParallelDeflate packer(3, Z_DEFAULT_STRATEGY, [&](const uint8_t* p, size_t n) {
            raw.insert(raw.end(), p, p + n);
            return true;
        });
        EXPECT_EQ(packer.Write(data.data(), data.size()), data.size());
    }
    // A sink that fails at once: the first write that needs it says so.
    ZVParallelDeflate packer(
        3, Z_DEFAULT_STRATEGY, [](const uint8_t*, size_t) { return false; }, 2);
    size_t taken = packer.Write(data.data(), data.size());
    EXPECT_LT(taken, data.size());
    EXPECT_EQ(packer.Error(), Z_ERRNO);
    EXPECT_EQ(packer.Finish(), Z_ERRNO);
}

}  // namespace
