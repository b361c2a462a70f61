// One mouse move of the NURBS command's rubber band (ZVNURBSCreateAnim) on 200 fit points and the
// cursor, degree 3: the curve refitted through the 201 points, its control polygon rebuilt and the
// curve drawn again into the animation's segment of a windowless view. The peer is Open CASCADE's
// GeomAPI_Interpolate of the same 201 points, sampled at kSamples points. Both sides run in one
// process, alternating which goes first; after the run both curves must pass through the points.
// Counters: ratio (ours over the peer per move; the target is at most 1.5), ours_us and occt_us.
#include "app/startup/ZVHeadlessHost.h"
#include "bench/app/ZVBenchPartScene.h"
#include "create/geometry/ZVNURBSCreateAnim.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/ZVStore.h"

#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kFits = 200;
constexpr int kSamples = 8 * kFits;  // display points of the peer's curve
constexpr int kMoves = 32;

ZVCoord Fit(int i) {
    return ZVCoord(0.5 * i, 5.0 * std::sin(0.3 * i), 0.0);
}

struct Scene : ZVBenchPartScene {
    ZVHeadlessHost host;
    ZVNURBSpline* spline = nullptr;
    std::unique_ptr<ZVNURBSCreateAnim> anim;
    g_array<ZVCoord> fits;
    g_array<ZVCoor4D> controls;
    std::vector<ZVCoord> cursor;

    Scene() {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        ZVStore& store = OpenPart();
        OpenView(800, 600);
        ShowView();
        for (int i = 0; i < kFits; ++i) {
            fits.push_back(Fit(i));
            controls.push_back(ZVCoor4D(Fit(i), 1.0));
        }
        g_array<ZVCoor4D> provisional = controls;
        provisional.push_back(ZVCoor4D(ZVCoord(), 1.0));
        spline = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, provisional);
        anim = std::make_unique<ZVNURBSCreateAnim>(spline, kFits, false, false, &controls, &fits);
        anim->SmartPosBegin(doc.get());
        for (int i = 0; i < kMoves; ++i) cursor.push_back(Fit(kFits) + ZVCoord(0.01 * i, 0.02 * i, 0.0));
    }
    ~Scene() {
        anim->SmartPosEnd();
        anim.reset();
        ClosePart();
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

Handle(Geom_BSplineCurve) Interpolate(const ZVCoord& last) {
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, kFits + 1);
    for (int i = 0; i < kFits; ++i) points->SetValue(i + 1, gp_Pnt(Fit(i).x(), Fit(i).y(), Fit(i).z()));
    points->SetValue(kFits + 1, gp_Pnt(last.x(), last.y(), last.z()));
    GeomAPI_Interpolate interpolate(points, false, 1e-9);
    interpolate.Perform();
    return interpolate.Curve();
}

double Ours(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    for (const ZVCoord& p : scene.cursor) scene.anim->SmartPosUpdate(EvMouseMove, p);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Occt(const Scene& scene, double& sink) {
    const auto start = std::chrono::steady_clock::now();
    for (const ZVCoord& p : scene.cursor) {
        const Handle(Geom_BSplineCurve) curve = Interpolate(p);
        const double a = curve->FirstParameter(), b = curve->LastParameter();
        for (int k = 0; k <= kSamples; ++k) sink += curve->Value(a + (b - a) * k / kSamples).X();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both curves pass through the fit points and the last cursor point.
bool ThroughThePoints(const Scene& scene) {
    const Handle(Geom_BSplineCurve) peer = Interpolate(scene.cursor.back());
    for (int i = 0; i <= kFits; i += 25) {
        const ZVCoord p = i == kFits ? scene.cursor.back() : Fit(i);
        GeomAPI_ProjectPointOnCurve projection(gp_Pnt(p.x(), p.y(), p.z()), peer);
        if (projection.NbPoints() == 0 || projection.LowerDistance() > 1e-7) return false;
        ZVCoord out;
        int segment = 1;
        double t = 0.0, dist = 0.0;
        if (scene.spline->NearPt(p, true, out, segment, t, dist, false, false, nullptr, nullptr) != 0 ||
            (out - p).Magnitude() > 1e-7)
            return false;
    }
    return true;
}

void BM_NURBSRubberBandOverInterpolate(benchmark::State& state) {
    Scene& scene = TheScene();
    double ours = 0.0, occt = 0.0, sink = 0.0;
    std::int64_t batches = 0;
    for (auto _ : state) {
        if (batches % 2 == 0) {
            ours += Ours(scene);
            occt += Occt(scene, sink);
        } else {
            occt += Occt(scene, sink);
            ours += Ours(scene);
        }
        ++batches;
    }
    benchmark::DoNotOptimize(sink);
    if (!ThroughThePoints(scene)) {
        state.SkipWithError("a curve misses its points");
        return;
    }
    const double moves = static_cast<double>(batches) * kMoves;
    state.counters["ours_us"] = ours / moves * 1e6;
    state.counters["occt_us"] = occt / moves * 1e6;
    state.counters["ratio"] = occt > 0 ? ours / occt : 0.0;
}
BENCHMARK(BM_NURBSRubberBandOverInterpolate)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
