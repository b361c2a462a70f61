// Progress scopes in a long operation: 10,000,000 Step calls in three nested scopes (100 outer
// steps, each refined by 100 middle steps, each refined by 1,000 inner steps), side by side in one
// run with the same loops counting into a plain counter.
// The scopes report to a sink that counts what reaches the bar (set-ups, moves and steps: the
// bar's repaints); the target is at most 3x the plain loop's time and a few hundred repaints.
// Both sides are checked: the plain counter reaches 10,000,000, and the scopes end with the bar at
// the end of the outer range and every scope gone.
// Counters: ratio (scopes over plain loop), scopes_ns and plain_ns per inner step, repaints (per
// run of 10,000,000 steps). The sides alternate which goes first.
#include "services/ZVProgressCtrl.h"
#include "services/ZVProgressSink.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr unsigned kOuter = 100, kMiddle = 100, kInner = 1000;
constexpr double kInnerSteps = double(kOuter) * kMiddle * kInner;

class CountingSink final : public ZVProgressSink {
public:
    CountingSink() { previous_ = Install(this); }
    ~CountingSink() override { (void)Install(previous_); }
    void Start(std::string_view, unsigned, unsigned high, unsigned) override {
        ++repaints;
        high_ = high;
    }
    void SetPos(unsigned p) override {
        ++repaints;
        position = p;
    }
    void StepIt() override {
        ++repaints;
        ++position;
    }
    void End() override {}
    long repaints = 0;
    unsigned position = 0, high_ = 0;

private:
    ZVProgressSink* previous_ = nullptr;
};

void RunScopes() {
    ZVProgressCtrl outer("Regenerating", kOuter);
    for (unsigned i = 0; i < kOuter; ++i) {
        {
            ZVProgressCtrl middle("", kMiddle);
            for (unsigned j = 0; j < kMiddle; ++j) {
                {
                    ZVProgressCtrl inner("", kInner);
                    for (unsigned k = 0; k < kInner; ++k) inner.Step();
                }
                middle.Step();
            }
        }
        outer.Step();
    }
}

unsigned RunPlain() {
    unsigned counter = 0;
    for (unsigned i = 0; i < kOuter; ++i) {
        for (unsigned j = 0; j < kMiddle; ++j) {
            for (unsigned k = 0; k < kInner; ++k) {
                ++counter;
                benchmark::DoNotOptimize(counter);
            }
        }
    }
    return counter;
}

void BM_NestedProgressAgainstPlainCounter(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double scopes = 0, plain = 0;
    long repaints = 0;
    bool scopesFirst = true;
    for (auto _ : state) {
        const auto runScopes = [&] {
            CountingSink sink;
            const auto t0 = Clock::now();
            RunScopes();
            scopes += std::chrono::duration<double>(Clock::now() - t0).count();
            repaints = sink.repaints;
            if (sink.position != kOuter || sink.high_ != kOuter || ZVProgressCtrl::Innermost() != nullptr)
                state.SkipWithError("the scopes did not end with the bar at the end of the outer range");
        };
        const auto runPlain = [&] {
            const auto t0 = Clock::now();
            const unsigned counted = RunPlain();
            plain += std::chrono::duration<double>(Clock::now() - t0).count();
            if (counted != kOuter * kMiddle * kInner) state.SkipWithError("the plain loop miscounted");
        };
        if (scopesFirst) {
            runScopes();
            runPlain();
        } else {
            runPlain();
            runScopes();
        }
        scopesFirst = !scopesFirst;
    }
    const double runs = double(state.iterations());
    state.counters["ratio"] = scopes / plain;
    state.counters["scopes_ns"] = scopes * 1e9 / (runs * kInnerSteps);
    state.counters["plain_ns"] = plain * 1e9 / (runs * kInnerSteps);
    state.counters["repaints"] = double(repaints);
}

}  // namespace

BENCHMARK(BM_NestedProgressAgainstPlainCounter)->Unit(benchmark::kMillisecond)->Iterations(10);
