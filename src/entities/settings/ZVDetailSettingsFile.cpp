// The `.dim` detail settings file: one keyword line per setting in six commented groups, written
// with Windows line ends, and read back line by line so that a damaged or foreign line changes
// nothing but itself.
#include "base/ZVNumText.h"
#include "core/ZVMath.h"
#include "entities/settings/ZVDetailSettings.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

constexpr unsigned kFileOpenFailed = 10212;  // %1 the path
constexpr int kResultRefused = 29;
// Lines we write stay far below this; a longer line is no line of ours and is skipped whole,
// so that the tail of an over-long value is never read as a keyword line of its own.
constexpr std::size_t kMaxLine = 4096;

enum class Form { Heading, YesNo, Int, Units, Real, Degrees, TwoReals, Text, Char };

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

bool IsToleranceKeyword(const std::string& keyword) {
    return keyword == "LINEAR_TOL" || keyword == "ANGULAR_TOL";
}

// Splits one line into its keyword and value; false when the line carries nothing.
bool Split(std::string_view line, SplitLine& out) {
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
            if (!IsToleranceKeyword(out.keyword)) return true;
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
    if (!IsToleranceKeyword(out.keyword)) return true;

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

struct ZVDetailSettings::FileKey {
    const char* keyword;
    Form form;
    unsigned text;  // the comment, or the heading line for Form::Heading
    std::uint8_t ZVDetailSettings::*byteField = nullptr;
    TriState ZVDetailSettings::*triField = nullptr;
    double ZVDetailSettings::*realField = nullptr;
    double ZVDetailSettings::*secondField = nullptr;
    std::string ZVDetailSettings::*textField = nullptr;
    char ZVDetailSettings::*charField = nullptr;
    // Integer keywords with an accepted range store the fallback for anything outside it.
    bool ranged = false;
    int low = 0;
    int high = 0;
    int fallback = 0;
};

const ZVDetailSettings::FileKey* ZVDetailSettings::FileKeys(std::size_t& count) {
    using S = ZVDetailSettings;
    auto heading = [](unsigned id) { return FileKey{"", Form::Heading, id}; };
    auto yesNo = [](const char* k, TriState S::*f, unsigned c) {
        FileKey key{k, Form::YesNo, c};
        key.triField = f;
        return key;
    };
    auto integer = [](const char* k, std::uint8_t S::*f, unsigned c) {
        FileKey key{k, Form::Int, c};
        key.byteField = f;
        return key;
    };
    auto ranged = [](const char* k, std::uint8_t S::*f, unsigned c, int low, int high, int fallback) {
        FileKey key{k, Form::Int, c};
        key.byteField = f;
        key.ranged = true;
        key.low = low;
        key.high = high;
        key.fallback = fallback;
        return key;
    };
    auto units = [](const char* k, std::uint8_t S::*f, unsigned c) {
        FileKey key{k, Form::Units, c};
        key.byteField = f;
        return key;
    };
    auto real = [](const char* k, double S::*f, unsigned c) {
        FileKey key{k, Form::Real, c};
        key.realField = f;
        return key;
    };
    auto degrees = [](const char* k, double S::*f, unsigned c) {
        FileKey key{k, Form::Degrees, c};
        key.realField = f;
        return key;
    };
    auto twoReals = [](const char* k, double S::*upper, double S::*lower, unsigned c) {
        FileKey key{k, Form::TwoReals, c};
        key.realField = upper;
        key.secondField = lower;
        return key;
    };
    auto text = [](const char* k, std::string S::*f, unsigned c) {
        FileKey key{k, Form::Text, c};
        key.textField = f;
        return key;
    };
    auto character = [](const char* k, char S::*f, unsigned c) {
        FileKey key{k, Form::Char, c};
        key.charField = f;
        return key;
    };

    // Standard 0 is a valid standard, so the file accepts it: refusing it would turn a saved 0
    // into 1 on the next load.
    static const FileKey keys[] = {
        heading(4700),
        yesNo("ANGULAR_0_REP", &S::angularTolShortZero_, 4741),
        twoReals("ANGULAR_TOL", &S::angularTolUpperValue_, &S::angularTolLowerValue_, 4740),
        integer("ANG_DEC_RND", &S::primaryAngularPrecision_, 4720),
        yesNo("ANG_LEAD_ZERO", &S::primaryAngularLeadZero_, 4721),
        ranged("ANG_MODE", &S::primaryAngularRep_, 4719, 3, 7, 3),
        ranged("ANG_TOL_MODE", &S::angularTolMode_, 4739, 0, 6, 0),
        yesNo("ANG_TRAIL_ZERO", &S::primaryAngularTrailZero_, 4722),
        integer("DEC_RND", &S::primaryLinearPrecision_, 4715),
        text("DIM_LABEL", &S::primaryLabel_, 4711),
        ranged("DIM_MODE", &S::primaryLinearRep_, 4714, 0, 2, 0),
        yesNo("DIM_SHOW_LABEL", &S::primaryLabelDisplay_, 4710),
        units("DIM_UNITS", &S::primaryUnits_, 4708),
        character("FORMATTER", &S::primaryDecimal_, 4712),
        integer("FRACT_RND", &S::primaryLinearRounding_, 4716),
        yesNo("LEAD_ZERO", &S::primaryLinearLeadZero_, 4717),
        yesNo("LINEAR_0_REP", &S::linearTolShortZero_, 4738),
        twoReals("LINEAR_TOL", &S::linearTolUpperValue_, &S::linearTolLowerValue_, 4737),
        ranged("LIN_TOL_MODE", &S::linearTolMode_, 4736, 0, 6, 0),
        real("TOL_SCALE", &S::supSubScale_, 4735),
        yesNo("TRAIL_ZERO", &S::primaryLinearTrailZero_, 4718),
        real("USER_SCALE", &S::primaryConversion_, 4709),
        heading(4701),
        integer("DUAL_DEC_RND", &S::dualPrecision_, 4731),
        yesNo("DUAL_DISP", &S::useDualDimension_, 4723),
        character("DUAL_FORMATTER", &S::dualDecimal_, 4728),
        integer("DUAL_FRACT_RND", &S::dualRounding_, 4732),
        text("DUAL_LABEL", &S::dualLabel_, 4727),
        yesNo("DUAL_LEAD_ZERO", &S::dualLeadZero_, 4733),
        ranged("DUAL_MODE", &S::dualRep_, 4730, 0, 2, 0),
        integer("DUAL_PLACEMENT", &S::dualPlacement_, 4729),
        real("DUAL_SCALE", &S::dualConversion_, 4725),
        yesNo("DUAL_SHOW_LABEL", &S::dualLabelDisplay_, 4726),
        yesNo("DUAL_TRAIL_ZERO", &S::dualTrailZero_, 4734),
        units("DUAL_UNITS", &S::dualUnits_, 4724),
        heading(4702),
        yesNo("ALIGN_TEXT", &S::dimAlignedFlag_, 4772),
        real("ASPECT_RATIO", &S::dimAspect_, 4763),
        yesNo("AUTO_CENTER", &S::dimAutoCenterFlag_, 4773),
        real("DIM_CHAR_HT", &S::dimCharHeight_, 4765),
        yesNo("DIM_FILLED", &S::dimFilledFont_, 4767),
        text("DIM_FONTNAME", &S::dimFontName_, 4762),
        integer("DIM_HORAL", &S::dimHorzAlign_, 4774),
        integer("DIM_JUSTIFY", &S::dimJustification_, 4771),
        yesNo("DIM_MIRROR", &S::dimMirrorFlag_, 4770),
        degrees("DIM_SLANT", &S::dimSlantAngle_, 4766),
        ranged("DIM_STANDARD", &S::standard_, 4713, 0, 5, 1),
        yesNo("DIM_STRIKE", &S::dimStrikethroughFlag_, 4768),
        yesNo("DIM_UNDERLINE", &S::dimUnderlineFlag_, 4769),
        integer("DIM_VERAL", &S::dimVertAlign_, 4775),
        real("LINE_SPACE", &S::dimLineSpacing_, 4764),
        heading(4704),
        degrees("NOTE_ANGLE", &S::noteAngle_, 4781),
        real("NOTE_ASPECT", &S::noteAspect_, 4777),
        real("NOTE_CHAR_HT", &S::noteCharHeight_, 4779),
        yesNo("NOTE_FILLED", &S::noteFilledFontFlag_, 4782),
        text("NOTE_FONTNAME", &S::noteFontName_, 4776),
        integer("NOTE_HORAL", &S::noteHorzAlign_, 4788),
        integer("NOTE_JUSTIFY", &S::noteJustification_, 4786),
        yesNo("NOTE_MIRROR", &S::noteMirrorFlag_, 4785),
        integer("NOTE_PATH", &S::notePath_, 4787),
        degrees("NOTE_SLANT", &S::noteCharSlant_, 4780),
        real("NOTE_SPACE", &S::noteSpacing_, 4778),
        yesNo("NOTE_STRIKE", &S::noteStrikethroughFlag_, 4783),
        yesNo("NOTE_UNDERLINE", &S::noteUnderlineFlag_, 4784),
        integer("NOTE_VERAL", &S::noteVertAlign_, 4789),
        heading(4703),
        integer("ARROW_COLOR", &S::arrowColor_, 4753),
        integer("ARROW_DIRECTION", &S::arrowDirection_, 4749),
        real("ARROW_GAP", &S::arrowGap_, 4752),
        integer("ARROW_PEN", &S::arrowPen_, 4754),
        integer("ARROW_STYLE1", &S::firstArrowStyle_, 4750),
        integer("ARROW_STYLE2", &S::secondArrowStyle_, 4751),
        yesNo("COMPONENTS", &S::useComponentAttributes_, 4742),
        integer("LDRS_STYLE", &S::leaderStyle_, 4755),
        integer("LDR_COLOR", &S::leaderColor_, 4758),
        real("LDR_DIST", &S::leaderGap_, 4756),
        integer("LDR_DIST_TYPE", &S::leaderGapFlag_, 4757),
        integer("LDR_PEN", &S::leaderPen_, 4759),
        integer("WITNESS", &S::witnessStyle_, 4743),
        integer("WITNESS_COLOR", &S::witnessColor_, 4746),
        real("WITNESS_GAP", &S::witnessGap_, 4744),
        integer("WITNESS_PEN", &S::witnessPen_, 4747),
        heading(4705),
        ranged("DIM_MODIFIER", &S::modifier_, 4761, 0, 16, 0),
    };
    count = std::size(keys);
    return keys;
}

int ZVDetailSettings::SaveSettings(const char* path) const {
    if (path == nullptr || *path == '\0') return kResultRefused;
    std::string out;
    std::size_t count = 0;
    const FileKey* keys = FileKeys(count);
    for (std::size_t k = 0; k < count; ++k) {
        const FileKey& key = keys[k];
        if (key.form == Form::Heading) {
            out += HeadingLine(key.text);
            continue;
        }
        std::string value;
        switch (key.form) {
            case Form::YesNo:
                value = this->*key.triField != 0 ? "YES" : "NO";
                break;
            case Form::Int:
                value = zv::FormatInt(this->*key.byteField);
                break;
            case Form::Units:
                value = zv::FormatInt(UnitsToFile(this->*key.byteField));
                break;
            case Form::Real:
                value = zv::FormatGeneral(this->*key.realField);
                break;
            case Form::Degrees:
                value = zv::FormatGeneral(this->*key.realField * 180.0 / std::numbers::pi);
                break;
            case Form::TwoReals:
                value =
                    zv::FormatGeneral(this->*key.realField) + " " + zv::FormatGeneral(this->*key.secondField);
                break;
            case Form::Text:
                value = "\"" + OneLine(this->*key.textField) + "\"";
                break;
            case Form::Char:
                value = std::string("\"") + (this->*key.charField) + "\"";
                break;
            case Form::Heading:
                break;
        }
        out += KeywordField(key.keyword) + value + "\t; " + OneLine(ZVWinApp::LoadString(key.text)) + "\n";
    }

    // The file is a Windows text file: every line ends in a carriage return and a line feed.
    std::string crlf;
    crlf.reserve(out.size() + out.size() / 16);
    for (char c : out) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ZVStdioFile file;
    if (!file.Open(path).ok()) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kFileOpenFailed, {path});
        return kResultRefused;
    }
    const bool written = file.WriteString(crlf);
    file.Close();
    if (!written) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kFileOpenFailed, {path});
        return kResultRefused;
    }
    return 0;
}

int ZVDetailSettings::LoadSettings(const char* path) {
    if (path == nullptr) return kResultRefused;
    std::FILE* file = path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kFileOpenFailed, {path});
        return kResultRefused;
    }
    // Lines apply to a scratch copy, which replaces this record only when the whole file was read.
    ZVDetailSettings scratch(*this);
    std::string line;
    bool overLong = false;
    auto finishLine = [&] {
        SplitLine split;
        if (!overLong && Split(line, split))
            scratch.ApplyFileLine(split.keyword, split.value, split.hasSecond, split.second);
        line.clear();
        overLong = false;
    };
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n') {
            finishLine();
        } else if (line.size() < kMaxLine) {
            line += static_cast<char>(c);
        } else {
            overLong = true;
        }
    }
    finishLine();
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kFileOpenFailed, {path});
        return kResultRefused;
    }
    SwapFields(scratch);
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

    std::size_t count = 0;
    const FileKey* keys = FileKeys(count);
    for (std::size_t k = 0; k < count; ++k) {
        const FileKey& key = keys[k];
        if (key.form == Form::Heading || keyword != key.keyword) continue;
        switch (key.form) {
            case Form::YesNo:
                this->*key.triField = yes() ? TriYes : TriNo;
                break;
            case Form::Int: {
                int v = ReadInt(value);
                if (key.ranged && (v < key.low || v > key.high)) v = key.fallback;
                this->*key.byteField = lowByte(v);
                break;
            }
            case Form::Units:
                this->*key.byteField = UnitsFromFile(ReadInt(value));
                break;
            // A number too large for a double names no setting's value: the line is skipped.
            case Form::Real: {
                const double v = ReadNumber(value);
                if (std::isfinite(v)) this->*key.realField = MarkerAware(v);
                break;
            }
            case Form::Degrees: {
                const double v = ReadNumber(value);
                if (std::isfinite(v)) this->*key.realField = ZVMath::Normalize(v * std::numbers::pi / 180.0);
                break;
            }
            case Form::TwoReals: {
                const double upper = ReadNumber(value);
                const double lower = hasSecond ? ReadNumber(second) : 0.0;
                if (!std::isfinite(upper) || !std::isfinite(lower)) break;
                this->*key.realField = MarkerAware(upper);
                if (hasSecond) this->*key.secondField = MarkerAware(lower);
                break;
            }
            case Form::Text:
                this->*key.textField = value;
                break;
            case Form::Char:
                this->*key.charField = value.empty() ? '\0' : value.front();
                break;
            case Form::Heading:
                break;
        }
        return;
    }
}
