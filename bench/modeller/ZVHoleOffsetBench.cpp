// A hole's new radius on a 100 x 100 x 10 plate with 100 holes of radius 2: our work (the picked
// face's radius, its chain of faces, the offset with its check and the images of the rebuilt faces)
// against the kernel's offset alone with the same distances on the same faces. Both report the
// volume they end with, so the results read beside the times.
#include "bench/modeller/ZVBenchHolePlate.h"
#include "bench/modeller/ZVBenchKernelOffset.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaceAnalysis.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

constexpr double kNewRadius = 1.5;

const ZVModellerShape& SharedPlate() {
    static const ZVModellerShape plate = ZVBenchHolePlate(100, 10, 10, 2);
    return plate;
}

void Ours(benchmark::State& state) {
    const ZVModellerShape& plate = SharedPlate();
    const int picked = ZVBenchHoleWallKey(plate);
    double volume = 0.0;
    for (auto _ : state) {
        const double current = ZVModellerFaceAnalysis::MiddleRadius(plate, picked, 1.0);
        std::vector<int> chain;
        (void)ZVModellerFaceAnalysis::SameRadiusChain(plate, picked, chain);
        std::map<int, double> distances;
        for (int key : chain) distances[key] = current - kNewRadius;
        const auto offset = ZVModellerSolidOps::OffsetFaces(plate, distances);
        volume = offset.ok() ? ZVModellerSolidOps::Volume(offset->body) : 0.0;
        benchmark::DoNotOptimize(volume);
    }
    state.counters["volume"] = volume;
}

void KernelAlone(benchmark::State& state) {
    const ZVModellerShape& plate = SharedPlate();
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(plate);
    const TopoDS_Face face = ZVBenchKernelFace(plate, ZVBenchHoleWallKey(plate));
    double volume = 0.0;
    for (auto _ : state) {
        volume = ZVBenchKernelOffsetVolume(shape, face, 2.0 - kNewRadius);
        benchmark::DoNotOptimize(volume);
    }
    state.counters["volume"] = volume;
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(KernelAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
