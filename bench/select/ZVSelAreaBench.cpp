// Window selection over a part of 1,000,000 lines in 10,000 levels (one graphics segment each),
// side by side in one run with the graphics layer's bare area pick of the same window:
// - SelWindowEnt in mode 1 (inside) and in mode 2 (inside or crossing), highlighting off, with a
//   command's system mask and the user's mask in force (both let lines pass): the area picks with
//   their options, the area pass turning every hit into an entity, the resolver, both masks and
//   the display test, the set algebra of the mode and the set operation into an empty set;
// - the bare pick: ZVGraphicsDB::Pick of the same window on the view's driver segment with the
//   same selectability, nothing more (mode 1 is compared with the pick of what lies wholly inside,
//   mode 2 with the pick of everything touched).
// The lines are short and scattered over 2000 x 2000 units, all in view; the window covers the
// left half of them. Both sides are checked: each mode selects exactly the entities its bare pick
// hit.
// Counters: ratio1 and ratio2 (selection time over bare pick time per mode; the target is at most
// 1.5), select1_ms, select2_ms and pick1_ms, pick2_ms per selection, and selected (entities selected
// in mode 2). The sides alternate which goes first. Also lean_ratio1, lean_ratio2, lean_pick1_ms and
// lean_pick2_ms: the selection beside the pick that keeps its hits lean (key, depth, visit), which the
// selection's own pass asks for and which does less than the bare pick; checked to hit the same.
#include "bench/select/ZVBigLinePart.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/startup/ZVHeadlessHost.h"
#include "app/commands/ZVMask.h"
#include "app/views/ZVPartViewCore.h"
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
#include "platform/graphics/ZVGAreaPick.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVGenSel.h"
#include "select/ZVPick.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int kLevels = 10'000;
constexpr int kWidth = 800, kHeight = 800;
constexpr double kField = 2100.0;

struct BigPart : ZVBigLinePart {
    HPoint corners[2];

    BigPart() : ZVBigLinePart(kLevels, kWidth, kHeight, ZVCoord(0, 0, 0), kField, kField) {
        // The left half of the lines: x from beyond the part's edge to 0, y over all of it.
        corners[0] = Window(-1050, -1050);
        corners[1] = Window(0, 1050);
        // The first pick builds the graphics layer's pick index over the million lines (once per
        // part); neither side is charged for it.
        zv_ptr_set<ZVEntity> warm;
        (void)ZVGenSel::SelWindowEnt(*doc, 2, view.get(), corners, warm, 0, ZVS::SelAdd);
    }
    HPoint Window(double x, double y) const {
        ZVCoord p(x, y, 0);
        view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, p);
        return HPoint::FromDoubles(p.x(), p.y(), 0);
    }
};

BigPart& Big() {
    static BigPart big;
    return big;
}

// The bare window pick: the entities it hit (their user keys' entities, converted afterwards). With
// `lean`, the pick that keeps its hits lean (key, depth, visit), as the selection's own pass asks it.
double TimeBarePick(BigPart& big, bool inside, std::set<const ZVEntity*>& hit, bool lean = false) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> scene = db.NetRendition(big.view->GetSceneKey());
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Window;
    query.camera = *scene->camera;
    query.width = kWidth;
    query.height = kHeight;
    query.inside = inside;
    query.region = {
        {std::min(big.corners[0].x, big.corners[1].x), std::min(big.corners[0].y, big.corners[1].y)},
        {std::max(big.corners[0].x, big.corners[1].x), std::max(big.corners[0].y, big.corners[1].y)}};
    ZVOpenSegment open(big.view->GetViewKey());
    SetPickSelectability(0, false);
    hit.clear();
    const auto t0 = std::chrono::steady_clock::now();
    double seconds = 0;
    if (lean) {
        query.ordered = false;  // as the selection asks: it orders what it keeps itself
        const ZVGAreaHits hits = ZVGPickAreaLean(db, big.view->GetViewKey(), query);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (std::size_t i = 0; i < hits.size(); ++i) {
            zv_ptr<ZVEntity> e;
            if (ZVEntity::ConvertHoopsSelection(hits.Full(i), e, false, big.doc.get()) == 0) hit.insert(e.get());
        }
        return seconds;
    }
    const std::vector<ZVGPickHit> hits = db.Pick(big.view->GetViewKey(), query);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const ZVGPickHit& h : hits) {
        zv_ptr<ZVEntity> e;
        if (ZVEntity::ConvertHoopsSelection(h, e, false, big.doc.get()) == 0) hit.insert(e.get());
    }
    return seconds;
}

// The window selection in `mode` into an empty set: the entities it selected.
double TimeSelection(BigPart& big, int mode, std::set<const ZVEntity*>& selected) {
    zv_ptr_set<ZVEntity> set;
    const auto t0 = std::chrono::steady_clock::now();
    const int result =
        ZVGenSel::SelWindowEnt(*big.doc, mode, big.view.get(), big.corners, set, 0, ZVS::SelAdd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    selected.clear();
    if (result == 0)
        for (auto it = set.begin(); it.valid(); ++it) selected.insert(zv_ptr_set<ZVEntity>::element(it));
    return seconds;
}

void BM_WindowSelectionAgainstBarePick(benchmark::State& state) {
    BigPart& big = Big();
    // A command that takes curves, and the user's own mask of lines.
    ZVSystemMask command;
    command.SetEntitiesQuietly({ZVMask_Point, ZVMask_Line, ZVMask_Arc, ZVMask_Polyline});
    const ZVUserMask user;
    ZVUserMask::s_user_mask.AddEntity(ZVMask_Line);

    double select[2] = {0, 0}, pick[2] = {0, 0}, lean[2] = {0, 0};
    std::size_t selectedCount = 0;
    bool pickFirst = true;
    for (auto _ : state) {
        for (int mode = 1; mode <= 2; ++mode) {
            std::set<const ZVEntity*> hit, selected;
            const bool inside = mode == 1;
            if (pickFirst) pick[mode - 1] += TimeBarePick(big, inside, hit);
            select[mode - 1] += TimeSelection(big, mode, selected);
            if (!pickFirst) pick[mode - 1] += TimeBarePick(big, inside, hit);
            if (selected != hit) {
                std::size_t onlySel = 0, onlyHit = 0;
                for (auto* e : selected) onlySel += !hit.count(e);
                for (auto* e : hit) onlyHit += !selected.count(e);
                std::fprintf(stderr, "mode %d selected %zu hit %zu only selected %zu only hit %zu\n", mode,
                             selected.size(), hit.size(), onlySel, onlyHit);
                state.SkipWithError("the selection and the bare pick disagree");
                return;
            }
            if (selected.size() < ZVBigLinePart::kLines / 3) {
                state.SkipWithError("too few lines in the window: the sides measure nothing");
                return;
            }
            if (mode == 2) selectedCount = selected.size();
            std::set<const ZVEntity*> leanHit;
            lean[mode - 1] += TimeBarePick(big, inside, leanHit, true);
            if (leanHit != hit) {
                state.SkipWithError("the lean pick and the bare pick disagree");
                return;
            }
        }
        pickFirst = !pickFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ratio1"] = select[0] / pick[0];
    state.counters["ratio2"] = select[1] / pick[1];
    state.counters["select1_ms"] = select[0] * 1e3 / n;
    state.counters["select2_ms"] = select[1] * 1e3 / n;
    state.counters["pick1_ms"] = pick[0] * 1e3 / n;
    state.counters["pick2_ms"] = pick[1] * 1e3 / n;
    state.counters["selected"] = static_cast<double>(selectedCount);
    // Beside the lean pick alone, which does less than the bare pick: the selection's own overhead.
    state.counters["lean_ratio1"] = select[0] / lean[0];
    state.counters["lean_ratio2"] = select[1] / lean[1];
    state.counters["lean_pick1_ms"] = lean[0] * 1e3 / n;
    state.counters["lean_pick2_ms"] = lean[1] * 1e3 / n;
}

}  // namespace

BENCHMARK(BM_WindowSelectionAgainstBarePick)->Unit(benchmark::kMillisecond)->Iterations(4);
