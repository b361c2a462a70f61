#pragma once
// The arithmetic of placing a drawing view on its sheet, apart from the view record: the margin
// around measured extents, the rounding of an automatic scale, the border that holds the old one
// turned, the lower bound of a scaling factor, and where a point aligned with another lands.
#include "core/ZVCoord.h"

namespace ZVDrawInstPlacement {

// Both values grow by 5 percent of the larger; a value that is then below 1e-8 becomes 1.
void AddMargin(double& a, double& b);
// A scale rounded to four significant digits (0.123456 gives 0.1235); 0 for a value that is not a
// finite number above 0.
double RoundScale(double scale);
// The half sizes of the smallest border, centred where the old one was, that holds the old border
// turned by `delta` radians.
void TurnedHalfSizes(double& halfWidth, double& halfHeight, double delta);
// The smallest factor the scaling commands take (message 11007 below it).
inline constexpr double kMinFactor = 1e-8;
bool IsFactor(double factor);
// Where a point aligned with P at `angle` (radians) lands for the placement S: on P's horizontal
// through S's x at angle 0 (and pi), on P's vertical through S's y where the angle's cosine is 0
// (pi/2 and 3pi/2), else on the line through P at that angle, at S's x. False (T untouched) for an
// angle or point that is not finite.
bool AlignTarget(const ZVCoord& p, const ZVCoord& s, double angle, ZVCoord& t);

}  // namespace ZVDrawInstPlacement
