// Part references against plain opens, both in the same run. Load: a part with 100 references to
// 100 design files of 10,000 lines each, opened with its references loaded, beside the same 100
// files opened one after another by the design-file reader; and a part with 100 references to one
// file beside one open of that file. Update: after one of the 100 files changed on disk, the
// reference update rereading it beside reading that file alone; and the update with nothing
// changed. Entity counts are checked equal on both sides; a mismatch stops the run. Closing is
// timed on neither side of the loads, and on both sides of the update (which replaces the file).
// Each load runs once untimed before it is timed: the first of them in a process would otherwise
// pay alone for the memory the process takes from the system, which the later ones reuse.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/startup/ZVHeadlessHost.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 100;
constexpr int kLines = 10'000;

std::size_t CountEntities(const ZVPartDoc* part) {
    const ZVDatabase* db = part ? part->GetDatabase() : nullptr;
    std::size_t n = 0;
    if (db)
        for (const ZVLevel* l : db->level_list().elements()) n += l->entity_list_size();
    return n;
}

void SaveLines(const std::string& path, int seed) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    ZVPartDoc* part = file->OnOpenPart("P", ZVDesignFileDoc::OpenOrCreate).value();
    ZVStore& store = part->GetGDoc(false);
    store.set_undo(false);
    auto* level = store.create<ZVLevel>(nullptr, "L", 1, true, true, true);
    part->GetDatabase()->AddLevel(level);
    std::mt19937_64 random(static_cast<std::uint64_t>(seed));
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    for (int i = 0; i < kLines; ++i)
        level->add_entity(store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(coord(random), coord(random), 0),
                                               ZVCoord(coord(random), coord(random), 0)));
    store.set_undo(true);
    store.commit();
    if (!file->SaveAs(path).ok()) std::abort();
}

// An assembly part "A" whose references show part "P" of each file given, in order.
void SaveAssembly(const std::string& path, const std::vector<std::string>& shown) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    ZVPartDoc* part = file->OnOpenPart("A", ZVDesignFileDoc::OpenOrCreate).value();
    ZVStore& store = part->GetGDoc(false);
    auto* level = store.create<ZVLevel>(nullptr, "L", 1, true, true, true);
    part->GetDatabase()->AddLevel(level);
    for (std::size_t i = 0; i < shown.size(); ++i)
        level->add_entity(store.create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(),
                                                  ZVPartRef::UserToInternalPath(shown[i] + "#P"),
                                                  "R" + std::to_string(i)));
    store.commit();
    if (!file->SaveAs(path).ok()) std::abort();
}

struct Files {
    ZVHeadlessHost host;
    std::filesystem::path dir;
    std::vector<std::string> parts;
    std::string many, one;

    Files() {
        dir = std::filesystem::temp_directory_path() / ("zv_refbench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        for (int i = 0; i < kFiles; ++i) {
            parts.push_back((dir / ("p" + std::to_string(i) + ".zvd")).string());
            SaveLines(parts.back(), i);
        }
        many = (dir / "many.zvd").string();
        SaveAssembly(many, parts);
        one = (dir / "one.zvd").string();
        SaveAssembly(one, std::vector<std::string>(kFiles, parts.front()));
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Files& Data() {
    static Files files;
    return files;
}

// The assembly opened with its references loaded: the lines they show, counted through them.
std::size_t OpenAssembly(ZVDFDocTemplate& docs, const std::string& path) {
    ZVPartDoc* a = docs.OpenDesignFile(path, {}, false).value()->OnOpenPart("A").value();
    std::size_t n = 0;
    for (ZVEntity* e = a->GetDatabase()->GetNextEntity(nullptr); e; e = a->GetDatabase()->GetNextEntity(e))
        if (auto* ref = dynamic_cast<ZVPartRef*>(e)) n += CountEntities(ref->GetPartRefDoc());
    return n;
}

// The design file stays open in `open` when given, so that its closing is timed on neither side.
std::size_t OpenPlain(const std::string& path, std::vector<std::unique_ptr<ZVDesignFileDoc>>* open = nullptr) {
    auto file = ZVDesignFileDoc::OnOpenDocument(path, false).value();
    const std::size_t n = CountEntities(file->OnOpenPart("P").value());
    if (open) open->push_back(std::move(file));
    return n;
}

void BM_LoadHundredReferencesToHundredFiles(benchmark::State& state) {
    Files& f = Data();
    {
        ZVDFDocTemplate warm;
        (void)OpenAssembly(warm, f.many);
        warm.CloseAllDocuments();
    }
    for (auto _ : state) {
        ZVDFDocTemplate docs;
        const std::size_t n = OpenAssembly(docs, f.many);
        if (n != static_cast<std::size_t>(kFiles) * kLines) std::abort();
        state.PauseTiming();
        docs.CloseAllDocuments();
        state.ResumeTiming();
    }
}

void BM_OpenHundredFilesOneAfterAnother(benchmark::State& state) {
    Files& f = Data();
    {
        std::vector<std::unique_ptr<ZVDesignFileDoc>> warm;
        for (const std::string& p : f.parts) (void)OpenPlain(p, &warm);
    }
    for (auto _ : state) {
        std::size_t n = 0;
        std::vector<std::unique_ptr<ZVDesignFileDoc>> open;
        for (const std::string& p : f.parts) n += OpenPlain(p, &open);
        if (n != static_cast<std::size_t>(kFiles) * kLines) std::abort();
        state.PauseTiming();
        open.clear();
        state.ResumeTiming();
    }
}

void BM_LoadHundredReferencesToOneFile(benchmark::State& state) {
    Files& f = Data();
    {
        ZVDFDocTemplate warm;
        (void)OpenAssembly(warm, f.one);
        warm.CloseAllDocuments();
    }
    for (auto _ : state) {
        ZVDFDocTemplate docs;
        const std::size_t n = OpenAssembly(docs, f.one);
        // One hidden document shows through every reference.
        if (n != static_cast<std::size_t>(kFiles) * kLines || docs.GetDesignFiles().size() != 2) std::abort();
        state.PauseTiming();
        docs.CloseAllDocuments();
        state.ResumeTiming();
    }
}

void BM_OpenOneFile(benchmark::State& state) {
    Files& f = Data();
    {
        std::vector<std::unique_ptr<ZVDesignFileDoc>> warm;
        (void)OpenPlain(f.parts.front(), &warm);
    }
    for (auto _ : state) {
        std::vector<std::unique_ptr<ZVDesignFileDoc>> open;
        if (OpenPlain(f.parts.front(), &open) != static_cast<std::size_t>(kLines)) std::abort();
        state.PauseTiming();
        open.clear();
        state.ResumeTiming();
    }
}

void BM_UpdateAfterOneFileChanged(benchmark::State& state) {
    Files& f = Data();
    ZVDFDocTemplate docs;
    (void)OpenAssembly(docs, f.many);
    const std::string changed = f.parts[kFiles / 2];
    for (auto _ : state) {
        state.PauseTiming();
        SaveLines(changed + ".new", 1000);
        std::filesystem::rename(changed + ".new", changed);
        state.ResumeTiming();
        if (docs.UpdatePartRefs() != 1) std::abort();
    }
}

void BM_ReadTheChangedFileAlone(benchmark::State& state) {
    Files& f = Data();
    for (auto _ : state)
        if (OpenPlain(f.parts[kFiles / 2]) != static_cast<std::size_t>(kLines)) std::abort();
}

void BM_UpdateWithNothingChanged(benchmark::State& state) {
    Files& f = Data();
    ZVDFDocTemplate docs;
    (void)OpenAssembly(docs, f.many);
    for (auto _ : state)
        if (docs.UpdatePartRefs() != 0) std::abort();
}

}  // namespace

BENCHMARK(BM_LoadHundredReferencesToHundredFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenHundredFilesOneAfterAnother)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadHundredReferencesToOneFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenOneFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UpdateAfterOneFileChanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadTheChangedFileAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpdateWithNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(10);
