// The flowlines of a face: isoparametric curves of its surface, cut to the face by a hatcher over
// the face's curves on the surface.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dHatch_Hatcher.hxx>
#include <Geom2dHatch_Intersector.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <HatchGen_Domain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "modeller/geometry/ZVModellerFlowlines.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

constexpr double kConfusion = 1e-8;
constexpr int kLengthSamples = 64;

// The parameters of n lines across [lo, hi] of one direction of the surface.
std::vector<double> Spread(int n, double lo, double hi, bool periodic, double start, double period) {
    std::vector<double> at;
    for (int k = 0; k < n; ++k)
        at.push_back(periodic ? start + k * period / n : lo + (hi - lo) * (k + 1) / (n + 1));
    return at;
}

// The parameters of n lines across [lo, hi] spaced by equal lengths along `middle`, which runs over
// that range.
std::vector<double> SpreadByLength(int n, double lo, double hi, const Handle(Geom_Curve) & middle) {
    std::vector<double> param(kLengthSamples + 1), length(kLengthSamples + 1, 0.0);
    for (int i = 0; i <= kLengthSamples; ++i) {
        param[i] = lo + (hi - lo) * i / kLengthSamples;
        if (i > 0) length[i] = length[i - 1] + middle->Value(param[i - 1]).Distance(middle->Value(param[i]));
    }
    const double total = length.back();
    if (!(total > kConfusion)) return Spread(n, lo, hi, false, 0, 0);
    std::vector<double> at;
    for (int k = 0; k < n; ++k) {
        const double want = total * (k + 1) / (n + 1);
        const auto it = std::lower_bound(length.begin(), length.end(), want);
        const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - length.begin()), 1, kLengthSamples);
        const double span = length[i] - length[i - 1];
        const double f = span > 0 ? (want - length[i - 1]) / span : 0.0;
        at.push_back(param[i - 1] + f * (param[i] - param[i - 1]));
    }
    return at;
}

// The pieces of the line of constant `value` (u when `alongV`, the line then running in v) inside
// the face, as edges of the surface's isoline.
// A line on the face's own edge across the other direction (a seam) is told inside or outside a
// hair's breadth within: on the edge itself the hatcher cannot tell.
void AddPieces(Geom2dHatch_Hatcher& hatcher, const Handle(Geom_Surface) & surface, bool alongV, double value,
               double acrossLo, double acrossHi, double lo, double hi, std::vector<ZVModellerShape>& out) {
    double probe = value;
    const double hair = 1e-7 * std::max(1.0, acrossHi - acrossLo);
    if (std::abs(value - acrossLo) < hair) probe = acrossLo + hair;
    if (std::abs(value - acrossHi) < hair) probe = acrossHi - hair;
    const gp_Pnt2d origin = alongV ? gp_Pnt2d(probe, 0.0) : gp_Pnt2d(0.0, probe);
    const gp_Dir2d direction = alongV ? gp_Dir2d(0.0, 1.0) : gp_Dir2d(1.0, 0.0);
    const Geom2dAdaptor_Curve line(new Geom2d_Line(origin, direction));
    const Standard_Integer index = hatcher.AddHatching(line);
    hatcher.Trim(index);
    if (!hatcher.TrimDone(index) || hatcher.TrimFailed(index)) return;
    hatcher.ComputeDomains(index);
    if (!hatcher.IsDone(index)) return;
    const Handle(Geom_Curve) iso = alongV ? surface->UIso(value) : surface->VIso(value);
    if (iso.IsNull()) return;
    for (Standard_Integer d = 1; d <= hatcher.NbDomains(index); ++d) {
        const HatchGen_Domain& domain = hatcher.Domain(index, d);
        const double a = std::max(lo, domain.HasFirstPoint() ? domain.FirstPoint().Parameter() : lo);
        const double b = std::min(hi, domain.HasSecondPoint() ? domain.SecondPoint().Parameter() : hi);
        if (!(b - a > kConfusion)) continue;
        BRepBuilderAPI_MakeEdge edge(iso, a, b);
        if (edge.IsDone()) out.push_back(ZVModellerShapeAccess::Wrap(edge.Edge()));
    }
}

}  // namespace

ZVModellerFlowlines::Lines ZVModellerFlowlines::GetFlowLines(const ZVModellerShape& face, FaceType type, int u, int v,
                                                             bool evenLengths) {
    Lines lines;
    const TopoDS_Shape& shape = ZVModellerShapeAccess::Shape(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE || (u <= 0 && v <= 0)) return lines;
    try {
        // Inside is told by the boundary's sense on the face as its surface runs.
        const TopoDS_Face f = TopoDS::Face(shape.Oriented(TopAbs_FORWARD));
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);  // placed as the face is
        if (surface.IsNull()) return lines;
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        BRepTools::UVBounds(f, umin, umax, vmin, vmax);
        double su = 0, eu = 0, sv = 0, ev = 0;
        surface->Bounds(su, eu, sv, ev);

        Geom2dHatch_Hatcher hatcher(Geom2dHatch_Intersector(1e-10, 1e-10), 1e-8, 1e-8, true, false);
        for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(x.Current());
            double first = 0, last = 0;
            const Handle(Geom2d_Curve) onSurface = BRep_Tool::CurveOnSurface(edge, f, first, last);
            if (onSurface.IsNull() || !(last - first > 0)) continue;
            hatcher.AddElement(Geom2dAdaptor_Curve(onSurface, first, last), edge.Orientation());
        }

        std::vector<double> us, vs;
        if (u > 0) {
            if (type == kConical && u == 1)
                us = {0.0};
            else if (type == kSpline && evenLengths)
                us = SpreadByLength(u, umin, umax, surface->VIso(0.5 * (vmin + vmax)));
            else
                us = Spread(u, umin, umax, surface->IsUPeriodic(), su,
                            surface->IsUPeriodic() ? surface->UPeriod() : 0);
        }
        if (v > 0) {
            if (type == kSpline && evenLengths)
                vs = SpreadByLength(v, vmin, vmax, surface->UIso(0.5 * (umin + umax)));
            else
                vs = Spread(v, vmin, vmax, surface->IsVPeriodic(), sv,
                            surface->IsVPeriodic() ? surface->VPeriod() : 0);
        }
        // A periodic line that falls before the face's range is the same line a period on.
        const auto into = [](double x, double lo, double hi, bool periodic, double period) {
            if (!periodic || !(period > 0)) return x;
            while (x < lo - kConfusion) x += period;
            while (x > hi + kConfusion) x -= period;
            return x;
        };
        const double uPeriod = surface->IsUPeriodic() ? surface->UPeriod() : 0;
        const double vPeriod = surface->IsVPeriodic() ? surface->VPeriod() : 0;
        for (double at : us)
            AddPieces(hatcher, surface, true, into(at, umin, umax, surface->IsUPeriodic(), uPeriod), umin, umax,
                      vmin, vmax, lines.u);
        for (double at : vs)
            AddPieces(hatcher, surface, false, into(at, vmin, vmax, surface->IsVPeriodic(), vPeriod), vmin, vmax,
                      umin, umax, lines.v);
    } catch (const Standard_Failure&) {
        // What was made so far stands.
    }
    return lines;
}
