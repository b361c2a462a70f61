#include "services/ZVMacroText.h"

#include "base/ZVNumText.h"
#include "services/ZVWinApp.h"

std::string FormatMacroNumber(double value, int precision) {
    return zv::FormatFixed(value, precision != 0 ? precision : ZVWinApp::s_nExportPrecision);
}

std::string EscapeMacroString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}
