// Extracting the hidden lines of a plate of 200 x 200 x 20 with 100 through holes of 8 mm (a 10 x 10 grid
// at 20 mm pitch) seen along (1, 1, 1), exactly, with hidden and tangent lines, into curve entities on
// levels (ours_ms), against the kernel's hidden-line removal alone: HLRBRep_Algo with the same projection
// and HLRBRep_HLRToShape's visible, hidden, outline and smooth compounds (peer_ms). The ratio
// ours_over_peer is to stay at most 1.3.
// Checked: both sides give as many visible and as many hidden pieces (ours: curves made, the peer: edges
// of its compounds longer than the coincident distance, below which the extraction makes no curve; the
// kernel leaves slivers of about 2e-7 among its visible edges). The kernel run in model coordinates
// calls one outline line seen that ours calls hidden (the outline of the hole at (70, 30), which in this
// view lies end to end with the outlines of its diagonal neighbours); sight lines cast towards the viewer
// from that line all meet the plate (ZVHiddenLinesTruthTest), so the counts differ by that one piece and
// the benchmark says so.
#include "bench/modeller/ZVBenchHolePlate.h"
#include "core/ZVModellerTolerance.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVHiddenLineExtraction.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/objstore/ZVStore.h"

#include <BRepAdaptor_Curve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Edges of the compounds longer than the coincident distance.
int Pieces(std::initializer_list<TopoDS_Shape> compounds) {
    int count = 0;
    for (const TopoDS_Shape& compound : compounds) {
        if (compound.IsNull()) continue;
        for (TopExp_Explorer x(compound, TopAbs_EDGE); x.More(); x.Next()) {
            BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
            if (GCPnts_AbscissaPoint::Length(c) > ZVModellerTolerance::SPAresabs()) ++count;
        }
    }
    return count;
}

void BM_PlateAlongOneOneOne(benchmark::State& state) {
    const ZVModellerShape plate = ZVBenchHolePlate();
    ZVPartDoc doc;
    ZVLevel* level = doc.GetActiveLevel(true);
    ZVSolid* solid = level ? doc.InsertBody(plate) : nullptr;
    if (solid == nullptr) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    // The plane whose normal is (1, 1, 1), a right-handed frame with x along (-1, 1, 0): each row is where a
    // model axis goes in the plane's coordinates.
    const double s2 = std::sqrt(0.5), s3 = std::sqrt(1.0 / 3.0), s6 = std::sqrt(1.0 / 6.0);
    const double iso[4][4] = {{-s2, -s6, s3, 0}, {s2, -s6, s3, 0}, {0, 2 * s6, s3, 0}, {0, 0, 0, 1}};
    ZVMatrix plane(iso);  // model into the plane
    plane.Invert();       // the plane's placement in the model
    ZVHiddenLineExtraction::Options options;
    options.hidden = true;
    options.tangent = true;
    options.precise = true;
    std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> targets;
    for (auto& t : targets) t.level = level;

    double ours = 0, peer = 0;
    int oursVisible = 0, oursHidden = 0, peerVisible = 0, peerHidden = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const ZVHiddenLineExtraction::Outcome outcome =
            ZVHiddenLineExtraction::Extract(doc.GetGDoc(), {solid}, plane, options, targets);
        ours = Ms(t0);
        for (ZVEntity* e : outcome.made) g_forget(e);
        if (!outcome.failed.empty()) {
            state.SkipWithError("the plate failed");
            return;
        }
        // Counted apart (untimed): visible groups only, then hidden groups only.
        for (const bool hidden : {false, true}) {
            std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> only{};
            for (int g = 0; g < ZVHiddenLineExtraction::kGroupCount; ++g) {
                const bool hiddenGroup =
                    g == ZVHiddenLineExtraction::kHidden || g == ZVHiddenLineExtraction::kHiddenTangent;
                if (hiddenGroup == hidden) only[g].level = level;
            }
            const auto counted = ZVHiddenLineExtraction::Extract(doc.GetGDoc(), {solid}, plane, options, only);
            (hidden ? oursHidden : oursVisible) = static_cast<int>(counted.made.size());
            for (ZVEntity* e : counted.made) g_forget(e);
        }

        t0 = Clock::now();
        Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
        algo->Add(ZVModellerShapeAccess::Shape(plate));
        algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(s3, s3, s3), gp_Dir(-s2, s2, 0))));
        algo->Update();
        algo->Hide();
        HLRBRep_HLRToShape out(algo);
        const TopoDS_Shape v = out.VCompound(), h = out.HCompound();
        const TopoDS_Shape ov = out.OutLineVCompound(), oh = out.OutLineHCompound();
        const TopoDS_Shape sv = out.Rg1LineVCompound(), sh = out.Rg1LineHCompound();
        peer = Ms(t0);
        peerVisible = Pieces({v, ov, sv});
        peerHidden = Pieces({h, oh, sh});
    }
    state.counters["ours_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["ours_over_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["ours_visible"] = oursVisible;
    state.counters["peer_visible"] = peerVisible;
    state.counters["ours_hidden"] = oursHidden;
    state.counters["peer_hidden"] = peerHidden;
    std::fprintf(stderr, "ours %.1f ms (%d visible, %d hidden), peer %.1f ms (%d visible, %d hidden)\n", ours,
                 oursVisible, oursHidden, peer, peerVisible, peerHidden);
    if (oursVisible != peerVisible || oursHidden != peerHidden)
        state.SkipWithError("the two sides give different numbers of pieces");
}
BENCHMARK(BM_PlateAlongOneOneOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
