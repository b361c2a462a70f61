#include "macro/CalculatorEvaluate.h"

#include "macro/ZVMLEnvironment.h"
#include "macro/ZVMLExpressionEngine.h"
#include "macro/ZVMLModuleHost.h"
#include "macro/ZVMLVarsEnvironment.h"
#include "services/ZVDecimalPoint.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {
ZVMLEnvironment* g_environment = nullptr;

// A line that evaluated can still end in a backslash inside its comment ("a = 1 // note \"),
// which a macro reads as a continuation joining the next recorded line: a second comment mark
// after it ends the line for the reader and changes nothing for the engine.
std::string RecordedLine(const std::string& typed) {
    std::size_t end = typed.size();
    while (end > 0 && (typed[end - 1] == ' ' || typed[end - 1] == '\t')) --end;
    if (end > 0 && typed[end - 1] == '\\') return typed.substr(0, end) + " //";
    return typed;
}

// The program's variables in the part that macros run in (the program's active part), or in the
// global scope without one; an unreadable variable is told to the user, as typed values need.
class ActivePartEnvironment : public ZVMLVarsEnvironment {
public:
    using ZVMLVarsEnvironment::ZVMLVarsEnvironment;
    void ReportUnreadable(std::string_view name) override { ZVMLEnvironment::ReportUnreadable(name); }
};
}  // namespace

void SetCalculatorEnvironment(ZVMLEnvironment* environment) {
    g_environment = environment;
}

int CalculatorEvaluate(const char* text, double& value) {
    if (g_environment != nullptr) return CalculatorEvaluate(text, value, *g_environment);
    ActivePartEnvironment active(ZVMLModuleHost::Target());
    return CalculatorEvaluate(text, value, active);
}

int CalculatorEvaluate(const char* text, double& value, ZVMLEnvironment& environment) {
    value = 0.0;
    if (text == nullptr) return ZVMLExpressionEngine::kNoValue;
    std::string line(text);
    // One typed line is one line: a line break would let the recording (and the engine) see a
    // second statement the user never evaluated.
    if (line.find_first_of("\r\n") != std::string::npos) return ZVMLExpressionEngine::kNoValue;
    const std::string typed = line;
    NormalizeDecimalPoint(line);
    ZVMLExpressionEngine engine(environment);
    const int result = engine.EvaluateLine(line, value);
    if (result != ZVMLExpressionEngine::kNoValue && typed.find('=') != std::string::npos)
        ZVWinApp::MacroWrite(RecordedLine(typed) + "\n");
    return result;
}
