// Saving and reopening a part of 1,000,000 lines on 100 levels, beside what zlib alone takes
// for the same object stream: deflate at level 3 for the save, inflate plus the store's read of
// the stream for the open. The store's write alone shows its share of the save. The part's own
// streams are measured two ways in the same run: the store's write finished before compression
// starts (as saves were made before), and the save as it is made now, with the compressor taking
// the stream while the store still writes it. The open is timed beside zlib inflating the part's
// stored "Database" stream alone (same bytes, same run, alternating); the previous document's
// tear-down is timed on its own, outside the open. The piped save's two sides are also timed apart.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/documents/ZVPartStorage.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;
constexpr int kLevels = 100;

struct BigFile {
    ZVHeadlessHost host;
    std::filesystem::path dir;
    std::string path;
    std::unique_ptr<ZVDesignFileDoc> file;
    std::string image;  // the part's object stream as the save writes it

    BigFile() {
        dir = std::filesystem::temp_directory_path() / ("zv_dfbench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        path = (dir / "big.zvd").string();
        file = ZVDesignFileDoc::OnNewDocument();
        ZVPartDoc* part = file->OnOpenPart("Big", ZVDesignFileDoc::OpenOrCreate).value();
        ZVStore& store = part->GetGDoc(false);
        store.set_undo(false);
        ZVDatabase* db = part->GetDatabase();
        std::vector<ZVLevel*> levels;
        for (int n = 1; n <= kLevels; ++n) {
            auto* level = store.create<ZVLevel>(nullptr, ("L" + std::to_string(n)).c_str(), n, true, true, true);
            db->AddLevel(level);
            levels.push_back(level);
        }
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
        for (int i = 0; i < kLines; ++i) {
            ZVEntityAttrib attrib;
            attrib.basic.colour = static_cast<unsigned char>(i % 16);
            levels[static_cast<size_t>(i % kLevels)]->add_entity(store.create<ZVLine>(
                nullptr, attrib, ZVCoord(coord(random), coord(random), coord(random)),
                ZVCoord(coord(random), coord(random), coord(random))));
        }
        store.set_undo(true);
        store.commit();
        image = store.write(ZVStore::default_encoding());
        if (!file->SaveAs(path).ok()) std::abort();
    }
    ~BigFile() {
        file.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

BigFile& Big() {
    static BigFile big;
    return big;
}

std::vector<uint8_t> Deflate3(const std::string& in) {
    std::vector<uint8_t> out(compressBound(in.size()));
    z_stream z{};
    deflateInit2(&z, 3, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void BM_SaveDesignFile(benchmark::State& state) {
    BigFile& big = Big();
    for (auto _ : state) {
        big.file->GetPart("Big")->SetModifiedFlag(true);
        if (!big.file->Save().ok()) state.SkipWithError("save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(big.path));
    state.counters["stream_bytes"] = static_cast<double>(big.image.size());
}

// The object store's own share of a save: writing the stream, before any compression.
void BM_StoreWrite(benchmark::State& state) {
    BigFile& big = Big();
    for (auto _ : state) benchmark::DoNotOptimize(big.file->GetPart("Big")->GetGDoc(false).write(ZVStore::default_encoding()));
}

// The part's streams, the store written whole and then compressed.
void BM_PartStreamsWriteThenCompress(benchmark::State& state) {
    BigFile& big = Big();
    ZVStore& store = big.file->GetPart("Big")->GetGDoc(false);
    for (auto _ : state) {
        ZVStorage part;
        const std::string image = store.write(ZVStore::default_encoding());
        OLECompressFile file;
        if (!file.CreateStream(part, "Database", true).ok() || !file.Write(image.data(), image.size()).ok() ||
            !file.Close().ok())
            state.SkipWithError("write failed");
    }
}

// The part's streams as a save writes them now.
void BM_PartStreamsPiped(benchmark::State& state) {
    BigFile& big = Big();
    ZVPartDoc& doc = *big.file->GetPart("Big");
    size_t stored = 0;
    for (auto _ : state) {
        ZVStorage part;
        if (!ZVPartStorage::Save(doc, part, big.path, nullptr).ok()) state.SkipWithError("save failed");
        stored = part.FindStream("Database")->bytes.size();
    }
    state.counters["database_bytes"] = static_cast<double>(stored);
}

// The two sides of the piped save apart, on the same part, to tell which one the save waits for:
// the store handing its stream over in the save's pieces (1 MB) to a sink that takes them at once,
// and the part's stream compressed from pieces of that size that are ready, into a stream with the
// room a save makes from the stream stored before. The piped save cannot take less than the
// slower of the two.
void BM_StoreWriteInPieces(benchmark::State& state) {
    BigFile& big = Big();
    ZVStore& store = big.file->GetPart("Big")->GetGDoc(false);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        store.write(
            ZVStore::default_encoding(),
            [&](std::string& piece) {
                bytes += piece.size();
                piece.clear();
            },
            std::size_t{1} << 20);
    }
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BM_CompressInPieces(benchmark::State& state) {
    BigFile& big = Big();
    const std::size_t stored = big.file->File().Root().FindStorage("Big")->FindStream("Database")->bytes.size();
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (auto _ : state) {
        ZVStorage part;
        OLECompressFile file;
        bool ok = file.CreateStream(part, "Database", true).ok();
        file.ReserveStored(stored + stored / 8);
        for (std::size_t at = 0; ok && at < big.image.size(); at += kPiece)
            ok = file.Write(big.image.data() + at, std::min(kPiece, big.image.size() - at)).ok();
        if (!ok || !file.Close().ok()) state.SkipWithError("write failed");
    }
}

void BM_ZlibDeflateLevel3(benchmark::State& state) {
    BigFile& big = Big();
    size_t size = 0;
    for (auto _ : state) size = Deflate3(big.image).size();
    state.counters["deflated_bytes"] = static_cast<double>(size);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Inflates a stored gzip stream (one member or several, as parallel deflate writes them) into
// `out`; the count of bytes made, or 0 on damaged data.
std::size_t InflateGzip(const std::vector<uint8_t>& in, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    for (;;) {
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            if (z.avail_in == 0) break;
            inflateReset(&z);  // the next member
            continue;
        }
        if (rc != Z_OK) {
            inflateEnd(&z);
            return 0;
        }
    }
    inflateEnd(&z);
    return out.size() - z.avail_out;
}

void BM_OpenPart(benchmark::State& state) {
    BigFile& big = Big();
    const std::string copy = (big.dir / "copy.zvd").string();
    if (!big.file->SaveCopy(copy).ok()) state.SkipWithError("copy failed");
    // The part's "Database" stream exactly as a save stores it.
    ZVStorage stored;
    if (!ZVPartStorage::Save(*big.file->GetPart("Big"), stored, big.path, nullptr).ok())
        state.SkipWithError("save failed");
    const std::vector<uint8_t> database = stored.FindStream("Database")->bytes;
    std::string inflated(big.image.size(), '\0');
    double open = 0, inflate = 0, teardown = 0;
    bool inflateFirst = false;
    auto timeInflate = [&] {
        const auto t0 = Clock::now();
        const std::size_t made = InflateGzip(database, inflated);
        inflate += Seconds(t0);
        if (made != big.image.size()) state.SkipWithError("inflate failed");
    };
    for (auto _ : state) {
        if (inflateFirst) {
            state.PauseTiming();
            timeInflate();
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        auto file = ZVDesignFileDoc::OnOpenDocument(copy, false);
        if (!file.ok() || !(*file)->OnOpenPart("Big").ok()) state.SkipWithError("open failed");
        open += Seconds(t0);
        state.PauseTiming();
        const auto t1 = Clock::now();
        if (file.ok()) file.value().reset();
        teardown += Seconds(t1);
        if (!inflateFirst) timeInflate();
        inflateFirst = !inflateFirst;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open * 1e3 / n;
    state.counters["inflate_ms"] = inflate * 1e3 / n;
    state.counters["ratio_to_inflate"] = open / inflate;
    state.counters["teardown_ms"] = teardown * 1e3 / n;
}

void BM_ZlibInflatePlusStoreRead(benchmark::State& state) {
    BigFile& big = Big();
    const std::vector<uint8_t> deflated = Deflate3(big.image);
    for (auto _ : state) {
        std::string out(big.image.size(), '\0');
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(deflated.data());
        z.avail_in = static_cast<uInt>(deflated.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_FINISH);
        inflateEnd(&z);
        ZVStore store;
        store.set_undo(false);
        auto atoms = store.read(out);
        if (!atoms.ok()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(atoms);
    }
}

}  // namespace

BENCHMARK(BM_SaveDesignFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartStreamsWriteThenCompress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PartStreamsPiped)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreWriteInPieces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompressInPieces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibDeflateLevel3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenPart)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibInflatePlusStoreRead)->Unit(benchmark::kMillisecond)->Iterations(3);
