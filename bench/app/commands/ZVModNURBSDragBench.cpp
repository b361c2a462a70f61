// One mouse-move step of the NURBS modify page's drag (ModNURBSplineAnim) on a curve of 1,000
// control points, degree 3, shown on a level of a part with a windowless view: the control point set
// (the curve keeps its knots), the control polygon rebuilt through the curve's matrix and redrawn as
// the page's temporary polyline, and the curve drawn again at the display's deflection (0.001 inch in
// the part's units). The peer is Open CASCADE's Geom_BSplineCurve of the same poles and knots:
// SetPole, then GCPnts_QuasiUniformDeflection at the same deflection. Both sides run in one process,
// alternating which goes first. After the run both curves must agree at sample parameters, and the
// point counts of the two tessellations are reported and checked to be of one size (within 2x).
// Counters: ratio (ours over the peer per move; the target is at most 2), ours_us, occt_us,
// ours_points and occt_points.
#include "app/commands/ZVModPointListModels.h"
#include "app/commands/ZVTempDisplay.h"
#include "app/startup/ZVHeadlessHost.h"
#include "bench/app/ZVBenchPartScene.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"

#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kControls = 1000;
constexpr int kMoves = 32;
constexpr int kDragged = kControls / 2;

ZVCoord Control(int i) {
    return ZVCoord(0.5 * i, 5.0 * std::sin(0.3 * i), 0.0);
}

struct Scene : ZVBenchPartScene {
    ZVHeadlessHost host;
    ZVNURBSpline* curve = nullptr;
    std::vector<ZVCoord> polygon;
    std::unique_ptr<ZVTempPolyline> shown;
    std::unique_ptr<ModNURBSplineAnim> anim;
    std::vector<ZVCoord> cursor;
    double deflection = 0.0;

    Scene() {
        ZVDisplayDB::Reset();
        ZVGraphicsStartup::InitHoops();
        ZVStore& store = OpenPart();
        OpenView(800, 600);
        ShowView();
        auto* level = store.create<ZVLevel>(nullptr, "Curves", 1, true, true, true);
        doc->GetDatabase()->AddLevel(level);
        g_array<ZVCoor4D> controls;
        for (int i = 0; i < kControls; ++i) controls.push_back(ZVCoor4D(Control(i), 1.0));
        curve = store.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), 3, controls);
        level->add_entity(curve);
        curve->OnUpdate();
        for (int i = 0; i < kControls; ++i) polygon.push_back(Control(i));
        shown = std::make_unique<ZVTempPolyline>(doc.get(), polygon, 67, 1, 1);
        anim = std::make_unique<ModNURBSplineAnim>(*curve, kDragged, &polygon);
        // As the page does: the drawn polygon follows the moved point.
        anim->polygonMoved = [this](const std::vector<ZVCoord>& points) {
            shown->SetPolyCoord(points);
            shown->RefreshDisplay(true);
        };
        for (int i = 0; i < kMoves; ++i) cursor.push_back(Control(kDragged) + ZVCoord(0.01 * i, 0.3 + 0.02 * i, 0.0));
        deflection = doc->ConvertInchToCurrentUnit(0.001);
    }
    ~Scene() {
        anim.reset();
        shown.reset();
        ClosePart();
    }
    std::size_t ShownPoints() const {
        const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(curve->GetGeometryKey(false));
        return g ? g->points.size() : 0;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The peer: the same poles and knots (the flat knot vector as distinct knots and multiplicities).
Handle(Geom_BSplineCurve) PeerCurve(const ZVNURBSpline& curve) {
    const g_array<ZVCoor4D>& controls = curve.GetControls();
    const g_array<double>& flat = curve.GetKnots();
    TColgp_Array1OfPnt poles(1, static_cast<int>(controls.size()));
    for (std::size_t i = 0; i < controls.size(); ++i)
        poles.SetValue(static_cast<int>(i) + 1, gp_Pnt(controls[i].x(), controls[i].y(), controls[i].z()));
    std::vector<double> knots;
    std::vector<int> mults;
    for (double k : flat) {
        if (!knots.empty() && k == knots.back()) {
            ++mults.back();
        } else {
            knots.push_back(k);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal k(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(mults.size()));
    for (std::size_t i = 0; i < knots.size(); ++i) {
        k.SetValue(static_cast<int>(i) + 1, knots[i]);
        m.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    return new Geom_BSplineCurve(poles, k, m, curve.GetDegree());
}

double Ours(Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    for (const ZVCoord& p : scene.cursor) scene.anim->Follow(p);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Occt(const Scene& scene, const Handle(Geom_BSplineCurve)& peer, int& points) {
    const auto start = std::chrono::steady_clock::now();
    for (const ZVCoord& p : scene.cursor) {
        peer->SetPole(kDragged + 1, gp_Pnt(p.x(), p.y(), p.z()));
        GeomAdaptor_Curve adaptor(peer);
        GCPnts_QuasiUniformDeflection sampled(adaptor, scene.deflection);
        points = sampled.IsDone() ? sampled.NbPoints() : 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both curves end on the last cursor position and agree along their whole length.
bool Agree(const Scene& scene, const Handle(Geom_BSplineCurve)& peer) {
    const ZVCoor4D moved = scene.curve->GetControl(kDragged);
    if ((ZVCoord(moved.x(), moved.y(), moved.z()) - scene.cursor.back()).Magnitude() > 1e-12) return false;
    if (scene.polygon.size() != kControls || (scene.polygon[kDragged] - scene.cursor.back()).Magnitude() > 1e-12)
        return false;
    const double a = peer->FirstParameter(), b = peer->LastParameter();
    for (int k = 0; k <= 200; ++k) {
        const double f = k / 200.0;
        ZVCoord ours;
        if (scene.curve->Evaluate(false, false, 1, f, nullptr, &ours) != 0) return false;
        const gp_Pnt theirs = peer->Value(a + (b - a) * f);
        if (std::hypot(ours.x() - theirs.X(), ours.y() - theirs.Y(), ours.z() - theirs.Z()) > 1e-9) return false;
    }
    return true;
}

void BM_NURBSDragOverSetPoleAndDeflection(benchmark::State& state) {
    Scene& scene = TheScene();
    const Handle(Geom_BSplineCurve) peer = PeerCurve(*scene.curve);
    double ours = 0.0, occt = 0.0;
    int peerPoints = 0;
    std::int64_t batches = 0;
    for (auto _ : state) {
        if (batches % 2 == 0) {
            ours += Ours(scene);
            occt += Occt(scene, peer, peerPoints);
        } else {
            occt += Occt(scene, peer, peerPoints);
            ours += Ours(scene);
        }
        ++batches;
    }
    const std::size_t ourPoints = scene.ShownPoints();
    state.counters["ours_points"] = static_cast<double>(ourPoints);
    state.counters["occt_points"] = peerPoints;
    if (!Agree(scene, peer)) {
        state.SkipWithError("the curves differ after the drag");
        return;
    }
    if (ourPoints == 0 || peerPoints == 0 || ourPoints > 2.0 * peerPoints || peerPoints > 2.0 * ourPoints) {
        state.SkipWithError("the two tessellations are not of one size");
        return;
    }
    const double moves = static_cast<double>(batches) * kMoves;
    state.counters["ours_us"] = ours / moves * 1e6;
    state.counters["occt_us"] = occt / moves * 1e6;
    state.counters["ratio"] = occt > 0 ? ours / occt : 0.0;
}
BENCHMARK(BM_NURBSDragOverSetPoleAndDeflection)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
