// RunXForm against the entity operations it drives, on lines spread over 100 levels:
//  - a move by (1, 0, 0) and its undo, against XFormMove of every line in one transaction and its
//    undo (target: at most 1.2x each);
//  - one copy, against XFormCopyJoin plus AddNewEntity of every line in one transaction (target: at
//    most 1.3x).
// Both sides must leave the same lines in the same places. Counters: move_ratio, undo_ratio,
// copy_ratio, and each side's ns per line. Both sides alternate which goes first.
#include "app/commands/ZVDBController.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "xform/ZVXFormDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// MakePart numbers its levels from 1 to this value and deals the lines out in turn, so 1,000,000
// lines put 10,000 on each level.
constexpr int kLevels = 100;

// The controller and the raw line pointers refer to doc, which is declared first and so destroyed
// last. The vector does not delete its lines.
struct Part {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::vector<ZVEntity*> lines;
    ZVDBController controller;
};

// Two calls with the same n give the same geometry in the same order, which the comparisons
// between two parts rely on. n must be at least 1, because LastEnd reads the last line.
std::unique_ptr<Part> MakePart(std::int64_t n) {
    auto part = std::make_unique<Part>();
    ZVPartDoc& doc = *part->doc;
    std::vector<ZVLevel*> levels;
    for (int i = 1; i <= kLevels; ++i) {
        ZVLevel* level = doc.GetGDoc().create<ZVLevel>(nullptr, "Level", i, true, true, true);
        doc.GetDatabase()->AddLevel(level);
        levels.push_back(level);
    }
    (void)doc.SetActiveLevel(levels.front(), nullptr);
    for (std::int64_t i = 0; i < n; ++i) {
        const double k = static_cast<double>(i);
        ZVLine* line =
            doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(k * 0.001, (i % 997) * 0.01, 0),
                                         ZVCoord(k * 0.001 + 1, (i % 997) * 0.01 + 0.5, 0));
        levels[static_cast<std::size_t>(i % kLevels)]->add_entity(line);
        part->lines.push_back(line);
    }
    // Purging after the last line is added keeps the building of the part out of the undo steps
    // that the benchmarks take back.
    doc.PurgeUndo(true);
    part->controller.SetPartDoc(part->doc.get());
    return part;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both sides call this inside their timed stretch, so they apply equal matrices and both pay for
// building one.
ZVMatrix Shift() {
    ZVMatrix m;
    m.Translate(ZVCoord(1, 0, 0));
    return m;
}

// The unchecked cast holds because MakePart stores nothing but ZVLine objects in lines. The last
// line stands for the whole part in the comparisons.
ZVCoord LastEnd(const Part& part) {
    return static_cast<const ZVLine*>(part.lines.back())->GetWorldEnd();
}

// Each side works on its own part and undoes its move before the next iteration, so the moves do
// not add up. The four times are sums over the iterations.
void BM_MoveAndUndoAgainstXFormMove(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto driven = MakePart(n), plain = MakePart(n);
    double driver = 0, direct = 0, driverUndo = 0, directUndo = 0;
    bool driverFirst = true;
    for (auto _ : state) {
        auto runDriver = [&] {
            // The driver gets a fresh list for each run, copied before the clock starts, so the
            // copying is not charged to it.
            std::vector<ZVEntity*> selection = driven->lines;
            auto t0 = std::chrono::steady_clock::now();
            (void)ZVXFormDriver::RunXForm(driven->controller, ZVS::MoveCmd, ZVS::Rigid, selection, {Shift()},
                                          0, nullptr);
            driver += Seconds(t0);
            // The position has to be read before the undo puts the line back. The clock restarts
            // afterwards, so the reading is in neither time.
            const ZVCoord moved = LastEnd(*driven);
            t0 = std::chrono::steady_clock::now();
            (void)driven->doc->Undo();
            driverUndo += Seconds(t0);
            return moved;
        };
        auto runDirect = [&] {
            auto t0 = std::chrono::steady_clock::now();
            {
                // The inner block ends the life of step before the clock is read, so the work of
                // its destructor counts in the direct time.
                zv_experiment step(plain->doc.get());
                const ZVMatrix m = Shift();
                for (ZVEntity* e : plain->lines) (void)e->XFormMove(m, ZVS::Rigid);
                step.note_state();
            }
            direct += Seconds(t0);
            const ZVCoord moved = LastEnd(*plain);
            t0 = std::chrono::steady_clock::now();
            (void)plain->doc->Undo();
            directUndo += Seconds(t0);
            return moved;
        };
        ZVCoord a, b;
        if (driverFirst) {
            a = runDriver();
            b = runDirect();
        } else {
            b = runDirect();
            a = runDriver();
        }
        driverFirst = !driverFirst;
        // The first test compares the last line after the moves, the second after both undos. The
        // tolerance of 1e-12 leaves room for rounding.
        if ((a - b).Magnitude() > 1e-12 || (LastEnd(*driven) - LastEnd(*plain)).Magnitude() > 1e-12)
            state.SkipWithError("the two sides moved the lines differently");
    }
    const double lines = static_cast<double>(state.iterations()) * static_cast<double>(n);
    // The ratios need no division by the line count, as both sides handled the same number of
    // lines. With 2 iterations of 1,000,000 lines, 0.4 s in total would show as 200 ns per line.
    state.counters["move_ratio"] = driver / direct;
    state.counters["undo_ratio"] = driverUndo / directUndo;
    state.counters["driver_ns_per_line"] = driver * 1e9 / lines;
    state.counters["direct_ns_per_line"] = direct * 1e9 / lines;
}

// Only the making of the copies is timed. Each side's undo runs after its clock is read and clears
// the way for the next iteration; the check compares the numbers of copies.
void BM_CopyAgainstXFormCopyJoin(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    auto driven = MakePart(n), plain = MakePart(n);
    double driver = 0, direct = 0;
    bool driverFirst = true;
    for (auto _ : state) {
        std::size_t madeByDriver = 0, madeDirectly = 0;
        auto runDriver = [&] {
            std::vector<ZVEntity*> selection = driven->lines, made;
            const auto t0 = std::chrono::steady_clock::now();
            (void)ZVXFormDriver::RunXForm(driven->controller, ZVS::CopyCmd, ZVS::Rigid, selection, {Shift()},
                                          0, nullptr, &made);
            driver += Seconds(t0);
            madeByDriver = made.size();
            (void)driven->doc->Undo();
        };
        auto runDirect = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            {
                zv_experiment step(plain->doc.get());
                const ZVMatrix m = Shift();
                // One map serves all AddNewEntity calls of a run, and the next run starts with an
                // empty one.
                ZVDBController::SubGroupMap subGroups;
                for (ZVEntity* e : plain->lines) {
                    ZVEntity* copy = nullptr;
                    // A copy is entered and counted only when the call returns 0 and also hands
                    // back an entity.
                    if (e->XFormCopyJoin(m, ZVS::Rigid, copy, nullptr, nullptr) == 0 && copy) {
                        plain->controller.AddNewEntity(copy, true, true, 0, nullptr, &subGroups);
                        ++madeDirectly;
                    }
                }
                step.note_state();
            }
            direct += Seconds(t0);
            (void)plain->doc->Undo();
        };
        if (driverFirst) {
            runDriver();
            runDirect();
        } else {
            runDirect();
            runDriver();
        }
        driverFirst = !driverFirst;
        if (madeByDriver != madeDirectly)
            state.SkipWithError("the two sides made different numbers of copies");
    }
    const double lines = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["copy_ratio"] = driver / direct;
    state.counters["driver_ns_per_line"] = driver * 1e9 / lines;
    state.counters["direct_ns_per_line"] = direct * 1e9 / lines;
}

}  // namespace

// The count of 2 is even, so each side goes first once and neither gains from always running on a
// warmed-up machine.
BENCHMARK(BM_MoveAndUndoAgainstXFormMove)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyAgainstXFormCopyJoin)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);
