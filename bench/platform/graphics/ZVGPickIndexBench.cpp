// The pick index where long items defeat a plain box tree: 100,000 lines, each crossing a good
// part of the field, in one segment. Each indexed figure runs beside the database's own pick
// without the index (every item tested) in the same binary, through an orthographic and a
// perspective camera, and both sides' hits are checked to agree. The insert figures add one line
// to the segment and pick again, against a pick of the unchanged segment.
#include "platform/graphics/ZVGAreaPick.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// A selection's round as the program plays it on 100,000 short lines in one segment: a window
// around all of them (its pick builds the segment's index), every line highlighted (moved into a
// child segment at once) and let go again, then a point pick as the cursor hovers. Counters: the
// milliseconds of each step; the window's hits and the point pick's are checked against the
// linear scan outside the timing.
void BM_ShortLines_WindowHighlightHover(benchmark::State& state) {
    ZVGraphicsDB db;
    const ZVGKey lines = db.CreateSegment("/level");
    const ZVGKey highlight = db.CreateSegment("/level/highlight");
    std::vector<ZVGKey> keys;
    {
        ZVGOpenSegment o(db, lines);
        for (int i = 0; i < kLines; ++i) {
            const float x = -40.0f + float(i % 400) * 0.2f, y = -40.0f + float(i / 400) * 0.3f;
            keys.push_back(db.InsertLine({x, y, 0}, {x + 0.1f, y, 0}));
        }
    }
    auto query = [](ZVGPickQuery::Kind kind, std::vector<std::pair<double, double>> region) {
        ZVGPickQuery q;
        q.camera.position = {0, 0, 10};
        q.camera.target = {0, 0, 0};
        q.camera.fieldWidth = q.camera.fieldHeight = 100;
        q.width = q.height = 800;
        q.kind = kind;
        q.region = std::move(region);
        q.proximity = 0.005;
        return q;
    };
    ZVGPickQuery window = query(ZVGPickQuery::Kind::Window, {{-0.9, -0.9}, {0.9, 0.9}});
    window.ordered = false;
    const ZVGPickQuery hover = query(ZVGPickQuery::Kind::Point, {{0.201, 0.0001}});
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    double pickMs = 0, outMs = 0, backMs = 0, hoverMs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const ZVGAreaHits hits = ZVGPickAreaLean(db, lines, window);
        pickMs += ms(t0);
        t0 = Clock::now();
        db.MoveManyByKey(keys, highlight);
        outMs += ms(t0);
        t0 = Clock::now();
        db.MoveManyByKey(keys, lines);
        backMs += ms(t0);
        t0 = Clock::now();
        const auto hovered = db.Pick(lines, hover);
        hoverMs += ms(t0);
        state.PauseTiming();
        if (hits.size() != keys.size()) state.SkipWithError("the window missed lines");
        if (Keys(hovered) != Keys(db.PickLinear(lines, hover)) || hovered.empty())
            state.SkipWithError("the hover pick and the linear scan disagree");
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["window_ms"] = pickMs / n;
    state.counters["highlight_ms"] = outMs / n;
    state.counters["unhighlight_ms"] = backMs / n;
    state.counters["hover_ms"] = hoverMs / n;
}
BENCHMARK(BM_ShortLines_WindowHighlightHover)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
