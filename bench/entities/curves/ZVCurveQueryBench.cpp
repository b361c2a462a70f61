// Our curve queries against the modeller's on the same random inputs, side by side in one run:
// nearest point, line-arc and arc-arc distance (coplanar and not), line-arc intersection and curve
// length. Each pair of benchmarks walks the same fixed-seed cases; the "ours" side also reports its
// largest disagreement with the modeller as a counter (err), so speed and accuracy read together.
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/construct/ZVMathEntity.h"
#include "platform/objstore/ZVStore.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax22d.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kCases = 256;
const double PI = ZVMath::PI;

gp_Pnt G(const ZVCoord& p) { return gp_Pnt(p.x(), p.y(), p.z()); }

// A cubic Bezier curve that answers only LocalEvaluate, so its length is the entity base's quadrature.
class BenchCubic : public zv_stored<BenchCubic, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "BenchCubic", "BCU", 1};
    BenchCubic() = default;
    explicit BenchCubic(const ZVCoord (&p)[4]) : p_{p[0], p[1], p[2], p[3]} {}
    int SegmentCount() const override { return 1; }
    int LocalEvaluate(bool, bool, int seg, double t, ZVCoord* p, ZVCoord* d1, ZVCoord* d2,
                      ZVCoord* d3) const override {
        if (seg != 1) return 68;
        const double s = 1 - t;
        if (p) *p = p_[0] * (s * s * s) + p_[1] * (3 * s * s * t) + p_[2] * (3 * s * t * t) + p_[3] * (t * t * t);
        if (d1) *d1 = (p_[1] - p_[0]) * (3 * s * s) + (p_[2] - p_[1]) * (6 * s * t) + (p_[3] - p_[2]) * (3 * t * t);
        if (d2) *d2 = (p_[2] - p_[1] * 2 + p_[0]) * (6 * s) + (p_[3] - p_[2] * 2 + p_[1]) * (6 * t);
        if (d3) *d3 = (p_[3] - p_[2] * 3 + p_[1] * 3 - p_[0]) * 6;
        return 0;
    }
    Handle(Geom_BezierCurve) Occt() const {
        TColgp_Array1OfPnt poles(1, 4);
        for (int i = 0; i < 4; ++i) poles(i + 1) = G(p_[i]);
        return new Geom_BezierCurve(poles);
    }

private:
    ZVCoord p_[4];
};

struct Case {
    ZVArc* arc = nullptr;       // in the XY plane
    ZVArc* circle = nullptr;    // a full circle in the XY plane
    ZVArc* tilted = nullptr;    // a full circle in another plane
    ZVArc* other = nullptr;     // in the XY plane
    ZVLine* line = nullptr;     // in the XY plane
    BenchCubic* cubic = nullptr;
    ZVCoord pick;
    Handle(Geom_TrimmedCurve) gArc;
    Handle(Geom_Curve) gFullArc, gFullOther, gCircle, gTilted, gInfLine;
    Handle(Geom2d_Curve) g2Circle, g2Line;
    Handle(Geom_BezierCurve) gCubic;
};

Handle(Geom_Circle) OcctCircle(const ZVArc& a) {
    ZVMatrix m;
    a.GetNetMatrix(m);
    double v[16];
    m.GetValues(v);
    const gp_Ax2 ax(gp_Pnt(v[12], v[13], v[14]), gp_Dir(v[8], v[9], v[10]), gp_Dir(v[0], v[1], v[2]));
    return new Geom_Circle(ax, a.GetRadius());
}

Handle(Geom_TrimmedCurve) OcctArc(const ZVArc& a) {
    return new Geom_TrimmedCurve(OcctCircle(a), a.GetSAngle(), a.GetSAngle() + a.GetDeltaAngle());
}

struct Cases {
    ZVStore store;
    std::vector<Case> all;
    Cases() {
        std::mt19937 rng(2024);
        std::uniform_real_distribution<double> u(-5, 5), r(0.3, 3), ang(0, 2 * PI), sweep(0.5, 1.8 * PI);
        for (int i = 0; i < kCases; ++i) {
            Case c;
            auto arcAt = [&](const ZVMatrix& m) {
                return store.create<ZVArc>(nullptr, ZVEntityAttrib(), m, r(rng), ang(rng), sweep(rng));
            };
            ZVMatrix flat;
            flat.Translate(ZVCoord(u(rng), u(rng), 0));
            c.arc = arcAt(flat);
            ZVMatrix flat2;
            flat2.Translate(ZVCoord(u(rng), u(rng), 0));
            c.other = arcAt(flat2);
            ZVMatrix flat3;
            flat3.Translate(ZVCoord(u(rng), u(rng), 0));
            c.circle = store.create<ZVArc>(nullptr, ZVEntityAttrib(), flat3, r(rng), ang(rng), 0.0);
            ZVMatrix tilt;
            tilt.Rotate(ang(rng), ang(rng), 0);
            tilt.Translate(ZVCoord(u(rng), u(rng), u(rng)));
            c.tilted = store.create<ZVArc>(nullptr, ZVEntityAttrib(), tilt, r(rng), ang(rng), 0.0);
            const ZVCoord s(u(rng), u(rng), 0), e(u(rng), u(rng), 0);
            c.line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), s, e);
            const ZVCoord poles[4] = {ZVCoord(u(rng), u(rng), u(rng)), ZVCoord(u(rng), u(rng), u(rng)),
                                      ZVCoord(u(rng), u(rng), u(rng)), ZVCoord(u(rng), u(rng), u(rng))};
            c.cubic = store.create<BenchCubic>(poles);
            c.pick = ZVCoord(u(rng), u(rng), 0);
            c.gArc = OcctArc(*c.arc);
            c.gFullArc = OcctCircle(*c.arc);
            c.gFullOther = OcctCircle(*c.other);
            c.gCircle = OcctCircle(*c.circle);
            c.gTilted = OcctCircle(*c.tilted);
            c.gInfLine = new Geom_Line(G(s), gp_Dir(e.x() - s.x(), e.y() - s.y(), 0));
            c.g2Line = new Geom2d_Line(gp_Pnt2d(s.x(), s.y()), gp_Dir2d(e.x() - s.x(), e.y() - s.y()));
            const ZVCoord centre = c.arc->GetWorldCenter();
            c.g2Circle =
                new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(centre.x(), centre.y()), gp_Dir2d(1, 0)), c.arc->GetRadius());
            c.gCubic = c.cubic->Occt();
            all.push_back(c);
        }
    }
};

Cases& Data() {
    static Cases cases;
    return cases;
}

zv_ptr<ZVEntity> Ptr(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 2); }

// Unbounded: the analytic methods then answer for the whole circle and the infinite line, which is
// what the modeller's extrema on untrimmed curves compute.
double OursPair(ZVEntity* a, ZVEntity* b) {
    double dist = 0, t1 = 0.5, t2 = 0.5;
    ZVCoord p1, p2;
    int s1 = 1, s2 = 1;
    ZVMathEntity::MinDist(Ptr(a), nullptr, Ptr(b), nullptr, dist, p1, s1, t1, p2, s2, t2, true, nullptr);
    return dist;
}

double OcctPair(const Handle(Geom_Curve)& a, const Handle(Geom_Curve)& b) {
    GeomAPI_ExtremaCurveCurve ex(a, b);
    return ex.NbExtrema() > 0 ? ex.LowerDistance() : -1.0;
}

// ---- nearest point on an arc: only where the modeller has a perpendicular foot inside the arc.
void BM_NearPt_Ours(benchmark::State& state) {
    double err = 0;
    for (auto _ : state) {
        for (const Case& c : Data().all) {
            ZVCoord out;
            int seg = 1;
            double t = 0, dist = 0;
            c.arc->NearPt(c.pick, true, out, seg, t, dist, false, false, nullptr, nullptr);
            benchmark::DoNotOptimize(dist);
        }
    }
    for (const Case& c : Data().all) {
        ZVCoord out;
        int seg = 1;
        double t = 0, dist = 0;
        c.arc->NearPt(c.pick, true, out, seg, t, dist, false, false, nullptr, nullptr);
        GeomAPI_ProjectPointOnCurve proj(G(c.pick), c.gArc);
        if (proj.NbPoints() > 0 && t > 1e-9 && t < 1 - 1e-9) err = std::max(err, std::fabs(dist - proj.LowerDistance()));
    }
    state.counters["err"] = err;
    state.SetItemsProcessed(state.iterations() * kCases);
}
void BM_NearPt_Occt(benchmark::State& state) {
    for (auto _ : state) {
        for (const Case& c : Data().all) {
            GeomAPI_ProjectPointOnCurve proj(G(c.pick), c.gArc);
            benchmark::DoNotOptimize(proj.NbPoints() > 0 ? proj.LowerDistance() : 0.0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCases);
}

// ---- entity-pair distances of whole circles and infinite lines. `agree` is the share of cases
// within 1e-6 of the modeller's extrema and `err` the largest difference among those; a pair the
// analytic methods do not take (circles in different planes) goes to the curve-pair solver, which
// starts from the current parameters and may settle in another local minimum.
// The entities are picked by a function so that a line (or another kind) can stand on either side.
template <typename PickA, typename PickB>
void PairOurs(benchmark::State& s, PickA a, PickB b, Handle(Geom_Curve) Case::*ga, Handle(Geom_Curve) Case::*gb) {
    for (auto _ : s)
        for (const Case& c : Data().all) benchmark::DoNotOptimize(OursPair(a(c), b(c)));
    double err = 0;
    int agree = 0;
    for (const Case& c : Data().all) {
        const double e = std::fabs(OursPair(a(c), b(c)) - OcctPair(c.*ga, c.*gb));
        if (e <= 1e-6) {
            ++agree;
            err = std::max(err, e);
        }
    }
    s.counters["err"] = err;
    s.counters["agree"] = static_cast<double>(agree) / kCases;
    s.SetItemsProcessed(s.iterations() * kCases);
}
void PairOcct(benchmark::State& s, Handle(Geom_Curve) Case::*ga, Handle(Geom_Curve) Case::*gb) {
    for (auto _ : s)
        for (const Case& c : Data().all) benchmark::DoNotOptimize(OcctPair(c.*ga, c.*gb));
    s.SetItemsProcessed(s.iterations() * kCases);
}
ZVEntity* LineOf(const Case& c) { return c.line; }
ZVEntity* ArcOf(const Case& c) { return c.arc; }
ZVEntity* OtherOf(const Case& c) { return c.other; }
ZVEntity* CircleOf(const Case& c) { return c.circle; }
ZVEntity* TiltedOf(const Case& c) { return c.tilted; }

void BM_LineArcDist_Ours(benchmark::State& s) { PairOurs(s, LineOf, ArcOf, &Case::gInfLine, &Case::gFullArc); }
void BM_LineArcDist_Occt(benchmark::State& s) { PairOcct(s, &Case::gInfLine, &Case::gFullArc); }
void BM_ArcArcDist_Ours(benchmark::State& s) { PairOurs(s, ArcOf, OtherOf, &Case::gFullArc, &Case::gFullOther); }
void BM_ArcArcDist_Occt(benchmark::State& s) { PairOcct(s, &Case::gFullArc, &Case::gFullOther); }
void BM_ArcArcSkewDist_Ours(benchmark::State& s) { PairOurs(s, CircleOf, TiltedOf, &Case::gCircle, &Case::gTilted); }
void BM_ArcArcSkewDist_Occt(benchmark::State& s) { PairOcct(s, &Case::gCircle, &Case::gTilted); }

// ---- line-arc intersection: ours answers one crossing from the current parameters (of the infinite
// line with the whole circle: the line-arc method keeps parameters outside 0..1), the modeller all of
// them; the check is that ours is one of the modeller's crossings and that none is missed.
int OursCross(const Case& c, ZVCoord& p) {
    int s1 = 1, s2 = 1;
    double t1 = 0.5, t2 = 0.5;
    return ZVMathEntity::Intersect(Ptr(c.line), nullptr, Ptr(c.arc), nullptr, p, s1, t1, s2, t2, false, nullptr);
}
void BM_LineArcCross_Ours(benchmark::State& s) {
    for (auto _ : s) {
        for (const Case& c : Data().all) {
            ZVCoord p;
            benchmark::DoNotOptimize(OursCross(c, p));
        }
    }
    double err = 0;
    int found = 0, missed = 0;
    for (const Case& c : Data().all) {
        ZVCoord p;
        const bool ours = OursCross(c, p) == 0;
        Geom2dAPI_InterCurveCurve inter(c.g2Line, c.g2Circle, 1e-9);
        if (!ours) {
            missed += inter.NbPoints() > 0 ? 1 : 0;
            continue;
        }
        ++found;
        double best = 1e300;
        for (int i = 1; i <= inter.NbPoints(); ++i) best = std::min(best, inter.Point(i).Distance(gp_Pnt2d(p.x(), p.y())));
        err = std::max(err, best);
    }
    s.counters["err"] = err;
    s.counters["found"] = found;
    s.counters["missed"] = missed;
    s.SetItemsProcessed(s.iterations() * kCases);
}
void BM_LineArcCross_Occt(benchmark::State& s) {
    for (auto _ : s) {
        for (const Case& c : Data().all) {
            Geom2dAPI_InterCurveCurve inter(c.g2Line, c.g2Circle, 1e-9);
            benchmark::DoNotOptimize(inter.NbPoints());
        }
    }
    s.SetItemsProcessed(s.iterations() * kCases);
}

// ---- length of a cubic: our fixed 16-point rule against the modeller's default (approximate) and
// tight (1e-9) lengths; err is ours against the tight length, relative.
void BM_Length_Ours(benchmark::State& s) {
    for (auto _ : s)
        for (const Case& c : Data().all) benchmark::DoNotOptimize(c.cubic->Length());
    double err = 0, defaultErr = 0;
    for (const Case& c : Data().all) {
        GeomAdaptor_Curve curve(c.gCubic);
        const double tight = GCPnts_AbscissaPoint::Length(curve, 0.0, 1.0, 1e-9);
        err = std::max(err, std::fabs(c.cubic->Length() - tight) / tight);
        defaultErr = std::max(defaultErr, std::fabs(GCPnts_AbscissaPoint::Length(curve) - tight) / tight);
    }
    s.counters["err"] = err;
    s.counters["occt_default_err"] = defaultErr;
    s.SetItemsProcessed(s.iterations() * kCases);
}
void BM_Length_OcctDefault(benchmark::State& s) {
    for (auto _ : s) {
        for (const Case& c : Data().all) {
            GeomAdaptor_Curve curve(c.gCubic);
            benchmark::DoNotOptimize(GCPnts_AbscissaPoint::Length(curve));
        }
    }
    s.SetItemsProcessed(s.iterations() * kCases);
}
void BM_Length_OcctTight(benchmark::State& s) {
    for (auto _ : s) {
        for (const Case& c : Data().all) {
            GeomAdaptor_Curve curve(c.gCubic);
            benchmark::DoNotOptimize(GCPnts_AbscissaPoint::Length(curve, 0.0, 1.0, 1e-9));
        }
    }
    s.SetItemsProcessed(s.iterations() * kCases);
}

}  // namespace

BENCHMARK(BM_NearPt_Ours);
BENCHMARK(BM_NearPt_Occt);
BENCHMARK(BM_LineArcDist_Ours);
BENCHMARK(BM_LineArcDist_Occt);
BENCHMARK(BM_ArcArcDist_Ours);
BENCHMARK(BM_ArcArcDist_Occt);
BENCHMARK(BM_ArcArcSkewDist_Ours);
BENCHMARK(BM_ArcArcSkewDist_Occt);
BENCHMARK(BM_LineArcCross_Ours);
BENCHMARK(BM_LineArcCross_Occt);
BENCHMARK(BM_Length_Ours);
BENCHMARK(BM_Length_OcctDefault);
BENCHMARK(BM_Length_OcctTight);
