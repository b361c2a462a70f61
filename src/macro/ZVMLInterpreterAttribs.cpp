// ZVMLInterpreter's run: DEFATTR and SETATTR, the attribute change of the current selection that
// the change-attributes command records.
#include "macro/ZVMLAttribChange.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "services/ZVMacroText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A fill colour as it is recorded: hexadecimal digits, at most eight of them (0x00BBGGRR).
bool ReadHex(std::string_view text, unsigned long& value) {
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (const char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return true;
}

// Removes a trailing "// comment" that lies outside quotes.
std::string_view WithoutComment(std::string_view text) {
    const std::size_t comment = text.find("//");
    return comment == std::string_view::npos ? text : text.substr(0, comment);
}

}  // namespace

// DEFATTR COLOR, LINETYPE, ...: the columns of the SETATTR lines that follow. No column at all is
// allowed (the recording of a change that set nothing).
void ZVMLInterpreter::Run::DoDefAttr(std::string_view text) {
    std::vector<std::string> columns;
    const std::vector<std::string_view> raw = MacroArguments(WithoutComment(text));
    if (!(raw.size() == 1 && raw[0].empty())) {
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const std::string name = Upper(raw[i]);
            if (name != "COLOR" && name != "LINETYPE" && name != "LINEWIDTH" && name != "PEN" &&
                name != "FCOLOR")
                Fail(std::string(keyword_) + ", column " + std::to_string(i + 1) + ": \"" +
                     std::string(raw[i]) + "\" is no attribute (COLOR, LINETYPE, LINEWIDTH, PEN or FCOLOR)");
            if (std::find(columns.begin(), columns.end(), name) != columns.end())
                Fail(std::string(keyword_) + ": " + name + " is named twice");
            columns.push_back(name);
        }
    }
    attribColumns_ = std::move(columns);
    attribDefined_ = true;
}

// SETATTR , v1, v2 ...: one value per DEFATTR column, set on every entity of the current selection.
// A value that means "no value" (colour 0, style or pen 0, width -1: what the command records for
// an attribute checked without a value) leaves that attribute alone.
void ZVMLInterpreter::Run::DoSetAttr(std::string_view text) {
    if (!attribDefined_) Fail(std::string(keyword_) + " needs a DEFATTR line before it");
    std::vector<std::string_view> raw = MacroArguments(WithoutComment(text));
    const bool bare = raw.size() == 1 && raw[0].empty();
    if (bare) raw.clear();
    if (!raw.empty()) {
        if (!raw[0].empty())
            Fail(std::string(keyword_) + ": the values begin after a comma (SETATTR , value ...)");
        raw.erase(raw.begin());
    }
    if (raw.size() != attribColumns_.size())
        Fail(std::string(keyword_) + " gives " + std::to_string(raw.size()) + " values for the " +
             std::to_string(attribColumns_.size()) + " columns of DEFATTR");

    ZVMLAttribValues values;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::string& column = attribColumns_[i];
        const std::string where = std::string(keyword_) + ", " + column;
        if (raw[i].empty()) Fail(where + ": the value is missing");
        if (column == "FCOLOR") {
            unsigned long fill = 0;
            if (!ReadHex(raw[i], fill))
                Fail(where + ": \"" + std::string(raw[i]) + "\" is no hexadecimal colour");
            values.setFill = true;
            values.fill = fill;
            continue;
        }
        double v = 0;
        if (engine_.EvaluateExpression(raw[i], v) != ZVMLExpressionEngine::kValue)
            Fail(where + ": " + (engine_.LastError().empty() ? "a number expected" : engine_.LastError()));
        if (!std::isfinite(v) || v != std::floor(v)) Fail(where + ": a whole number expected");
        const int n = static_cast<int>(std::clamp(v, -1000.0, 1000.0));
        if (column == "COLOR") {
            if (n != 0 && (n < 1 || n > 64)) Fail(where + ": a colour 1 to 64 (the colour + 1) expected");
            values.colour = n - 1;
        } else if (column == "LINETYPE") {
            if (n != 0 && (n < 1 || n > 4)) Fail(where + ": a line style 1 to 4 expected");
            values.style = n == 0 ? -1 : n;
        } else if (column == "LINEWIDTH") {
            if (n != -1 && (n < 1 || n > 15 || n % 2 == 0))
                Fail(where + ": an odd line width 1 to 15 expected");
            values.width = n;
        } else {
            if (n != 0 && (n < 1 || n > 8)) Fail(where + ": a pen 1 to 8 expected");
            values.pen = n == 0 ? -1 : n;
        }
    }
    ZVMLAttribChange* change = ZVMLAttribChange::Get();
    if (!change) Fail(std::string(keyword_) + " cannot run without the program's attribute change");
    change->Apply(doc_, owner_.selection_, values);
}
