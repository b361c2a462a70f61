// The smart cursor over a part of 1,000,000 lines, side by side in one run with the graphics
// layer's bare point pick:
// - Evaluate: the smart cursor at 1,000 cursor positions of a view, in position mode with every
//   snap on (point, end, centre, midpoint, quadrant, both crossings): the pick with its options,
//   turning the hits into entities, the resolver and the masks, the snap points of at most ten
//   candidates and their crossings, the choice, highlight, markers and last position;
// - the bare pick: ZVGraphicsDB::Pick on the view's driver segment at the same window positions
//   with the same proximity and the same selectability, nothing more.
// The lines are short and scattered over 2000 x 2000 units; the 800 x 600 view shows 100 x 75
// units of them, so that a pick meets a few lines. Both sides are checked at every position: the
// smart cursor finds nothing where the bare pick hits nothing, and the entity it snaps to is one
// the bare pick hit; and both must have hit at a good share of the positions.
// Counters: ratio (Evaluate time over bare pick time; the target is at most 2), evaluate_us and
// pick_us per position, snapped (positions where the smart cursor chose a snap) and hit (positions
// where the bare pick hit something). The sides alternate which goes first.
#include "bench/select/ZVBigLinePart.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/views/ZVPartViewCore.h"
#include "app/views/ZVScreenMetrics.h"
#include "core/ZVCoord.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVPick.h"
#include "select/ZVSmartCur.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int kLevels = 100;
constexpr int kPositions = 1000;
constexpr int kWidth = 800, kHeight = 600;
constexpr double kFieldWidth = 100.0, kFieldHeight = 75.0;

struct BigPart : ZVBigLinePart {
    std::vector<ZVCoord> cursors;  // world points in the view
    std::vector<ZVCoord> windows;  // the same in window coordinates

    BigPart()
        : ZVBigLinePart(kLevels, kWidth, kHeight, ZVCoord(200, -300, 0), kFieldWidth, kFieldHeight, [this] {
              doc->SetSCMarkerKeys(MarkerSegment("marker"), MarkerSegment("marker2d"));
          }) {
        std::uniform_real_distribution<double> x(-0.95, 0.95), y(-0.95, 0.95);
        for (int i = 0; i < kPositions; ++i) {
            ZVCoord w(x(random), y(random), 0.0);
            ZVCoord p = w;
            view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, p);
            cursors.push_back(p);
            // The window point of the world point, as the smart cursor finds it.
            view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, p);
            windows.push_back(p);
        }
        // The first pick builds the graphics layer's pick index over the million lines (once per
        // part, about two seconds); neither side is charged for it.
        ZVCoord world = cursors[0];
        frame.Core().SetLastWorldCoord(view.get(), world);
        ZVSmartCur(ZVSmartCur::Position, ZVSmartCur::kAllSnaps).Evaluate(0, nullptr);
    }
    static long MarkerSegment(const char* name) {
        ZVOpenSegment open(name);
        ZVDisplayDB::Get().SetVisibility("everything = off, markers = on");
        ZVDisplayDB::Get().SetSelectability("everything = off");
        return open.Key();
    }
};

BigPart& Big() {
    static BigPart big;
    return big;
}

// The bare pick of every position: the entities hit at each (their user keys' entities).
double TimeBarePicks(BigPart& big, std::vector<std::set<const ZVEntity*>>& hit) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> scene = db.NetRendition(big.view->GetSceneKey());
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Point;
    query.camera = *scene->camera;
    query.width = kWidth;
    query.height = kHeight;
    // The smart cursor's proximity: its radius in centimetres to two decimals, in window units.
    const double centimetres = std::round(ZVSmartCur::GetSelProx() * 2.54 * 100.0) / 100.0;
    query.proximity = centimetres * 10.0 * ZVScreenMetrics::PixelsPerMm() * 2.0 / kHeight;
    // The pick options the smart cursor's pick works under, set once on the view's driver segment.
    ZVOpenSegment open(big.view->GetViewKey());
    SetPickSelectability(0x8000, false);
    db.SetSelectability("text = off, faces = off, lights = off, images = off, vertices = off");
    std::vector<std::vector<ZVGPickHit>> hits(kPositions);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPositions; ++i) {
        query.region = {{big.windows[i].x(), big.windows[i].y()}};
        hits[i] = db.Pick(big.view->GetViewKey(), query);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    hit.assign(kPositions, {});
    for (int i = 0; i < kPositions; ++i)
        for (const ZVGPickHit& h : hits[i]) {
            zv_ptr<ZVEntity> e;
            if (ZVEntity::ConvertHoopsSelection(h, e, false, big.doc.get()) == 0) hit[i].insert(e.get());
        }
    return seconds;
}

// Evaluate at every position: the entity snapped to at each (null: none).
double TimeEvaluate(BigPart& big, std::vector<const ZVEntity*>& snapped) {
    snapped.assign(kPositions, nullptr);
    ZVSmartCur cursor(ZVSmartCur::Position, ZVSmartCur::kAllSnaps);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kPositions; ++i) {
        big.frame.Core().SetLastWorldCoord(big.view.get(), big.cursors[i]);
        cursor.Evaluate(0, nullptr);
        if (cursor.CurrentKind() >= 0) {
            zv_ptr<ZVEntity> e;
            ZVDrawInst* inst = nullptr;
            if (cursor.GetEntity(0, e, inst, nullptr, nullptr, true)) snapped[i] = e.get();
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SmartCurEvaluateAgainstBarePick(benchmark::State& state) {
    BigPart& big = Big();
    ZVSmartCur::SetSnap(ZVSmartCur::kAllSnaps);
    ZVSmartCur::EnablePos(true);
    double evaluate = 0, pick = 0;
    int snappedCount = 0, hitCount = 0;
    bool pickFirst = true;
    for (auto _ : state) {
        std::vector<std::set<const ZVEntity*>> hit;
        std::vector<const ZVEntity*> snapped;
        if (pickFirst) pick += TimeBarePicks(big, hit);
        evaluate += TimeEvaluate(big, snapped);
        if (!pickFirst) pick += TimeBarePicks(big, hit);
        pickFirst = !pickFirst;
        snappedCount = hitCount = 0;
        for (int i = 0; i < kPositions; ++i) {
            hitCount += !hit[i].empty();
            if (!snapped[i]) continue;
            ++snappedCount;
            if (!hit[i].count(snapped[i])) {
                state.SkipWithError("the smart cursor snapped to an entity the bare pick did not hit");
                return;
            }
        }
        if (hitCount < kPositions / 4 || snappedCount < kPositions / 10) {
            state.SkipWithError("too few positions met a line: the sides measure nothing");
            return;
        }
    }
    state.counters["ratio"] = evaluate / pick;
    state.counters["evaluate_us"] = evaluate * 1e6 / (static_cast<double>(state.iterations()) * kPositions);
    state.counters["pick_us"] = pick * 1e6 / (static_cast<double>(state.iterations()) * kPositions);
    state.counters["snapped"] = snappedCount;
    state.counters["hit"] = hitCount;
    state.SetItemsProcessed(state.iterations() * kPositions);
}

}  // namespace

BENCHMARK(BM_SmartCurEvaluateAgainstBarePick)->Unit(benchmark::kMillisecond)->Iterations(6);
