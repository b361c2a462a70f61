#pragma once
// How the wireframe entities place the modeller edges they make; failures go to ErrorMessage.
#include "entities/object/ZVErrorMessage.h"
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVEntity;
class ZVPartDoc;

namespace zv_entity_modeller {

// Moves an edge made in the entity's local frame into place by its net matrix: 0 with the edge, or
// 29 with edge null and the failed operation (`makeOperation`, or the placing) reported.
int PlaceEdge(const ZVEntity& entity, ZVModellerResult<ZVModellerShape> made, const char* makeOperation,
              ZVModellerShape& edge);

}  // namespace zv_entity_modeller
