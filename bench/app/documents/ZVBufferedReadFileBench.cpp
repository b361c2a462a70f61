// Many small reads, as the part readers do them: 4-byte reads through the 16 KB read-ahead buffer
// against the same reads straight from the file (one system call each). Same file, same pattern.
#include "app/documents/ZVBufferedReadFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kFileSize = 4 << 20;  // 4 MB
constexpr std::size_t kPiece = 4;

// The file is made on first use and loses its name at once: it is opened through the descriptor
// that keeps it, so nothing is left behind however the program ends (a kill or an abort included).
struct ScratchFile {
    int fd = -1;
    std::string path;
    ScratchFile() {
        std::string pattern = "/tmp/zvbenchXXXXXX";
        fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::unlink(pattern.c_str());
        path = "/proc/self/fd/" + std::to_string(fd);
        std::string block(65536, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 31);
        for (std::size_t written = 0; written < kFileSize; written += block.size())
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
    }
    ~ScratchFile() { ::close(fd); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};

const std::string& TestFile() {
    static const ScratchFile file;
    return file.path;
}

void BM_BufferedSmallReads(benchmark::State& state) {
    for (auto _ : state) {
        ZVBufferedReadFile file;
        if (!file.Open(TestFile())) state.SkipWithError("open");
        unsigned char piece[kPiece];
        unsigned sum = 0;
        while (file.Read(piece, kPiece)) sum += piece[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}
BENCHMARK(BM_BufferedSmallReads)->Unit(benchmark::kMillisecond);

void BM_ReferenceUnbufferedSmallReads(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = ::open(TestFile().c_str(), O_RDONLY);
        unsigned char piece[kPiece];
        unsigned sum = 0;
        while (::read(fd, piece, kPiece) == ssize_t(kPiece)) sum += piece[0];
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileSize));
}
BENCHMARK(BM_ReferenceUnbufferedSmallReads)->Unit(benchmark::kMillisecond);

}  // namespace
