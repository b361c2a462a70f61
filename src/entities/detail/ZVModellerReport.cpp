/*
 * Shows a failed modeller call in an error box, headed by the caller's operation name (null counts
 * as empty) when the outcome has none.
 */
#include "entities/detail/ZVModellerReport.h"

#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

namespace zv_entity_modeller {

void ReportFailure(const ZVModellerOutcome& outcome, const char* operation, const ZVPartDoc*) {
    std::string text = outcome.ReportText();
    if (outcome.Operation().empty()) text = std::string(operation ? operation : "") + "\n" + outcome.Message();
    (void)ZVWinApp::DoMessageBox(text, ZVMB::OK | ZVMB::IconError);
}

}  // namespace zv_entity_modeller
