/*
 * Supplies AddPiece with the rule's nodes and weights, moved from [-1, 1] to [0, 1], and with the
 * part of a piece that lies in the wanted range.
 */
#include "core/curves/ZVGaussLength.h"

namespace {

constexpr double kX[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                          0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
constexpr double kW[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                          0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};

}  // namespace

// Nodes ascend, and the weights below follow the same order. Halving makes the weights sum to 1.
const double ZVGaussLength::kNodes[16] = {
    (1 - kX[7]) / 2, (1 - kX[6]) / 2, (1 - kX[5]) / 2, (1 - kX[4]) / 2, (1 - kX[3]) / 2, (1 - kX[2]) / 2,
    (1 - kX[1]) / 2, (1 - kX[0]) / 2, (1 + kX[0]) / 2, (1 + kX[1]) / 2, (1 + kX[2]) / 2, (1 + kX[3]) / 2,
    (1 + kX[4]) / 2, (1 + kX[5]) / 2, (1 + kX[6]) / 2, (1 + kX[7]) / 2};
const double ZVGaussLength::kWeights[16] = {kW[7] / 2, kW[6] / 2, kW[5] / 2, kW[4] / 2, kW[3] / 2, kW[2] / 2,
                                            kW[1] / 2, kW[0] / 2, kW[0] / 2, kW[1] / 2, kW[2] / 2, kW[3] / 2,
                                            kW[4] / 2, kW[5] / 2, kW[6] / 2, kW[7] / 2};

// Relies on AddPiece having ruled out pieces without overlap. Piece [0, 4] in range [1, 3] gives
// width 4, a = 0.25 and f = 0.5.
double ZVGaussLength::Span(double p, double q, double t1, double t2, double& a, double& f) {
    const double w = q - p;
    a = 0;
    f = 1;
    if (t1 <= p && q <= t2) {
        a = 0;
        f = 1;
    } else if (p > t1) {
        f = (t2 - p) / w;
    } else {
        a = (t1 - p) / w;
        f = q > t2 ? (t2 - t1) / w : 1 - a;
    }
    return w;
}
