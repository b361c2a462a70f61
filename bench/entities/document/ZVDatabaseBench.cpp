// A part of N simple entities (the plain entity base) on 100 levels: add them all in one
// transaction, look each one up by ID (against std::map::find on the same IDs, in the same run),
// iterate by ID, delete them all and undo. Memory per entity with its ID-table entry is measured
// from the heap, with the level list's share (its tree node per entity) reported beside it.
// Counters: ratio_to_map (ID lookup time over map lookup time), bytes_per_entity,
// level_list_bytes_per_entity.
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVDatabaseIterator.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/zv_experiment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLevels = 100;

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Part {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::vector<ZVLevel*> levels;
    std::vector<std::uint32_t> ids;

    explicit Part(std::int64_t n, bool onLevels = true) {
        ZVStore& store = doc->GetGDoc();
        for (int i = 1; i <= kLevels; ++i) {
            levels.push_back(store.create<ZVLevel>(nullptr, "B", i, true, true, true));
            doc->GetDatabase()->AddLevel(levels.back());
        }
        doc->PurgeUndo(true);
        zv_experiment ex(doc.get());
        for (std::int64_t i = 0; i < n; ++i) {
            auto* e = store.create<ZVEntity>();
            if (onLevels) {
                levels[static_cast<std::size_t>(i % kLevels)]->add_entity(e);
            } else {
                e->SetID(static_cast<std::uint32_t>(doc->GetDatabase()->GetNewID()));
                doc->GetDatabase()->add_entity(e);
            }
        }
        ex.accept();
        doc->PurgeUndo(true);
        ids.reserve(static_cast<std::size_t>(n));
        for (ZVDatabaseIterator it(doc->GetDatabase()); it.valid(); ++it) ids.push_back(static_cast<std::uint32_t>(it.first()));
    }
};

void BM_AddInOneTransaction(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        Part part(state.range(0));
        const std::size_t withLevels = HeapInUse() - before;
        benchmark::DoNotOptimize(part.ids.data());
        state.PauseTiming();
        const std::size_t before2 = HeapInUse();
        {
            Part bare(state.range(0), false);
            const std::size_t withoutLevels = HeapInUse() - before2;
            const double n = static_cast<double>(state.range(0));
            state.counters["bytes_per_entity"] = static_cast<double>(withLevels) / n;
            state.counters["level_list_bytes_per_entity"] =
                (static_cast<double>(withLevels) - static_cast<double>(withoutLevels)) / n;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LookupById(benchmark::State& state) {
    Part part(state.range(0));
    std::map<std::uint32_t, ZVEntity*> reference;
    for (std::uint32_t id : part.ids) reference.emplace(id, part.doc->GetDatabase()->entity_lookup(id));
    std::vector<std::uint32_t> order = part.ids;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    const ZVDatabase* db = part.doc->GetDatabase();
    double ours = 0, theirs = 0;
    auto timeOurs = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::uint32_t id : order) benchmark::DoNotOptimize(db->entity_lookup(id));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    auto timeMap = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::uint32_t id : order) benchmark::DoNotOptimize(reference.find(id)->second);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    bool mapFirst = false;
    for (auto _ : state) {
        // Alternating which goes first keeps a warm cache from favouring either side.
        if (mapFirst) theirs += timeMap();
        ours += timeOurs();
        if (!mapFirst) theirs += timeMap();
        mapFirst = !mapFirst;
    }
    state.counters["ratio_to_map"] = ours / theirs;
    state.counters["ns_per_lookup"] = ours * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(order.size()));
    state.counters["map_ns_per_lookup"] = theirs * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(order.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IterateById(benchmark::State& state) {
    Part part(state.range(0));
    for (auto _ : state) {
        std::size_t count = 0;
        for (ZVDatabaseIterator it(part.doc->GetDatabase()); it.valid(); ++it) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DeleteAllAndUndo(benchmark::State& state) {
    Part part(state.range(0));
    for (auto _ : state) {
        {
            zv_experiment ex(part.doc.get());
            for (ZVLevel* l : part.levels) l->entity_list_clear();
            ex.accept();
        }
        part.doc->NoteState();
        if (!part.doc->Undo()) state.SkipWithError("nothing to undo");
        state.PauseTiming();
        if (part.doc->GetDatabase()->entity_lookup(part.ids.front()) == nullptr) state.SkipWithError("undo lost an entity");
        part.doc->PurgeUndo(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_AddInOneTransaction)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupById)->Arg(1000000)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IterateById)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllAndUndo)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
