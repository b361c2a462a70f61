/*
 * Turns the text of a numeric dialog field into a checked value, and a value back into text.
 * Saving follows one path for signed, unsigned and real fields: trim, read as number or
 * expression, test the bounds, store only what passes, then rewrite the text from the value now
 * held. Nothing is remembered between calls; the caller's text and value carry the whole state. An
 * accepted plain number returns true, as does an empty text in SaveUndefined; a computed result
 * returns false and passes when its shown text is saved again.
 */
#include "select/ZVCalcField.h"

#include "base/ZVNumText.h"
#include "select/ZVCalcText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>

namespace {

// Writes the value's text into the field unless it reads the same as what the user typed.
void Reshow(std::string& text, const std::string& trimmed, const std::string& shown) {
    // The comparison is with the trimmed text, so " 12 " keeps its blanks when the value shows as
    // "12", while "012" is replaced by "12".
    if (shown != trimmed) text = shown;
}

void BadExpression() {
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, ZVCalcField::kBadExpression);
}

// The entry truncated toward zero, or nothing when it does not fit 64 bits (where the conversion
// itself would be undefined).
std::optional<long long> Truncated(double value) {
    // Truncation drops the fraction on either side of zero: 2.7 gives 2 and -2.7 gives -2. The
    // range test below is written as a negation so that NaN, which fails both comparisons, also
    // gives nothing.
    const double t = std::trunc(value);
    // 2^63 is the first double outside the range; -2^63 is inside.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return std::nullopt;
    return static_cast<long long>(t);
}

}  // namespace

// A digit count of 0 becomes 1, which is how "%g" itself treats a precision of 0; positive counts
// pass through unchanged.
int ZVCalcField::Precision(int digits) {
    if (digits == -1) return 12;
    if (digits < 0) return 6;
    return digits == 0 ? 1 : digits;
}

std::string ZVCalcField::ShowSigned(std::int32_t value) {
    return zv::FormatInt(value);
}

std::string ZVCalcField::ShowUnsigned(std::uint32_t value) {
    // Widened to 64 bits first, so that values above 2147483647 print as positive numbers.
    return zv::FormatInt(static_cast<long long>(value));
}

std::string ZVCalcField::ShowDouble(double value, int digits) {
    return zv::FormatGeneral(value, Precision(digits));
}

std::string ZVCalcField::ShowUndefined(double value, int digits) {
    // Both markers are matched exactly; a real value merely close to one of them is still shown as
    // a number.
    if (value == kUndefined || value == kUndefinedToo) return {};
    return ShowDouble(value, digits);
}

// Bounds are inclusive and are tested after truncation: with a maximum of 10, "10.9" is stored as
// 10 and the field then shows "10".
bool ZVCalcField::SaveSigned(std::string& text, std::int32_t& value, std::int32_t min, std::int32_t max) {
    const std::string trimmed = ZVCalcTrim(text);
    const ZVCalcRead read = ZVCalcReadText(text);
    if (read.outcome == ZVCalcOutcome::Failed) {
        BadExpression();
        // The value has not been touched here, so the field goes back to the number it held before
        // the bad entry.
        Reshow(text, trimmed, ShowSigned(value));
        return false;
    }
    bool inRange = true;
    // A declaration carries no value: it skips the range tests, keeps the old number and still
    // returns false below, because its outcome is not Plain.
    if (read.HasValue()) {
        const std::optional<long long> t = Truncated(read.value);
        // A bound equal to the limit of the type counts as absent. This decides which message
        // appears: the range text with two bounds, the minimum or maximum text with one.
        const bool hasMin = min != kNoMinimum, hasMax = max != kNoMaximum;
        if (!t || *t < kNoMinimum || *t > kNoMaximum) {
            // Wrapping would store a number the user never typed.
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kSignedRange, {min, max});
            inRange = false;
        } else {
            const auto v = static_cast<std::int32_t>(*t);
            if (hasMin && hasMax && (v < min || v > max)) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kSignedRange, {min, max});
                inRange = false;
            } else if (hasMin && !hasMax && v < min) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kSignedMinimum, {min});
                inRange = false;
            } else if (!hasMin && hasMax && v > max) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kSignedMaximum, {max});
                inRange = false;
            }
            // Assigned only after all tests, so a refused entry leaves the caller's value as it
            // was and the rewritten text shows that old value.
            if (inRange) value = v;
        }
    }
    Reshow(text, trimmed, ShowSigned(value));
    // "2*3" stores 6, changes the text to "6" and returns false; the next save reads "6" as a
    // plain number and returns true.
    return inRange && read.outcome == ZVCalcOutcome::Plain;
}

// Same steps as SaveSigned, except that negative entries down to -2147483648 are let through and
// wrapped before the bounds are tested. "-1" becomes 4294967295, so it is stored when there is no
// maximum and refused by a maximum of 100.
bool ZVCalcField::SaveUnsigned(std::string& text, std::uint32_t& value, std::uint32_t min,
                               std::uint32_t max) {
    const std::string trimmed = ZVCalcTrim(text);
    const ZVCalcRead read = ZVCalcReadText(text);
    if (read.outcome == ZVCalcOutcome::Failed) {
        BadExpression();
        Reshow(text, trimmed, ShowUnsigned(value));
        return false;
    }
    bool inRange = true;
    if (read.HasValue()) {
        const std::optional<long long> t = Truncated(read.value);
        // A minimum of 0 counts as no minimum, so a field limited to 0..100 reports a too large
        // entry with the maximum message, not with the range message.
        const bool hasMin = min != kNoUnsignedMinimum, hasMax = max != kNoUnsignedMaximum;
        if (!t || *t < kNoMinimum || *t > static_cast<long long>(kNoUnsignedMaximum)) {
            (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kUnsignedRange, {min, max});
            inRange = false;
        } else {
            // The low 32 bits: a negative entry wraps modulo 2^32.
            const auto v = static_cast<std::uint32_t>(static_cast<unsigned long long>(*t));
            if (hasMin && hasMax && (v < min || v > max)) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kUnsignedRange, {min, max});
                inRange = false;
            } else if (hasMin && !hasMax && v < min) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kUnsignedMinimum, {min});
                inRange = false;
            } else if (!hasMin && hasMax && v > max) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kUnsignedMaximum, {max});
                inRange = false;
            }
            if (inRange) value = v;
        }
    }
    Reshow(text, trimmed, ShowUnsigned(value));
    return inRange && read.outcome == ZVCalcOutcome::Plain;
}

bool ZVCalcField::SaveDouble(std::string& text, double& value, ZVS::CalcTextRange lowKind, double low,
                             ZVS::CalcTextRange highKind, double high, int digits) {
    return SaveReal(text, value, lowKind, low, highKind, high, digits, ShowDouble);
}

// The formatter is passed in so that a refused or kept value is shown the way its field shows it:
// SaveUndefined needs an empty text for a value that is not set, SaveDouble a number.
bool ZVCalcField::SaveReal(std::string& text, double& value, ZVS::CalcTextRange lowKind, double low,
                           ZVS::CalcTextRange highKind, double high, int digits,
                           std::string (*show)(double, int)) {
    const ZVRes res;  // the range messages come from the program's own texts
    const std::string trimmed = ZVCalcTrim(text);
    const ZVCalcRead read = ZVCalcReadText(text);
    if (read.outcome == ZVCalcOutcome::Failed) {
        BadExpression();
        Reshow(text, trimmed, show(value, digits));
        return false;
    }
    bool inRange = true;
    if (read.HasValue()) {
        const double v = read.value;
        // A kind outside its own position tests nothing there.
        const int lk = lowKind == ZVS::Greater || lowKind == ZVS::AtLeast ? lowKind : ZVS::NoBound;
        const int hk = highKind == ZVS::Less || highKind == ZVS::AtMost ? highKind : ZVS::NoBound;
        // Greater and Less exclude the bound itself, AtLeast and AtMost include it. With a low
        // bound of 0, an entry of 0 fails under Greater and passes under AtLeast.
        const bool lowFails = (lk == ZVS::Greater && v <= low) || (lk == ZVS::AtLeast && v < low);
        const bool highFails = (hk == ZVS::Less && v >= high) || (hk == ZVS::AtMost && v > high);
        if (lowFails || highFails) {
            inRange = false;
            // The bounds are formatted with the field's own digits and always as numbers,
            // whichever formatter the value uses.
            const std::string lowText = ShowDouble(low, digits), highText = ShowDouble(high, digits);
            unsigned id = kClosedClosed;
            // With two active bounds the message names both, even if only one was broken, and its
            // number encodes which ends are open: Greater 0 with AtMost 10 selects kOpenClosed.
            if (lk != ZVS::NoBound && hk != ZVS::NoBound) {
                if (lk == ZVS::Greater)
                    id = hk == ZVS::Less ? kOpenOpen : kOpenClosed;
                else
                    id = hk == ZVS::Less ? kClosedOpen : kClosedClosed;
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, id, {lowText, highText});
            } else if (lk != ZVS::NoBound) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, lk == ZVS::Greater ? kAbove : kAtLeast, {lowText});
            } else {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, hk == ZVS::Less ? kBelow : kAtMost, {highText});
            }
        } else {
            // The value is stored in full precision while the text shows only the requested
            // digits: 1/3 with 3 digits stores 0.333... and shows "0.333", which is what the next
            // save reads.
            value = v;
        }
    }
    Reshow(text, trimmed, show(value, digits));
    return inRange && read.outcome == ZVCalcOutcome::Plain;
}

// The empty case has to be caught before SaveReal, where an empty text is a failed read. A text of
// blanks alone ends up empty here too.
bool ZVCalcField::SaveUndefined(std::string& text, double& value, int digits) {
    std::string_view kept = text;
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t' || kept.back() == '\r' ||
                             kept.back() == '\n' || kept.back() == '\f' || kept.back() == '\v')) {
        kept.remove_suffix(1);
    }
    if (kept.empty()) {
        value = kUndefined;
        return true;
    }
    // A refused text puts back "not set" as an empty field: shown as a number, the largest double
    // would be read back on the next OK as a real value just below it.
    return SaveReal(text, value, ZVS::NoBound, 0, ZVS::NoBound, 0, digits, ShowUndefined);
}

// A value equal to the minimum passes. The value is only tested, never changed, and the caller
// decides what a false result means.
bool ZVCalcField::CheckMinDouble(double value, double min, int digits) {
    if (!(value < min)) return true;
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kAbove, {ShowDouble(min, digits)});
    return false;
}

bool ZVCalcField::CheckMaxDouble(double value, double max, int digits) {
    if (!(value > max)) return true;
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kBelow, {ShowDouble(max, digits)});
    return false;
}
