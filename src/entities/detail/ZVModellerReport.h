#pragma once
// How the wireframe entities tell the user that a modeller call failed: the outcome's report text
// (the operation's name and the modeller's message) in an error box. A small stand-in until the solid
// model issue brings the full error report with its document context.
#include "modeller/ZVModellerOutcome.h"

class ZVPartDoc;

namespace zv_entity_modeller {

// `operation` names the failed call when the outcome does not; the document is not used yet.
void ReportFailure(const ZVModellerOutcome& outcome, const char* operation, const ZVPartDoc* document);

}  // namespace zv_entity_modeller
