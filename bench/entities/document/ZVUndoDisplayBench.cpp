// Undo and redo of 100,000 lines added in one step on 100 levels, in a part whose display is built
// (as when a view shows it) and in one without a display (no view), side by side in one run. Undo
// takes the lines away, redo brings them back, and so does undoing their deletion: each revived line
// is drawn again where a display exists, and costs no graphics work where none does.
// Checked on both sides: after each redo every line is back on its level, drawn where the part has a
// display and not drawn where it has none.
// Counters per side (shown_ and bare_): undo_ms, redo_ms, undelete_ms (undoing the deletion of all
// the lines), and placements (display placements asked of the graphics tree in one redo); and for
// the shown part build_ms, the whole display of the same part built afresh (as when a view opens),
// with redo_to_build, the redo over that build.
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100'000;
constexpr int kLevels = 100;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Part {
    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::vector<ZVLevel*> levels;
    std::vector<ZVLine*> lines;

    explicit Part(bool shown) {
        ZVStore& store = doc->GetGDoc();
        for (int n = 1; n <= kLevels; ++n) {
            levels.push_back(
                store.create<ZVLevel>(nullptr, ("L" + std::to_string(n)).c_str(), n, true, true, true));
            doc->GetDatabase()->AddLevel(levels.back());
        }
        if (shown) {
            model = std::make_unique<HBaseModel>();
            doc->SetDisplayModel(model.get());
            ZVOpenSegment open(model->GetModelKey());
            doc->GetDatabase()->AddToHDB(false);
        }
        doc->NoteState();
        doc->PurgeUndo(true);
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
        {
            zv_experiment ex(doc.get());
            for (int i = 0; i < kLines; ++i) {
                const ZVCoord a(coord(random), coord(random), 0), b(coord(random), coord(random), 0);
                lines.push_back(store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
                levels[static_cast<std::size_t>(i % kLevels)]->add_entity(lines.back());
            }
            ex.accept();
        }
        doc->NoteState();
    }
    ~Part() {
        if (model) {
            doc->GetDatabase()->RemoveFromHDB(false);
            doc->SetDisplayModel(nullptr);
        }
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // Every line on its level, drawn exactly where the part has a display.
    bool Whole() const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ZVLine* line = lines[i];
            if (line->is_ghost() || line->Parent() != levels[i % kLevels]) return false;
            if ((line->GetEitherKey(false) != 0) != (model != nullptr)) return false;
        }
        return true;
    }
};

struct Side {
    double undo = 0, redo = 0, undelete = 0, build = 0;
    std::uint64_t placements = 0;
};

bool RunSide(bool shown, Side& side) {
    Part part(shown);
    auto t0 = Clock::now();
    if (!part.doc->Undo()) return false;
    side.undo += Seconds(t0);
    const std::uint64_t before = ZVBase::DisplayPlacements();
    t0 = Clock::now();
    if (!part.doc->Redo()) return false;
    side.redo += Seconds(t0);
    side.placements = ZVBase::DisplayPlacements() - before;
    if (!part.Whole()) return false;
    {
        zv_experiment ex(part.doc.get());
        for (ZVLevel* l : part.levels) l->entity_list_clear();
        ex.accept();
    }
    part.doc->NoteState();
    t0 = Clock::now();
    if (!part.doc->Undo()) return false;
    side.undelete += Seconds(t0);
    if (!part.Whole()) return false;
    if (shown) {
        part.doc->GetDatabase()->RemoveFromHDB(false);
        ZVOpenSegment open(part.model->GetModelKey());
        t0 = Clock::now();
        part.doc->GetDatabase()->AddToHDB(false);
        side.build += Seconds(t0);
    }
    return part.Whole();
}

void BM_UndoRedoOfAddedLines(benchmark::State& state) {
    ZVDisplayDB::Reset();
    ZVGraphicsStartup::InitHoops();
    Side shown, bare;
    bool shownFirst = true;
    for (auto _ : state) {
        for (const bool first : {shownFirst, !shownFirst}) {
            if (!RunSide(first, first ? shown : bare)) {
                state.SkipWithError(first ? "the shown part lost a line" : "the bare part lost a line");
                return;
            }
        }
        shownFirst = !shownFirst;
    }
    const double n = static_cast<double>(state.iterations());
    for (const auto& [name, side] : {std::pair<const char*, const Side&>{"shown_", shown}, {"bare_", bare}}) {
        state.counters[std::string(name) + "undo_ms"] = side.undo * 1e3 / n;
        state.counters[std::string(name) + "redo_ms"] = side.redo * 1e3 / n;
        state.counters[std::string(name) + "undelete_ms"] = side.undelete * 1e3 / n;
        state.counters[std::string(name) + "placements"] = static_cast<double>(side.placements);
    }
    state.counters["shown_build_ms"] = shown.build * 1e3 / n;
    state.counters["shown_redo_to_build"] = shown.redo / shown.build;
}

}  // namespace

BENCHMARK(BM_UndoRedoOfAddedLines)->Unit(benchmark::kMillisecond)->Iterations(2);
