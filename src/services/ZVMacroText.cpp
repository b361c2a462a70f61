#include "services/ZVMacroText.h"

#include "base/ZVNumText.h"
#include "services/ZVWinApp.h"

#include <cctype>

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

bool PlainMacroName(const char* name) {
    if (name == nullptr) return false;
    const char* p = name;
    if (*p == '%') ++p;
    if (*p == '\0') return false;
    for (; *p != '\0'; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
    return true;
}
