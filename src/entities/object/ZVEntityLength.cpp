// ZVEntity: length between two positions by 16-point Gauss-Legendre quadrature of the speed.
#include "base/ZVResultCode.h"
#include "entities/object/ZVEntity.h"

#include "core/ZVMath.h"

#include <cmath>

namespace {

// The rule mapped onto [0, 1]: nodes (1 + x_i) / 2 and weights w_i / 2 of the 16-point table.
constexpr double kNodes[16] = {0.00529953250417503, 0.0277124884633837, 0.0671843988060841, 0.122297795822499,
                               0.191061877798678,   0.270991611171386,  0.359198224610371,  0.452493745081181,
                               0.547506254918819,   0.640801775389629,  0.729008388828614,  0.808938122201322,
                               0.877702204177502,   0.932815601193916,  0.972287511536616,  0.994700467495825};
constexpr double kWeights[16] = {0.013576229705877,  0.031126761969324,  0.0475792558412464, 0.062314485627767,
                                 0.0747979944082884, 0.0845782596975013, 0.0913017075224618, 0.0947253052275343,
                                 0.0947253052275343, 0.0913017075224618, 0.0845782596975013, 0.0747979944082884,
                                 0.062314485627767,  0.0475792558412464, 0.031126761969324,  0.013576229705877};

}  // namespace

// One interval, no adaptive refinement: exact for polynomial speed up to degree 31, and curves
// made of pieces override this to integrate piece by piece. The derivatives are all taken before
// their lengths, so that the square roots do not wait on one evaluation after another; the sum
// keeps the order of the nodes (and stops where an evaluation fails, as it always has).
int ZVEntity::Length(int segment1, double t1, int segment2, double t2, double& length, const ZVMatrix* projection,
                     const ZVMatrix* instance) const {
    if (segment1 != 1 || segment2 != 1 || SegmentCount() != 1) return kZVNotSupported;
    length = 0.0;
    const double h = t2 - t1;
    ZVCoord d[16];
    int n = 0, rc = 0;
    // Evaluate, for the derivative alone: local, then to world, then the instance.
    for (; n < 16; ++n) {
        rc = LocalEvaluate(false, false, 1, t1 + h * kNodes[n], nullptr, &d[n], nullptr, nullptr);
        if (rc != 0) break;
        VectorToWorld(d[n]);
        if (instance) instance->VectorMultiply(d[n]);
    }
    if (projection)
        for (int i = 0; i < n; ++i) ZVMath::ProjectVector(d[i], projection);
    for (int i = 0; i < n; ++i) length += h * (kWeights[i] * std::sqrt(d[i].MagnitudeSq()));
    return rc;
}
