#pragma once
// Option texts of the segment tree ("no lighting, face displacement = 8, attribute lock=(color)"):
// a comma-separated list at the top level, each item "name = value", "name" (on) or "no name" (off).
// Names are compared blank- and case-insensitively; values keep their text, with the outer brackets
// of a list removed.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZVGOptionItem {
    std::string name;   // normalised: lower case, single blanks
    std::string value;  // "on", "off" or the given text, trimmed, outer brackets removed
};

// Nothing when the text is malformed (unbalanced brackets, an empty name).
std::optional<std::vector<ZVGOptionItem>> ZVGParseOptions(std::string_view text);

// Lower case, blanks trimmed and runs of blanks collapsed to one.
std::string ZVGNormaliseName(std::string_view text);

// An ordered name -> value map of one kind of option (heuristics, rendering options, text font...).
using ZVGOptionMap = std::map<std::string, std::string>;

// The value read as on/off: "on", "yes", "true" or a number other than 0 is on.
bool ZVGOptionIsOn(const std::string& value);
