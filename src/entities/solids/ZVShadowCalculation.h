#pragma once
// Shadows of solids under the part's lights, for extension modules: for every facet vertex of the
// receiving solids' faces and every light, whether the occluding solids hide it from that light.
// The answers go into each face's render options as its shadow mesh (one flag a vertex and light
// slot, 0 in shadow), which the face's shell then draws dark.
#include <vector>

#include "entities/object/ZVAtomSet.h"

class ZVEntity;

// lights: the lights, each with its slot in `slots` (same order); lightNumber: slots a vertex (at
// least one more than the largest slot). Members that are not lights or not solids are skipped,
// as are lights of an unknown type or with positions that are not finite, and lights whose slot
// is out of range. `unused` has no effect. Receiving triangles that a shadow edge crosses are split
// until their edges are shorter than splitLength (0.01 at least).
void CalculateShadows(const ZVAtomSet<ZVEntity>& lights, const std::vector<int>& slots, int lightNumber,
                      const ZVAtomSet<ZVEntity>& occluders, const ZVAtomSet<ZVEntity>& receivers,
                      double unused, double splitLength);
