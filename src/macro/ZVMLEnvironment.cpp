/*
 * Gives the expression engine an environment that holds nothing: reads, stores and declarations
 * are refused with one non-zero code, and lengths are not converted. A subclass overrides what it
 * can serve and inherits the refusals for the rest. Only the message for an unreadable variable
 * does real work.
 */
#include "macro/ZVMLEnvironment.h"

#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

namespace {
constexpr int kNoSuchVariable = 36;
constexpr unsigned kUnreadableVariableText = 10705;
}  // namespace

int ZVMLEnvironment::GetValue(const std::string&, const std::vector<int>*, double&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::GetValue(const std::string&, const std::vector<int>*, int&) {
    return kNoSuchVariable;
}
// This is an element count, not a result code, so 0 does not mean success here.
int ZVMLEnvironment::GetVariableSize(const std::string&) {
    return 0;
}
int ZVMLEnvironment::SetValue(const std::string&, double, double&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetValue(const std::string&, int) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetValue(const std::string&, const std::string&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetValue(const std::string&, int, double, double&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetValue(const std::string&, int, int) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetValue(const std::string&, int, const std::string&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetElement(const std::string&, const std::vector<int>&, double, double&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::SetElementText(const std::string&, const std::vector<int>&, const std::string&) {
    return kNoSuchVariable;
}
// In a macro statement this code fails the declaration, as only 0 and 35 are let through; the
// calculator's line form ignores it.
int ZVMLEnvironment::AddVariable(const std::string&, int) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::AddArrayVariable(const std::string&, int) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::DeleteVariable(const std::string&) {
    return kNoSuchVariable;
}
int ZVMLEnvironment::DimensionArray(const std::string&, const std::vector<int>&, const std::vector<double>*) {
    return kNoSuchVariable;
}
// The engine ignores the false and goes on with the number as written, so "2 in" evaluates to 2.
bool ZVMLEnvironment::ConvertFromUnit(double&, int) {
    return false;
}

void ZVMLEnvironment::ReportUnreadable(std::string_view name) {
    ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kUnreadableVariableText, {std::string(name)});
}
