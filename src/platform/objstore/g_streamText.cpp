// The text tokens of g_stream: values separated by one blank, strings in double quotes with
// backslash escapes, so that any byte survives and a line never breaks inside a value.
#include "platform/objstore/g_stream.h"

// The blank goes before a token, not after it, so a line neither starts nor ends with one.
void g_stream::PutToken(std::string_view token) {
    if (!out_.empty() && out_.back() != '\n') out_.push_back(' ');
    out_.append(token);
}

// Line breaks count as blanks, so the reader does not depend on where records end. The token is a
// view into the stream's bytes, not a copy. Quotes mean nothing here: a string holding a blank
// would be cut at it, so strings are read by TextString.
bool g_stream::NextToken(std::string_view& token) {
    if (!ok()) return false;
    while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\n' || data_[pos_] == '\r' || data_[pos_] == '\t'))
        ++pos_;
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != ' ' && data_[pos_] != '\n' && data_[pos_] != '\r' && data_[pos_] != '\t')
        ++pos_;
    if (start == pos_) {
        fail("the stream ends in the middle of an object");
        return false;
    }
    token = std::string_view(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    return true;
}

void g_stream::TextString(std::string& v) {
    static const char kHex[] = "0123456789abcdef";
    if (is_writing()) {
        std::string t = "\"";
        // Unsigned, so that bytes from 0x80 up are written as they are; as negative chars they
        // would pass for control characters below 0x20.
        for (unsigned char c : v) {
            if (c == '"' || c == '\\') {
                t.push_back('\\');
                t.push_back(static_cast<char>(c));
            } else if (c < 0x20 || c == 0x7F) {
                // Two digits each time: a line break, 0x0A, gives 0 and 10, written \x0a.
                t += "\\x";
                t.push_back(kHex[c >> 4]);
                t.push_back(kHex[c & 15]);
            } else {
                t.push_back(static_cast<char>(c));
            }
        }
        t.push_back('"');
        PutToken(t);
        return;
    }
    // Cleared before the check, so a stream that has already failed yields an empty string.
    v.clear();
    if (!ok()) return;
    while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\n' || data_[pos_] == '\r' || data_[pos_] == '\t'))
        ++pos_;
    if (pos_ >= size_ || data_[pos_] != '"') return fail("a text in the stream is damaged");
    ++pos_;
    auto hex = [](std::uint8_t c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    while (pos_ < size_) {
        std::uint8_t c = data_[pos_++];
        if (c == '"') return;
        if (c != '\\') {
            v.push_back(static_cast<char>(c));
            continue;
        }
        // A backslash as the last byte leaves the loop and fails below, like a missing closing
        // quote.
        if (pos_ >= size_) break;
        std::uint8_t e = data_[pos_++];
        if (e == '"' || e == '\\') {
            v.push_back(static_cast<char>(e));
        } else if (e == 'x' && size_ - pos_ >= 2 && hex(data_[pos_]) >= 0 && hex(data_[pos_ + 1]) >= 0) {
            v.push_back(static_cast<char>(hex(data_[pos_]) * 16 + hex(data_[pos_ + 1])));
            pos_ += 2;
        } else {
            return fail("a text in the stream is damaged");
        }
    }
    fail("a text in the stream is damaged");
}
