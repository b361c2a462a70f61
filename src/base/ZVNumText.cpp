#include "base/ZVNumText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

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

// The fixed text of a value of moderate size, worked out exactly in integers: the value is
// m * 2^e, so value * 10^decimals is m * 10^decimals * 2^e, rounded to the nearest integer (ties
// to even, on the exact value, as to_chars and printf round). Null when the value is out of that
// range (non-finite, above 2^53, more than 18 decimals or 19 digits); to_chars takes it then.
char* ExactFixed(char* first, double value, int decimals) {
    if (decimals > 18) return nullptr;
    std::uint64_t power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0x7ff) return nullptr;  // infinity, NaN
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = biased - 1075;  // value = mantissa * 2^exponent
    if (biased != 0)
        mantissa |= std::uint64_t{1} << 52;
    else
        exponent = -1074;
    if (exponent > 0) return nullptr;
    // At most 2^53 * 10^18 < 2^113: exact in 128 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * power;
    const int shift = -exponent;
    unsigned __int128 whole = 0;
    if (shift == 0) {
        whole = scaled;
    } else if (shift < 128) {
        whole = scaled >> shift;
        const unsigned __int128 rest = scaled - (whole << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    }  // else: below 2^-15 of a unit, which rounds to 0
    if (whole >= static_cast<unsigned __int128>(10000000000000000000ull)) return nullptr;
    std::uint64_t n = static_cast<std::uint64_t>(whole);
    // The digits backwards, at least decimals + 1 of them.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0 || count <= decimals);
    char* out = first;
    if (bits >> 63) *out++ = '-';  // -0.0 and small negatives keep their sign, as printf writes them
    for (int i = count - 1; i >= 0; --i) {
        if (i == decimals - 1) *out++ = '.';
        *out++ = digits[i];
    }
    return out;
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 30);
    char quick[48];
    if (char* end = ExactFixed(quick, value, decimals)) return std::string(quick, end);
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
