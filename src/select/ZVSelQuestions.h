#pragma once
// The arrow glyphs of the side and vector questions (ZVGenSel::SelectSide, SelectVector,
// SelectVectors): a shaft along +Z of unit length with a head of three barbs at three quarters of
// it, and the same pointing along -Z.
#include "core/ZVCoord.h"
#include "platform/graphics/ZVGPoint.h"

#include <array>

using ZVArrowPoints = std::array<HPoint, 8>;

// The unit arrow along +Z and the opposite one (X and Z negated), in drawing order.
const ZVArrowPoints& UnitArrow();
const ZVArrowPoints& OppositeUnitArrow();

// The unit arrow scaled to |to - from| and placed at `from` pointing at `to`: its X axis is the
// modeller's square direction to the arrow (ZVModellerMath::Orthogonal), its Y axis the arrow's
// direction crossed with that. Points 0 and 1 are the shaft. A zero-length arrow collapses onto
// `from`.
ZVArrowPoints BuildArrowPolyline(const ZVCoord& from, const ZVCoord& to);
