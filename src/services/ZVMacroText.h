#pragma once
// Text pieces of recorded macro statements. Every number goes through FormatMacroNumber and every
// string through EscapeMacroString (inside double quotes), so that a quote or line break in user data
// never ends a literal or starts a second statement.
#include <string>
#include <string_view>

// "%.*f" in the C locale with `precision` decimals; 0 means the export precision
// (ZVWinApp::s_nExportPrecision, "Misc"\"ExportPrecision").
std::string FormatMacroNumber(double value, int precision);

// Backslash -> "\\", line feed -> "\n", tab -> "\t", double quote -> "\"", in that order.
std::string EscapeMacroString(std::string_view text);

// Whether a macro variable name can be written into a statement as it is: letters, digits and '_'
// after an optional leading '%' (a part variable). Anything else (a quote, a blank, a line break)
// would change the statement, so a value asked under such a name is not recorded.
bool PlainMacroName(const char* name);
