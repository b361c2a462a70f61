#pragma once
// The numbering of a series of balloons: after each one the template's text steps on by the
// increment. The trailing decimal digits of the text are counted as decimal text, so that a run of
// any length steps without overflow; the digit count is held by leading zeros and may grow (099
// becomes 100). A text without trailing digits gains the increment as a suffix (B becomes B1, an
// empty text 1). A negative step that would pass below zero leaves the text as it is.
#include <string>

std::string NextBalloonText(const std::string& text, int increment);
