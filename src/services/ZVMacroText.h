#pragma once
// Text pieces of recorded macro statements. Every number goes through FormatMacroNumber and every
// string through EscapeMacroString (inside double quotes), so that a quote or line break in user data
// never ends a literal or starts a second statement.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// "%.*f" in the C locale with `precision` decimals; 0 means the export precision
// (ZVWinApp::s_nExportPrecision, "Misc"\"ExportPrecision").
std::string FormatMacroNumber(double value, int precision);

// Backslash -> "\\", line feed -> "\n", tab -> "\t", double quote -> "\"", in that order.
std::string EscapeMacroString(std::string_view text);

// Whether a macro variable name can be written into a statement as it is: letters, digits and '_'
// after an optional leading '%' (a part variable). Anything else (a quote, a blank, a line break)
// would change the statement, so a value asked under such a name is not recorded.
bool PlainMacroName(const char* name);

// Reads a statement's text as its arguments are split: a quoted text, with the backslash escapes
// EscapeMacroString writes, is passed over whole, and Next gives the characters outside quotes.
class ZVMacroTextScan {
public:
    explicit ZVMacroTextScan(std::string_view text) : text_(text) {}
    // The position of the next character outside quoted texts (never a quote itself); npos at
    // the end.
    std::size_t Next();
    // Whether the text read so far ends inside a quoted text that is not closed.
    bool InQuote() const { return quoted_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    bool quoted_ = false;
};

// The positions of the commas that separate a statement's arguments: those outside quoted texts
// and outside brackets ((), [] and {}). A closing bracket without its opening one leaves the
// commas after it unsplit until an opening one balances it.
std::vector<std::size_t> MacroArgumentCommas(std::string_view text);

// A statement's arguments as written: the texts around those commas, blanks and tabs trimmed.
// Always one more than the commas: an empty text, two commas in a row and a trailing comma give
// empty arguments.
std::vector<std::string_view> MacroArguments(std::string_view text);
