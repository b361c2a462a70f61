#pragma once
// The arithmetic of parametric cubic splines: chains of cubic pieces stored as blocks of coefficients
// (c3, c2, c1, c0) per coordinate (x, y and, for 3D, z), each piece on its own parameter h in [0, 1],
// mapped onto one global parameter in [0, 1] by a table of piece starts. Results: 0, 29 failure,
// 68 no such segment, 76 parameter clamped.
#include "core/ZVCoord.h"

#include <vector>

class ZVSplineMath {
public:
    static int BlockSize(bool is3D) { return is3D ? 12 : 8; }
    static int PieceCount(const std::vector<double>& coeffs, bool is3D) {
        return static_cast<int>(coeffs.size()) / BlockSize(is3D);
    }

    // The C2 spline through the nodes, pieces parametrised by chord length. Coincident neighbours are
    // dropped first; fewer than two distinct nodes give 29 and leave coeffs untouched. A closed spline
    // expects its first node repeated as the last. Tangents are derivatives by arc length (a unit vector
    // is a tangent of natural size) and are ignored when closed.
    [[nodiscard]] static int NodesToCoeffs(const std::vector<ZVCoord>& nodes, bool closed, bool is3D,
                                           bool useStartTangent, bool useEndTangent, const ZVCoord& startTangent,
                                           const ZVCoord& endTangent, std::vector<double>& coeffs);

    // Global parameter at the start of each piece and 1 at the end, chosen so that the derivative by the
    // global parameter is continuous at every join. Empty for no pieces.
    static void ParamValues(const std::vector<double>& coeffs, bool is3D, std::vector<double>& params);

    // Point and derivatives (by the global parameter) at u on segment 1.
    static int Evaluate(const std::vector<double>& coeffs, const std::vector<double>& params, bool is3D, int segment,
                        double u, ZVCoord* point, ZVCoord* d1, ZVCoord* d2, ZVCoord* d3);

    // Nodes (piece starts and the last end) and the end tangents that NodesToCoeffs accepts back.
    static void GetNodes(const std::vector<double>& coeffs, bool is3D, std::vector<ZVCoord>& nodes,
                         ZVCoord& startTangent, ZVCoord& endTangent);

    // The same curve as a cubic B-spline on the global parameter: 2m + 2 controls, 2m + 6 knots.
    static void GenerateNURBS(const std::vector<double>& coeffs, const std::vector<double>& params, bool is3D,
                              std::vector<ZVCoord>& controls, std::vector<double>& knots);

    // Solves a[i]*x[i-1] + b[i]*x[i] + c[i]*x[i+1] = r[i] for `columns` right-hand sides stored row by
    // row in r (overwritten by the solution). cyclic: x[-1] is x[n-1] and x[n] is x[0]. False when a
    // pivot vanishes.
    static bool SolveTridiagonal(std::vector<double> a, std::vector<double> b, std::vector<double> c,
                                 std::vector<double>& r, int columns, bool cyclic);
};
