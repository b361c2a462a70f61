// A million dimension values written as decimal texts (three places, trailing zeros and a bare point
// removed) beside QString::number(v, 'f', 3) with the same trimming. The values have no tie in their
// fourth place, so both round them alike and the texts are compared one by one: a difference stops
// the run. Compare times both in turn in the same run and reports their ratio (ours over Qt's:
// below 2 is the target).
#include "entities/dimensions/ZVDimValueText.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 1000000;
constexpr int kPlaces = 3;

const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::mt19937 rng(52);
        std::uniform_int_distribution<long long> tenths(0, 99999999);
        std::vector<double> v;
        v.reserve(kValues);
        while (static_cast<int>(v.size()) < kValues) {
            const long long n = tenths(rng);
            if (n % 10 == 5) continue;  // a tie in the fourth place: the rounding rules differ there
            v.push_back(static_cast<double>(n) / 10000.0);
        }
        return v;
    }();
    return values;
}

ZVDimValueText Format() {
    ZVDimValueText d;
    d.precision_ = kPlaces;
    d.leadingZero_ = true;  // as Qt writes it
    return d;
}

std::string Ours(const ZVDimValueText& d, double v) {
    zv_string out;
    d.UpdateValueText(v, out, false, false);
    return out.GetNumEntries() > 0 ? out.GetText(0) : std::string();
}

QString Theirs(double v) {
    QString s = QString::number(v, 'f', kPlaces);
    if (s.contains(u'.')) {
        qsizetype n = s.size();
        while (n > 0 && s[n - 1] == u'0') --n;
        if (n > 0 && s[n - 1] == u'.') --n;
        s.truncate(n);
    }
    return s;
}

bool TextsAgree(benchmark::State& state) {
    const ZVDimValueText d = Format();
    for (double v : Values()) {
        if (QString::fromStdString(Ours(d, v)) != Theirs(v)) {
            state.SkipWithError(("texts differ for " + std::to_string(v)).c_str());
            return false;
        }
    }
    return true;
}

void BM_ValueTextOurs(benchmark::State& state) {
    const ZVDimValueText d = Format();
    if (!TextsAgree(state)) return;
    for (auto _ : state) {
        std::size_t chars = 0;
        for (double v : Values()) chars += Ours(d, v).size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_ValueTextQt(benchmark::State& state) {
    for (auto _ : state) {
        qsizetype chars = 0;
        for (double v : Values()) chars += Theirs(v).size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

using Clock = std::chrono::steady_clock;

void BM_ValueTextCompare(benchmark::State& state) {
    const ZVDimValueText d = Format();
    if (!TextsAgree(state)) return;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::size_t a = 0;
        for (double v : Values()) a += Ours(d, v).size();
        ours += std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        qsizetype b = 0;
        for (double v : Values()) b += Theirs(v).size();
        theirs += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.counters["ours_over_qt"] = theirs > 0 ? ours / theirs : 0;
}

}  // namespace

BENCHMARK(BM_ValueTextOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueTextQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueTextCompare)->Unit(benchmark::kMillisecond)->Iterations(3);
