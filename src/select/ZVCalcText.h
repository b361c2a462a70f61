#pragma once
// How every numeric field of a bar or dialog reads what the user typed: a plain number as it is,
// anything else through the calculator, in the context of the active part. The prompts' fields
// and the dialogs' calculator fields share this one rule; showing the refusal (message 11012) and
// putting the old value back is the caller's business.
#include <string>
#include <string_view>

enum class ZVCalcOutcome {
    Plain,      // the text was a plain number
    Evaluated,  // the calculator evaluated an expression (a result within 2^-51 of 0 is exactly 0)
    NoValue,    // the text was a declaration, which the calculator carried out
    Failed,     // empty, refused by the calculator, or a number that is not finite
};

struct ZVCalcRead {
    ZVCalcOutcome outcome = ZVCalcOutcome::Failed;
    double value = 0;
    bool HasValue() const { return outcome == ZVCalcOutcome::Plain || outcome == ZVCalcOutcome::Evaluated; }
};

// Reads one field's text: blanks around it are ignored; a text the C library reads whole as a
// number that is not 0 or that begins with the digit 0 is a plain number; everything else goes to
// the calculator. A value that is not finite ("1e999", "inf", "nan", 1/0) is refused like a parse
// failure, so that no field ever stores or truncates one.
ZVCalcRead ZVCalcReadText(std::string_view text);

// The text after trimming blanks on both sides, as the read compares it.
std::string ZVCalcTrim(std::string_view text);
