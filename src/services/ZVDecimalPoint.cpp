/*
 * Rewrites the user's decimal separator to a point; the one-argument form looks the separator up
 * on its first call and keeps it for the rest of the run.
 */
#include "services/ZVDecimalPoint.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace {
std::string UserSeparator() {
    std::string separator = ".";
    const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user != static_cast<locale_t>(nullptr)) {
        const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
        // Copied before freelocale, as the text may belong to the locale; the cut to four bytes
        // matches the limit checked in NormalizeDecimalPoint.
        if (radix != nullptr && *radix != '\0') separator = std::string(radix).substr(0, 4);
        ::freelocale(user);
    }
    return separator;
}
}  // namespace

void NormalizeDecimalPoint(std::string& text) {
    static const std::string separator = UserSeparator();
    NormalizeDecimalPoint(text, separator);
}

void NormalizeDecimalPoint(std::string& text, std::string_view separator) {
    if (separator.empty() || separator == "." || separator.size() > 4) return;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Near the end fewer bytes than the separator remain, and the shorter piece does not
        // match.
        if (text.compare(i, separator.size(), separator) == 0) {
            out += '.';
            i += separator.size();
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}
