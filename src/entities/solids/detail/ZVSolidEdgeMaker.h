#pragma once
// The curve entity (line, arc, ellipse or spline edge) that stands for a modeller edge of a solid, in
// the solid's own coordinates, for the solid's edge table and for the faces' flowlines. `existing`
// is updated in place when it is of the edge's kind (and returned); otherwise a new entity is made in
// the store, a child of the solid. Null for an edge without a curve the program draws.
#include "modeller/ZVModellerShape.h"

class ZVEntity;
class ZVSolid;
class ZVStore;

ZVEntity* MakeSolidEdgeEntity(ZVStore& store, ZVSolid* solid, const ZVModellerShape& edge, ZVEntity* existing,
                              bool flowLine);
