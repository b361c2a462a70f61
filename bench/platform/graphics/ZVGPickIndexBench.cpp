// The pick index where long items defeat a plain box tree: 100,000 lines, each crossing a good
// part of the field, in one segment. Each indexed figure runs beside the database's own pick
// without the index (every item tested) in the same binary, through an orthographic and a
// perspective camera, and both sides' hits are checked to agree. The insert figures add one line
// to the segment and pick again, against a pick of the unchanged segment.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kLines = 100000;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kProximity = 0.005;  // window units, about 3 pixels here

struct LongScene {
    ZVGraphicsDB db;
    ZVGKey segment = kZVGNoKey;
    std::mt19937 rng{77};
};

LongScene& TheLongScene() {
    static LongScene* scene = [] {
        auto* s = new LongScene;
        std::uniform_real_distribution<float> u(0.0f, 1000.0f), len(400.0f, 1400.0f), dir(-1.0f, 1.0f);
        ZVGOpenSegment seg(s->db, "/long");
        s->segment = seg.Key();
        for (int i = 0; i < kLines; ++i) {
            const ZVGPoint a{u(s->rng), u(s->rng), 0};
            ZVGPoint d{dir(s->rng), dir(s->rng), 0};
            const float n = std::max(1e-3f, std::hypot(d.x, d.y));
            const float l = len(s->rng) / n;
            s->db.InsertLine(a, a + ZVGPoint{d.x * l, d.y * l, 0});
        }
        return s;
    }();
    return *scene;
}

ZVGPickQuery Query(bool perspective, double x, double y) {
    ZVGPickQuery q;
    q.camera.position = {500, 500, perspective ? 1200.0f : 1000.0f};
    q.camera.target = {500, 500, 0};
    q.camera.fieldWidth = q.camera.fieldHeight = 1000;
    q.camera.perspective = perspective;
    q.width = kWidth;
    q.height = kHeight;
    q.region = {{x, y}};
    q.proximity = kProximity;
    return q;
}

std::vector<std::pair<double, double>> PickPoints() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-0.9, 0.9);
    std::vector<std::pair<double, double>> pts(64);
    for (auto& p : pts) p = {u(rng), u(rng)};
    return pts;
}

std::vector<ZVGKey> Keys(std::vector<ZVGPickHit> hits) {
    std::vector<ZVGKey> keys;
    for (const ZVGPickHit& h : hits) keys.push_back(h.geometry);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Picks at the fixed points; state.range(0) = 1 for the perspective camera.
void PointPick(benchmark::State& state, bool indexed) {
    LongScene& s = TheLongScene();
    const bool perspective = state.range(0) != 0;
    const auto pts = PickPoints();
    for (const auto& p : pts) {  // also builds the index outside the timing
        const ZVGPickQuery q = Query(perspective, p.first, p.second);
        if (Keys(s.db.Pick(s.segment, q)) != Keys(s.db.PickLinear(s.segment, q))) {
            state.SkipWithError("the indexed pick and the linear scan disagree");
            return;
        }
    }
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& p = pts[i++ % pts.size()];
        const ZVGPickQuery q = Query(perspective, p.first, p.second);
        hits += (indexed ? s.db.Pick(s.segment, q) : s.db.PickLinear(s.segment, q)).size();
    }
    state.counters["hits_per_pick"] = double(hits) / double(state.iterations());
}

void BM_LongLines_PointPick_Indexed(benchmark::State& state) {
    PointPick(state, true);
}
BENCHMARK(BM_LongLines_PointPick_Indexed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LongLines_PointPick_Linear(benchmark::State& state) {
    PointPick(state, false);
}
BENCHMARK(BM_LongLines_PointPick_Linear)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One line inserted into the 100,000-line segment, then one indexed pick: the pick brings the
// index up to date. Compare with BM_LongLines_PointPick_Indexed/0.
void BM_LongLines_InsertOneThenPick(benchmark::State& state) {
    LongScene& s = TheLongScene();
    const auto pts = PickPoints();
    std::uniform_real_distribution<float> u(0.0f, 1000.0f);
    size_t i = 0;
    std::vector<ZVGKey> added;
    for (auto _ : state) {
        {
            ZVGOpenSegment o(s.db, s.segment);
            added.push_back(s.db.InsertLine({u(s.rng), u(s.rng), 0}, {u(s.rng), u(s.rng), 0}));
        }
        const auto& p = pts[i++ % pts.size()];
        benchmark::DoNotOptimize(s.db.Pick(s.segment, Query(false, p.first, p.second)));
    }
    for (ZVGKey k : added) s.db.DeleteByKey(k);  // after the timed loop
    benchmark::DoNotOptimize(s.db.Pick(s.segment, Query(false, 0, 0)));
}
BENCHMARK(BM_LongLines_InsertOneThenPick)->Unit(benchmark::kMicrosecond);

// One line deleted from the segment, then one indexed pick.
void BM_LongLines_DeleteOneThenPick(benchmark::State& state) {
    LongScene& s = TheLongScene();
    const auto pts = PickPoints();
    std::uniform_real_distribution<float> u(0.0f, 1000.0f);
    std::vector<ZVGKey> added;
    {
        ZVGOpenSegment o(s.db, s.segment);
        for (int k = 0; k < 2000; ++k)
            added.push_back(s.db.InsertLine({u(s.rng), u(s.rng), 0}, {u(s.rng), u(s.rng), 0}));
    }
    benchmark::DoNotOptimize(s.db.Pick(s.segment, Query(false, 0, 0)));
    size_t i = 0;
    for (auto _ : state) {
        if (added.empty()) {
            state.SkipWithError("ran out of lines to delete");
            break;
        }
        s.db.DeleteByKey(added.back());
        added.pop_back();
        const auto& p = pts[i++ % pts.size()];
        benchmark::DoNotOptimize(s.db.Pick(s.segment, Query(false, p.first, p.second)));
    }
    for (ZVGKey k : added) s.db.DeleteByKey(k);
}
BENCHMARK(BM_LongLines_DeleteOneThenPick)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
