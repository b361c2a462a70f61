// The data display's model: the report text and the numbered values behind it.
#include "app/commands/ZVDataDisplay.h"

#include "base/ZVNumText.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace {

ZVDataDisplayView*& ViewSlot() {
    static ZVDataDisplayView* view = nullptr;
    return view;
}

// Values this close to zero are noise of the computation: they show (and are kept) as 0.
constexpr double kZero = 1e-8;
double Cleaned(double v) {
    return std::fabs(v) <= kZero ? 0.0 : v;
}

// A value with `digits` significant digits, as the program writes numbers (never the locale's).
std::string Digits(double v, int digits) {
    return zv::FormatGeneral(v, std::clamp(digits, 1, 17));
}

// A catalog text filled with typed values; a line break follows unless the text ends with one.
void AppendLine(std::string& text, unsigned id, std::initializer_list<ZVTextArg> values) {
    std::string line = ZVWinApp::FormatString(id, values);
    if (line.empty() || line.back() != '\n') line += "\r\n";
    text += line;
}

}  // namespace

ZVDataDisplay::ZVDataDisplay(unsigned helpId) : helpId_(helpId) {}

void ZVDataDisplay::AddString(unsigned stringId) {
    std::string line = ZVWinApp::LoadString(stringId);
    if (line.empty() || line.back() != '\n') line += "\r\n";
    text += line;
}

// Each value line: the label's text takes %1 the digits (when the form has them), then the value,
// then its number; the value is stored under that number and the number advances.
void ZVDataDisplay::AddValue(unsigned formatId, double value) {
    value = Cleaned(value);
    AppendLine(text, formatId, {value, next_});
    ZVMLSystemVars::SetNumberedValue(static_cast<unsigned>(next_), value);
    ++next_;
}

void ZVDataDisplay::AddValue(unsigned formatId, int digits, double value) {
    value = Cleaned(value);
    AppendLine(text, formatId, {digits, Digits(value, digits), next_});
    ZVMLSystemVars::SetNumberedValue(static_cast<unsigned>(next_), value);
    ++next_;
}

void ZVDataDisplay::AddValue(unsigned formatId, int value) {
    AppendLine(text, formatId, {value, next_});
    ZVMLSystemVars::SetNumberedValue(static_cast<unsigned>(next_), static_cast<double>(value));
    ++next_;
}

void ZVDataDisplay::AddValue(unsigned formatId, unsigned long value) {
    AppendLine(text, formatId, {std::to_string(value), next_});
    ZVMLSystemVars::SetNumberedValue(static_cast<unsigned>(next_), static_cast<double>(value));
    ++next_;
}

void ZVDataDisplay::AddValues(unsigned headingId, unsigned formatId, int digits, const ZVCoord& point,
                              bool twoD) {
    if (headingId != 0) AddString(headingId);
    AddValue(formatId, digits, point.x());
    AddValue(formatId + 1, digits, point.y());
    if (!twoD) AddValue(formatId + 2, digits, point.z());
}

int ZVDataDisplay::DoModal() {
    return ViewSlot() ? ViewSlot()->DoModal(*this) : kCancel;
}
void ZVDataDisplay::SetView(ZVDataDisplayView* view) {
    ViewSlot() = view;
}
ZVDataDisplayView* ZVDataDisplay::GetView() {
    return ViewSlot();
}
