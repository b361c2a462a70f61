#pragma once
// The plane geometry behind conic entities: implicit equations A*x^2 + B*x*y + C*y^2 + D*x + E*y + F = 0,
// their classification, and the rational quadratic pieces (x2, x1, x0, y2, y1, y0, w2, w1, w0) a conic
// entity stores. Everything works in the conic's local XY plane; z is ignored and written as 0.
// Results: 0 success, 29 wrong array size, -1 no answer, unless a member says otherwise.
#include "core/ZVCoord.h"

#include <vector>

class ZVConicMath {
public:
    enum Kind : unsigned char { kEllipse = 3, kParabola = 4, kHyperbola = 5 };

    // Roots of a*u^2 + b*u + c = 0, smaller first: -1 no equation, 0, 1 or 2 roots. Unused outputs are 0.
    static int SolveQuadratic(double a, double b, double c, double& r0, double& r1);

    // Scales the equation in place by its largest second- or first-order coefficient and returns its kind
    // (3, 4, 5) or -1 for no real curve or a degenerate one. angle turns the axes so that the xy term
    // vanishes; centre is the centre (ellipse, hyperbola) or vertex (parabola). a, b, c give the rotated
    // form a*x'^2 + b*y'^2 + c = 0, or for a parabola b*y'^2 + c*x' = 0 (a = 0) or a*x'^2 + c*y' = 0 (b = 0).
    static int NormalizeConic(std::vector<double>& implicit, ZVCoord& centre, double& angle, double* a, double* b,
                              double* c);

    // The 15 stored values of an ellipse: angle of the first axis, semi-axes a (first) and b (second).
    static int GenEllipse(double angle, double a, double b, const ZVCoord& centre, std::vector<double>& coeffs);
    // Both halves with their weights (18 values) from a normalised ellipse a*x'^2 + b*y'^2 + c = 0.
    static void GenEllipseNormalized(double a, double b, double c, const ZVCoord& centre, double angle,
                                     double out[18]);
    // A parabola piece reaching past the two points p1 and p2; 1 on success.
    static int GenParabola(const std::vector<double>& implicit, double a, double b, double c, double angle,
                           const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& vertex, double out[9]);
    // A piece on the branch through p1 (out[0..8]) and one through p2 (out[9..17]); when only the second
    // could be made it is also in out[0..8].
    static int GenHyperbola(const std::vector<double>& implicit, double a, double b, double c, double angle,
                            const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& centre, double out[18]);
    // One hyperbola piece from q0 (u = 0) to q1 (u = 1); 1 on success.
    static int GenHyperbolaBranch(const std::vector<double>& implicit, const ZVCoord& q0, const ZVCoord& q1,
                                  double out[9]);
    // Apex = where the tangents at p0 and p1 meet; rho = the shape value of the arc between them.
    static int ComputeRho(const std::vector<double>& implicit, ZVCoord& apex, const ZVCoord& p0, const ZVCoord& p1,
                          double& rho);
    // The line through p and q cut with the conic; returns the quadratic's root count (-1 to 2).
    static int ConicLineInt(const std::vector<double>& implicit, const ZVCoord& p, const ZVCoord& q, ZVCoord& x1,
                            ZVCoord& x2);

    // Conics through points with tangent directions, as implicit equations (resized to 6).
    static int GenConic2P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& t0, const ZVCoord& t1, double rho,
                          std::vector<double>& implicit);
    static int GenConic3P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, int i, int j, const ZVCoord& ti,
                          const ZVCoord& tj, std::vector<double>& implicit);
    static int GenConic4P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, int k,
                          const ZVCoord& tk, std::vector<double>& implicit);
    static int GenConic5P(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3,
                          const ZVCoord& p4, std::vector<double>& implicit);

    // The implicit equation of one stored piece (its first nine values), by the resultant of its quadratics.
    static void PieceImplicit(const double* piece, std::vector<double>& implicit);
    // Value of the implicit equation at p.
    static double ImplicitValue(const std::vector<double>& implicit, const ZVCoord& p);

    // Point and derivatives of a stored piece at piece parameter u; numerator from num (six values), weight
    // from w (three values). Derivatives are with respect to u.
    static void EvaluatePiece(const double* num, const double* w, double u, ZVCoord* point, ZVCoord* d1, ZVCoord* d2);
    // Entity evaluation: t in [0, 1] over the visible part (an ellipse's start and end are turn fractions).
    // 68 segment other than 1, 76 clamped, 29 wrong coefficient count, else 0.
    static int Evaluate(unsigned char kind, const std::vector<double>& coeffs, double start, double end, bool closed,
                        bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                        ZVCoord* d2, ZVCoord* d3);
    // Re-expresses a piece so that u = 0 and u = 1 give the old parameters s and s + d.
    static void ReparmPiece(double* piece, double s, double d);
    // Closedness of ellipse turn fractions (wrapped into [0, 1]) within 1e-10.
    static bool CheckClosedParam(double start, double end);
    // Wraps a turn fraction into [0, 1].
    static double WrapTurn(double v);

    // Axis points of a stored ellipse.
    static void GetEllipse(const std::vector<double>& coeffs, ZVCoord& centre, ZVCoord& firstEnd, ZVCoord& secondEnd);
    static void GetEllipse(const std::vector<double>& coeffs, ZVCoord& centre, double& angle, double& a, double& b);
    // Facet points for a piece whose ends are about this far apart.
    static int NumPntForConSeg(double x1, double y1, double x2, double y2);
};
