/*
 * Reads a field's text with the calculator and changes the caller's value only when the text
 * yields a number.
 */
#include "dialog/detailing/common/ZVCalcLeave.h"

#include "select/ZVCalcField.h"
#include "select/ZVCalcText.h"

bool ZVCalcLeaveField(std::string& text, double& value, int digits) {
    const ZVCalcRead read = ZVCalcReadText(text);
    if (read.outcome == ZVCalcOutcome::Failed) {
        // SaveDouble works on a copy, so a refused text leaves the caller's value alone.
        double kept = value;
        (void)ZVCalcField::SaveDouble(text, kept, digits);  // tells why
        return false;
    }
    if (!read.HasValue()) return false;
    value = read.value;
    if (read.outcome == ZVCalcOutcome::Evaluated) text = ZVCalcField::ShowDouble(value, digits);
    return true;
}
