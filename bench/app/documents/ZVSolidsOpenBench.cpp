// A part of 200 solids (boxes with every edge filleted), saved. Timed in one run:
//   - opening it with late loading on (open_late_ms) against opening the same file with the part's
//     "Solids" storage taken out (open_bare_ms): ratio open_late_over_bare, to stay at most 1.1;
//   - then loading every body (our header, the kernel's binary block, the attribute table and the
//     rebind of the IDs, no faceting: load_all_ms) against the kernel's BinTools::Read of the same 200
//     blocks from memory (bintools_ms): ratio load_over_bintools, to stay at most 1.3.
// Checked: every face and edge entity of every solid is found again. Each figure is the median of the
// iterations.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/solids/ZVPartSolids.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"
#include "services/ZVSolidsSettings.h"

#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BinTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int kSolids = 200;

ZVModellerShape FilletedBox(double x, double y) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 10, 8, 6).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    for (TopExp_Explorer e(box, TopAbs_EDGE); e.More(); e.Next()) fillet.Add(1.0, TopoDS::Edge(e.Current()));
    return ZVModellerShapeAccess::Wrap(fillet.Shape());
}

// The kernel's block of one of our body streams: after the magic, the version and the header section.
// Empty for anything else.
std::string KernelBlock(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "ZVBODY", 6) != 0) return {};
    // Sections are prefixed with their length, 8 bytes little-endian.
    const auto u64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
        return v;
    };
    std::size_t at = 8 + 4;
    at += 8 + u64(at);
    if (at + 8 > bytes.size()) return {};
    const std::uint64_t size = u64(at);
    if (at + 8 + size > bytes.size()) return {};
    at += 8;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
}

struct Files {
    ZVHeadlessHost host;
    std::filesystem::path dir;
    std::string with, bare;
    std::vector<std::uint32_t> ids;
    std::vector<std::string> blocks;

    Files() {
        dir = std::filesystem::temp_directory_path() /
              ("zv_solidsbench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        with = (dir / "solids.zvd").string();
        bare = (dir / "bare.zvd").string();
        {
            const ZVSolidsSettingsOverride noFacets(&ZVSolidsCfgVars::bAlwaysFacet, 0);
            auto file = ZVDesignFileDoc::OnNewDocument();
            ZVPartDoc* part = file->OnOpenPart("Solids", ZVDesignFileDoc::OpenOrCreate).value();
            (void)part->GetActiveLevel(true);
            for (int i = 0; i < kSolids; ++i)
                if (ZVSolid* solid = part->InsertBody(FilletedBox(20.0 * (i % 20), 20.0 * (i / 20))))
                    ids.push_back(solid->GetID());
            (void)file->SaveAs(with);
        }
        auto file = ZVDesignFileDoc::OnOpenDocument(with, true).value();
        {
            // The part's streams as it read them (late loading: none is read into a body).
            const ZVSolidsSettingsOverride late(&ZVSolidsCfgVars::bLateLoading, 1);
            ZVPartDoc* part = file->OnOpenPart("Solids").value();
            for (const auto& [id, bytes] : part->GetSolids().StoredStreams()) {
                std::string block = KernelBlock(std::vector<unsigned char>(bytes.begin(), bytes.end()));
                if (block.empty())
                    std::fprintf(stderr, "Sol%u: %zu bytes, not a body stream\n", id, bytes.size());
                else
                    blocks.push_back(std::move(block));
            }
        }
        (void)file->File().Root().FindStorage("Solids")->Remove("Solids");
        (void)file->SaveAs(bare);
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_OpenAndLoad200Solids(benchmark::State& state) {
    Files files;
    if (files.ids.size() != static_cast<std::size_t>(kSolids) || files.blocks.size() != files.ids.size()) {
        state.SkipWithError("the part was not made");
        return;
    }
    const ZVSolidsSettingsOverride late(&ZVSolidsCfgVars::bLateLoading, 1);
    const ZVSolidsSettingsOverride noFacets(&ZVSolidsCfgVars::bAlwaysFacet, 0);
    // Each time of every iteration; the counters give the medians, so that one run disturbed by the
    // machine's other work does not decide a ratio.
    std::vector<double> bares, lates, loads, binTools;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    int missingTotal = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto bare = ZVDesignFileDoc::OnOpenDocument(files.bare, false).value();
        (void)bare->OnOpenPart("Solids");
        const double bareMs = Ms(t0);
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();

        t0 = Clock::now();
        auto file = ZVDesignFileDoc::OnOpenDocument(files.with, false).value();
        ZVPartDoc* part = file->OnOpenPart("Solids").value();
        const double lateMs = Ms(t0);

        t0 = Clock::now();
        const int failed = part->GetSolids().LoadAllSolids();
        const double loadMs = Ms(t0);

        t0 = Clock::now();
        for (const std::string& block : files.blocks) {
            std::istringstream in(block, std::ios::binary);
            TopoDS_Shape shape;
            BinTools::Read(shape, in);
            benchmark::DoNotOptimize(shape);
        }
        const double binToolsMs = Ms(t0);

        state.PauseTiming();
        int missing = failed;
        for (std::uint32_t id : files.ids) {
            const ZVSolid* solid = ZVSolid::downcast(part->GetDatabase()->entity_lookup(id));
            if (!solid || !solid->WasLoaded()) {
                ++missing;
                continue;
            }
            for (ZVSolidFace* f : solid->GetFaces())
                if (solid->GetSolidFace(f->GetFace()) != f) ++missing;
            for (ZVEntity* e : solid->GetEdgeEntities())
                if (!solid->GetEdge(e) || solid->GetEntity(*solid->GetEdge(e)) != e) ++missing;
        }
        bares.push_back(bareMs), lates.push_back(lateMs), loads.push_back(loadMs), binTools.push_back(binToolsMs);
        missingTotal += missing;
        file.reset();
        state.ResumeTiming();
    }
    state.counters["open_bare_ms"] = median(bares);
    state.counters["open_late_ms"] = median(lates);
    state.counters["open_late_over_bare"] = median(lates) / median(bares);
    state.counters["load_all_ms"] = median(loads);
    state.counters["bintools_ms"] = median(binTools);
    state.counters["load_over_bintools"] = median(loads) / median(binTools);
    state.counters["missing_ids"] = missingTotal;
    if (missingTotal != 0) state.SkipWithError("an ID was not found again");
}
BENCHMARK(BM_OpenAndLoad200Solids)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
