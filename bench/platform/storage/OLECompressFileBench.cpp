// Our gzip layer at level 3 (through the compressed stream of a storage, fed in the 16 KB pieces
// the object-stream adapter writes) against zlib's one-call compress2 and uncompress of the same
// bytes. One run each: the interesting figure is the ratio of the two times.
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVStorage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <zlib.h>

namespace {

// Times packing and unpacking of one generated 100 MiB buffer, which every benchmark takes from
// StreamData() before its timed loop. The write benchmark leaves its stream in a static storage,
// and the read benchmark opens that same stream, so the two depend on each other. The zlib pair
// keeps its buffers to itself. Reading back is checked by status and total length, not by
// comparing the bytes.
constexpr size_t kSize = size_t{100} << 20;
constexpr size_t kPiece = 16384;

// Object-stream-like content: class tags, rising ids, grid coordinates as doubles, colours,
// level names and now and then a text, as a part's object store writes them.
const std::vector<uint8_t>& StreamData() {
    static const std::vector<uint8_t> data = [] {
        // A fixed seed with plain remainders, rather than library distributions, gives the same
        // sequence of values with any standard library.
        std::mt19937 gen(20261212);
        std::vector<uint8_t> v;
        // The last record starts below kSize and may run past it. The longest takes 1 + 11 + 4 +
        // 120 + 4 + 8 + 27 = 175 bytes, so 256 spare bytes avoid a reallocation.
        v.reserve(kSize + 256);
        const char* classes[] = {"ZVLine", "ZVArc", "ZVCircle", "ZVPolyline", "ZVText", "ZVDimension"};
        const char* levels[] = {"Outline", "Hidden", "Centre", "Dims", "Notes"};
        uint32_t id = 1;
        auto put = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            v.insert(v.end(), b, b + n);
        };
        while (v.size() < kSize) {
            const char* cls = classes[gen() % 6];
            uint8_t len = static_cast<uint8_t>(std::strlen(cls));
            // The class name is written after a one-byte length and without a terminator.
            put(&len, 1);
            put(cls, len);
            put(&id, 4);
            ++id;
            int points = 2 + static_cast<int>(gen() % 4);
            for (int i = 0; i < points * 3; ++i) {
                // The cast to int must come before the subtraction, which would wrap around in
                // unsigned arithmetic. Values run from -1250 to 1249.875 in steps of 1/8, which a
                // double holds exactly.
                double c = static_cast<double>(static_cast<int>(gen() % 20000) - 10000) * 0.125;
                put(&c, 8);
            }
            uint32_t colour = gen() % 16;
            put(&colour, 4);
            const char* level = levels[gen() % 5];
            // Unlike the class name, the level name carries its terminating zero.
            put(level, std::strlen(level) + 1);
            if (gen() % 10 == 0) {
                char text[32];
                // 8 to 27 letters, within the 32-byte buffer; written without length or
                // terminator.
                int n = 8 + static_cast<int>(gen() % 20);
                for (int i = 0; i < n; ++i) text[i] = static_cast<char>('a' + gen() % 26);
                put(text, static_cast<size_t>(n));
            }
        }
        // Cuts the last record short so that the size is exactly kSize.
        v.resize(kSize);
        return v;
    }();
    return data;
}

ZVStorage& CompressedStorage() {
    // Static, so the stream written by one benchmark is still there for another.
    static ZVStorage storage;
    return storage;
}

void BM_OurGzipWrite(benchmark::State& state) {
    const auto& data = StreamData();
    for (auto _ : state) {
        OLECompressFile f;
        if (!f.CreateStream(CompressedStorage(), "Database", true).ok()) state.SkipWithError("create failed");
        for (size_t at = 0; at < data.size(); at += kPiece) {
            // The minimum keeps a shorter last piece within the data; at the present sizes there
            // are exactly 6400 full pieces.
            if (!f.Write(data.data() + at, std::min(kPiece, data.size() - at)).ok())
                state.SkipWithError("write failed");
        }
        // Timed as well, since compress2 too returns only when its output is finished.
        if (!f.Close().ok()) state.SkipWithError("close failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["compressed_MB"] =
        static_cast<double>(CompressedStorage().FindStream("Database")->bytes.size()) / (1 << 20);
}

void BM_ZlibCompress(benchmark::State& state) {
    const auto& data = StreamData();
    std::vector<uint8_t> out(compressBound(data.size()));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 reads the capacity from size and writes the packed length back, so the full
        // capacity must be restored before each run.
        size = out.size();
        if (compress2(out.data(), &size, data.data(), data.size(), 3) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["compressed_MB"] = static_cast<double>(size) / (1 << 20);
}

void BM_OurGzipRead(benchmark::State& state) {
    const auto& data = StreamData();
    // Lets the benchmark report an error instead of failing when a filter selects it without the
    // write.
    if (!CompressedStorage().FindStream("Database")) {
        state.SkipWithError("run after BM_OurGzipWrite");
        return;
    }
    std::vector<uint8_t> piece(kPiece);
    for (auto _ : state) {
        OLECompressFile f;
        if (!f.OpenStream(CompressedStorage(), "Database", ZVStreamFile::Mode::Read, true).ok()) {
            state.SkipWithError("open failed");
        }
        size_t total = 0;
        for (;;) {
            auto got = f.Read(piece.data(), piece.size());
            if (!got.ok()) state.SkipWithError("read failed");
            // Zero bytes mark the end. SkipWithError only records the failure, so an error needs
            // this exit too.
            if (!got.ok() || got.value() == 0) break;
            total += got.value();
        }
        if (total != data.size()) state.SkipWithError("wrong length");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ZlibUncompress(benchmark::State& state) {
    const auto& data = StreamData();
    std::vector<uint8_t> packed(compressBound(data.size()));
    uLongf packedSize = packed.size();
    // Packs its own input before the timing, so it needs no other benchmark to have run.
    compress2(packed.data(), &packedSize, data.data(), data.size(), 3);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        // Here too the size is capacity on entry and length on return.
        uLongf size = out.size();
        if (uncompress(out.data(), &size, packed.data(), packedSize) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

}  // namespace

// Benchmarks run in the order registered by default, so the write must stay above the read.
BENCHMARK(BM_OurGzipWrite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurGzipRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Iterations(1)->Unit(benchmark::kMillisecond);
