// A drawing view's hidden lines of a plate of 200 x 200 x 20 with 100 through holes of 8 mm (a 10 x 10
// grid at 20 mm pitch), in top, front, right and isometric views, with hidden lines shown, each figure
// beside what it is measured against in the same run and both results checked. The two comparisons with
// the kernel give means over their iterations; the other figures are those of the last iteration.
//
// BM_PlateInFourViews, the precise way: ComputeHiddenLine on one thread, from the view's levels to
// installed records (ours_ms), against copying the same body (BRepBuilderAPI_Copy), HLRBRep_Algo with
// the same projection (Add, Projector, Update, Hide) and HLRBRep_HLRToShape extracting all eight
// compounds (peer_ms). The ratio ours_over_peer is to stay at most 1.2. Checked: the seen and hidden
// line lengths of both sides agree within 1e-6 of the plate's size, on the straight lines only (ours are
// polylines, the peer's exact curves) in the top, front and right views (the peer measures in the
// projection plane, ours in 3D; there the two agree).
//
// BM_PlateInFourViewsOnTheTriangulation, the graphics way: ComputeHiddenLine of views that are not
// precise (ours_ms), against copying the same body into each view (BRepBuilderAPI_Transform, as ours
// copies), meshing the copy with the deflection and angle ours uses (BRepMesh_IncrementalMesh),
// HLRBRep_PolyAlgo on it and HLRBRep_PolyHLRToShape extracting all eight compounds (peer_ms); at most
// 1.2. Checked in all four views: the lengths in the projection plane of our seen lines (sharp edges
// and outlines) and of the peer's sharp and outline compounds agree, and so do the hidden ones.
//
// BM_SecondSolidMoves: views 1-3 show the plate, view 4 the plate and a block beside it. The block
// moves; finding views 1-3 unchanged (ComputeHiddenLine with the cache, find_ms) is to be at least 50
// times faster than computing one view again (recompute_one_ms: the fastest of the four views computed
// again, so the ratio is the smallest it can be; the fourth view's own computation is view4_ms).
// Checked: views 1-3 keep their records and view 4 takes new ones, which see the block where it went.
//
// BM_PoolForFourViews: the four precise views queued on the pool of worker threads (as many as the
// program starts here) and waited for, from making the jobs to installed records (pool_ms), beside the
// same four computed one after another on this thread (serial_ms) and the slowest of them alone
// (slowest_view_ms, what the pool can at best come down to); pool_cpu_ms is the process's processor
// time meanwhile (near pool_ms when the machine lends the workers no more than one processor). Checked:
// all four results come from the pool and their lines equal the serial ones.
//
// BM_MappedRescale: the isometric view scaled from 1 to 2 takes its lines moved by the scale
// (ComputeHiddenLine with the cache, mapped_ms) against computing them again at scale 2
// (recompute_ms). Checked: the moved lines' lengths equal the recomputed ones within 1e-6 of the
// scaled plate's size.
#include "bench/modeller/ZVBenchHolePlate.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/ZVGeomConvert.h"
#include "modeller/display/ZVHiddenLinePool.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/objstore/ZVStore.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr double kPlateSize = 200.0;
// Line lengths of two computations agree within this part of the plate's size.
constexpr double kLengthTolerance = 1e-6;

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

// The plate as a solid of a part, on a level of its own, and the four views of that level with hidden
// lines shown, precise or on the triangulation.
struct PlateScene {
    ZVModellerShape plate = ZVBenchHolePlate();
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    ZVLevel* level = nullptr;
    ZVSolid* solid = nullptr;
    std::vector<ZVDrawInst*> views;

    explicit PlateScene(bool precise) {
        level = doc->GetActiveLevel(true);
        solid = doc->InsertBody(plate);
        if (level == nullptr || solid == nullptr) return;
        for (const ZVMatrix& m : Views()) {
            ZVDrawInst* view = Store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
            ZVMatrix orientation = m;  // view coordinates to the model
            orientation.Invert();
            (void)view->SetViewMatrix(orientation);
            (void)view->add_level(level);
            (void)view->SetRendering(3);
            view->SetPHLV5Display(precise);
            views.push_back(view);
        }
    }
    bool ok() const { return solid != nullptr && views.size() == 4; }
    ZVStore& Store() { return doc->GetGDoc(); }
};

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

// Length in the view plane of every line of the kinds; of every line of the view when `kinds` is empty.
double PlaneLength(const ZVDrawInst& view, std::initializer_list<ZVHiddenLineKind> kinds) {
    double total = 0;
    for (GAtom* a : view.hlr_list())
        if (const ZVEntityHLR* r = ZVEntityHLR::downcast(a))
            for (int k = 0; k < 5; ++k) {
                const auto kind = static_cast<ZVHiddenLineKind>(k);
                if (kinds.size() > 0 && std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) continue;
                for (const ZVHiddenPolyline& line : r->GetLineSet(kind))
                    for (std::size_t i = 1; i < line.size(); ++i)
                        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
            }
    return total;
}
// The same of the peer's straight edges, in its projection plane; `curved` counts the edges that are not.
double PlaneLength(const TopoDS_Shape& compound, int& curved) {
    double total = 0;
    if (compound.IsNull()) return 0;
    for (TopExp_Explorer x(compound, TopAbs_EDGE); x.More(); x.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
        if (c.GetType() != GeomAbs_Line) {
            ++curved;
            continue;
        }
        const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
        total += std::hypot(b.X() - a.X(), b.Y() - a.Y());
    }
    return total;
}

// Where a view's lines are, in one number: the sum of x + 2y over their points.
double PointSum(const ZVDrawInst& view) {
    double sum = 0;
    for (GAtom* a : view.hlr_list())
        if (const ZVEntityHLR* r = ZVEntityHLR::downcast(a))
            for (int k = 0; k < 5; ++k)
                for (const ZVHiddenPolyline& line : r->GetLineSet(static_cast<ZVHiddenLineKind>(k)))
                    for (const ZVHiddenLinePoint& p : line) sum += p.x + 2.0 * p.y;
    return sum;
}

// The seen and hidden lengths of every view, and the largest difference between two such lists.
std::vector<double> AllLengths(const std::vector<ZVDrawInst*>& views) {
    std::vector<double> lengths;
    for (const ZVDrawInst* v : views) {
        lengths.push_back(PlaneLength(*v, {ZVHiddenLineKind::kVisible, ZVHiddenLineKind::kVisibleTangent}));
        lengths.push_back(PlaneLength(*v, {ZVHiddenLineKind::kHidden, ZVHiddenLineKind::kHiddenTangent}));
    }
    return lengths;
}
double Worst(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return HUGE_VAL;
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

const HLRAlgo_Projector& AlongMinusZ() {
    static const HLRAlgo_Projector projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)));
    return projector;
}

void BM_PlateInFourViews(benchmark::State& state) {
    PlateScene scene(true);
    if (!scene.ok()) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    const std::vector<ZVDrawInst*>& insts = scene.views;
    double ours = 0, peer = 0, worst = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (ZVDrawInst* inst : insts) (void)inst->ComputeHiddenLine(false);
        ours += Ms(t0);

        t0 = Clock::now();
        std::vector<double> visible, hidden;  // straight lengths: sharp edges and outlines
        for (ZVDrawInst* inst : insts) {
            const gp_Trsf toView = *ZVGeomConvert::ToTrsf(inst->ModelToInst());
            BRepBuilderAPI_Copy copier(ZVModellerShapeAccess::Shape(scene.plate));
            const TopoDS_Shape placed = BRepBuilderAPI_Transform(copier.Shape(), toView, true).Shape();
            Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
            algo->Add(placed);
            algo->Projector(AlongMinusZ());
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
        peer += Ms(t0);
        for (std::size_t i = 0; i < insts.size(); ++i) {
            // Ours in 3D instance coordinates, the peer's in the projection plane: straight lines of the
            // plate are parallel to a view axis or seen along the isometric direction; compare the top,
            // front and right views only, where both measure in the view plane.
            if (i == 3) continue;
            worst = std::max(worst, std::abs(StraightLength(*insts[i], ZVHiddenLineKind::kVisible) - visible[i]));
            worst = std::max(worst, std::abs(StraightLength(*insts[i], ZVHiddenLineKind::kHidden) - hidden[i]));
        }
    }
    // Means over the iterations, both sides alike.
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["peer_ms"] = peer / n;
    state.counters["ours_over_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["length_difference"] = worst;
    if (worst > kPlateSize * kLengthTolerance) state.SkipWithError("the two sides' line lengths differ");
}
BENCHMARK(BM_PlateInFourViews)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlateInFourViewsOnTheTriangulation(benchmark::State& state) {
    PlateScene scene(false);
    if (!scene.ok()) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    const std::vector<ZVDrawInst*>& insts = scene.views;
    double ours = 0, peer = 0, worst = 0;
    int curved = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (ZVDrawInst* inst : insts) (void)inst->ComputeHiddenLine(false);
        ours += Ms(t0);

        t0 = Clock::now();
        std::vector<double> lengths;  // per view: seen, then hidden
        for (ZVDrawInst* inst : insts) {
            const gp_Trsf toView = *ZVGeomConvert::ToTrsf(inst->ModelToInst());
            const TopoDS_Shape placed =
                BRepBuilderAPI_Transform(ZVModellerShapeAccess::Shape(scene.plate), toView, true).Shape();
            // The deflection and angle of our triangulation: 5e-4 of the copy's diagonal, and a turn of
            // 2π / the view's curve resolution.
            Bnd_Box box;
            BRepBndLib::Add(placed, box);
            const double deflection = std::sqrt(box.SquareExtent()) * 5e-4;
            const double angle = 2.0 * std::numbers::pi / inst->GetPHLCurveRes();
            BRepMesh_IncrementalMesh mesh(placed, deflection, false, angle, false);
            Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
            algo->Load(placed);
            algo->Projector(AlongMinusZ());
            algo->Update();
            HLRBRep_PolyHLRToShape out;
            out.Update(algo);
            const TopoDS_Shape v = out.VCompound(), h = out.HCompound();
            const TopoDS_Shape ov = out.OutLineVCompound(), oh = out.OutLineHCompound();
            benchmark::DoNotOptimize(out.Rg1LineVCompound());
            benchmark::DoNotOptimize(out.RgNLineVCompound());
            benchmark::DoNotOptimize(out.Rg1LineHCompound());
            benchmark::DoNotOptimize(out.RgNLineHCompound());
            const auto t1 = Clock::now();
            lengths.push_back(PlaneLength(v, curved) + PlaneLength(ov, curved));
            lengths.push_back(PlaneLength(h, curved) + PlaneLength(oh, curved));
            t0 += Clock::now() - t1;
        }
        peer += Ms(t0);
        worst = std::max(worst, Worst(AllLengths(insts), lengths));
    }
    // Means over the iterations, both sides alike.
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["peer_ms"] = peer / n;
    state.counters["ours_over_peer"] = peer > 0 ? ours / peer : 0;
    state.counters["length_difference"] = worst;
    if (curved > 0) state.SkipWithError("the peer gave curved edges");
    if (worst > kPlateSize * kLengthTolerance) state.SkipWithError("the two sides' line lengths differ");
}
BENCHMARK(BM_PlateInFourViewsOnTheTriangulation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SecondSolidMoves(benchmark::State& state) {
    PlateScene scene(true);
    if (!scene.ok()) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    // A block beside the plate on a level that only view 4 shows.
    ZVLevel* extra = scene.Store().create<ZVLevel>(nullptr, "Extra", 2, true, true, true);
    scene.doc->GetDatabase()->AddLevel(extra);
    auto block = ZVModellerPrimitives::Box({220, 0, 0}, 20, 20, 20);
    if (!block.ok() || scene.doc->SetActiveLevel(extra, nullptr) != 0) {
        state.SkipWithError("no block");
        return;
    }
    ZVSolid* moving = scene.doc->InsertBody(*block);
    if (moving == nullptr || !scene.views[3]->add_level(extra)) {
        state.SkipWithError("the block was not entered");
        return;
    }
    for (ZVDrawInst* view : scene.views) (void)view->ComputeHiddenLine(false);
    double find = 0, recompute = 0, view4 = 0;
    bool unchanged = true, followed = true;
    double step = 10;
    for (auto _ : state) {
        std::vector<std::vector<GAtom*>> before;
        for (ZVDrawInst* view : scene.views) before.push_back(view->hlr_list());
        const double placeBefore = PointSum(*scene.views[3]);
        ZVMatrix move;
        move.Translate(0, step, 0);
        step = -step;
        if (moving->XForm(move, ZVS::Rigid, nullptr, nullptr) != 0) {
            state.SkipWithError("the block did not move");
            return;
        }
        auto t0 = Clock::now();
        for (int i = 0; i < 3; ++i) unchanged = scene.views[i]->ComputeHiddenLine(true) && unchanged;
        find = Ms(t0);
        for (int i = 0; i < 3; ++i) unchanged = unchanged && scene.views[i]->hlr_list() == before[i];

        t0 = Clock::now();
        (void)scene.views[3]->ComputeHiddenLine(true);
        view4 = Ms(t0);
        followed = followed && scene.views[3]->hlr_list() != before[3] &&
                   std::abs(PointSum(*scene.views[3]) - placeBefore) > 1.0;

        recompute = HUGE_VAL;
        for (ZVDrawInst* view : scene.views) {
            t0 = Clock::now();
            (void)view->ComputeHiddenLine(false);
            recompute = std::min(recompute, Ms(t0));
        }
    }
    state.counters["find_ms"] = find;
    state.counters["recompute_one_ms"] = recompute;
    state.counters["view4_ms"] = view4;
    state.counters["recompute_over_find"] = find > 0 ? recompute / find : 0;
    if (!unchanged) state.SkipWithError("views 1-3 computed again");
    if (!followed) state.SkipWithError("view 4 did not follow the block");
}
BENCHMARK(BM_SecondSolidMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PoolForFourViews(benchmark::State& state) {
    PlateScene scene(true);
    if (!scene.ok()) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    ZVHiddenLinePool pool;
    double pooled = 0, cpu = 0, serial = 0, slowest = 0, worst = 0;
    for (auto _ : state) {
        serial = slowest = 0;
        for (ZVDrawInst* view : scene.views) {
            const auto t0 = Clock::now();
            (void)view->ComputeHiddenLine(false);
            const double ms = Ms(t0);
            serial += ms;
            slowest = std::max(slowest, ms);
        }
        const std::vector<double> one = AllLengths(scene.views);

        const std::clock_t c0 = std::clock();
        const auto t0 = Clock::now();
        for (ZVDrawInst* view : scene.views) (void)view->QueueHiddenLine(pool);
        int installed = 0;
        for (ZVDrawInst* view : scene.views) {
            (void)pool.Wait(view->HiddenLineJobKey());
            installed += ZVDrawInst::InstallFinishedHiddenLines(scene.Store(), pool);
        }
        pooled = Ms(t0);
        cpu = 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        if (installed != 4) {
            state.SkipWithError("the pool did not give four results");
            return;
        }
        worst = std::max(worst, Worst(one, AllLengths(scene.views)));
    }
    state.counters["threads"] = pool.ThreadCount();
    state.counters["pool_ms"] = pooled;
    state.counters["pool_cpu_ms"] = cpu;
    state.counters["serial_ms"] = serial;
    state.counters["slowest_view_ms"] = slowest;
    state.counters["serial_over_pool"] = pooled > 0 ? serial / pooled : 0;
    state.counters["length_difference"] = worst;
    if (worst > kPlateSize * kLengthTolerance) state.SkipWithError("the pool's lines differ");
}
BENCHMARK(BM_PoolForFourViews)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MappedRescale(benchmark::State& state) {
    PlateScene scene(true);
    if (!scene.ok()) {
        state.SkipWithError("the plate was not entered");
        return;
    }
    ZVDrawInst& view = *scene.views[3];
    double mapped = 0, recompute = 0, worst = 0;
    bool moved = true;
    for (auto _ : state) {
        state.PauseTiming();
        (void)view.SetScale(1.0);
        (void)view.ComputeHiddenLine(false);
        const std::vector<GAtom*> records = view.hlr_list();
        (void)view.SetScale(2.0);
        state.ResumeTiming();

        auto t0 = Clock::now();
        (void)view.ComputeHiddenLine(true);
        mapped = Ms(t0);
        moved = moved && view.hlr_list() == records;
        const std::vector<double> lengths = AllLengths({&view});

        t0 = Clock::now();
        (void)view.ComputeHiddenLine(false);
        recompute = Ms(t0);
        worst = std::max(worst, Worst(lengths, AllLengths({&view})));
    }
    state.counters["mapped_ms"] = mapped;
    state.counters["recompute_ms"] = recompute;
    state.counters["recompute_over_mapped"] = mapped > 0 ? recompute / mapped : 0;
    state.counters["length_difference"] = worst;
    if (!moved) state.SkipWithError("the lines were computed again, not moved");
    if (worst > 2 * kPlateSize * kLengthTolerance) state.SkipWithError("the moved lines differ");
}
BENCHMARK(BM_MappedRescale)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
