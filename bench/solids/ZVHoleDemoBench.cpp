// HoleDemo's work on one hole of the plate of 200 x 200 x 20 with 100 through holes of radius 4 (a 10 x 10
// grid at 20 mm pitch), narrowed to radius 3: the picked face's radius, its chain, the offset with its
// check, the solid's faces and edges rebound through the history and the solid drawn again, in one solids
// state (Ours), against BRepOffset_MakeOffset alone with the same offset on the same face (KernelAlone).
// Both report the volume they end with; the ratio of the times is to stay at most 1.3. The part is put
// back (undo, untimed) between runs.
#include "bench/modeller/ZVBenchHolePlate.h"
#include "bench/modeller/ZVBenchKernelOffset.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "services/ZVSolidsSettings.h"
#include "solids/ZVLocalOps.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kNewRadius = 3.0;

// With faces faceted at once (the default, "bAlwaysFacet" 1) the redisplay meshes the faces the offset
// changed, the top and bottom with their 100 holes among them, while the faces it rebuilt as they were
// keep their meshes; with 0 they wait for a shaded view.
void Ours(benchmark::State& state) {
    const bool always = state.range(0) != 0;
    ZVSolidsCfgVars& settings = ZVSolidsSettings::CfgVars();
    const std::int32_t kept = settings.bAlwaysFacet;
    settings.bAlwaysFacet = always ? 1 : 0;
    ZVPartDoc doc;
    if (doc.GetActiveLevel(true) == nullptr) return state.SkipWithError("no level");
    ZVSolid* solid = doc.InsertBody(ZVBenchHolePlate());
    if (solid == nullptr) return state.SkipWithError("the plate was not entered");
    doc.NoteState(true);
    const int key = ZVBenchHoleWallKey(solid->GetBody(true));
    double volume = 0.0;
    for (auto _ : state) {
        ZVSolidFace* face = solid->GetFaceEntity(key);
        std::string reason;
        if (face == nullptr || ZVLocalOps::Hole(*face, kNewRadius, reason) != 0) {
            settings.bAlwaysFacet = kept;
            return state.SkipWithError(("HoleDemo failed: " + reason).c_str());
        }
        state.PauseTiming();
        volume = ZVModellerSolidOps::Volume(solid->GetBody(true));
        doc.NoteState(true);
        (void)doc.Undo();
        state.ResumeTiming();
    }
    settings.bAlwaysFacet = kept;
    state.counters["volume"] = volume;
}

void KernelAlone(benchmark::State& state) {
    const ZVModellerShape plate = ZVBenchHolePlate();
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(plate);
    const TopoDS_Face face = ZVBenchKernelFace(plate, ZVBenchHoleWallKey(plate));
    double volume = 0.0;
    for (auto _ : state) {
        volume = ZVBenchKernelOffsetVolume(shape, face, 4.0 - kNewRadius);
        benchmark::DoNotOptimize(volume);
    }
    state.counters["volume"] = volume;
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(5)->ArgName("always_facet")->Arg(1)->Arg(0);
BENCHMARK(KernelAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
