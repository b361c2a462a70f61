// A drawn plate of 200 x 200 x 10 with 400 holes of radius 2 (a 20 x 20 grid) is cut by one more hole
// (the modeller's Boolean subtraction, with its history). Timed in one run:
//   - the cut itself (cut_ms);
//   - re-keying the three tables through the cut's history: the attribute table (one "ZVAttr" on every
//     face and edge) and the solid's face and edge tables (rekey_ms), against building the face and edge
//     maps of the result (map_ms): ratio rekey_over_maps, to stay at most 5;
//   - re-keying and then Draw without faceting (rebind_draw_ms) against the cut: ratio
//     rebind_draw_over_cut, to stay at most 0.2.
// Checked: every face entity of a face the cut did not touch keeps its entity.
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerWires.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

ZVModellerShape Plate() {
    std::vector<ZVModellerShape> profiles;
    profiles.push_back(
        *ZVModellerWires::Make({{0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}, {0, 0, 0}}));
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            profiles.push_back(*ZVModellerEdgeMaker::Ellipse({5.0 + 10 * i, 5.0 + 10 * j, 0}, {0, 0, 1},
                                                             {2, 0, 0}, 1.0, 0.0, 0.0));
    auto plate = ZVModellerPrimitives::Prism(profiles, {0, 0, 10});
    if (!plate.ok()) std::fprintf(stderr, "plate: %s\n", plate.outcome().ReportText().c_str());
    return *plate;
}

void BM_RebindAfterACut(benchmark::State& state) {
    const ZVModellerShape plate = Plate();
    for (auto _ : state) {
        state.PauseTiming();
        ZVPartDoc doc;
        ZVLevel* level = doc.GetActiveLevel(true);
        (void)level;
        ZVSolid* solid = doc.InsertBody(plate);
        if (!solid) {
            state.SkipWithError("the plate was not entered");
            return;
        }
        ZVModellerPart& part = *doc.GetModellerPart();
        ZVModellerAttribTable attributes;
        for (ZVSubShapeKind kind : {ZVSubShapeKind::kFace, ZVSubShapeKind::kEdge})
            for (int key = 1; key <= ZVModellerBodyKeys::Count(plate, kind); ++key)
                attributes.Set({kind == ZVSubShapeKind::kFace ? ZVModellerAttribTable::Owner::kFace
                                                              : ZVModellerAttribTable::Owner::kEdge,
                                key},
                               "ZVAttr", std::string("Color=3, Style=1, Width=1, Pen=1"));
        const std::vector<ZVSolidFace*> facesBefore = solid->GetFaces();
        auto tool = ZVModellerPrimitives::Cylinder({100, 100, -1}, {0, 0, 1}, 3, 12);
        state.ResumeTiming();

        auto t0 = Clock::now();
        auto cut = ZVModellerPrimitives::Subtract(plate, *tool);
        const double cutMs = Ms(t0);
        if (!cut.ok()) {
            state.SkipWithError("the cut failed");
            return;
        }
        // The reference: the face and edge maps of a fresh value of the result.
        const ZVModellerShape fresh = *cut->body.Copy();
        t0 = Clock::now();
        benchmark::DoNotOptimize(ZVModellerBodyKeys::Count(fresh, ZVSubShapeKind::kFace));
        const double mapMs = Ms(t0);

        t0 = Clock::now();
        ZVPartSolids& solids = doc.GetSolids(false);
        (void)solids.BeginState();
        ZVModellerAttribTable rebound = attributes.Rebind(cut->history, cut->body);
        (void)part.SetBody(solid->GetBodySerial(), cut->body, std::move(rebound));
        solid->RebindTables(cut->history, cut->body);
        const double rekeyMs = Ms(t0);
        (void)solid->Draw(ZVSolid::kDontFacet);
        const double rebindDrawMs = Ms(t0);
        (void)solids.EndState("Update", true, false);

        state.PauseTiming();
        int kept = 0;
        for (ZVSolidFace* f : facesBefore)
            if (solid->GetFaceKey(f) != 0) ++kept;
        state.counters["cut_ms"] = cutMs;
        state.counters["map_ms"] = mapMs;
        state.counters["rekey_ms"] = rekeyMs;
        state.counters["rebind_draw_ms"] = rebindDrawMs;
        state.counters["rekey_over_maps"] = rekeyMs / mapMs;
        state.counters["rebind_draw_over_cut"] = rebindDrawMs / cutMs;
        state.counters["faces"] = ZVModellerBodyKeys::Count(cut->body, ZVSubShapeKind::kFace);
        state.counters["edges"] = ZVModellerBodyKeys::Count(cut->body, ZVSubShapeKind::kEdge);
        state.counters["face_entities_kept"] = kept;
        if (kept != static_cast<int>(facesBefore.size())) state.SkipWithError("a face entity was lost");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RebindAfterACut)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
