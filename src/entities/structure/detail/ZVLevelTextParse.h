#pragma once
// Pieces of level text that the level-list parser and the document's level look-ups share.
#include <string>

namespace zv_level_text {

// The text without the blanks and tabs at either end.
inline std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The digits and dots the text starts with: the dotted level number it names, if any.
inline std::string LeadingLevelChars(const std::string& s) {
    return s.substr(0, s.find_first_not_of("0123456789."));
}

}  // namespace zv_level_text
