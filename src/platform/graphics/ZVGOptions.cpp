#include "platform/graphics/ZVGOptions.h"

#include "base/ZVNumText.h"

#include <cctype>
#include <cstddef>
#include <functional>
#include <unordered_map>

namespace {

std::string Trim(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

std::string ZVGNormaliseName(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

namespace {

std::optional<std::vector<ZVGOptionItem>> Parse(std::string_view text);

// Texts looked up without being copied first.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

std::optional<std::vector<ZVGOptionItem>> ZVGParseOptions(std::string_view text)
{
    // The segments of every entity are given the same few option texts on every draw: each text
    // is parsed once and its items handed out again. A text is its own key, so a changed option is a
    // new text and parsed anew. Past the limit the texts seen so far are dropped.
    constexpr std::size_t kKept = 1024;
    thread_local std::unordered_map<std::string, std::optional<std::vector<ZVGOptionItem>>, TextHash,
                                    std::equal_to<>>
        parsed;
    if (const auto found = parsed.find(text); found != parsed.end()) return found->second;
    if (parsed.size() >= kKept) parsed.clear();
    return parsed.emplace(std::string(text), Parse(text)).first->second;
}

namespace {

std::optional<std::vector<ZVGOptionItem>> Parse(std::string_view text)
{
    std::vector<std::string> parts;
    int depth = 0;
    std::string current;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return std::nullopt;
        if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (depth != 0) return std::nullopt;
    parts.push_back(current);

    std::vector<ZVGOptionItem> items;
    for (const std::string& raw : parts) {
        const std::string part = Trim(raw);
        if (part.empty()) {
            if (parts.size() == 1) return items;  // the empty text: no options
            return std::nullopt;
        }
        ZVGOptionItem item;
        const size_t eq = part.find('=');
        if (eq == std::string::npos) {
            std::string name = ZVGNormaliseName(part);
            if (name.rfind("no ", 0) == 0) {
                item.name = name.substr(3);
                item.value = "off";
            } else {
                item.name = name;
                item.value = "on";
            }
        } else {
            item.name = ZVGNormaliseName(part.substr(0, eq));
            std::string value = Trim(part.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
                value = Trim(value.substr(1, value.size() - 2));
            item.value = value;
        }
        if (item.name.empty()) return std::nullopt;
        items.push_back(item);
    }
    return items;
}

}  // namespace

bool ZVGOptionIsOn(const std::string& value)
{
    const std::string v = ZVGNormaliseName(value);
    if (v == "on" || v == "yes" || v == "true") return true;
    if (const std::optional<double> d = zv::ParseDouble(v)) return *d != 0.0;
    return false;
}
