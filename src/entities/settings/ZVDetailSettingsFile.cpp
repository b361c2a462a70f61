// The `.dim` detail settings file: one keyword line per setting in six commented groups, written
// with Windows line ends, and read back line by line so that a damaged or foreign line changes
// nothing but itself.
#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/settings/ZVDetailSettings.h"
#include "entities/settings/detail/ZVDetailSettingsFields.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRegularFile.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>
#include <type_traits>

namespace {

constexpr unsigned kFileOpenFailed = 10212;  // %1 the path
constexpr int kResultRefused = kZVInvalid;
// Lines we write stay far below this; a longer line is no line of ours and is skipped whole,
// so that the tail of an over-long value is never read as a keyword line of its own.
constexpr std::size_t kMaxLine = 4096;

// How a line's value is written and read.
enum class Kind { YesNo, Int, Units, Real, Degrees, TwoReals, Text, Char };

// The heading line of each group, by ZVDimFileLine::Group.
constexpr unsigned kHeadings[] = {4700, 4701, 4702, 4704, 4703, 4705};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A line break inside a written value or comment would start a line of its own.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// The language text of a heading as a whole comment line: it must open with ';' and end the line,
// or the reader would take it for a keyword or join it to the group's first line.
std::string HeadingLine(unsigned id) {
    std::string text = ZVWinApp::LoadString(id);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size() || text[start] != ';') text = "; " + text;
    return OneLine(text) + "\n";
}

// The C library's reading of a decimal number: leading blanks skipped, the longest prefix that is
// a number, 0 when there is none. Never depends on the process locale. Overflow gives an
// infinity and underflow 0, as the C library does.
double ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first == last || *first == '+' || *first == '-') return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::invalid_argument) return 0.0;
    if (ec == std::errc::result_out_of_range) {
        const std::string_view digits(first, static_cast<std::size_t>(end - first));
        const bool underflow =
            digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
        value = underflow ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// A number truncated toward zero. One that fits no int (or is not finite) counts as the lowest
// int, whose low byte is 0 and which fails every range check, as older readers treated it.
int ReadInt(std::string_view text) {
    const double v = std::trunc(ReadNumber(text));
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

// "%g" keeps six digits, so a marker written out reads back a little off; bring it home, or a
// saved collected record (or the default unit scale, which is the not-set marker) would come back
// as a tiny or huge plain value.
double MarkerAware(double v) {
    constexpr double kSlack = 1e-5;
    if (v > 0.0 && v <= ZVDetailSettings::kRealNotSet * (1.0 + kSlack)) return ZVDetailSettings::kRealNotSet;
    if (v >= ZVDetailSettings::kRealMixed / (1.0 + kSlack) && std::isfinite(v))
        return ZVDetailSettings::kRealMixed;
    return v;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string KeywordField(const char* keyword) {
    std::string field = keyword;
    if (field.size() < 14) field.append(14 - field.size(), ' ');
    return field + " \t";
}

// The file's units code: 0 for the user scale, else the units value plus 1.
int UnitsToFile(std::uint8_t units) {
    return units == 9 ? 0 : units + 1;
}
std::uint8_t UnitsFromFile(int code) {
    return code >= 1 && code <= 6 ? static_cast<std::uint8_t>(code - 1) : 9;
}

struct SplitLine {
    std::string keyword;
    std::string value;
    bool hasSecond = false;  // a tolerance line with a second number
    std::string second;
};

// Splits one line into its keyword and value; false when the line carries nothing. A keyword
// for which `twoNumbers` is true (a tolerance) may carry a second number.
template <class TwoNumbers>
bool Split(std::string_view line, SplitLine& out, TwoNumbers&& twoNumbers) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == ';') return false;
    const std::size_t keyStart = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    out.keyword = Upper(line.substr(keyStart, i - keyStart));
    while (i < line.size() && IsBlank(line[i])) ++i;

    const bool quoted = i < line.size() && line[i] == '"';
    if (quoted) ++i;
    const std::size_t valueStart = i;
    // A quoted value reads whole, blanks and semicolons included, up to its closing quote.
    if (quoted) {
        const std::size_t close = line.find('"', valueStart);
        if (close != std::string_view::npos) {
            out.value = std::string(line.substr(valueStart, close - valueStart));
            i = close + 1;
            if (!twoNumbers(out.keyword)) return true;
            // A quoted tolerance holds both numbers itself.
            const std::string_view inner(out.value);
            std::size_t j = 0;
            while (j < inner.size() && IsBlank(inner[j])) ++j;
            while (j < inner.size() && !IsBlank(inner[j])) ++j;
            const std::size_t firstEnd = j;
            while (j < inner.size() && IsBlank(inner[j])) ++j;
            if (j < inner.size()) {
                out.hasSecond = true;
                out.second = std::string(inner.substr(j));
                out.value = std::string(inner.substr(0, firstEnd));
            }
            return true;
        }
    }
    while (i < line.size() && line[i] != '"' && line[i] != ';' && !IsBlank(line[i])) ++i;
    out.value = std::string(line.substr(valueStart, i - valueStart));
    if (!twoNumbers(out.keyword)) return true;

    // Two tolerance numbers stand apart by blanks; a ';' or the line's end after the first
    // leaves a single number, which sets only the upper tolerance.
    if (i < line.size() && line[i] == '"') ++i;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == ';') return true;
    const std::size_t secondStart = i;
    while (i < line.size() && line[i] != '"' && line[i] != ';' && !IsBlank(line[i])) ++i;
    out.hasSecond = true;
    out.second = std::string(line.substr(secondStart, i - secondStart));
    return true;
}

}  // namespace

// One line of the file, from a row of the table: the setting it holds (by its type), how.
struct ZVDetailSettings::Fields::FileKey {
    const char* keyword;
    ZVDimFileLine::Group group;
    unsigned comment;
    Kind kind;
    std::uint8_t S::*byteField = nullptr;
    TriState S::*triField = nullptr;
    double S::*realField = nullptr;
    double S::*secondField = nullptr;
    std::string S::*textField = nullptr;
    char S::*charField = nullptr;
    bool ranged = false;
    int low = 0;
    int high = 0;
    int fallback = 0;
};

// A row of a type the file cannot hold must not name a keyword.
constexpr bool ZVDetailSettings::Fields::FileHoldsItsKeys() {
    bool holds = true;
    ZVArchiveFields::ForEach(kTable, [&](const auto& row) {
        using T = std::remove_cvref_t<decltype(std::declval<S&>().*row.member)>;
        if constexpr (std::is_same_v<T, zv_string>) holds = holds && row.line.keyword == nullptr;
    });
    return holds;
}
const std::vector<ZVDetailSettings::Fields::FileKey>& ZVDetailSettings::Fields::FileKeys() {
    static_assert(FileHoldsItsKeys());
    static const std::vector<FileKey> keys = [] {
        std::vector<FileKey> out;
        ZVArchiveFields::ForEach(kTable, [&](const auto& row) {
            const ZVDimFileLine& line = row.line;
            if (line.keyword == nullptr) return;
            using T = std::remove_cvref_t<decltype(std::declval<S&>().*row.member)>;
            FileKey key{line.keyword, line.group, line.comment, Kind::Int};
            key.ranged = line.low <= line.high;
            key.low = line.low;
            key.high = line.high;
            key.fallback = line.fallback;
            if constexpr (std::is_same_v<T, std::uint8_t>) {
                key.kind = line.form == ZVDimFileLine::Form::Units ? Kind::Units : Kind::Int;
                key.byteField = row.member;
            } else if constexpr (std::is_same_v<T, TriState>) {
                key.kind = Kind::YesNo;
                key.triField = row.member;
            } else if constexpr (std::is_same_v<T, double>) {
                key.kind = line.lower != nullptr                       ? Kind::TwoReals
                           : line.form == ZVDimFileLine::Form::Degrees ? Kind::Degrees
                                                                       : Kind::Real;
                key.realField = row.member;
                key.secondField = line.lower;
            } else if constexpr (std::is_same_v<T, std::string>) {
                key.kind = Kind::Text;
                key.textField = row.member;
            } else if constexpr (std::is_same_v<T, char>) {
                key.kind = Kind::Char;
                key.charField = row.member;
            } else {
                return;  // symbol strings: never in the file (checked below)
            }
            out.push_back(key);
        });
        std::stable_sort(out.begin(), out.end(), [](const FileKey& a, const FileKey& b) {
            return a.group != b.group ? a.group < b.group
                                      : std::string_view(a.keyword) < std::string_view(b.keyword);
        });
        return out;
    }();
    return keys;
}

int ZVDetailSettings::SaveSettings(const char* path) const {
    if (path == nullptr || *path == '\0') return kResultRefused;
    std::string out;
    int group = -1;
    for (const Fields::FileKey& key : Fields::FileKeys()) {
        if (key.group != group) {
            group = key.group;
            out += HeadingLine(kHeadings[group]);
        }
        std::string value;
        switch (key.kind) {
            case Kind::YesNo:
                value = this->*key.triField != 0 ? "YES" : "NO";
                break;
            case Kind::Int:
                value = zv::FormatInt(this->*key.byteField);
                break;
            case Kind::Units:
                value = zv::FormatInt(UnitsToFile(this->*key.byteField));
                break;
            case Kind::Real:
                value = zv::FormatGeneral(this->*key.realField);
                break;
            case Kind::Degrees:
                value = zv::FormatGeneral(this->*key.realField * 180.0 / std::numbers::pi);
                break;
            case Kind::TwoReals:
                value =
                    zv::FormatGeneral(this->*key.realField) + " " + zv::FormatGeneral(this->*key.secondField);
                break;
            case Kind::Text:
                value = "\"" + OneLine(this->*key.textField) + "\"";
                break;
            case Kind::Char:
                value = std::string("\"") + (this->*key.charField) + "\"";
                break;
        }
        out += KeywordField(key.keyword) + value + "\t; " + OneLine(ZVWinApp::LoadString(key.comment)) + "\n";
    }

    // The file is a Windows text file: every line ends in a carriage return and a line feed.
    std::string crlf;
    crlf.reserve(out.size() + out.size() / 16);
    for (char c : out) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ZVStdioFile file;
    ZVStatus saved = file.Open(path);
    if (saved.ok()) {
        (void)file.WriteString(crlf);
        saved = file.Close();
    }
    if (!saved.ok()) {
        ZVWinApp::DoMessageBox(saved.error().message, ZVMB::OK | ZVMB::IconWarning);
        return kResultRefused;
    }
    return 0;
}

int ZVDetailSettings::LoadSettings(const char* path) {
    if (path == nullptr) return kResultRefused;
    // Only a regular file of a plausible size is read: a FIFO or a device under the name would
    // block the program or feed it without end.
    auto text = ZVRegularFile::ReadAll(path, kMaxDimFileBytes);
    if (!text.ok()) {
        ZVWinApp::DoMessageBox(ZVWinApp::FormatString(kFileOpenFailed, {path}) + " (" + text.error().message + ")",
                               ZVMB::OK | ZVMB::IconWarning);
        return kResultRefused;
    }
    // Lines apply to a scratch copy, which replaces this record only when the whole file was read.
    ZVDetailSettings scratch(*this);
    auto twoNumbers = [](const std::string& keyword) {
        const std::vector<Fields::FileKey>& keys = Fields::FileKeys();
        return std::any_of(keys.begin(), keys.end(), [&](const Fields::FileKey& key) {
            return key.kind == Kind::TwoReals && keyword == key.keyword;
        });
    };
    std::string line;
    bool overLong = false;
    auto finishLine = [&] {
        SplitLine split;
        if (!overLong && Split(line, split, twoNumbers))
            scratch.ApplyFileLine(split.keyword, split.value, split.hasSecond, split.second);
        line.clear();
        overLong = false;
    };
    for (const char c : *text) {
        if (c == '\n') {
            finishLine();
        } else if (line.size() < kMaxLine) {
            line += c;
        } else {
            overLong = true;
        }
    }
    finishLine();
    swap(*this, scratch);
    return 0;
}

void ZVDetailSettings::ApplyFileLine(const std::string& keyword, const std::string& value, bool hasSecond,
                                     const std::string& second) {
    auto yes = [&] { return Upper(value) == "YES"; };
    auto lowByte = [&](int v) { return static_cast<std::uint8_t>(static_cast<unsigned>(v) & 0xFFu); };

    // Keywords of older files.
    if (keyword == "ANG_UNITS") {
        angularUnits_ = 6;
        return;
    }
    if (keyword == "ARROWS") {
        firstArrowStyle_ = secondArrowStyle_ = lowByte(ReadInt(value));
        return;
    }
    if (keyword == "ARROWS_OUT") {
        arrowDirection_ = yes() ? 1 : 0;
        return;
    }
    if (keyword == "ARROWHEAD") {
        firstArrowStyle_ = lowByte(ReadInt(value));
        return;
    }
    if (keyword == "UNDERLINE") {
        noteUnderlineFlag_ = yes() ? TriYes : TriNo;
        return;
    }

    for (const Fields::FileKey& key : Fields::FileKeys()) {
        if (keyword != key.keyword) continue;
        switch (key.kind) {
            case Kind::YesNo:
                this->*key.triField = yes() ? TriYes : TriNo;
                break;
            case Kind::Int: {
                int v = ReadInt(value);
                if (key.ranged && (v < key.low || v > key.high)) v = key.fallback;
                this->*key.byteField = lowByte(v);
                break;
            }
            case Kind::Units:
                this->*key.byteField = UnitsFromFile(ReadInt(value));
                break;
            // A number too large for a double, or for any drawing (a character height of 1e300),
            // names no setting's value: the line is skipped.
            case Kind::Real: {
                const double v = ReadNumber(value);
                if (std::isfinite(v) && UsableReal(MarkerAware(v))) this->*key.realField = MarkerAware(v);
                break;
            }
            case Kind::Degrees: {
                const double v = ReadNumber(value);
                if (std::isfinite(v)) this->*key.realField = ZVMath::Normalize(v * std::numbers::pi / 180.0);
                break;
            }
            case Kind::TwoReals: {
                const double upper = ReadNumber(value);
                const double lower = hasSecond ? ReadNumber(second) : 0.0;
                if (!std::isfinite(upper) || !std::isfinite(lower)) break;
                if (!UsableReal(MarkerAware(upper)) || !UsableReal(MarkerAware(lower))) break;
                this->*key.realField = MarkerAware(upper);
                if (hasSecond) this->*key.secondField = MarkerAware(lower);
                break;
            }
            case Kind::Text:
                this->*key.textField = value;
                break;
            case Kind::Char:
                this->*key.charField = value.empty() ? '\0' : value.front();
                break;
        }
        return;
    }
}
