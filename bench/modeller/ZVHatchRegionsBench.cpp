// The hatch region engine against the modeller's own 2D hatcher on the same region, side by side in one
// run: a 400 by 200 plate with N round holes, hatched along X at a spacing of 0.5 (about 400 lines), from
// the border curves to the list of segments. The peer gets the plate face with the holes as inner wires,
// one hatcher element per edge and one hatching per grid line, then Trim and ComputeDomains. Both sides
// report their segment count and total length as counters, so the results read beside the times.
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerHatchRegions.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dHatch_Hatcher.hxx>
#include <Geom2dHatch_Intersector.hxx>
#include <Geom2d_Line.hxx>
#include <HatchGen_Domain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kWidth = 400.0, kHeight = 200.0, kSpacing = 0.5;

struct Hole {
    double x, y, r;
};

// N holes on a regular grid, their centres off the hatch lines.
std::vector<Hole> Holes(int n) {
    const int columns = n == 100 ? 10 : 40;
    const int rows = n / columns;
    const double dx = kWidth / columns, dy = kHeight / rows;
    const double r = 0.3 * std::min(dx, dy);
    std::vector<Hole> holes;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) holes.push_back({dx * (i + 0.5), dy * (j + 0.5) + 0.13, r});
    return holes;
}

void Ours(benchmark::State& state) {
    const std::vector<Hole> holes = Holes(static_cast<int>(state.range(0)));
    std::vector<ZVHatchBorderCurve> borders;
    const ZVCoord c[4] = {{0, 0, 0}, {kWidth, 0, 0}, {kWidth, kHeight, 0}, {0, kHeight, 0}};
    for (int i = 0; i < 4; ++i) borders.push_back({*ZVModellerEdgeMaker::Line(c[i], c[(i + 1) % 4]), {}});
    for (const Hole& h : holes)
        borders.push_back(
            {*ZVModellerEdgeMaker::Ellipse({h.x, h.y, 0}, {0, 0, 1}, {h.r, 0, 0}, 1.0, 0.0, 0.0), {}});
    ZVHatchGrid grid;
    grid.spacing = kSpacing;
    grid.types = {1};
    double segments = 0, length = 0;
    for (auto _ : state) {
        const ZVModellerResult<ZVHatchRegionResult> r = ZVModellerHatchRegions::Compute(borders, {}, grid);
        if (!r.ok()) {
            state.SkipWithError(r.outcome().ReportText().c_str());
            return;
        }
        segments = length = 0;
        for (const ZVHatchGridLine& line : r->lines)
            for (const ZVHatchSegment& s : line.segments) {
                ++segments;
                length += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
            }
        benchmark::DoNotOptimize(length);
    }
    state.counters["segments"] = segments;
    state.counters["length"] = length;
}

void Peer(benchmark::State& state) {
    const std::vector<Hole> holes = Holes(static_cast<int>(state.range(0)));
    BRepBuilderAPI_MakePolygon outer(gp_Pnt(0, 0, 0), gp_Pnt(kWidth, 0, 0), gp_Pnt(kWidth, kHeight, 0),
                                     gp_Pnt(0, kHeight, 0), true);
    BRepBuilderAPI_MakeFace make(gp_Pln(gp::XOY()), outer.Wire(), true);
    for (const Hole& h : holes) {
        const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(h.x, h.y, 0), gp::DZ()), h.r));
        TopoDS_Wire w = BRepBuilderAPI_MakeWire(e);
        w.Reverse();
        make.Add(w);
    }
    const TopoDS_Face face = make.Face();
    double segments = 0, length = 0;
    for (auto _ : state) {
        Geom2dHatch_Intersector intersector(1e-10, 1e-10);
        Geom2dHatch_Hatcher hatcher(intersector, 1e-7, 1e-7, true, true);
        for (TopExp_Explorer x(face, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(x.Current());
            Standard_Real f = 0, l = 0;
            const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, f, l);
            hatcher.AddElement(Geom2dAdaptor_Curve(pc, f, l), edge.Orientation());
        }
        std::vector<int> lines;
        for (double y = kSpacing; y < kHeight; y += kSpacing)
            lines.push_back(
                hatcher.AddHatching(Geom2dAdaptor_Curve(new Geom2d_Line(gp_Pnt2d(-1, y), gp_Dir2d(1, 0)))));
        hatcher.Trim();
        hatcher.ComputeDomains();
        segments = length = 0;
        for (int i : lines) {
            if (!hatcher.IsDone(i)) continue;
            for (int d = 1; d <= hatcher.NbDomains(i); ++d) {
                const HatchGen_Domain& dom = hatcher.Domain(i, d);
                if (!dom.HasFirstPoint() || !dom.HasSecondPoint()) continue;
                ++segments;
                length += dom.SecondPoint().Parameter() - dom.FirstPoint().Parameter();
            }
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["segments"] = segments;
    state.counters["length"] = length;
}

}  // namespace

BENCHMARK(Ours)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
