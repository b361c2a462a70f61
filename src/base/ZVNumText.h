#pragma once
// Number text that never depends on the process locale: a QCoreApplication (and anything else that
// calls setlocale) may switch the C library to a locale with a decimal comma, and files, macros and
// exports must not change with it. Everything here goes through <charconv>.
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// "%.*f": fixed notation with exactly `decimals` digits after the point (0..30), C-locale rounding.
std::string FormatFixed(double value, int decimals);

// "%.*g" (precision 1..17; "%g" is precision 6).
std::string FormatGeneral(double value, int precision = 6);

// The shortest text that reads back to the same double.
std::string FormatShortest(double value);

// Appends FormatFixed to `out` without a temporary string.
void AppendFixed(std::string& out, double value, int decimals);

std::string FormatInt(long long value);

// Parses the whole text as a double (leading and trailing blanks allowed); nothing else may follow.
std::optional<double> ParseDouble(std::string_view text);
// Parses the whole text as an integer in base 10 (leading and trailing blanks allowed).
std::optional<long long> ParseInt(std::string_view text);

}  // namespace zv
