#include "macro/ZVMLScanner.h"

#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWordChar(char c) {
    return IsLetter(c) || IsDigit(c);
}
bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) {
    return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

struct Keyword {
    const char* word;
    ZVMLTokenKind kind;
    int code;
};

constexpr Keyword kKeywords[] = {
    {"ARRAY", ZVMLTokenKind::Array, 0},
    {"CLEAR", ZVMLTokenKind::Clear, 0},
    {"SIZEOF", ZVMLTokenKind::Sizeof, 0},
    {"COPSIZE", ZVMLTokenKind::Copsize, 0},
    {"ABORT", ZVMLTokenKind::Reserved, 0},
    {"CHAIN", ZVMLTokenKind::Reserved, 0},
    {"DOSUB", ZVMLTokenKind::Reserved, 0},
    {"EXIT", ZVMLTokenKind::Reserved, 0},
    {"GOTO", ZVMLTokenKind::Reserved, 0},
    {"IF", ZVMLTokenKind::Reserved, 0},
    {"ON", ZVMLTokenKind::Reserved, 0},
    {"CHAR", ZVMLTokenKind::Type, 1},
    {"UCHAR", ZVMLTokenKind::Type, 2},
    {"SHORT", ZVMLTokenKind::Type, 3},
    {"USHORT", ZVMLTokenKind::Type, 4},
    {"TCODE", ZVMLTokenKind::Type, 4},
    {"INT", ZVMLTokenKind::Type, 5},
    {"UINT", ZVMLTokenKind::Type, 6},
    {"LONG", ZVMLTokenKind::Type, 7},
    {"ULONG", ZVMLTokenKind::Type, 8},
    {"FLOAT", ZVMLTokenKind::Type, 9},
    {"DOUBLE", ZVMLTokenKind::Type, 10},
    {"STRING", ZVMLTokenKind::Type, 11},
    {"SLIST", ZVMLTokenKind::Type, 12},
    {"HLAYOUT", ZVMLTokenKind::Type, 14},
    {"HLEVEL", ZVMLTokenKind::Type, 15},
    {"HLOCATION", ZVMLTokenKind::Type, 16},
    {"HENTITY", ZVMLTokenKind::Type, 17},
    {"HDRAWINST", ZVMLTokenKind::Type, 18},
    {"IN", ZVMLTokenKind::Unit, ZVMLUnit_Inch},
    {"MM", ZVMLTokenKind::Unit, ZVMLUnit_Millimetre},
    {"FT", ZVMLTokenKind::Unit, ZVMLUnit_Foot},
    {"CM", ZVMLTokenKind::Unit, ZVMLUnit_Centimetre},
    {"YD", ZVMLTokenKind::Unit, ZVMLUnit_Yard},
    {"M", ZVMLTokenKind::Unit, ZVMLUnit_Metre},
    {"ABS", ZVMLTokenKind::Function, ZVMLFn_Abs},
    {"ACOS", ZVMLTokenKind::Function, ZVMLFn_Acos},
    {"ASIN", ZVMLTokenKind::Function, ZVMLFn_Asin},
    {"ATAN", ZVMLTokenKind::Function, ZVMLFn_Atan},
    {"ATAN2", ZVMLTokenKind::Function, ZVMLFn_Atan2},
    {"CEIL", ZVMLTokenKind::Function, ZVMLFn_Ceil},
    {"COS", ZVMLTokenKind::Function, ZVMLFn_Cos},
    {"COSH", ZVMLTokenKind::Function, ZVMLFn_Cosh},
    {"DMS", ZVMLTokenKind::Function, ZVMLFn_Dms},
    {"EXP", ZVMLTokenKind::Function, ZVMLFn_Exp},
    {"FLOOR", ZVMLTokenKind::Function, ZVMLFn_Floor},
    {"FMOD", ZVMLTokenKind::Function, ZVMLFn_Fmod},
    {"HYPOT", ZVMLTokenKind::Function, ZVMLFn_Hypot},
    {"LOG", ZVMLTokenKind::Function, ZVMLFn_Log},
    {"LOG10", ZVMLTokenKind::Function, ZVMLFn_Log10},
    {"POW", ZVMLTokenKind::Function, ZVMLFn_Pow},
    {"SIN", ZVMLTokenKind::Function, ZVMLFn_Sin},
    {"SINH", ZVMLTokenKind::Function, ZVMLFn_Sinh},
    {"SQRT", ZVMLTokenKind::Function, ZVMLFn_Sqrt},
    {"TAN", ZVMLTokenKind::Function, ZVMLFn_Tan},
    {"TANH", ZVMLTokenKind::Function, ZVMLFn_Tanh},
};

// The keywords by their first letter: a word is compared with the few that could be it.
const std::array<std::vector<const Keyword*>, 26>& KeywordsByLetter() {
    static const std::array<std::vector<const Keyword*>, 26> index = [] {
        std::array<std::vector<const Keyword*>, 26> byLetter;
        for (const Keyword& k : kKeywords) byLetter[static_cast<std::size_t>(k.word[0] - 'A')].push_back(&k);
        return byLetter;
    }();
    return index;
}

bool SameWord(std::string_view word, const char* keyword) {
    std::size_t i = 0;
    for (; i < word.size(); ++i) {
        if (keyword[i] == '\0' || Upper(word[i]) != keyword[i]) return false;
    }
    return keyword[i] == '\0';
}

ZVMLToken Op(int code) {
    ZVMLToken t;
    t.kind = ZVMLTokenKind::Operator;
    t.code = code;
    return t;
}

ZVMLToken Num(double value) {
    ZVMLToken t;
    t.kind = ZVMLTokenKind::Number;
    t.number = value;
    return t;
}

// Reads digits of a base the way "%o" and "%x" read into an int: an overflowing text saturates at
// the widest unsigned value before the low 32 bits are taken, so huge texts give -1, never junk.
double ReadInt32(std::string_view digits, unsigned base) {
    std::uint64_t v = 0;
    bool saturated = false;
    for (char c : digits) {
        const std::uint64_t d = static_cast<std::uint64_t>(HexValue(c));
        if (!saturated && v > (UINT64_MAX - d) / base) saturated = true;
        if (!saturated) v = v * base + d;
    }
    if (saturated) v = UINT64_MAX;
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

// Powers of ten a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads a decimal number as "%lg" does: a text beyond the double range gives an infinity, one
// below it zero.
double ReadDecimal(std::string_view text) {
    if (std::optional<double> v = zv::ParseDouble(text)) return *v;
    long magnitude = 0;  // decimal position of the first significant digit
    std::size_t i = 0;
    while (i < text.size() && text[i] == '0') ++i;
    if (i < text.size() && IsDigit(text[i])) {
        while (i < text.size() && IsDigit(text[i])) ++i, ++magnitude;
    } else if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] == '0') ++i, --magnitude;
    }
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::size_t j = e + 1;
        const bool negative = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        long exponent = 0;
        for (; j < text.size() && exponent < 100000; ++j) exponent = exponent * 10 + (text[j] - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0 ? HUGE_VAL : 0.0;
}

}  // namespace

bool ZVMLScanner::SkipBlanksAndComments() {
    for (;;) {
        while (!AtEnd(pos_) && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        if (AtEnd(pos_)) return false;
        if (text_[pos_] == '/' && At(pos_ + 1) == '/') {
            while (!AtEnd(pos_) && text_[pos_] != '\n') ++pos_;
            continue;
        }
        return true;
    }
}

ZVMLToken ZVMLScanner::Next() {
    if (!SkipBlanksAndComments()) return ZVMLToken{};
    const char c = text_[pos_];
    if (c == '\n') {
        ++pos_;
        ZVMLToken t;
        t.kind = ZVMLTokenKind::Eol;
        return t;
    }
    if (IsLetter(c) || c == '$' || c == '@' || c == '#') {
        ZVMLToken t = ScanWord();
        if (t.kind != ZVMLTokenKind::End) return t;
        return Next();  // a REM comment
    }
    if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1)))) return ScanNumber();
    if (c == '\\') return ScanBackslash();
    if (c == '\'') return ScanQuote();
    if (c == '"') return ScanDoubleQuote();
    return ScanOperator();
}

// Words, prefixed names and "#LINE". Returns an End token for a REM comment, which it skips up to
// (not including) the line break.
ZVMLToken ZVMLScanner::ScanWord() {
    const std::size_t start = pos_;
    const char c = text_[pos_];
    if (c == '#') {
        if (SameWord(text_.substr(pos_ + 1, 4), "LINE")) {
            pos_ += 5;
            ZVMLToken t;
            t.kind = ZVMLTokenKind::Reserved;
            return t;
        }
        return ScanOperator();
    }
    std::size_t p = pos_;
    if (c == '$') {
        p += At(p + 1) == '$' ? 2 : 1;
        if (!IsLetter(At(p))) return ScanOperator();
    } else if (c == '@') {
        ++p;
        if (IsDigit(At(p))) {
            while (IsDigit(At(p))) ++p;
            pos_ = p;
            ZVMLToken t;
            t.kind = ZVMLTokenKind::Name;
            t.text = std::string(text_.substr(start, p - start));
            return t;
        }
        if (!IsLetter(At(p))) return ScanOperator();
    }
    while (IsWordChar(At(p))) ++p;
    const std::string_view word = text_.substr(start, p - start);
    pos_ = p;
    if (c != '$' && c != '@') {
        if (SameWord(word, "REM") && (AtEnd(p) || At(p) == ' ' || At(p) == '\t' || At(p) == '\n')) {
            while (!AtEnd(pos_) && text_[pos_] != '\n') ++pos_;
            return ZVMLToken{};
        }
        const char first = Upper(word.empty() ? '\0' : word[0]);
        if (first >= 'A' && first <= 'Z') {
            for (const Keyword* k : KeywordsByLetter()[static_cast<std::size_t>(first - 'A')]) {
                if (SameWord(word, k->word)) {
                    ZVMLToken t;
                    t.kind = k->kind;
                    t.code = k->code;
                    t.text = std::string(word);
                    return t;
                }
            }
        }
    }
    ZVMLToken t;
    t.kind = ZVMLTokenKind::Name;
    t.text = std::string(word);
    return t;
}

// Decimal, octal and hexadecimal numbers. A decimal exponent may follow the digits with or without
// a fractional part (1e308 reads as 1.0e+308 does: it is how "%g" writes numbers, so recorded
// values read back). Where an octal and a decimal reading are equally long the octal one wins (017
// is 15, while 08, 017.5 and 017e1 are decimal).
ZVMLToken ZVMLScanner::ScanNumber() {
    double value = 0.0;
    pos_ = NumberAt(text_, pos_, value);
    return Num(value);
}

namespace {

// Eight decimal digits read as one number, two, four and eight at a time (a little-endian load:
// the first digit is the lowest byte).
std::uint64_t EightDigits(const char* s) {
    std::uint64_t v;
    std::memcpy(&v, s, 8);
    v -= 0x3030303030303030u;
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FFu) * (100 + (std::uint64_t{1000000} << 32))) +
            (((v >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t{10000} << 32)))) >>
           32;
}

// Adds the digits of text[from, to) to `digits`.
std::uint64_t TakeDigits(std::string_view text, std::size_t from, std::size_t to, std::uint64_t digits) {
    if constexpr (std::endian::native == std::endian::little)
        for (; from + 8 <= to; from += 8) digits = digits * 100000000u + EightDigits(text.data() + from);
    for (; from < to; ++from) digits = digits * 10 + static_cast<std::uint64_t>(text[from] - '0');
    return digits;
}

}  // namespace

// What recordings write most: digits, a point and digits, no exponent, at most 19 digits in all,
// and integers of at most 19 digits that no zero leads (or 0 itself). Their digits make an integer
// held exactly, whatever zeros lead a fraction, and one correctly rounded division gives the
// nearest double, as the general reading below would. 0: another form, left to that reading.
std::size_t ZVMLScanner::PlainDecimalAt(std::string_view text, std::size_t start, double& value) {
    std::size_t point = start;
    while (point < text.size() && IsDigit(text[point])) ++point;
    const char next = point < text.size() ? text[point] : '\0';
    if (point > start && next != '.') {
        // An exponent, an octal or hexadecimal form, or a decimal a zero leads: the general reading.
        if (next == 'e' || next == 'E' || point - start > 19 || (text[start] == '0' && point - start > 1) ||
            (text[start] == '0' && (next == 'x' || next == 'X')))
            return 0;
        const std::uint64_t digits = TakeDigits(text, start, point, 0);
        if (digits > (std::uint64_t{1} << 53)) return 0;
        value = static_cast<double>(digits);
        return point;
    }
    if (point + 1 >= text.size() || next != '.' || !IsDigit(text[point + 1])) return 0;
    std::size_t end = point + 1;
    while (end < text.size() && IsDigit(text[end])) ++end;
    const std::size_t fraction = end - point - 1;
    if ((point - start) + fraction > 19 || fraction > 22) return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) return 0;
    const std::uint64_t digits = TakeDigits(text, point + 1, end, TakeDigits(text, start, point, 0));
    if (digits > (std::uint64_t{1} << 53)) return 0;
    value = static_cast<double>(digits) / kExactPowers[fraction];
    return end;
}

std::size_t ZVMLScanner::NumberAt(std::string_view text, std::size_t start, double& value) {
    const auto at = [text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    if (text[start] == '0' && (at(start + 1) == 'x' || at(start + 1) == 'X') && IsHex(at(start + 2))) {
        std::size_t p = start + 2;
        while (IsHex(at(p))) ++p;
        value = ReadInt32(text.substr(start + 2, p - start - 2), 16);
        return p;
    }
    if (double quick = 0.0; const std::size_t end = PlainDecimalAt(text, start, quick)) {
        value = quick;
        return end;
    }
    // The digits are reckoned as they are passed: at most 19 significant ones make an integer
    // held exactly, to be scaled by a power of ten.
    std::uint64_t digits = 0;
    int significant = 0;
    int scale = 0;
    const auto take = [&](char c) {
        if (digits == 0 && c == '0') return;
        if (++significant <= 19) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    };
    std::size_t p = start;
    for (; IsDigit(at(p)); ++p) take(text[p]);
    const std::size_t digitsEnd = p;
    bool fraction = false;
    if (at(p) == '.' && IsDigit(at(p + 1))) {
        fraction = true;
        for (++p; IsDigit(at(p)); ++p) {
            take(text[p]);
            --scale;
        }
    }
    // An "e" not followed by digits is left to the next token.
    if (std::size_t e = p; at(e) == 'e' || at(e) == 'E') {
        ++e;
        const bool negative = at(e) == '-';
        if (at(e) == '+' || at(e) == '-') ++e;
        if (IsDigit(at(e))) {
            int exponent = 0;
            for (; IsDigit(at(e)); ++e)
                if (exponent <= 1000) exponent = exponent * 10 + (text[e] - '0');
            scale += negative ? -exponent : exponent;
            p = e;
        }
    }
    if (!fraction && p == digitsEnd && text[start] == '0') {
        std::size_t o = start + 1;
        while (IsOctal(at(o))) ++o;
        if (o == p && o > start + 1) {
            value = ReadInt32(text.substr(start + 1, o - start - 1), 8);
            return p;
        }
    }
    if (digits == 0) {
        value = 0.0;  // no significant digit, whatever the exponent
    } else if (significant <= 19 && digits <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        // Both held exactly: one correctly rounded operation gives the nearest double.
        const double d = static_cast<double>(digits);
        value = scale < 0 ? d / kExactPowers[-scale] : d * kExactPowers[scale];
    } else {
        value = ReadDecimal(text.substr(start, p - start));
    }
    return p;
}

bool ZVMLScanner::IsPlainName(std::string_view word) {
    if (word.empty() || !IsLetter(word[0])) return false;
    for (const char c : word)
        if (!IsWordChar(c)) return false;
    const char first = Upper(word[0]);
    if (first < 'A' || first > 'Z') return true;  // an underscore
    // The lengths of the keywords (and REM) by their first letter: most names have none of them.
    static constexpr std::array<std::uint32_t, 26> kLengths = [] {
        std::array<std::uint32_t, 26> lengths{};
        for (const Keyword& k : kKeywords) {
            std::size_t n = 0;
            while (k.word[n] != '\0') ++n;
            lengths[static_cast<std::size_t>(k.word[0] - 'A')] |= std::uint32_t{1} << n;
        }
        lengths['R' - 'A'] |= std::uint32_t{1} << 3;
        return lengths;
    }();
    const std::size_t letter = static_cast<std::size_t>(first - 'A');
    if (word.size() >= 32 || (kLengths[letter] & (std::uint32_t{1} << word.size())) == 0) return true;
    if (SameWord(word, "REM")) return false;
    for (const Keyword* k : KeywordsByLetter()[letter])
        if (SameWord(word, k->word)) return false;
    return true;
}

ZVMLToken ZVMLScanner::ScanBackslash() {
    const std::size_t start = pos_;
    if ((At(start + 1) == 'x' || At(start + 1) == 'X') && IsHex(At(start + 2))) {
        std::size_t p = start + 2;
        while (IsHex(At(p))) ++p;
        pos_ = p;
        return Num(ReadInt32(text_.substr(start + 2, p - start - 2), 16));
    }
    if (IsOctal(At(start + 1))) {
        std::size_t p = start + 1;
        while (IsOctal(At(p))) ++p;
        pos_ = p;
        return Num(ReadInt32(text_.substr(start + 1, p - start - 1), 8));
    }
    return ScanOperator();
}

// A character constant, or else the foot mark.
ZVMLToken ZVMLScanner::ScanQuote() {
    const std::size_t start = pos_;
    if (At(start + 1) == '\\' && At(start + 3) == '\'' && !AtEnd(start + 3)) {
        int code = -1;
        switch (At(start + 2)) {
            case '\\':
                code = 92;
                break;
            case '\'':
                code = kZVNotRigid;
                break;
            case 'n':
                code = 10;
                break;
            case 'r':
                code = 13;
                break;
            case 't':
                code = 9;
                break;
            case '0':
                code = 0;
                break;
            default:
                break;
        }
        if (code >= 0) {
            pos_ = start + 4;
            return Num(code);
        }
    }
    if (!AtEnd(start + 2) && At(start + 1) != '\n' && At(start + 2) == '\'') {
        pos_ = start + 3;
        return Num(static_cast<signed char>(text_[start + 1]));
    }
    ++pos_;
    ZVMLToken t;
    t.kind = ZVMLTokenKind::Unit;
    t.code = ZVMLUnit_Foot;
    return t;
}

// A string literal, or else the inch mark.
ZVMLToken ZVMLScanner::ScanDoubleQuote() {
    std::size_t p = pos_ + 1;
    while (!AtEnd(p) && text_[p] != '"' && text_[p] != '\n') {
        if (text_[p] == '\\') {
            if (AtEnd(p + 1) || text_[p + 1] == '\n') break;
            ++p;
        }
        ++p;
    }
    if (AtEnd(p) || text_[p] != '"') {
        ++pos_;
        ZVMLToken t;
        t.kind = ZVMLTokenKind::Unit;
        t.code = ZVMLUnit_Inch;
        t.text = "\"";  // the mark, not the word: it may be a string left open
        return t;
    }
    const std::string_view body = text_.substr(pos_ + 1, p - pos_ - 1);
    pos_ = p + 1;
    ZVMLToken t;
    t.kind = ZVMLTokenKind::String;
    t.text.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '"') ++i;
        t.text += body[i];
    }
    return t;
}

ZVMLToken ZVMLScanner::ScanOperator() {
    struct Pair {
        char a, b;
        int code;
    };
    static constexpr Pair kPairs[] = {
        {'=', '=', ZVMLOp_Equal},     {'!', '=', ZVMLOp_NotEqual},     {'&', '&', ZVMLOp_And},
        {'|', '|', ZVMLOp_Or},        {'<', '<', ZVMLOp_ShiftLeft},    {'>', '>', ZVMLOp_ShiftRight},
        {'<', '=', ZVMLOp_LessEqual}, {'>', '=', ZVMLOp_GreaterEqual},
    };
    const char c = text_[pos_];
    for (const Pair& pair : kPairs) {
        if (c == pair.a && At(pos_ + 1) == pair.b && !AtEnd(pos_ + 1)) {
            pos_ += 2;
            return Op(pair.code);
        }
    }
    ++pos_;
    return Op(static_cast<unsigned char>(c));
}
