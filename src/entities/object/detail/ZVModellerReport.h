#pragma once
// How the wireframe entities tell the user that a modeller call failed: the outcome's report text
// (the operation's name and the modeller's message) in an error box. A small stand-in until the solid
// model issue brings the full error report with its document context.
#include "modeller/ZVModellerOutcome.h"
#include "modeller/ZVModellerShape.h"

class ZVEntity;
class ZVPartDoc;

namespace zv_entity_modeller {

// `operation` names the failed call when the outcome does not; the document is not used yet.
void ReportFailure(const ZVModellerOutcome& outcome, const char* operation, const ZVPartDoc* document);

// Moves an edge made in the entity's local frame into place by its net matrix: 0 with the edge, or
// 29 with edge null and the failed operation (`makeOperation`, or the placing) reported.
int PlaceEdge(const ZVEntity& entity, ZVModellerResult<ZVModellerShape> made, const char* makeOperation,
              ZVModellerShape& edge);

}  // namespace zv_entity_modeller
