// Section A-A of a plate of 200 x 200 x 20 with 100 through holes of 8 mm (a 10 x 10 grid at 20 mm
// pitch) on a two-segment cutting-plane line, each segment through the centres of a column of holes
// (x = 10 for y up to 100, then x = 30), side by side in one run:
// - ours_ms: CutSolids end to end (copies, slabs, commons, hidden lines, entities, gap closing,
//   hatches, notes), the first cut of a new view;
// - peer_ms: the kernel doing the same modeller work alone: copies of the plate, the two profile
//   faces swept by BRepPrimAPI_MakePrism, BRepAlgoAPI_Common per segment, the turn into the view
//   (BRepBuilderAPI_Transform) and HLRBRep_Algo with HLRBRep_HLRToShape's visible compounds;
// - recut_ms: a recut after the line moved 1 mm, with kept_ids the share of the first cut's entities
//   whose IDs the recut kept.
// Targets: ours_over_peer at most 1.5, recut_over_cut at most 1.1.
// Checked: the cut faces' area agrees on both sides (ours from the hatch of our borders, drawn at a
// fine spacing after the timing; the peer's from the faces of its commons that lie on the planes).
#include "bench/modeller/ZVBenchHolePlate.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/objstore/ZVStore.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <GProp_GProps.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The line's positions with its first segment at x = `a` and its second at x = `a` + 20.
void PlaceLine(ZVCuttingPlaneLine& line, double a) {
    const ZVCoord at[] = {{a, -20, 0}, {a, 40, 0}, {a + 10, 100, 0}, {a + 20, 160, 0}, {a + 20, 220, 0}};
    for (unsigned k = 0; k < 5; ++k) line.SetCoord(k, at[k]);
}

// The area of the faces of `shape` that lie in the plane x = `x`.
double AreaOnPlane(const TopoDS_Shape& shape, double x) {
    double area = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        BRepAdaptor_Surface s(face);
        if (s.GetType() != GeomAbs_Plane) continue;
        const gp_Pln pln = s.Plane();
        if (std::abs(std::abs(pln.Axis().Direction().X()) - 1) > 1e-9 ||
            std::abs(pln.Location().X() - x) > 1e-7)
            continue;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        area += props.Mass();
    }
    return area;
}

// The kernel alone: the same slabs, commons, turn and visible lines. Returns the cut faces' area.
double Peer(const TopoDS_Shape& plate, const gp_Trsf& toView) {
    struct Segment {
        double x, y1, y2;
    };
    const Segment segments[] = {{10, -20, 100}, {30, 100, 220}};
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    double area = 0;
    for (const Segment& s : segments) {
        const TopoDS_Shape copy = BRepBuilderAPI_Copy(plate).Shape();
        BRepBuilderAPI_MakePolygon outline(gp_Pnt(s.x, s.y1, 22), gp_Pnt(s.x, s.y2, 22),
                                           gp_Pnt(s.x, s.y2, -2), gp_Pnt(s.x, s.y1, -2), true);
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), true).Face();
        const TopoDS_Shape slab = BRepPrimAPI_MakePrism(face, gp_Vec(600, 0, 0)).Shape();
        BRepAlgoAPI_Common common(copy, BRepBuilderAPI_Copy(slab).Shape());
        area += AreaOnPlane(common.Shape(), s.x);
        algo->Add(BRepBuilderAPI_Transform(common.Shape(), toView, true).Shape());
    }
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))));
    algo->Update();
    algo->Hide();
    HLRBRep_HLRToShape out(algo);
    benchmark::DoNotOptimize(out.VCompound());
    benchmark::DoNotOptimize(out.OutLineVCompound());
    benchmark::DoNotOptimize(out.Rg1LineVCompound());
    return area;
}

// Our cut faces' area, from the hatch of the borders we made, drawn again with solid lines at a fine
// spacing: the lines' total length times the spacing.
double OurArea(ZVSectionView& view, const std::vector<ZVSolid*>& solids) {
    constexpr double kSpacing = 0.02;
    double area = 0;
    for (ZVSolid* s : solids)
        if (ZVHatch* h = view.GetHatch(s)) {
            h->SetSpacing(kSpacing);
            for (const std::vector<float>& a : h->GetLines())
                for (std::size_t i = 0; i + 3 < a.size(); i += 4)
                    area += std::hypot(a[i + 2] - a[i], a[i + 3] - a[i + 1]) * kSpacing;
        }
    return area;
}

void BM_SectionOfAPlate(benchmark::State& state) {
    const ZVModellerShape plate = ZVBenchHolePlate();
    ZVPartDoc doc;
    ZVLevel* level = doc.GetActiveLevel(true);
    ZVSolid* solid = doc.InsertBody(plate);
    if (solid == nullptr || level == nullptr) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    double ours = 0, peer = 0, recut = 0, ourArea = 0, peerArea = 0, kept = 0;
    for (auto _ : state) {
        auto* line = doc.GetGDoc().create<ZVCuttingPlaneLine>();
        level->add_entity(line);
        for (unsigned k = 0; k < 5; ++k) line->AddPosition(k == 0 || k == 4 ? 0 : 1);
        PlaceLine(*line, 10);
        auto* view = doc.GetGDoc().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
        level->add_entity(view);
        view->SetCuttingPlaneLine(line);
        view->SetSectionedSolids({solid});

        auto t0 = Clock::now();
        {
            ZVSectionFlagScope creating(g_bCreatingSectionView, true);
            if (view->CutSolids(nullptr, false) != 0) state.SkipWithError("the cut failed");
        }
        ours = Ms(t0);
        std::set<std::uint32_t> first;
        for (ZVEntity* e : view->GetAllEntities()) first.insert(e->GetID());

        // The same view matrix as ours.
        ZVMatrix m;
        line->CalcSectionViewMatrix(m);
        double v[4][4];
        m.GetValues(v);
        gp_Trsf toView;
        toView.SetValues(v[0][0], v[1][0], v[2][0], 0, v[0][1], v[1][1], v[2][1], 0, v[0][2], v[1][2],
                         v[2][2], 0);
        t0 = Clock::now();
        peerArea = Peer(ZVModellerShapeAccess::Shape(plate), toView);
        peer = Ms(t0);

        PlaceLine(*line, 11);
        t0 = Clock::now();
        if (view->CutSolids(nullptr, false) != 0) state.SkipWithError("the recut failed");
        recut = Ms(t0);
        std::size_t same = 0;
        for (ZVEntity* e : view->GetAllEntities()) same += first.count(e->GetID());
        kept = first.empty() ? 0 : static_cast<double>(same) / static_cast<double>(first.size());

        // The areas, both with the line through the hole centres.
        PlaceLine(*line, 10);
        if (view->CutSolids(nullptr, false) != 0) state.SkipWithError("the last cut failed");
        ourArea = OurArea(*view, {solid});
    }
    state.counters["ours_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["ours_over_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["recut_ms"] = recut;
    state.counters["recut_over_cut"] = ours > 0 ? recut / ours : 0;
    state.counters["kept_ids"] = kept;
    state.counters["our_area"] = ourArea;
    state.counters["peer_area"] = peerArea;
    if (std::abs(ourArea - peerArea) > 0.01 * peerArea) state.SkipWithError("the cut faces' areas differ");
}
BENCHMARK(BM_SectionOfAPlate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
