#pragma once
// A window or polygon pick that also picks along a polyline in the same walk of the tree. A
// selection asks both what an area touches and what crosses its edges; one walk answers both.
#include "platform/graphics/ZVGPick.h"

#include <utility>
#include <vector>

class ZVGraphicsDB;

// The answer of db.Pick(root, area), and in `along` the answer of a Polyline pick of `outline`
// (window coordinates) with the same camera, window and proximity: the same hits in the same
// order, its callbacks asked with that Polyline query. The outline is walked with the area when it
// has the area's bounds (the area's own corners, closed, and no proximity); any other outline, or
// an area the pick refuses, is picked by itself.
std::vector<ZVGPickHit> ZVGPickAreaAndOutline(const ZVGraphicsDB& db, ZVGKey root, const ZVGPickQuery& area,
                                              const std::vector<std::pair<double, double>>& outline,
                                              std::vector<ZVGPickHit>& along);
