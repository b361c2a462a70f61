#pragma once
// The calculator behind every typed number: evaluates one line of the expression language against
// the macro variables and the active part, as a user typed it (the user's decimal separator is
// accepted). A line holding "=" that evaluated goes to the macro recording, as one line; a text
// holding a line break is no line and is refused unevaluated. Text that is already in the C
// locale, such as macro lines, goes to ZVMLExpressionEngine directly.
class ZVMLEnvironment;

// 0: an expression or assignment line, `value` is its value; 1: an empty line or an error, `value`
// holds any line value set before the error, else 0; 2: a declaration was carried out, `value` 0.
// Without an installed environment the one-argument form works on the program's macro variables
// in the part that macros run in (ZVMLModuleHost::Target), or in the global scope without one.
int CalculatorEvaluate(const char* text, double& value);
int CalculatorEvaluate(const char* text, double& value, ZVMLEnvironment& environment);
// Installs the environment that the one-argument form uses (the variable store does this); null
// goes back to none. Not owned; it must outlive its installation.
void SetCalculatorEnvironment(ZVMLEnvironment* environment);
