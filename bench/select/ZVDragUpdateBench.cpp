// A drag move's SmartPosUpdate per mouse move, with a part of 1,000,000 lines loaded against the
// same with an empty part, side by side in one run. Each part holds the dragged line on its own
// level and is shown in a windowless view of 800 x 600 pixels; the big one also holds 1,000,000
// lines on 100 levels. The drag is the entity move's own animation (ZVEntityAnim): every update
// steps the animation to the cursor, moves the line by the step and redraws it, and the views are
// told to update. Both sides move through the same 64 cursor positions in turn, and after each
// batch the dragged line must stand at the last cursor position minus the base point on both.
// Counters: ratio (big over empty per move; the target is at most 1.2), big_us and empty_us per
// move. The sides alternate which goes first.
#include "app/startup/ZVHeadlessHost.h"
#include "bench/app/ZVBenchPartScene.h"
#include "core/ZVCoord.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVEntityAnim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;
constexpr int kLevels = 100;
constexpr int kWidth = 800, kHeight = 600;
constexpr int kMoves = 64;

struct Part : ZVBenchPartScene {
    ZVLine* dragged = nullptr;
    std::unique_ptr<ZVEntityAnim> anim;

    explicit Part(int lines) {
        ZVStore& store = OpenPart();
        ZVDatabase* db = doc->GetDatabase();
        auto* own = store.create<ZVLevel>(nullptr, "Drag", kLevels + 1, true, true, true);
        db->AddLevel(own);
        dragged = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 5, 0));
        own->add_entity(dragged);
        if (lines > 0) {
            std::vector<ZVLevel*> levels;
            for (int n = 1; n <= kLevels; ++n) {
                auto* level =
                    store.create<ZVLevel>(nullptr, ("L" + std::to_string(n)).c_str(), n, true, true, true);
                db->AddLevel(level);
                levels.push_back(level);
            }
            std::mt19937_64 random(7);
            std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
            for (int i = 0; i < lines; ++i) {
                const ZVCoord a(coord(random), coord(random), 0.0), b(coord(random), coord(random), 0.0);
                levels[static_cast<std::size_t>(i % kLevels)]->add_entity(
                    store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
            }
        }
        {
            ZVOpenSegment open(model->GetModelKey());
            db->AddToHDB(false);
        }
        OpenView(kWidth, kHeight);
        const HPoint target(0, 0, 0), position(0, 0, 100), field(2000, 1500, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
        ShowView();
        anim = std::make_unique<ZVEntityAnim>(dragged);
        anim->SetBasePt(ZVCoord(0, 0, 0));
        anim->SmartPosBegin(doc.get());
    }
    ~Part() {
        anim->SmartPosEnd();
        anim.reset();
        ClosePart();
    }
};

struct Parts {
    ZVHeadlessHost host;
    std::unique_ptr<Part> empty, big;
    std::vector<ZVCoord> cursor;
    Parts() {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        empty = std::make_unique<Part>(0);
        big = std::make_unique<Part>(kLines);
        for (int i = 0; i < kMoves; ++i) cursor.emplace_back(0.5 * i, 0.25 * (i % 7), 0.0);
    }
};

Parts& TheParts() {
    static Parts parts;
    return parts;
}

double Drag(Part& part, const std::vector<ZVCoord>& cursor) {
    const auto start = std::chrono::steady_clock::now();
    for (const ZVCoord& p : cursor) part.anim->SmartPosUpdate(EvMouseMove, p);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DragUpdateBigOverEmpty(benchmark::State& state) {
    Parts& parts = TheParts();
    double big = 0.0, empty = 0.0;
    std::int64_t batches = 0;
    for (auto _ : state) {
        if (batches % 2 == 0) {
            empty += Drag(*parts.empty, parts.cursor);
            big += Drag(*parts.big, parts.cursor);
        } else {
            big += Drag(*parts.big, parts.cursor);
            empty += Drag(*parts.empty, parts.cursor);
        }
        ++batches;
        // The line follows the cursor: its start stands where the last cursor position is.
        for (Part* p : {parts.empty.get(), parts.big.get()}) {
            if ((p->dragged->GetWorldStart() - parts.cursor.back()).Magnitude() > 1e-9) {
                state.SkipWithError("the dragged line did not follow the cursor");
                return;
            }
        }
    }
    const double moves = static_cast<double>(batches) * kMoves;
    state.counters["big_us"] = big / moves * 1e6;
    state.counters["empty_us"] = empty / moves * 1e6;
    state.counters["ratio"] = empty > 0 ? big / empty : 0.0;
}
BENCHMARK(BM_DragUpdateBigOverEmpty)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
