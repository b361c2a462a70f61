#include "base/ZVNumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zv {
namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// printf spells non-finite values "inf", "-inf" and "nan"; so does to_chars. Kept in one place.
template <typename F>
std::string WithBuffer(F&& write) {
    char buffer[400];  // the longest fixed double (1.8e308 with 30 decimals) fits
    const std::to_chars_result r = write(buffer, buffer + sizeof buffer);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 30);
    return WithBuffer([&](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    });
}

void AppendFixed(std::string& out, double value, int decimals) { out += FormatFixed(value, decimals); }

std::string FormatGeneral(double value, int precision) {
    precision = std::clamp(precision, 1, 17);
    return WithBuffer([&](char* first, char* last) {
        return std::to_chars(first, last, value, std::chars_format::general, precision);
    });
}

std::string FormatShortest(double value) {
    return WithBuffer([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

std::string FormatInt(long long value) {
    return WithBuffer([&](char* first, char* last) { return std::to_chars(first, last, value); });
}

std::optional<double> ParseDouble(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<long long> ParseInt(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace zv
