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

class ZVSolidFace;

// The hidden-line marks of a solid's edge entity (any of the four edge curves): whether it is smooth,
// and the face of the solid that draws it among the edges of its facets. False and null for any
// other entity, on which the setters do nothing.
bool IsHLRSmoothEdge(const ZVEntity* edge);
void SetHLRSmoothEdge(ZVEntity* edge, bool smooth);
const ZVSolidFace* GetHLRFaceOf(const ZVEntity* edge);
void SetHLRFaceOf(const ZVEntity* edge, const ZVSolidFace* face);
