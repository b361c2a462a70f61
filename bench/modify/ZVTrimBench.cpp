// ZVTrimBreakCommands::Cut trimming 10,000 curves of one kind, each at its crossing with its own
// boundary, inside one transaction (every trim keeps its undo image), against the kernel's
// Geom2dAPI_InterCurveCurve finding the same crossings on the same curves in their plane. Kinds:
// a line by an arc, an arc by an arc, a cubic spline by a line (target: at most 1.5x each).
// Both sides must agree on every crossing within 1e-9. Counters: ratio, each side's ns per trim,
// and the largest distance between the two sides' crossings.
#include "app/commands/ZVDBController.h"
#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "modify/ZVTrimBreakCommands.h"
#include "platform/objstore/ZVStore.h"

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt2d.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kTrims = 10000;
constexpr double kRow = 10.0;  // each pair on its own row, far from the others
constexpr double kDeg = std::numbers::pi / 180.0;

enum Kind { kLineByArc, kArcByArc, kSplineByLine };

// One pair in the kernel's terms.
struct Pair2d {
    Handle(Geom2d_Curve) curve, boundary;
};

Handle(Geom2d_Curve) Segment2d(double x0, double y0, double x1, double y1) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(x0, y0), gp_Dir2d(x1 - x0, y1 - y0));
    return new Geom2d_TrimmedCurve(line, 0.0, length);
}

Handle(Geom2d_Curve) Arc2d(double cx, double cy, double r, double start, double sweep) {
    Handle(Geom2d_Circle) circle = new Geom2d_Circle(gp_Circ2d(gp_Ax2d(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0)), r));
    return new Geom2d_TrimmedCurve(circle, start, start + sweep);
}

// The cubic Bezier (0, 0), (1, 2), (3, -2), (4, 0) moved up by dy; it crosses x = 2 at (2, dy).
const double kSplineX[4] = {0, 1, 3, 4}, kSplineY[4] = {0, 2, -2, 0};

Handle(Geom2d_Curve) Spline2d(double dy) {
    TColgp_Array1OfPnt2d poles(1, 4);
    for (int i = 0; i < 4; ++i) poles.SetValue(i + 1, gp_Pnt2d(kSplineX[i], kSplineY[i] + dy));
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0.0);
    knots.SetValue(2, 1.0);
    TColStd_Array1OfInteger mults(1, 2);
    mults.SetValue(1, 4);
    mults.SetValue(2, 4);
    return new Geom2d_BSplineCurve(poles, knots, mults, 3);
}

struct Part {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    ZVDBController controller;
    std::vector<ZVEntity*> curves, boundaries;
    std::vector<ZVCoord> starts;  // each curve's start, which the trim keeps
    std::vector<Pair2d> pairs;
};

std::unique_ptr<Part> MakePart(Kind kind) {
    auto part = std::make_unique<Part>();
    ZVPartDoc& doc = *part->doc;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* level = store.create<ZVLevel>(nullptr, "Level", 1, true, true, true);
    doc.GetDatabase()->AddLevel(level);
    (void)doc.SetActiveLevel(level, nullptr);
    const ZVEntityAttrib a;
    for (int i = 0; i < kTrims; ++i) {
        const double y = kRow * i;
        ZVMatrix at;
        at.TranslateTo(ZVCoord(0, y, 0));
        ZVEntity* curve = nullptr;
        ZVEntity* boundary = nullptr;
        Pair2d p;
        switch (kind) {
            case kLineByArc: {
                // The line (0, y)-(4, y) and the left half of the circle about (3, y) of radius 1:
                // they cross at (2, y).
                curve = store.create<ZVLine>(nullptr, a, ZVCoord(0, y, 0), ZVCoord(4, y, 0));
                ZVMatrix c;
                c.TranslateTo(ZVCoord(3, y, 0));
                boundary = store.create<ZVArc>(nullptr, a, c, 1.0, 90 * kDeg, 180 * kDeg);
                p = {Segment2d(0, y, 4, y), Arc2d(3, y, 1.0, 90 * kDeg, 180 * kDeg)};
                break;
            }
            case kArcByArc: {
                // The arc about (0, y) of radius 2 from -45 to 45 degrees and the upper-left quarter
                // of the circle about (2.5, y) of radius 1.5: they cross at (1.6, y + 1.2).
                curve = store.create<ZVArc>(nullptr, a, at, 2.0, -45 * kDeg, 90 * kDeg);
                ZVMatrix c;
                c.TranslateTo(ZVCoord(2.5, y, 0));
                boundary = store.create<ZVArc>(nullptr, a, c, 1.5, 90 * kDeg, 90 * kDeg);
                p = {Arc2d(0, y, 2.0, -45 * kDeg, 90 * kDeg), Arc2d(2.5, y, 1.5, 90 * kDeg, 90 * kDeg)};
                break;
            }
            case kSplineByLine: {
                g_array<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
                g_array<ZVCoor4D> controls;
                for (int k = 0; k < 4; ++k) controls.push_back(ZVCoor4D(kSplineX[k], kSplineY[k] + y, 0, 1));
                curve = store.create<ZVNURBSpline>(nullptr, a, ZVMatrix(), 3, false, false, knots, controls);
                boundary = store.create<ZVLine>(nullptr, a, ZVCoord(2, y - 3, 0), ZVCoord(2, y + 3, 0));
                p = {Spline2d(y), Segment2d(2, y - 3, 2, y + 3)};
                break;
            }
        }
        level->add_entity(curve);
        level->add_entity(boundary);
        ZVCoord s, e;
        if (curve->EndPts(s, e, nullptr) != 0) throw std::runtime_error("a curve without ends");
        part->curves.push_back(curve);
        part->boundaries.push_back(boundary);
        part->starts.push_back(s);
        part->pairs.push_back(p);
    }
    doc.PurgeUndo(true);
    part->controller.SetPartDoc(part->doc.get());
    return part;
}

ZVTrimPick PickAt(ZVEntity* e, double t) {
    ZVTrimPick p;
    p.entity = zv_ptr<ZVEntity>(e, 2);
    p.segment = 1;
    p.t = t;
    (void)e->Evaluate(false, false, 1, t, nullptr, &p.at, nullptr, nullptr);
    return p;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Trims every curve near its start at its boundary, in one transaction that is then rolled back
// (outside the time); the crossings are the trimmed curves' far ends.
double TrimAll(Part& part, std::vector<ZVCoord>& crossings) {
    crossings.assign(part.curves.size(), ZVCoord(NAN, NAN, NAN));
    std::vector<std::vector<ZVTrimPick>> picks;
    picks.reserve(part.curves.size());
    for (std::size_t i = 0; i < part.curves.size(); ++i)
        picks.push_back({PickAt(part.curves[i], 0.05), PickAt(part.boundaries[i], 0.5)});
    double seconds = 0;
    {
        zv_experiment change(part.doc.get());
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < picks.size(); ++i)
            if (ZVTrimBreakCommands::Cut(part.controller, 0, true, picks[i], nullptr, "") != 0)
                throw std::runtime_error("a trim failed");
        seconds = Seconds(t0);
        for (std::size_t i = 0; i < part.curves.size(); ++i) {
            ZVCoord s, e;
            if (part.curves[i]->EndPts(s, e, nullptr) != 0) continue;
            crossings[i] = (s - part.starts[i]).Magnitude() < 1e-9 ? e : s;
        }
    }  // rejected: the curves are whole again
    return seconds;
}

double IntersectAll(const Part& part, std::vector<ZVCoord>& crossings) {
    crossings.assign(part.pairs.size(), ZVCoord(NAN, NAN, NAN));
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < part.pairs.size(); ++i) {
        Geom2dAPI_InterCurveCurve meet(part.pairs[i].curve, part.pairs[i].boundary, 1e-12);
        if (meet.NbPoints() < 1) continue;
        const gp_Pnt2d p = meet.Point(1);
        crossings[i] = ZVCoord(p.X(), p.Y(), 0);
    }
    return Seconds(t0);
}

void BM_TrimAgainstKernelIntersection(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(0));
    auto part = MakePart(kind);
    double ours = 0, kernel = 0, worst = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        std::vector<ZVCoord> a, b;
        if (oursFirst) {
            ours += TrimAll(*part, a);
            kernel += IntersectAll(*part, b);
        } else {
            kernel += IntersectAll(*part, b);
            ours += TrimAll(*part, a);
        }
        oursFirst = !oursFirst;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double d = (a[i] - b[i]).Magnitude();
            worst = std::isfinite(d) ? std::max(worst, d) : INFINITY;
        }
    }
    if (!(worst <= 1e-9)) state.SkipWithError("the two sides found different crossings");
    const double runs = static_cast<double>(state.iterations()) * kTrims;
    state.counters["ratio"] = ours / kernel;
    state.counters["ours_ns"] = ours / runs * 1e9;
    state.counters["kernel_ns"] = kernel / runs * 1e9;
    state.counters["worst_distance"] = worst;
}
BENCHMARK(BM_TrimAgainstKernelIntersection)
    ->ArgName("kind")
    ->Arg(kLineByArc)
    ->Arg(kArcByArc)
    ->Arg(kSplineByLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

}  // namespace
