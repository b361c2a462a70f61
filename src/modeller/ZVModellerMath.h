#pragma once
// The small geometric services that come with the solid modeller: point identity within its tolerance,
// perpendicular directions and frames, the plane of a point set, dense linear solves and the principal
// curvatures of a surface from its derivatives. Plain numbers in, std::nullopt where there is no answer.
#include <optional>
#include <vector>

#include "core/ZVCoord.h"

class ZVModellerMath {
public:
    // True when p and q lie within `tolerance` of each other (SPAresabs when not given).
    static bool SamePoint(const ZVCoord& p, const ZVCoord& q);
    static bool SamePoint(const ZVCoord& p, const ZVCoord& q, double tolerance);

    // A unit vector square to v, always the same one for the same v (v crossed with the coordinate axis
    // it leans on least). Nothing for a vector shorter than SPAresnor or not finite.
    static std::optional<ZVCoord> Orthogonal(const ZVCoord& v);

    // A right-handed frame of unit axes whose z is along the given direction, x from Orthogonal(z).
    struct Axes {
        ZVCoord x, y, z;
    };
    static std::optional<Axes> AxesFromZ(const ZVCoord& z);

    // The plane that fits the points best (least squares): through their centroid, with the unit normal
    // turning the same way as the points in their order (counter-clockwise seen from the normal's tip).
    // maxDeviation is the farthest point's distance from it. Nothing for fewer than three points,
    // non-finite ones, or points that lie within SPAresabs of one line.
    struct Plane {
        ZVCoord root;
        ZVCoord normal;
        double maxDeviation = 0.0;
    };
    static std::optional<Plane> PlaneFromPoints(const std::vector<ZVCoord>& points);

    // Solves a x = b for x (a row by row, n x n, n = b.size()) by elimination with partial pivoting.
    // Nothing when a is not n x n, holds non-finite values, or is singular (a pivot at most 1e-12 times
    // the largest entry of a).
    static std::optional<std::vector<double>> SolveLinear(const std::vector<double>& a,
                                                          const std::vector<double>& b);

    // Principal curvatures of a surface at a point from its first and second partial derivatives, with
    // the unit tangent directions they belong to; signs are taken against the normal du x dv. The smaller
    // curvature comes first. At an umbilic (equal curvatures) the directions are du and the tangent
    // square to it. Nothing when du and dv are parallel or not finite.
    struct Curvatures {
        double k1 = 0.0;
        double k2 = 0.0;
        ZVCoord dir1, dir2;
    };
    static std::optional<Curvatures> SurfaceCurvatures(const ZVCoord& du, const ZVCoord& dv,
                                                       const ZVCoord& duu, const ZVCoord& duv,
                                                       const ZVCoord& dvv);
};
