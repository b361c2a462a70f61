/*
 * Builds and takes apart the text of macro statements. Numbers and strings are formatted for
 * writing, while ZVMacroTextScan walks a statement and passes over its quoted parts.
 * MacroArgumentCommas uses that scan to find the separating commas, and MacroArguments cuts the
 * text there. Escapes are stepped over when splitting, not undone.
 */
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
    // One pass over the input, so a backslash added for a quote is not itself doubled.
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

// For a,"b,c",d the calls give 0, 1, 7, 8 and then npos. The character after a backslash is
// skipped unseen, so an escaped quote does not end the quoted text.
std::size_t ZVMacroTextScan::Next() {
    while (at_ < text_.size()) {
        const std::size_t i = at_++;
        const char c = text_[i];
        if (quoted_) {
            if (c == '\\')
                ++at_;
            else if (c == '"')
                quoted_ = false;
        } else if (c == '"') {
            quoted_ = true;
        } else {
            return i;
        }
    }
    return std::string_view::npos;
}

std::vector<std::size_t> MacroArgumentCommas(std::string_view text) {
    std::vector<std::size_t> commas;
    // One depth serves the three bracket kinds. In f(1,2),3 the comma at 3 has depth 1, and only
    // the one at 6 separates.
    int depth = 0;
    ZVMacroTextScan scan(text);
    for (std::size_t i = scan.Next(); i != std::string_view::npos; i = scan.Next()) {
        const char c = text[i];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (c == ',' && depth == 0)
            commas.push_back(i);
    }
    return commas;
}

std::vector<std::string_view> MacroArguments(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (const std::size_t comma : MacroArgumentCommas(text)) {
        out.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    // After a trailing comma, from equals the text's size and substr gives an empty last argument.
    // The views point into the caller's text, which must outlive them.
    out.push_back(text.substr(from));
    for (std::string_view& a : out) {
        while (!a.empty() && (a.front() == ' ' || a.front() == '\t')) a.remove_prefix(1);
        while (!a.empty() && (a.back() == ' ' || a.back() == '\t')) a.remove_suffix(1);
    }
    return out;
}
