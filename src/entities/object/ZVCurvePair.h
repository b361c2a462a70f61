#pragma once
// Numerical solvers for the nearest points and the crossings of two one-segment curves, met only
// through the entity interface (Evaluate, NearPt, SegmentCount, Closed). The polyline's distances and
// the entity-pair distance and intersection forms call them when no analytic case applies.
//
// Curves are evaluated in world coordinates and then through their matrix (ma, mb; null for none);
// distances are measured as seen in `plane`'s XY plane when one is given. Option bits let a curve run
// on beyond its ends: 1 before A's start, 2 beyond A's end, 4 before B's start, 8 beyond B's end.
// Coincidence and convergence are judged with 1e-8.
#include "core/ZVCoord.h"

#include <vector>

class ZVEntity;
class ZVMatrix;

class ZVCurvePair {
public:
    enum Option { kExtendStartA = 1, kExtendEndA = 2, kExtendStartB = 4, kExtendEndB = 8 };

    // Alternating projections onto the two curves' tangent lines, up to 50 rounds, with A's parameter
    // kept in lo..hi (a closed A first wraps by whole turns). dist is in/out: the best pair found
    // replaces the outputs only when nearer than dist on entry. Always 0.
    static int MinDistIterate(const ZVEntity& a, const ZVEntity& b, double& dist, ZVCoord& pa, double& ta, ZVCoord& pb,
                              double& tb, double lo, double hi, int options, const ZVMatrix* plane,
                              const ZVMatrix* ma, const ZVMatrix* mb);

    // Samples A at k/19 and refines every bracketed change of side against B. Crossings are appended
    // to points/paramsA/paramsB without duplicates. Unless `all`, stops once a crossing lies at or
    // beyond `target` on A. The outputs pa, pb, ta, tb, dist give the crossing nearest to `target`
    // on A (dist 0), or the nearest pair sampled when there is none. 41 unless both curves have one
    // segment; else 0.
    static int FindCurveIntersections(const ZVEntity& a, const ZVEntity& b, std::vector<ZVCoord>& points,
                                      std::vector<double>& paramsA, std::vector<double>& paramsB, int options,
                                      bool all, double target, ZVCoord& pa, ZVCoord& pb, double& ta, double& tb,
                                      double& dist, const ZVMatrix* plane, const ZVMatrix* ma, const ZVMatrix* mb);
    // Every crossing of A and B (points on A). 41 unless both have one segment, 65 when there is none.
    static int IntersectCurves(const ZVEntity& a, const ZVEntity& b, std::vector<ZVCoord>& points,
                               std::vector<double>& paramsA, std::vector<double>& paramsB, int options,
                               const ZVMatrix* plane, const ZVMatrix* ma, const ZVMatrix* mb);

    // Nearest points of A and B starting from ta on A: local refinement, then a crossing search, then
    // sampling around ta. 41 unless both have one segment; else 0.
    static int MinDistCurves(const ZVEntity& a, const ZVEntity& b, double& dist, ZVCoord& pa, double& ta,
                             ZVCoord& pb, double& tb, int options, const ZVMatrix* plane, const ZVMatrix* ma,
                             const ZVMatrix* mb);
    // 21 samples of A within 0.05 of ta, then up to 15 alternating nearest-point steps. 0.
    static int MinDistBySampling(const ZVEntity& a, const ZVEntity& b, double& dist, ZVCoord& pa, double& ta,
                                 ZVCoord& pb, double& tb, int options, const ZVMatrix* plane, const ZVMatrix* ma,
                                 const ZVMatrix* mb);

    // The crossing of the infinite line start + s * u (u a unit direction, s a distance) with the
    // curve, t kept in lo..hi: 0 with t and s, 65 after 50 rounds without one.
    static int IntersectLineCurveIterate(const ZVCoord& start, const ZVCoord& u, const ZVEntity& curve, double& t,
                                         double& s, double lo, double hi, const ZVMatrix* plane, const ZVMatrix* m);
    // Every crossing of the infinite line a-b with the curve, as parameters of the line (0 at a, 1 at
    // b). 41 unless the curve has one segment, 29 for a line without length; else 0.
    static int IntersectLineCurve(const ZVCoord& a, const ZVCoord& b, const ZVEntity& curve,
                                  std::vector<double>& params, const ZVMatrix* plane, const ZVMatrix* m);
};
