// The pipe between a producer and a file object: the file receives the same bytes one writer
// would have given it, whatever the pieces, and a failing file stops the pipe without blocking
// the producer.
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"
#include "platform/storage/ZVWritePipe.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A file object that collects what it is given and fails from its `failAt`-th write on.
class Collector : public ZVFile {
public:
    explicit Collector(int failAt = -1) : failAt_(failAt) {}
    ZVResult<size_t> Read(void*, size_t) override { return size_t{0}; }
    ZVStatus Write(const void* data, size_t n) override {
        if (failAt_ >= 0 && writes_ >= failAt_) return ZVError{zvstg::kWriteFault, "the disk is full"};
        ++writes_;
        bytes.append(static_cast<const char*>(data), n);
        return {};
    }
    ZVResult<uint64_t> Seek(int64_t, ZVSeekFrom) override { return uint64_t{0}; }
    uint64_t GetPosition() const override { return bytes.size(); }
    uint64_t GetLength() const override { return bytes.size(); }
    ZVStatus Close() override { return {}; }
    std::string Name() const override { return "collector"; }
    std::string bytes;

private:
    int failAt_;
    int writes_ = 0;
};

std::string Text(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s;
    const char* words[] = {"ZVLine ", "ZVArc ", "1.25 ", "-7 ", "level\n"};
    while (s.size() < n) s += words[gen() % 5];
    s.resize(n);
    return s;
}

// Cuts `data` into pieces of random sizes between 1 and `maxPiece` and pushes them.
void PushInPieces(ZVWritePipe& pipe, const std::string& data, size_t maxPiece, unsigned seed) {
    std::mt19937 gen(seed);
    for (size_t at = 0; at < data.size();) {
        const size_t n = std::min(data.size() - at, 1 + gen() % maxPiece);
        std::string piece = data.substr(at, n);
        pipe.Push(piece);
        EXPECT_TRUE(piece.empty()) << "the pipe takes the bytes it is given";
        at += n;
    }
}

std::vector<uint8_t> Compressed(const std::string& data, bool piped, size_t maxPiece) {
    ZVStorage storage;
    OLECompressFile file;
    EXPECT_TRUE(file.CreateStream(storage, "Database", true).ok());
    if (piped) {
        ZVWritePipe pipe(file, 2);
        PushInPieces(pipe, data, maxPiece, 11);
        EXPECT_TRUE(pipe.Finish().ok());
    } else {
        EXPECT_TRUE(file.Write(data.data(), data.size()).ok());
    }
    EXPECT_TRUE(file.Close().ok());
    return storage.FindStream("Database")->bytes;
}

TEST(ZVWritePipe, TheFileGetsTheBytesInTheOrderGivenWhateverThePieces) {
    const std::string data = Text(3'000'000, 5);
    for (size_t maxPiece : {size_t{1} << 20, size_t{4096}, size_t{300}}) {
        Collector sink;
        ZVWritePipe pipe(sink, 3);
        PushInPieces(pipe, data, maxPiece, static_cast<unsigned>(maxPiece));
        ASSERT_TRUE(pipe.Finish().ok());
        EXPECT_TRUE(sink.bytes == data) << "pieces up to " << maxPiece << " bytes";
    }
}

TEST(ZVWritePipe, CompressingThroughThePipeGivesTheSameStreamAsOneWrite) {
    const std::string data = Text(2'500'000, 9);
    const std::vector<uint8_t> whole = Compressed(data, false, 0);
    for (size_t maxPiece : {size_t{256} * 1024, size_t{700}})
        EXPECT_TRUE(Compressed(data, true, maxPiece) == whole) << "pieces up to " << maxPiece << " bytes";
}

TEST(ZVWritePipe, AFailingFileIsReportedAndTheProducerIsNotHeldUp) {
    Collector sink(2);
    ZVWritePipe pipe(sink, 1);
    // Far more pieces than the pipe holds: after the failure they must be dropped, not waited on.
    for (int i = 0; i < 200; ++i) {
        std::string piece = Text(1000, static_cast<unsigned>(i));
        pipe.Push(piece);
    }
    const ZVStatus result = pipe.Finish();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, zvstg::kWriteFault);
    EXPECT_EQ(result.error().message, "the disk is full");
    EXPECT_EQ(sink.bytes.size(), 2000u) << "nothing after the failure reaches the file";
}

TEST(ZVWritePipe, APipeLeftUnfinishedStillWritesEverythingBeforeItGoes) {
    Collector sink;
    {
        ZVWritePipe pipe(sink);
        std::string piece = "abc";
        pipe.Push(piece);
        std::string empty;
        pipe.Push(empty);  // nothing to hand over
    }
    EXPECT_EQ(sink.bytes, "abc");
}

}  // namespace
