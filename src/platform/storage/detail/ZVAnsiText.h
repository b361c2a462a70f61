#pragma once
// Text conversions of the storage layer: the program keeps UTF-8, the stored records of the
// design file keep ANSI text (code page 1252) or UTF-16. Not for other layers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv_ansi {

// True when every character of the UTF-8 text has a code-page-1252 byte.
bool Fits(std::string_view utf8);
// Code-page-1252 bytes of the text; characters without one become '?'.
std::vector<uint8_t> FromUtf8(std::string_view utf8);
// The same, appended to `out`.
void AppendFromUtf8(std::string_view utf8, std::vector<uint8_t>& out);
// UTF-8 of code-page-1252 bytes; the five unused bytes stand for the control characters of the
// same number.
std::string ToUtf8(std::span<const uint8_t> ansi);
// UTF-8 of little-endian UTF-16 bytes; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const uint8_t> utf16);
// True when the bytes are well-formed UTF-8.
bool IsUtf8(std::span<const uint8_t> bytes);

}  // namespace zv_ansi
