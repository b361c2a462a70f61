#pragma once
// Leaving a number field of the detailing sheets and bars: the text goes through the calculator
// and an expression's value is taken at once (and written back into the text), where a dialog's OK
// would stop at the value to let the user confirm it. A refused text is told; false then, and for a
// declaration, which gives no value.
#include <string>

bool ZVCalcLeaveField(std::string& text, double& value, int digits);
