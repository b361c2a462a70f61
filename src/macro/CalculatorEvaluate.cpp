#include "macro/CalculatorEvaluate.h"

#include "macro/ZVMLEnvironment.h"
#include "macro/ZVMLExpressionEngine.h"
#include "services/ZVDecimalPoint.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {
ZVMLEnvironment* g_environment = nullptr;
}  // namespace

void SetCalculatorEnvironment(ZVMLEnvironment* environment) {
    g_environment = environment;
}

int CalculatorEvaluate(const char* text, double& value) {
    if (g_environment != nullptr) return CalculatorEvaluate(text, value, *g_environment);
    ZVMLEnvironment none;
    return CalculatorEvaluate(text, value, none);
}

int CalculatorEvaluate(const char* text, double& value, ZVMLEnvironment& environment) {
    value = 0.0;
    if (text == nullptr) return ZVMLExpressionEngine::kNoValue;
    std::string line(text);
    // Recorded as typed, before evaluation and whatever its outcome, so that replay meets the same
    // line. The text is data, never a format.
    if (line.find('=') != std::string::npos) ZVWinApp::MacroWrite(line + "\n");
    NormalizeDecimalPoint(line);
    ZVMLExpressionEngine engine(environment);
    return engine.EvaluateLine(line, value);
}
