#pragma once
// Global interpolation of fit points by a non-rational B-spline of a given degree: open, closed
// (periodic), or open with prescribed end tangent directions. Chord-length parameters (centripetal from
// degree 7 up), averaged knots, and a square collocation system solved by Crout LU decomposition.
// Each returns -1 when there are fewer than p + 1 fit points (outputs untouched), else 0.
#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"

#include <vector>

class ZVNurbsFit {
public:
    // Parameters of the points in [0, 1] and the total plain chord length.
    static void Parametrize(const std::vector<ZVCoord>& points, int p, std::vector<double>& params, double& length);

    // The p + 1 non-zero basis values N_{span-p..span, p}(u), span being knots[span] <= u < knots[span+1].
    static void BasisValues(const std::vector<double>& knots, int span, int p, double u, double* values);

    // In-place LU of an m x m matrix stored column by column (element (r, c) at r + c*m), with implicit
    // partial pivoting; a zero pivot becomes 1e-20 so the solve always finishes.
    static void Decompose(std::vector<double>& a, int m, std::vector<int>& index);
    static void Solve(const std::vector<double>& lu, int m, const std::vector<int>& index, double* rhs);

    static int Open(const std::vector<ZVCoord>& fits, int p, std::vector<double>& knots,
                    std::vector<ZVCoor4D>& controls);
    // n fit points give n + p controls whose last p repeat the first p, and periodic knots.
    static int Closed(const std::vector<ZVCoord>& fits, int p, std::vector<double>& knots,
                      std::vector<ZVCoor4D>& controls);
    // Tangents: null for no condition; only the direction counts.
    static int WithTangents(const std::vector<ZVCoord>& fits, int p, const ZVCoord* startTangent,
                            const ZVCoord* endTangent, std::vector<double>& knots, std::vector<ZVCoor4D>& controls);
};
