#pragma once
// The rules of a numeric dialog field that takes calculator expressions, without the dialog: what
// the field shows for a value, and what saving its text does to the value, to the text and to the
// exchange. Every field reads its text with ZVCalcReadText. An expression (or a declaration) is
// evaluated, its value written back into the field, and the exchange stops, so that the user sees
// the computed value in the still open dialog and confirms it with a second OK. Refusals show their
// message box here (through ZVWinApp); the Qt exchange functions of the dialogs only move texts in
// and out of their controls.
#include <cstdint>
#include <limits>
#include <string>

namespace ZVS {
// The kind of one bound of a real-valued field. Kinds 1 and 2 act only as the low bound, 3 and 4
// only as the high bound; a kind in the wrong place tests nothing there.
enum CalcTextRange : int {
    NoBound = 0,
    Greater = 1,  // value > bound
    AtLeast = 2,  // value >= bound
    Less = 3,     // value < bound
    AtMost = 4,   // value <= bound
};
}  // namespace ZVS

class ZVCalcField {
public:
    // The bounds that stand for "no bound" in the integer cores.
    static constexpr std::int32_t kNoMinimum = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int32_t kNoMaximum = std::numeric_limits<std::int32_t>::max();
    static constexpr std::uint32_t kNoUnsignedMinimum = 0;
    static constexpr std::uint32_t kNoUnsignedMaximum = std::numeric_limits<std::uint32_t>::max();
    // The value of a real field that is not set (an empty field of DDX_Calc_Text_Undefined); when
    // shown, the smallest normal double counts as not set too.
    static constexpr double kUndefined = std::numeric_limits<double>::max();
    static constexpr double kUndefinedToo = std::numeric_limits<double>::min();

    // Message numbers.
    static constexpr unsigned kBadExpression = 11012;
    static constexpr unsigned kSignedRange = 11006, kSignedMinimum = 11007, kSignedMaximum = 11008;
    static constexpr unsigned kUnsignedRange = 11009, kUnsignedMinimum = 11010, kUnsignedMaximum = 11011;
    static constexpr unsigned kAbove = 11004, kBelow = 11005, kAtLeast = 11046, kAtMost = 11047;
    static constexpr unsigned kOpenOpen = 11051, kOpenClosed = 11052, kClosedOpen = 11053,
                              kClosedClosed = 11054;

    // ---- showing a value (the load direction)
    static std::string ShowSigned(std::int32_t value);
    static std::string ShowUnsigned(std::uint32_t value);
    // "%.*g" with `digits` significant digits; -1 stands for 12.
    static std::string ShowDouble(double value, int digits);
    // Empty for kUndefined and kUndefinedToo, else as ShowDouble.
    static std::string ShowUndefined(double value, int digits);

    // ---- saving a field (the save-and-validate direction)
    // `text` is the field's text; on return it is what the field shows (rewritten only when the
    // value's text differs from the trimmed text). Each returns false when the exchange must stop
    // at this field; the value changes only as described.
    //
    // Integer fields: the entry is truncated toward zero; a value outside the bounds shows its
    // range message, the field shows the kept value and the exchange stops (the dialog stays open,
    // as with real fields). An entry that does not fit the 32-bit field at all (a signed field
    // outside -2147483648..2147483647, an unsigned one above 4294967295 or below -2147483648) is
    // refused with the full range message instead of being wrapped; a negative entry in an
    // unsigned field wraps modulo 2^32.
    [[nodiscard]] static bool SaveSigned(std::string& text, std::int32_t& value,
                                         std::int32_t min = kNoMinimum, std::int32_t max = kNoMaximum);
    [[nodiscard]] static bool SaveUnsigned(std::string& text, std::uint32_t& value,
                                           std::uint32_t min = kNoUnsignedMinimum,
                                           std::uint32_t max = kNoUnsignedMaximum);
    // Real fields: a value outside the bounds shows one message naming both bounds and stops the
    // exchange. Messages are shown with the language texts current.
    [[nodiscard]] static bool SaveDouble(std::string& text, double& value, ZVS::CalcTextRange lowKind,
                                         double low, ZVS::CalcTextRange highKind, double high, int digits);
    [[nodiscard]] static bool SaveDouble(std::string& text, double& value, int digits) {
        return SaveDouble(text, value, ZVS::NoBound, 0, ZVS::NoBound, 0, digits);
    }
    // A field that may be left empty: empty (after trailing blanks are dropped) sets kUndefined;
    // a value that is not set is shown as an empty field when the text is refused.
    [[nodiscard]] static bool SaveUndefined(std::string& text, double& value, int digits);

    // ---- stand-alone tests of a value, in either direction: false after the message (11004 below
    // the minimum, 11005 above the maximum).
    [[nodiscard]] static bool CheckMinDouble(double value, double min, int digits);
    [[nodiscard]] static bool CheckMaxDouble(double value, double max, int digits);

    // The precision "%.*g" gets for `digits`: -1 is 12, other negative values the default 6.
    static int Precision(int digits);

private:
    // The real core; `show` gives the text of the kept or new value.
    static bool SaveReal(std::string& text, double& value, ZVS::CalcTextRange lowKind, double low,
                         ZVS::CalcTextRange highKind, double high, int digits,
                         std::string (*show)(double, int));
};
