#pragma once
// The options of the hidden-line extraction commands without their controls: tangent edges as groups
// of their own, flat results, the obscured-lines choice (shown and remembered only), the method (0
// the newer exact one, 1 the older one on the triangulation) and the older method's curve resolution.
// They are the "Defaults" section's scoped values, read when the command starts and written back on OK.
#include "app/frame/ZVPageModel.h"

class ZVExtractHLOptions : public ZVPageModel {
public:
    enum Control {
        kTangent = 1805,
        kFlatten = 5149,
        kMethod = 5147,  // the first radio of the method group
        kObscured = 5150,
        kCurveRes = 5151,
        kCurveResLabel = 5152,
    };
    static constexpr int kMinCurveRes = 10, kMaxCurveRes = 80;

    bool flatten = true;
    bool tangent = false;
    bool obscured = false;
    int method = 1;
    int curveRes = 24;

    void Load() override;
    // The curve resolution and its label only while the older method is chosen.
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a method other than 0 or 1 or a resolution outside 10 to 80.
    bool Apply() override;
};
