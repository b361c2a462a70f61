/*
 * Converts text between UTF-8, code page 1252 and UTF-16 bytes. NextCodePoint decodes and checks
 * one UTF-8 sequence, AnsiByte and kCp1252High map between code points and bytes, and AppendUtf8
 * encodes. Conversions between UTF-8 and code page 1252 copy runs of ASCII whole and map only what
 * lies between them. Bad input raises no error: the two checks answer false, and the converters go
 * on with '?' or U+FFFD in its place.
 */
#include "platform/storage/detail/ZVAnsiText.h"

#include <cstddef>
#include <optional>

namespace {

// Code points of bytes 0x80-0x9F in code page 1252; the five unused bytes map to themselves.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Surrogates and values past U+10FFFF are not checked here, so callers must have replaced them.
// U+20AC takes the third branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point starting at `i`, and its length; nothing for a broken sequence.
std::optional<std::pair<char32_t, size_t>> NextCodePoint(std::span<const uint8_t> s, size_t i) {
    uint8_t b = s[i];
    // The top bits of the first byte tell how many bytes follow; 4 marks a byte that cannot start
    // a sequence (0x80-0xBF, 0xF8 and up). For E2 82 AC, 0xE2 >> 4 is 14, so two follow, and c
    // grows from 0x02 to 0x82 to 0x20AC.
    size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 4;
    // A sequence cut off by the end of the text is refused before its bytes are read: a two-byte
    // one at 5 in a text of 6 bytes gives 5 + 1 >= 6.
    if (extra == 4 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return std::nullopt;
    char32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k <= extra; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8: taking them would let one
    // text have two spellings.
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return std::nullopt;
    return std::make_pair(c, extra + 1);
}

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Where the run of ASCII bytes from `i` ends: they are the same in UTF-8 and in code page 1252.
size_t AsciiRunEnd(std::span<const uint8_t> s, size_t i) {
    while (i < s.size() && s[i] < 0x80) ++i;
    return i;
}

// The table index plus 0x80 is the byte, so U+20AC at index 0 gives 0x80. U+0080 is neither in the
// table nor in the direct ranges and has no byte.
std::optional<uint8_t> AnsiByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c) return static_cast<uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

namespace zv_ansi {

bool Fits(std::string_view utf8) {
    auto s = Bytes(utf8);
    for (size_t i = AsciiRunEnd(s, 0); i < s.size(); i = AsciiRunEnd(s, i)) {
        auto cp = NextCodePoint(s, i);
        if (!cp || !AnsiByte(cp->first)) return false;
        i += cp->second;
    }
    return true;
}

std::vector<uint8_t> FromUtf8(std::string_view utf8) {
    std::vector<uint8_t> out;
    AppendFromUtf8(utf8, out);
    return out;
}

void AppendFromUtf8(std::string_view utf8, std::vector<uint8_t>& out) {
    auto s = Bytes(utf8);
    for (size_t i = 0; i < s.size();) {
        const size_t ascii = AsciiRunEnd(s, i);
        out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(i),
                   s.begin() + static_cast<std::ptrdiff_t>(ascii));
        i = ascii;
        if (i == s.size()) break;
        auto cp = NextCodePoint(s, i);
        out.push_back(cp ? AnsiByte(cp->first).value_or('?') : '?');
        // A broken sequence costs one byte, and decoding tries again at the next: a text ending in
        // E2 82 gets two '?'.
        i += cp ? cp->second : 1;
    }
}

std::string ToUtf8(std::span<const uint8_t> ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (size_t i = 0; i < ansi.size();) {
        const size_t ascii = AsciiRunEnd(ansi, i);
        out.append(reinterpret_cast<const char*>(ansi.data()) + i, ascii - i);
        i = ascii;
        if (i == ansi.size()) break;
        const uint8_t b = ansi[i++];
        AppendUtf8(out, b < 0xA0 ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

std::string Utf16ToUtf8(std::span<const uint8_t> utf16) {
    std::string out;
    // An odd byte at the end is dropped, since only whole units are read.
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        char32_t c = utf16[i] | (utf16[i + 1] << 8);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < utf16.size()) {
            char32_t lo = utf16[i + 2] | (utf16[i + 3] << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The extra step skips the second unit; without a matching one, the
                // next unit is decoded by itself.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

bool IsUtf8(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size();) {
        auto cp = NextCodePoint(bytes, i);
        if (!cp) return false;
        i += cp->second;
    }
    return true;
}

}  // namespace zv_ansi
