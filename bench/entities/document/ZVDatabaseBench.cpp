// A part of N simple entities (the plain entity base) on 100 levels: add them all in one
// transaction (beside the store's creation of the same atoms alone, in a store of its own), look
// each one up by ID (against std::map::find and std::unordered_map::find on the same IDs, in the
// same run), iterate by ID, delete them all and undo (beside the add of the same part). Memory per
// entity with its ID-table entry and level node is measured from the heap, with the level list's
// share reported beside it.
// Counters: ratio_to_bare_atom (add over bare creation, both from opening the transaction to
// closing it), purge_ns, id_walk_ns and whole_part_ns (the rest of making the part, timed apart),
// page faults while timed, ratio_to_map and ratio_to_unordered_map (ID lookup over the reference
// lookups), ratio_to_add (delete all and undo over the add proper, with the delete, transaction
// close, step close and undo each timed beside it; ratio_to_whole_part over the whole making of
// the part, as it was measured before),
// bytes_per_entity (the benchmark's own list of IDs left out), level_list_bytes_per_entity.
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/detail/ZVGrowArray.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/g_experiment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <sys/resource.h>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kLevels = 100;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Bytes held by objects: the heap in use, less what the block pool holds free for reuse (blocks
// of a part destroyed earlier in the run would otherwise hide the cost of a new part's nodes),
// plus the large tables that have pages of their own.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - g_block_pool::free_bytes() + zv::detail::ZVGrowArrayMappedBytes();
}

struct Part {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::vector<ZVLevel*> levels;
    std::vector<std::uint32_t> ids;
    // The steps of making it, timed apart: the add proper (open the transaction, make and add
    // every entity, accept and close it), the purge of its undo record afterwards, and the
    // collection of every ID by iteration.
    double addSeconds = 0;
    double purgeSeconds = 0;
    double idWalkSeconds = 0;

    explicit Part(std::int64_t n, bool onLevels = true) {
        ZVStore& store = doc->GetGDoc();
        for (int i = 1; i <= kLevels; ++i) {
            levels.push_back(store.create<ZVLevel>(nullptr, "B", i, true, true, true));
            doc->GetDatabase()->AddLevel(levels.back());
        }
        doc->PurgeUndo(true);
        const auto t0 = Clock::now();
        {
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
        }
        addSeconds = Seconds(t0);
        const auto t1 = Clock::now();
        doc->PurgeUndo(true);
        purgeSeconds = Seconds(t1);
        const auto t2 = Clock::now();
        ids.reserve(static_cast<std::size_t>(n));
        for (ZVDatabaseIterator it(doc->GetDatabase()); it.valid(); ++it) ids.push_back(static_cast<std::uint32_t>(it.first()));
        idWalkSeconds = Seconds(t2);
    }
};

// Page faults the process has taken so far (minor ones: fresh memory touched for the first time).
long MinorFaults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Makes and drops a part of n entities before anything is timed, so that the add, the bare
// creation and the delete all draw on memory the process already holds (the block pool keeps its
// chunks): otherwise whichever runs first pays the first touch of every page and the ratios
// compare cold memory with warm.
void WarmMemory(std::int64_t n) {
    Part warm(n);
    benchmark::DoNotOptimize(warm.ids.data());
}

// The store's own part of an add: the same atoms made in one transaction in a store of their own,
// with nothing else done to them.
double BareAtomSeconds(std::int64_t n) {
    ZVStore store;
    const auto t0 = Clock::now();
    {
        g_experiment t(store);
        for (std::int64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(store.create<ZVEntity>());
        t.accept();
    }
    return Seconds(t0);
}

void BM_AddInOneTransaction(benchmark::State& state) {
    WarmMemory(state.range(0));
    double add = 0, whole = 0, purge = 0, walk = 0, bare = 0;
    long addFaults = 0, bareFaults = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        const long faults0 = MinorFaults();
        const auto t0 = Clock::now();
        Part part(state.range(0));
        whole += Seconds(t0);
        addFaults += MinorFaults() - faults0;
        add += part.addSeconds;
        purge += part.purgeSeconds;
        walk += part.idWalkSeconds;
        // The benchmark's own list of the part's IDs is no memory of the entities: left out.
        const std::size_t withLevels = HeapInUse() - before - part.ids.capacity() * sizeof(std::uint32_t);
        benchmark::DoNotOptimize(part.ids.data());
        state.PauseTiming();
        const std::size_t before2 = HeapInUse();
        {
            Part bare(state.range(0), false);
            const std::size_t withoutLevels = HeapInUse() - before2 - bare.ids.capacity() * sizeof(std::uint32_t);
            const double n = static_cast<double>(state.range(0));
            state.counters["bytes_per_entity"] = static_cast<double>(withLevels) / n;
            state.counters["level_list_bytes_per_entity"] =
                (static_cast<double>(withLevels) - static_cast<double>(withoutLevels)) / n;
        }
        const long faults1 = MinorFaults();
        bare += BareAtomSeconds(state.range(0));
        bareFaults += MinorFaults() - faults1;
        state.ResumeTiming();
    }
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(state.range(0));
    // The add proper beside the bare creation: both open a transaction, make (and add) the
    // entities and accept it.
    state.counters["ns_per_entity"] = add * 1e9 / count;
    state.counters["bare_atom_ns"] = bare * 1e9 / count;
    state.counters["ratio_to_bare_atom"] = add / bare;
    // The rest of making the part, apart: the purge of the add's undo record, the walk over every
    // ID, and the whole of it (levels, add, purge and walk) beside the bare creation.
    state.counters["purge_ns"] = purge * 1e9 / count;
    state.counters["id_walk_ns"] = walk * 1e9 / count;
    state.counters["whole_part_ns"] = whole * 1e9 / count;
    state.counters["whole_part_ratio_to_bare_atom"] = whole / bare;
    // Whether the warm-up did its work: first touches of fresh pages while timed.
    state.counters["page_faults_per_entity"] = static_cast<double>(addFaults) / count;
    state.counters["bare_page_faults_per_entity"] = static_cast<double>(bareFaults) / count;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LookupById(benchmark::State& state) {
    Part part(state.range(0));
    std::map<std::uint32_t, ZVEntity*> reference;
    std::unordered_map<std::uint32_t, ZVEntity*> hashed;
    hashed.reserve(part.ids.size());
    for (std::uint32_t id : part.ids) {
        ZVEntity* e = part.doc->GetDatabase()->entity_lookup(id);
        reference.emplace(id, e);
        hashed.emplace(id, e);
    }
    std::vector<std::uint32_t> order = part.ids;
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    const ZVDatabase* db = part.doc->GetDatabase();
    double ours = 0, map = 0, unordered = 0;
    auto timeOurs = [&] {
        const auto t0 = Clock::now();
        for (std::uint32_t id : order) benchmark::DoNotOptimize(db->entity_lookup(id));
        return Seconds(t0);
    };
    auto timeMap = [&] {
        const auto t0 = Clock::now();
        for (std::uint32_t id : order) benchmark::DoNotOptimize(reference.find(id)->second);
        return Seconds(t0);
    };
    auto timeUnordered = [&] {
        const auto t0 = Clock::now();
        for (std::uint32_t id : order) benchmark::DoNotOptimize(hashed.find(id)->second);
        return Seconds(t0);
    };
    bool referencesFirst = false;
    for (auto _ : state) {
        // Alternating which goes first keeps a warm cache from favouring either side.
        if (referencesFirst) {
            map += timeMap();
            unordered += timeUnordered();
        }
        ours += timeOurs();
        if (!referencesFirst) {
            unordered += timeUnordered();
            map += timeMap();
        }
        referencesFirst = !referencesFirst;
    }
    const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(order.size());
    state.counters["ratio_to_map"] = ours / map;
    state.counters["ratio_to_unordered_map"] = ours / unordered;
    state.counters["ns_per_lookup"] = ours * 1e9 / lookups;
    state.counters["map_ns_per_lookup"] = map * 1e9 / lookups;
    state.counters["unordered_map_ns_per_lookup"] = unordered * 1e9 / lookups;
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
    WarmMemory(state.range(0));
    double add = 0, whole = 0, removal = 0, clear = 0, accept = 0, note = 0, undo = 0;
    for (auto _ : state) {
        // The add of the same part, timed in the same run for the ratio: the add proper, over
        // the same scope as the add benchmark's, and the whole making of the part beside it.
        const auto t0 = Clock::now();
        Part part(state.range(0));
        whole += Seconds(t0);
        add += part.addSeconds;
        const auto t1 = Clock::now();
        {
            zv_experiment ex(part.doc.get());
            for (ZVLevel* l : part.levels) l->entity_list_clear();
            clear += Seconds(t1);
            const auto t2 = Clock::now();
            ex.accept();
            accept += Seconds(t2);
        }
        const auto t3 = Clock::now();
        part.doc->NoteState();
        note += Seconds(t3);
        const auto t4 = Clock::now();
        if (!part.doc->Undo()) state.SkipWithError("nothing to undo");
        undo += Seconds(t4);
        removal += Seconds(t1);
        state.PauseTiming();
        if (part.doc->GetDatabase()->entity_lookup(part.ids.front()) == nullptr) state.SkipWithError("undo lost an entity");
        part.doc->PurgeUndo(true);
        state.ResumeTiming();
    }
    state.counters["delete_undo_ms"] = removal * 1e3 / static_cast<double>(state.iterations());
    state.counters["add_ms"] = add * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio_to_add"] = removal / add;
    state.counters["whole_part_ms"] = whole * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio_to_whole_part"] = removal / whole;
    // Where the time of the removal goes, step by step.
    state.counters["clear_ms"] = clear * 1e3 / static_cast<double>(state.iterations());
    state.counters["accept_ms"] = accept * 1e3 / static_cast<double>(state.iterations());
    state.counters["note_state_ms"] = note * 1e3 / static_cast<double>(state.iterations());
    state.counters["undo_ms"] = undo * 1e3 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_AddInOneTransaction)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupById)->Arg(1000000)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IterateById)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllAndUndo)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
