// Transforming a cache-resident batch of points through each stored form of ZVMatrix, against the same
// transform stored as 16 values (the general 4x4 path). The short forms exist so that the common
// transforms cost nearly nothing; each pair below shows by how much. 4,096 points (96 KiB) stay in
// cache, so the comparison is of arithmetic, not of memory bandwidth.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/ZVMatrix.h"

namespace {

constexpr std::size_t kBatch = 4096;

std::vector<ZVCoord> Points() {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> d(-100.0, 100.0);
    std::vector<ZVCoord> pts(kBatch);
    for (ZVCoord& p : pts) p = ZVCoord(d(rng), d(rng), d(rng));
    return pts;
}

// The stored forms, in the order of the table: 0, 1, 3, 4, 9, 12.
ZVMatrix Form(int index) {
    ZVMatrix m;
    switch (index) {
        case 1:
            m.SetStandardView(2);
            break;
        case 2:
            m.Translate(1.5, -2.5, 3.5);
            break;
        case 3:
            m.SetStandardView(5);
            m.Translate(1.5, -2.5, 3.5);
            break;
        case 4:
            m.Rotate(0.3, 0.4, 0.5);
            break;
        case 5:
            m.Rotate(0.3, 0.4, 0.5);
            m.Translate(1.5, -2.5, 3.5);
            break;
        default:
            break;
    }
    return m;
}

const char* const kFormNames[] = {"identity(0)",    "view(1)", "offset(3)",
                                  "view+offset(4)", "3x3(9)",  "3x3+offset(12)"};

// The same transform kept as its 16-value expansion: the reference every form is measured against.
ZVMatrix Expanded(const ZVMatrix& m) {
    double v[16];
    m.GetValues(v);
    ZVMatrix full;
    full.SetStoredValues(v);
    return full;
}

// Transforms the batch in place, over and over: the rotations and views keep the values bounded, the
// offsets let them grow slowly, and neither changes the cost of an iteration.
void Run(benchmark::State& state, const ZVMatrix& m) {
    std::vector<ZVCoord> pts = Points();
    for (auto _ : state) {
        m.Multiply(std::span<ZVCoord>(pts));
        benchmark::DoNotOptimize(pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBatch));
}

void BM_Form(benchmark::State& state) {
    const ZVMatrix m = Form(static_cast<int>(state.range(0)));
    state.SetLabel(kFormNames[state.range(0)]);
    Run(state, m);
}

void BM_Reference16(benchmark::State& state) {
    const ZVMatrix m = Expanded(Form(static_cast<int>(state.range(0))));
    state.SetLabel(kFormNames[state.range(0)]);
    Run(state, m);
}

// Single-point calls, as most callers make them: the form is dispatched per point.
void BM_FormPerPoint(benchmark::State& state) {
    const ZVMatrix m = state.range(1) ? Expanded(Form(static_cast<int>(state.range(0))))
                                      : Form(static_cast<int>(state.range(0)));
    state.SetLabel(std::string(kFormNames[state.range(0)]) + (state.range(1) ? " as 16" : ""));
    std::vector<ZVCoord> pts = Points();
    for (auto _ : state) {
        for (ZVCoord& p : pts) m.Multiply(p);
        benchmark::DoNotOptimize(pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBatch));
}

}  // namespace

BENCHMARK(BM_Form)->DenseRange(0, 5);
BENCHMARK(BM_Reference16)->DenseRange(0, 5);
BENCHMARK(BM_FormPerPoint)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}});
