/*
 * Steps the number at the end of a text by working on its digits as characters, the way it is done
 * on paper. NextBalloonText splits off the trailing digits, adds or subtracts the step, then trims
 * the result and pads it to the old width. The helpers expect digits only, and Subtract relies on
 * the Less test made before it.
 */
#include "create/symbols/ZVBalloonNumber.h"

#include <cstddef>
#include <cstdlib>

namespace {

// a + b, both runs of decimal digits.
std::string Add(const std::string& a, const std::string& b) {
    std::string out;
    int carry = 0;
    // The carry alone keeps the loop going past both numbers: 99 + 1 writes 0, 0 and then the
    // carried 1, giving 100.
    for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        int d = carry;
        if (i < a.size()) d += a[a.size() - 1 - i] - '0';
        if (i < b.size()) d += b[b.size() - 1 - i] - '0';
        out.insert(out.begin(), static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    return out;
}

// Leading zeros dropped ("0" for zero).
std::string Trim(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

bool Less(const std::string& a, const std::string& b) {
    const std::string x = Trim(a), y = Trim(b);
    // Once trimmed, the longer number is the larger, so 9 is less than 10; at equal length text
    // order is number order.
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// a - b for a >= b.
std::string Subtract(const std::string& a, const std::string& b) {
    std::string out;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = a[a.size() - 1 - i] - '0' - borrow;
        if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
        // In 100 - 1 the borrow runs through both zeros and gives 099; leading zeros are left for
        // Trim.
        borrow = d < 0;
        if (d < 0) d += 10;
        out.insert(out.begin(), static_cast<char>('0' + d));
    }
    return out;
}

}  // namespace

std::string NextBalloonText(const std::string& text, int increment) {
    // Without this return a text with no digits would gain a 0, B becoming B0.
    if (increment == 0) return text;
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    // A minus sign belongs to the lead, so A-12 stepped by 1 becomes A-13.
    const std::string lead = text.substr(0, start);
    const std::string digits = text.substr(start);
    const std::size_t width = digits.size();
    const std::string value = digits.empty() ? "0" : digits;
    // The step's size as digits (an int's magnitude, INT_MIN too).
    const long long step = std::llabs(static_cast<long long>(increment));
    const std::string by = std::to_string(step);
    std::string next;
    if (increment > 0) {
        next = Add(value, by);
    } else {
        // Equal values pass, so 1 stepped by -1 gives 0.
        if (Less(value, by)) return text;
        next = Subtract(value, by);
    }
    next = Trim(next);
    // 010 stepped by -1 is trimmed to 9 and padded back to 009. With no digits the width is 0 and
    // nothing is padded.
    if (next.size() < width) next.insert(0, width - next.size(), '0');
    return lead + next;
}
