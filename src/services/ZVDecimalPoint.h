#pragma once
// Typed numbers may use the user's own decimal separator ("1,5" where the comma is the separator);
// the calculator turns it into the point before it reads the text. The program itself runs in the
// C locale, so the user's separator is asked of the environment's locale, once.
#include <string>
#include <string_view>

// Replaces every occurrence of the user's decimal separator by "." when it is not "." already.
void NormalizeDecimalPoint(std::string& text);
// The same with a given separator (up to four characters; empty or "." changes nothing).
void NormalizeDecimalPoint(std::string& text, std::string_view separator);
