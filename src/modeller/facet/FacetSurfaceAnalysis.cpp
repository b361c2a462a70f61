// AnalyseFacetSurface: the scale of each surface kind, and the sampling of the others.
#include "modeller/facet/FacetSurfaceAnalysis.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ZVModellerTolerance.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

constexpr double kPlaneScale = 1.0012345678;

struct Sample {
    double su = 0, sv = 0;  // |Su|, |Sv|
    double uMeasure = 1, vMeasure = 1;
    bool flat = false;
};

struct Sampler {
    BRepAdaptor_Surface& surface;
    double u0, u1, v0, v1;
    double t;
    bool curvedU = false, curvedV = false;
    bool saddle = false;  // a sample with curvatures of opposite sign: average mode

    // withCurvatures false: where the curvatures would be taken the measure is 1.
    Sample At(double fu, double fv, bool withCurvatures) {
        Sample s;
        const double u = u0 + fu * (u1 - u0), v = v0 + fv * (v1 - v0);
        gp_Pnt p;
        gp_Vec du, dv, duu, dvv, duv;
        surface.D2(u, v, p, du, dv, duu, dvv, duv);
        s.su = du.Magnitude(), s.sv = dv.Magnitude();
        const double abs = ZVModellerTolerance::SPAresabs();
        const auto curvatures = [&](double flatBelow) {
            if (!withCurvatures) return;
            BRepLProp_SLProps props(surface, u, v, 2, abs);
            if (!props.IsCurvatureDefined()) return;
            const double k1 = props.MaxCurvature(), k2 = props.MinCurvature();
            if (k1 * k2 < -0.001) saddle = true;
            if (std::fabs(k1) < flatBelow && std::fabs(k2) < flatBelow) s.flat = true;
        };
        if (duu.Magnitude() <= abs) {
            curvatures(abs);
            s.uMeasure = 1;
        } else if (s.su > 0) {
            s.uMeasure = du.Crossed(duu).Magnitude() / (s.su * s.su);
            if (s.uMeasure >= t)
                curvedU = true;
            else
                s.uMeasure = t;
        }
        if (duu.Magnitude() > 50 * dvv.Magnitude()) {
            curvatures(1e-4);
            s.vMeasure = 1;
        } else if (s.sv > 0) {
            s.vMeasure = dv.Crossed(dvv).Magnitude() / (s.sv * s.sv);
            if (s.vMeasure >= t)
                curvedV = true;
            else
                s.vMeasure = t;
        }
        return s;
    }
};

double RelativeSpread(const std::array<double, 7>& x) {
    double mean = 0;
    for (double v : x) mean += v / 7;
    double dev = 0;
    for (double v : x) dev += std::fabs(v - mean) / 7;
    return mean != 0 ? dev / mean : 0;
}

void SetUniform(FacetSurfaceMaps& maps, double su, double sv) {
    maps.u = FacetParameterMap::Uniform(su);
    maps.v = FacetParameterMap::Uniform(sv);
}

void SampleSurface(BRepAdaptor_Surface& surface, const TopoDS_Face& face, FacetOptions& options,
                   FacetSurfaceMaps& maps, double t) {
    double u0 = surface.FirstUParameter(), u1 = surface.LastUParameter();
    double v0 = surface.FirstVParameter(), v1 = surface.LastVParameter();
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1) ||
        std::fabs(u0) > 1e9 || std::fabs(u1) > 1e9 || std::fabs(v0) > 1e9 || std::fabs(v1) > 1e9)
        BRepTools::UVBounds(face, u0, u1, v0, v1);
    Sampler sampler{surface, u0, u1, v0, v1, t};
    static constexpr int kT1[7] = {0, 3, 1, 5, 2, 4, 6};
    static constexpr int kT2[7] = {6, 4, 5, 3, 1, 2, 0};
    static constexpr int kT3[7] = {6, 5, 3, 1, 2, 4, 0};
    std::array<Sample, 7> first;
    std::array<double, 7> um{}, vm{};
    bool allFlat = true;
    for (int k = 0; k < 7 && !sampler.saddle; ++k) {
        first[k] = sampler.At((k + 1) / 8.0, (kT1[k] + 1) / 8.0, true);
        um[k] = first[k].uMeasure, vm[k] = first[k].vMeasure;
        allFlat = allFlat && first[k].flat;
    }
    bool average = sampler.saddle;
    if (!average)
        average =
            options.Has(FacetFlagNoVarianceTest) || (RelativeSpread(um) > 0.1 && RelativeSpread(vm) > 0.1);
    if (!average) {
        bool differs = false;
        for (int k = 0; k < 7; ++k) {
            const Sample second = sampler.At((k + 1) / 8.0, (kT2[k] + 1) / 8.0, false);
            if (std::fabs(um[k] - second.uMeasure) / second.uMeasure > 0.5) differs = true;
            if (std::fabs(vm[kT3[k]] - second.vMeasure) / second.vMeasure > 0.5) differs = true;
        }
        average = differs && sampler.curvedU && sampler.curvedV;
    }
    const bool vConstant =
        std::all_of(vm.begin(), vm.end(), [&](double x) { return std::fabs(x - vm[0]) <= 1e-12; });
    const bool uConstant =
        std::all_of(um.begin(), um.end(), [&](double x) { return std::fabs(x - um[0]) <= 1e-4; });
    if ((!sampler.saddle && vConstant && !uConstant && sampler.curvedV) || options.Has(FacetFlagAltScale)) {
        if (!allFlat) options.gridMode = 1;
        SetUniform(maps, kPlaneScale, 1);
    } else if (average) {
        double su = 0, sv = 0;
        int n = 0;
        for (const Sample& s : first)
            if (s.su > 0 || s.sv > 0) su += s.su, sv += s.sv, ++n;
        SetUniform(maps, n && su > 0 ? su / n : 1, n && sv > 0 ? sv / n : 1);
    } else if (sampler.curvedU && sampler.curvedV) {
        for (int i = 0; i < FacetParameterMap::kPieces; ++i) {
            maps.u.breakpoint[i] = i < 6 ? u0 + (i + 1) / 7.0 * (u1 - u0) : DBL_MAX;
            maps.v.breakpoint[i] = i < 6 ? v0 + (i + 1) / 7.0 * (v1 - v0) : DBL_MAX;
            maps.u.scale[i] = um[i];
            maps.v.scale[i] = vm[i];
            maps.u.offset[i] =
                i == 0 ? 0 : (um[i - 1] - um[i]) * maps.u.breakpoint[i - 1] + maps.u.offset[i - 1];
            maps.v.offset[i] =
                i == 0 ? 0 : (vm[i - 1] - vm[i]) * maps.v.breakpoint[i - 1] + maps.v.offset[i - 1];
        }
    } else {
        maps.isLinear = 1;
        if (sampler.curvedV)
            SetUniform(maps, first[0].su * 100 < first[0].sv ? 0.003 : t, 1);
        else if (sampler.curvedU)
            SetUniform(maps, 1, t);
        else
            SetUniform(maps, kPlaneScale, 1);
    }
}

}  // namespace

bool AnalyseFacetSurface(const ZVModellerShape& face, FacetOptions& options, FacetSurfaceMaps& maps) {
    if (face.GetKind() != ZVModellerShape::Kind::kFace) return false;
    const TopoDS_Face& f = TopoDS::Face(ZVModellerShapeAccess::Shape(face));
    maps = FacetSurfaceMaps{};
    const double t = options.Has(FacetFlagAltScale) ? kPlaneScale : 0.03;
    try {
        BRepAdaptor_Surface surface(f, false);
        switch (surface.GetType()) {
            case GeomAbs_Plane:
                maps.isLinear = 1;
                SetUniform(maps, kPlaneScale, 1);
                break;
            case GeomAbs_Cone:
                options.surfaceTolSq = 0;
                // u turns about the axis, v runs along the generators: squeezing v lays the
                // triangles along the straight generators.
                SetUniform(maps, 1, options.Has(FacetFlagConeScale) ? 10 : t);
                // Through its apex a cone is refined on a grid of generators: each cell next to the
                // apex is a fan triangle from the apex's copy on its own generator, where split
                // triangles fan out from copies on other generators and fold over one another.
                for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next())
                    if (BRep_Tool::Degenerated(TopoDS::Edge(e.Current()))) options.gridMode = 1;
                break;
            case GeomAbs_Torus: {
                // Every torus is refined on a parameter grid: its curvature is even along each
                // parameter, so that equal steps kept within the tolerances waste nothing, where
                // splitting triangles makes up to half again as many.
                options.gridMode = 1;
                const gp_Torus torus = surface.Torus();
                const bool slim = torus.MajorRadius() / torus.MinorRadius() > 10;
                // u turns about the axis, v about the tube: squeezing v brings the plane of a
                // slim torus near its shape (a tube much shorter around than along).
                SetUniform(maps, 1, slim ? t : 1);
                break;
            }
            case GeomAbs_Sphere:
                // On a grid: its rows grow towards the poles as its parallels shrink.
                options.gridMode = 1;
                SetUniform(maps, 1, 1);
                break;
            default:
                SampleSurface(surface, f, options, maps, t);
                break;
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    maps.uInverse = maps.u.Inverse();
    maps.vInverse = maps.v.Inverse();
    return true;
}
