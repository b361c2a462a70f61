/*
 * Turns the path and bytes of an outside file into text that a note can show. Resolve makes the
 * path absolute against the design file's folder, and Read fetches the bytes up to kMaxBytes and
 * hands them to ShownText. ShownText first settles the encoding for the whole file, so one
 * malformed sequence anywhere makes every byte count as Latin-1. It then cleans the text line by
 * line.
 */
#include "entities/text/ZVNoteFile.h"

#include "services/ZVRegularFile.h"

#include <filesystem>
#include <system_error>

namespace {

// The length of the well-formed UTF-8 sequence at `i` (shortest form, no surrogates, at most
// U+10FFFF); 0 when there is none.
std::size_t SequenceAt(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // The second byte's range is narrowed for four lead bytes: E0 80 80 would be an overlong
        // form, and ED A0 80 a surrogate.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // This must come before the reads below, because a sequence cut off by the end of the string
    // would index past it.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

bool IsUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = SequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string FromLatin1(const std::string& s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Each byte from 0x80 up becomes two: E9 gives C3 (C0 | 3) and A9 (80 | 29).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

namespace ZVNoteFile {

std::string Resolve(const std::string& path, const std::string& designFile) {
    if (path.empty()) return path;
    std::filesystem::path p(path);
    if (p.is_relative()) {
        if (designFile.empty()) return path;
        p = std::filesystem::path(designFile).parent_path() / p;
    }
    std::error_code ec;
    // When the file system cannot resolve the path, the error code selects a purely textual
    // clean-up, so nothing is thrown here.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
    return (ec ? p.lexically_normal() : canonical).string();
}

std::string ShownText(const std::string& bytes) {
    const std::string text = IsUtf8(bytes) ? bytes : FromLatin1(bytes);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    // The test is <= so that the text after the last newline, even if empty, counts as a line; "a
    // \n\nb\n" ends as "a\r\n\r\nb".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t last = end;
        while (last > start && IsBlank(text[last - 1])) --last;
        for (std::size_t i = start; i < last; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Bytes from 0x80 up pass unchanged, which keeps multi-byte sequences whole.
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                out += "\xEF\xBF\xBD";
            else
                out += text[i];
        }
        out += "\r\n";
        start = end + 1;
    }
    while (!out.empty() && IsBlank(out.back())) out.pop_back();
    return out;
}

ZVResult<std::string> Read(const std::string& resolvedPath) {
    ZVResult<std::string> bytes = ZVRegularFile::Read(resolvedPath, kMaxBytes);
    if (!bytes) return bytes.error();
    return ShownText(*bytes);
}

}  // namespace ZVNoteFile
