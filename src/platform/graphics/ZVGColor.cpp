/*
 * Turns colour text into RGB values in two separate ways: a lookup in a fixed table of names, and
 * a parser for component text. Both return nothing for text they don't recognise, so a caller can
 * try one after the other.
 */
#include "platform/graphics/ZVGColor.h"

#include "base/ZVNumText.h"

#include <cctype>

namespace {

struct Named {
    const char* name;
    ZVGRgb rgb;
};

// Names must be lower case here, since only the searched name is lowered before the exact
// comparison.
const Named kNames[] = {
    {"black", {0, 0, 0}},         {"white", {1, 1, 1}},         {"red", {1, 0, 0}},
    {"green", {0, 1, 0}},         {"blue", {0, 0, 1}},          {"yellow", {1, 1, 0}},
    {"cyan", {0, 1, 1}},          {"magenta", {1, 0, 1}},       {"grey", {0.5f, 0.5f, 0.5f}},
    {"gray", {0.5f, 0.5f, 0.5f}}, {"pink", {1, 0.6f, 0.6f}},    {"orange", {1, 0.5f, 0}},
    {"brown", {0.5f, 0.25f, 0}},  {"purple", {0.5f, 0, 0.5f}}, {"light grey", {0.75f, 0.75f, 0.75f}},
    {"dark grey", {0.25f, 0.25f, 0.25f}},
};

std::string Lower(std::string_view s)
{
    std::string out;
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<ZVGRgb> ZVGBuiltInColor(std::string_view name)
{
    const std::string n = Lower(name);
    for (const Named& c : kNames)
        if (n == c.name) return c.rgb;
    return std::nullopt;
}

std::optional<ZVGRgb> ZVGParseRgbText(std::string_view text)
{
    ZVGRgb out;
    bool seen[3] = {false, false, false};
    size_t i = 0;
    // Each round reads one component, so b=1 R=0 g=0.5 gives {0, 0.5, 1}; a repeated letter
    // overwrites the earlier value.
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) break;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        const int which = c == 'r' ? 0 : c == 'g' ? 1 : c == 'b' ? 2 : -1;
        if (which < 0) return std::nullopt;
        ++i;
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size() || text[i] != '=') return std::nullopt;
        ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        const std::optional<double> v = zv::ParseDouble(text.substr(i, j - i));
        if (!v || *v < 0.0 || *v > 1.0) return std::nullopt;
        float* dst = which == 0 ? &out.r : which == 1 ? &out.g : &out.b;
        *dst = static_cast<float>(*v);
        seen[which] = true;
        i = j;
    }
    // A missing component is refused rather than left at 0; empty text ends here too.
    if (!seen[0] || !seen[1] || !seen[2]) return std::nullopt;
    return out;
}
