#include "modeller/ZVModellerUnits.h"

namespace {

// Yard and metre share a row and a column; -1 for custom and unknown units.
int Row(int units) {
    if (units == 5) return 4;
    return units >= 0 && units <= 4 ? units : -1;
}

constexpr double kFactors[5][5] = {
    {1, 25, 0.1, 2.5, 0.025}, {0.04, 1, 0.004, 0.1, 0.001}, {10, 250, 1, 25, 0.4},
    {0.4, 10, 0.04, 1, 0.01}, {40, 1000, 2.5, 100, 1},
};

}  // namespace

void ZVModellerUnits::ConvertUnits(int from, int to, double& value) {
    const int r = Row(from), c = Row(to);
    if (r < 0 || c < 0) return;
    value *= kFactors[r][c];
}
