// Faceting a solid: a plate of 200 x 200 x 10 with 100 holes of radius 4 (a 10 x 10 grid), entered
// without facets, then faceted by the solid (every face through its mesh output: facet_ms), against
// the kernel's mesher alone with the same deviations on a cleaned copy of the body (mesh_ms). The ratio
// facet_over_mesh is to stay at most 1.15.
// Checked: both make the same number of triangles.
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/display/ZVModellerMesh.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "services/ZVSolidsSettings.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The outline repeats its first point to close the loop. Hole centres run from 10 + 20 * 0 = 10 to
// 10 + 20 * 9 = 190, so with radius 4 the circles stay between 6 and 194, inside the 200 square,
// with 12 left between neighbours.
ZVModellerShape Plate() {
    std::vector<ZVModellerShape> profiles;
    profiles.push_back(
        *ZVModellerWires::Make({{0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}, {0, 0, 0}}));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            profiles.push_back(*ZVModellerEdgeMaker::Ellipse({10.0 + 20 * i, 10.0 + 20 * j, 0}, {0, 0, 1},
                                                             {4, 0, 0}, 1.0, 0.0, 0.0));
    auto plate = ZVModellerPrimitives::Prism(profiles, {0, 0, 10});
    if (!plate.ok()) std::fprintf(stderr, "plate: %s\n", plate.outcome().ReportText().c_str());
    return *plate;
}

// Sums the triangulations stored on the faces; a face that carries none adds nothing, so an
// unmeshed shape gives 0.
int Triangles(const TopoDS_Shape& shape) {
    int count = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(f.Current()), location);
        if (!t.IsNull()) count += t->NbTriangles();
    }
    return count;
}

void BM_FacetAPlateWithHoles(benchmark::State& state) {
    const ZVModellerShape plate = Plate();
    const ZVModellerMeshParams params;
    for (auto _ : state) {
        // Building the document and the copy stays out of the benchmark's own time; the two sides
        // are timed separately with Ms.
        state.PauseTiming();
        ZVPartDoc doc;
        (void)doc.GetActiveLevel(true);
        ZVSolid* solid = nullptr;
        {
            // The override lives only in this block, so it covers the insertion and is gone before
            // FacetFaces runs.
            const ZVSolidsSettingsOverride noFacets(&ZVSolidsCfgVars::bAlwaysFacet, 0);
            solid = doc.InsertBody(plate);
        }
        if (!solid) {
            state.SkipWithError("the plate was not entered");
            return;
        }
        // The mesher stores its triangles in the faces themselves, so it gets a copy with its own
        // geometry (true) and no mesh (false). Clean then drops any triangulation left, which the
        // mesher could otherwise reuse instead of working.
        BRepBuilderAPI_Copy copier(ZVModellerShapeAccess::Shape(plate), true, false);
        TopoDS_Shape cleaned = copier.Shape();
        BRepTools::Clean(cleaned);
        state.ResumeTiming();

        auto t0 = Clock::now();
        // Fetching the solids and opening the state count towards facet_ms; closing the state
        // comes after the reading and does not.
        ZVPartSolids& solids = doc.GetSolids(false);
        (void)solids.BeginState();
        solid->FacetFaces();
        const double facetMs = Ms(t0);
        (void)solids.EndState("Facet", true, false);

        t0 = Clock::now();
        // The first false makes the deviation an absolute length, the last keeps the mesher off
        // parallel work. The angle is held in degrees and the mesher wants radians: 15 would
        // become about 0.262.
        BRepMesh_IncrementalMesh mesher(cleaned, params.surfaceDeviation, false,
                                        params.normalDeviation * std::numbers::pi / 180.0, false);
        const double meshMs = Ms(t0);

        state.PauseTiming();
        int ours = 0;
        for (const ZVSolidFace* f : solid->GetFaces()) {
            const std::vector<std::int32_t>& list = f->GetFacetFaces();
            // Each record is a count followed by that many entries, so the step is 1 + count. For
            // {3, a, b, c, 3, d, e, f} the index goes 0, 4, 8 and two records are counted.
            for (std::size_t i = 0; i < list.size(); i += 1 + static_cast<std::size_t>(list[i])) ++ours;
        }
        const int theirs = Triangles(cleaned);
        // Counters are assigned, not added up, so the report shows the last iteration's values.
        state.counters["facet_ms"] = facetMs;
        state.counters["mesh_ms"] = meshMs;
        state.counters["facet_over_mesh"] = facetMs / meshMs;
        state.counters["triangles"] = ours;
        state.counters["kernel_triangles"] = theirs;
        if (ours != theirs) state.SkipWithError("the triangle counts differ");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FacetAPlateWithHoles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
