// A drawing view's precise hidden lines against the kernel's hidden-line removal alone, side by side in
// one run: a plate of 200 x 200 x 20 with 100 through holes of 8 mm (a 10 x 10 grid at 20 mm pitch), in
// top, front, right and isometric views, both sides with hidden lines. Ours: ComputeHiddenLine on one
// thread, from the view's levels to installed records (ours_ms). The peer: copying the same body
// (BRepBuilderAPI_Copy), HLRBRep_Algo with the same projection (Add, Projector, Update, Hide) and
// HLRBRep_HLRToShape extracting all eight compounds (peer_ms). The ratio ours_over_peer is to stay at
// most 1.2.
// Checked: the seen and hidden line lengths of both sides agree within 1e-6 of the plate's size, on
// the straight lines only (ours are polylines, the peer's exact curves) in the top, front and right
// views (the peer measures in the projection plane, ours in 3D; there the two agree).
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/ZVModellerEdgeMaker.h"
#include "modeller/ZVModellerPrimitives.h"
#include "modeller/ZVModellerWires.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/objstore/ZVStore.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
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

ZVModellerShape Plate() {
    std::vector<ZVModellerShape> profiles;
    profiles.push_back(*ZVModellerWires::Make({{0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}, {0, 0, 0}}));
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            profiles.push_back(*ZVModellerEdgeMaker::Ellipse({10.0 + 20 * i, 10.0 + 20 * j, 0}, {0, 0, 1},
                                                             {4, 0, 0}, 1.0, 0.0, 0.0));
    auto plate = ZVModellerPrimitives::Prism(profiles, {0, 0, 20});
    if (!plate.ok()) std::fprintf(stderr, "plate: %s\n", plate.outcome().ReportText().c_str());
    return *plate;
}

// The four views as matrices from the model into each view's coordinates (each row is where a model
// axis goes), handed to the views as orientations.
std::vector<ZVMatrix> Views() {
    const double top[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const double front[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    const double right[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    const double s2 = std::sqrt(0.5), s3 = std::sqrt(1.0 / 3.0), s6 = std::sqrt(1.0 / 6.0);
    const double iso[4][4] = {{s2, -s2, 0, 0}, {-s6, -s6, 2 * s6, 0}, {s3, s3, s3, 0}, {0, 0, 0, 1}};
    return {ZVMatrix(top), ZVMatrix(front), ZVMatrix(right), ZVMatrix(iso)};
}

// Length of the straight pieces of a set of lines (ours) or of a compound's line edges (the peer's).
double StraightLength(const ZVDrawInst& view, ZVHiddenLineKind kind) {
    double total = 0;
    for (GAtom* a : view.hlr_list())
        if (const ZVEntityHLR* r = ZVEntityHLR::downcast(a))
            for (const ZVHiddenPolyline& line : r->GetLineSet(kind))
                if (line.size() == 2)
                    total += std::hypot(line[1].x - line[0].x, line[1].y - line[0].y, line[1].z - line[0].z);
    return total;
}
double StraightLength(const TopoDS_Shape& compound) {
    double total = 0;
    if (compound.IsNull()) return 0;
    for (TopExp_Explorer x(compound, TopAbs_EDGE); x.More(); x.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
        if (c.GetType() == GeomAbs_Line) total += c.Value(c.FirstParameter()).Distance(c.Value(c.LastParameter()));
    }
    return total;
}

void BM_PlateInFourViews(benchmark::State& state) {
    const ZVModellerShape plate = Plate();
    const std::vector<ZVMatrix> views = Views();
    ZVPartDoc doc;
    ZVLevel* level = doc.GetActiveLevel(true);
    if (doc.InsertBody(plate) == nullptr || level == nullptr) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    std::vector<ZVDrawInst*> insts;
    for (const ZVMatrix& m : views) {
        ZVDrawInst* inst = doc.GetGDoc().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
        ZVMatrix orientation = m;  // view coordinates to the model
        orientation.Invert();
        (void)inst->SetViewMatrix(orientation);
        (void)inst->add_level(level);
        (void)inst->SetRendering(3);
        (void)inst->SetPHLV5Display(true);
        insts.push_back(inst);
    }
    double ours = 0, peer = 0, worst = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (ZVDrawInst* inst : insts) (void)inst->ComputeHiddenLine(false);
        ours = Ms(t0);

        t0 = Clock::now();
        std::vector<double> visible, hidden;  // straight lengths: sharp edges and outlines
        for (ZVDrawInst* inst : insts) {
            const gp_Trsf toView = *ZVGeomConvert::ToTrsf(inst->ModelToInst());
            BRepBuilderAPI_Copy copier(ZVModellerShapeAccess::Shape(plate));
            const TopoDS_Shape placed = BRepBuilderAPI_Transform(copier.Shape(), toView, true).Shape();
            Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
            algo->Add(placed);
            algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0))));
            algo->Update();
            algo->Hide();
            HLRBRep_HLRToShape out(algo);
            const TopoDS_Shape v = out.VCompound(), h = out.HCompound();
            const TopoDS_Shape ov = out.OutLineVCompound(), oh = out.OutLineHCompound();
            benchmark::DoNotOptimize(out.Rg1LineVCompound());
            benchmark::DoNotOptimize(out.RgNLineVCompound());
            benchmark::DoNotOptimize(out.IsoLineVCompound());
            benchmark::DoNotOptimize(out.Rg1LineHCompound());
            benchmark::DoNotOptimize(out.RgNLineHCompound());
            benchmark::DoNotOptimize(out.IsoLineHCompound());
            const auto t1 = Clock::now();
            visible.push_back(StraightLength(v) + StraightLength(ov));
            hidden.push_back(StraightLength(h) + StraightLength(oh));
            t0 += Clock::now() - t1;
        }
        peer = Ms(t0);
        for (std::size_t i = 0; i < insts.size(); ++i) {
            // Ours in 3D instance coordinates, the peer's in the projection plane: straight lines of the
            // plate are parallel to a view axis or seen along the isometric direction; compare the top,
            // front and right views only, where both measure in the view plane.
            if (i == 3) continue;
            worst = std::max(worst, std::abs(StraightLength(*insts[i], ZVHiddenLineKind::kVisible) - visible[i]));
            worst = std::max(worst, std::abs(StraightLength(*insts[i], ZVHiddenLineKind::kHidden) - hidden[i]));
        }
    }
    state.counters["ours_ms"] = ours;
    state.counters["peer_ms"] = peer;
    state.counters["ours_over_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["length_difference"] = worst;
    if (worst > 200 * 1e-6) state.SkipWithError("the two sides' line lengths differ");
}
BENCHMARK(BM_PlateInFourViews)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
