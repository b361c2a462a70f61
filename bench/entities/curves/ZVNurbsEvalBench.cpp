// Evaluating a long cubic NURBS curve at a million parameters, random and sorted, beside Open CASCADE on
// the same curve: Geom_BSplineCurve (no span cache) and GeomAdaptor_Curve (which keeps one, like ours).
// The Compare cases time all three in turn in the same run and report the speed-ups over each
// (their time over ours: above 1 means ours is faster).
#include "core/curves/ZVNurbsMath.h"

#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

constexpr int kControls = 1000;
constexpr int kDegree = 3;
constexpr int kParams = 1000000;

// Holds one curve in two forms, our knot and control arrays and the Open CASCADE object built from
// them, together with the parameters that all benchmarks share. The fixed seed repeats the same
// input on every run with the same standard library.
struct Fixture {
    std::vector<double> knots;
    std::vector<ZVCoor4D> controls;
    std::vector<double> random, sorted;
    Handle(Geom_BSplineCurve) oracle;

    Fixture() {
        std::mt19937 rng(3113);
        std::uniform_real_distribution<double> unit(0, 1);
        // Weights lie between 0.5 and 1.5: positive, so the denominator cannot vanish, and
        // unequal, so the curve is truly rational and neither side can take a polynomial shortcut.
        for (int i = 0; i < kControls; ++i)
            controls.emplace_back(100 * unit(rng), 100 * unit(rng), 100 * unit(rng), 0.5 + unit(rng));
        ZVNurbsMath::GenKnots(kControls, kDegree, false, knots);
        random.resize(kParams);
        for (double& u : random) u = unit(rng);
        // The sorted set is a copy of the random one, so the two cases differ only in order.
        // Sorted, about 1,000 parameters in a row fall into each of the 997 spans on average,
        // which suits a span cache; random order keeps jumping between spans.
        sorted = random;
        std::sort(sorted.begin(), sorted.end());

        TColgp_Array1OfPnt poles(1, kControls);
        TColStd_Array1OfReal weights(1, kControls);
        for (int i = 0; i < kControls; ++i) {
            // Open CASCADE arrays count from 1 here, hence i + 1. The coordinates go over
            // undivided, with w passed separately as the weight.
            poles.SetValue(i + 1, gp_Pnt(controls[i].x(), controls[i].y(), controls[i].z()));
            weights.SetValue(i + 1, controls[i].w());
        }
        // Open CASCADE wants each knot value once with its multiplicity. With 1000 controls of
        // degree 3 there are 998 distinct values, and the multiplicities 4 + 996 + 4 add up to
        // 1004, which is controls + degree + 1 as its constructor demands.
        const int distinct = kControls - kDegree + 1;
        TColStd_Array1OfReal kv(1, distinct);
        TColStd_Array1OfInteger km(1, distinct);
        for (int i = 0; i < distinct; ++i) {
            // Starting at knots[3] skips the repeats at the front, and the last index read, 1000,
            // is the first of the closing repeats. This relies on a clamped vector with simple
            // inner knots; another kind from GenKnots would need a different conversion.
            kv.SetValue(i + 1, knots[kDegree + i]);
            km.SetValue(i + 1, (i == 0 || i == distinct - 1) ? kDegree + 1 : 1);
        }
        oracle = new Geom_BSplineCurve(poles, weights, kv, km, kDegree);
    }
};

// Built on the first call and then shared. The benchmarks call it before their timing loops, so
// sorting and curve construction are not measured.
const Fixture& Data() {
    static const Fixture f;
    return f;
}

const std::vector<double>& Params(const Fixture& f, bool sorted) { return sorted ? f.sorted : f.random; }

void Ours(benchmark::State& state, bool sorted, bool withDerivative) {
    const Fixture& f = Data();
    const auto& params = Params(f, sorted);
    for (auto _ : state) {
        double sum = 0;
        ZVCoord p, d1;
        for (double u : params) {
            ZVNurbsMath::Evaluate(kDegree, f.knots, f.controls, u, &p, withDerivative ? &d1 : nullptr, nullptr,
                                  nullptr, &f);
            // Summing a coordinate of each result keeps the evaluations from being optimised away.
            // Without the derivative d1 is not written, but the addition stays, so the loop does
            // the same work around the call.
            sum += p.x() + d1.y();
        }
        benchmark::DoNotOptimize(sum);
    }
    // One iteration is a full pass over the million parameters, so the reported rate is
    // evaluations per second.
    state.SetItemsProcessed(state.iterations() * kParams);
}

void BSplineCurve(benchmark::State& state, bool sorted, bool withDerivative) {
    const Fixture& f = Data();
    const auto& params = Params(f, sorted);
    for (auto _ : state) {
        double sum = 0;
        gp_Pnt p;
        gp_Vec d1;
        for (double u : params) {
            if (withDerivative)
                f.oracle->D1(u, p, d1);
            else
                f.oracle->D0(u, p);
            sum += p.X() + d1.Y();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}

void Adaptor(benchmark::State& state, bool sorted, bool withDerivative) {
    const Fixture& f = Data();
    const auto& params = Params(f, sorted);
    // Made once, outside the loop, so its cached span survives from one parameter to the next; an
    // adaptor per evaluation would lose what is being measured.
    GeomAdaptor_Curve adaptor(f.oracle);
    for (auto _ : state) {
        double sum = 0;
        gp_Pnt p;
        gp_Vec d1;
        for (double u : params) {
            if (withDerivative)
                adaptor.D1(u, p, d1);
            else
                adaptor.D0(u, p);
            sum += p.X() + d1.Y();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}

using Clock = std::chrono::steady_clock;

// Taking the callable as a template parameter avoids the indirect call of std::function, which
// would add a cost to every evaluation.
template <typename F>
double PassSeconds(const std::vector<double>& params, F&& eval) {
    const auto t0 = Clock::now();
    double sum = 0;
    for (double u : params) sum += eval(u);
    // The sum is consumed before the clock is read again, so the evaluations cannot be dropped as
    // unused.
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Compare(benchmark::State& state, bool sorted, bool withDerivative) {
    const Fixture& f = Data();
    const auto& params = Params(f, sorted);
    GeomAdaptor_Curve adaptor(f.oracle);
    // The three lambdas have the same shape, with fresh locals and the same returned sum, so their
    // overhead is alike and the ratios reflect the evaluators.
    auto ours = [&](double u) {
        ZVCoord p, d1;
        ZVNurbsMath::Evaluate(kDegree, f.knots, f.controls, u, &p, withDerivative ? &d1 : nullptr, nullptr, nullptr,
                              &f);
        return p.x() + d1.y();
    };
    auto bspline = [&](double u) {
        gp_Pnt p;
        gp_Vec d1;
        if (withDerivative)
            f.oracle->D1(u, p, d1);
        else
            f.oracle->D0(u, p);
        return p.X() + d1.Y();
    };
    auto cached = [&](double u) {
        gp_Pnt p;
        gp_Vec d1;
        if (withDerivative)
            adaptor.D1(u, p, d1);
        else
            adaptor.D0(u, p);
        return p.X() + d1.Y();
    };
    double tOurs = 0, tBSpline = 0, tAdaptor = 0;
    int turn = 0;
    for (auto _ : state) {
        // Rotating the order keeps a warm cache from favouring any of the three.
        for (int k = 0; k < 3; ++k) {
            // Turn 0 runs 0, 1, 2, turn 1 runs 1, 2, 0 and turn 2 runs 2, 0, 1, so after three
            // turns each evaluator has been in every position once.
            switch ((turn + k) % 3) {
                case 0: tOurs += PassSeconds(params, ours); break;
                case 1: tBSpline += PassSeconds(params, bspline); break;
                default: tAdaptor += PassSeconds(params, cached); break;
            }
        }
        ++turn;
    }
    const double n = static_cast<double>(state.iterations());
    // Average milliseconds per pass: 0.6 s over 6 iterations gives 100.
    state.counters["ours_ms"] = tOurs * 1e3 / n;
    state.counters["bspline_ms"] = tBSpline * 1e3 / n;
    state.counters["adaptor_ms"] = tAdaptor * 1e3 / n;
    // A ratio of totals: 0.3 s against our 0.1 s reads 3.
    state.counters["speed_vs_bspline"] = tBSpline / tOurs;
    state.counters["speed_vs_adaptor"] = tAdaptor / tOurs;
}

}  // namespace

// The two flags are sorted and withDerivative. Six iterations are two full rotations; a count that
// is not a multiple of three would leave the order unbalanced.
BENCHMARK_CAPTURE(Compare, D0_random, false, false)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, D1_random, false, true)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, D0_sorted, true, false)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compare, D1_sorted, true, true)->Iterations(6)->Unit(benchmark::kMillisecond);
// From here each evaluator runs alone, with the iteration count left to the library.
BENCHMARK_CAPTURE(Ours, D0_random, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BSplineCurve, D0_random, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Adaptor, D0_random, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, D1_random, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BSplineCurve, D1_random, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Adaptor, D1_random, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, D0_sorted, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BSplineCurve, D0_sorted, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Adaptor, D0_sorted, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, D1_sorted, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BSplineCurve, D1_sorted, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Adaptor, D1_sorted, true, true)->Unit(benchmark::kMillisecond);
