/*
 * Decides how a typed text becomes a number. The text is trimmed, tried as a plain number, and
 * only then handed to the calculator, whose declarations may leave something done but no value.
 */
#include "select/ZVCalcText.h"

#include "macro/CalculatorEvaluate.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

std::string ZVCalcTrim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

ZVCalcRead ZVCalcReadText(std::string_view text) {
    // Starts as Failed, so each early return that sets no outcome is a refusal.
    ZVCalcRead read;
    const std::string trimmed = ZVCalcTrim(text);
    if (trimmed.empty()) return read;
    // A text with a NUL inside cannot be handed on as one line: refuse it whole.
    if (trimmed.find('\0') != std::string::npos) return read;

    char* end = nullptr;
    errno = 0;
    const double plain = std::strtod(trimmed.c_str(), &end);
    // "12 mm" is not read whole and "-0" reads as 0 without a leading digit 0, so both go to the
    // calculator; "0.0" is plain.
    if (end == trimmed.c_str() + trimmed.size() && (plain != 0 || trimmed.front() == '0')) {
        if (!std::isfinite(plain)) return read;
        read.outcome = ZVCalcOutcome::Plain;
        read.value = plain;
        return read;
    }

    double value = 0;
    const int rc = CalculatorEvaluate(trimmed.c_str(), value);
    if (rc == 2) {
        read.outcome = ZVCalcOutcome::NoValue;
        return read;
    }
    if (rc != 0 || !std::isfinite(value)) return read;
    constexpr double kSnap = 4.440892098500626e-16;  // 2^-51
    read.outcome = ZVCalcOutcome::Evaluated;
    // Clears rounding residue of a calculation, such as 1.2e-16; a plainly typed 1e-20 returned
    // earlier and is kept.
    read.value = std::fabs(value) <= kSnap ? 0.0 : value;
    return read;
}
