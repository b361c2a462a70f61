/*
 * Turns the text of a user pattern file into hatch patterns and keeps the hatch dialog's state
 * apart from any window. ReadFile loads the file under a size limit, Parse cuts the text into
 * lines, and ParseLine either fills a pattern or refuses the line, so a bad line drops out without
 * a message. The model lists these patterns behind the built-in ones in one zero-based range of
 * entries. ForCommand seeds a model from a stored choice, and Apply writes the fields and the
 * resulting hatch back.
 */
#include "dialog/detailing/sections/ZVHatchPatterns.h"

#include "core/ZVMath.h"
#include "services/ZVWinApp.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

// The carriage return counts as a blank because Parse splits at '\n' alone: in a file with CRLF
// line ends it would otherwise be read as one more code, a no-line one.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Moves `at` past blanks; false at the end of the line.
bool SkipBlanks(std::string_view line, std::size_t& at) {
    while (at < line.size() && Blank(line[at])) ++at;
    return at < line.size();
}

// The run of non-blank characters at `at`, which moves past it.
std::string_view Word(std::string_view line, std::size_t& at) {
    const std::size_t from = at;
    while (at < line.size() && !Blank(line[at])) ++at;
    return line.substr(from, at - from);
}

// The number at the start of `text`, characters after it ignored; false when none starts there or
// it is not finite.
bool LeadingNumber(std::string_view text, double& value) {
    // std::from_chars takes no leading '+', so it is dropped first: "+45" and "45deg" both give
    // 45. The finite check is needed because from_chars also accepts "inf" and "nan".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() && std::isfinite(value);
}

}  // namespace

namespace ZVHatchPatterns {

bool ParseLine(std::string_view line, ZVHatchFilePattern& out) {
    std::size_t at = 0;
    if (!SkipBlanks(line, at)) return false;
    const std::string_view name = Word(line, at);
    if (!SkipBlanks(line, at)) return false;
    // The flag is a single character, not a word, so the angle may follow it directly: "X 145 12"
    // gives flag '1', angle 45 and the codes 1 and 2.
    const bool paired = line[at++] != '0';
    if (!SkipBlanks(line, at)) return false;
    double angle = 0.0;
    if (!LeadingNumber(Word(line, at), angle)) return false;
    ZVHatch::Types codes;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (Blank(c)) continue;
        codes.push_back(c >= '1' && c <= '4' ? static_cast<std::uint8_t>(c - '0') : std::uint8_t{ZVHatch::kNoLine});
    }
    // With the flag on, "12x34" gives five codes (1, 2, kNoLine, 3, 4) and loses the 4. A paired
    // line with a single code is left with none and is refused.
    if (paired && codes.size() % 2 != 0) codes.pop_back();
    if (codes.empty()) return false;
    // `out` is written only once the whole line has passed, so a refused line leaves it untouched.
    out.name.assign(name);
    out.paired = paired;
    out.angle = angle;
    out.codes = std::move(codes);
    return true;
}

std::vector<ZVHatchFilePattern> Parse(std::string_view text) {
    std::vector<ZVHatchFilePattern> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        ZVHatchFilePattern p;
        if (ParseLine(line, p)) out.push_back(std::move(p));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::vector<ZVHatchFilePattern> ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileSize) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // Read no more than the limit allows, in case the file grew since it was measured.
    std::string text(static_cast<std::size_t>(kMaxFileSize) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // Getting the buffer's one extra byte proves the file is over the limit. A shorter file ends
    // the read with the eof and fail bits, not the bad bit, so it passes.
    if (got > kMaxFileSize || in.bad()) return {};
    text.resize(got);
    return Parse(text);
}

std::filesystem::path LanguageFile() {
    const std::string folder = ZVWinApp::GetCurrentLanguageDir();
    if (folder.empty()) return {};
    return std::filesystem::path(folder) / kFileName;
}

}  // namespace ZVHatchPatterns

ZVHatchDialogModel::ZVHatchDialogModel(std::vector<ZVHatchFilePattern> filePatterns)
    : file_(std::move(filePatterns)) {}

std::string ZVHatchDialogModel::Label(int entry) const {
    // Entries count from 0 but built-in pattern numbers from 1: entry 0 is pattern 1, entry 17 is
    // pattern 18, and entry 18 is the first file pattern.
    if (entry >= 0 && entry < kBuiltIn) return ZVHatch::BuiltInPatternName(static_cast<unsigned char>(entry + 1));
    if (entry >= kBuiltIn && entry < Count()) return file_[static_cast<std::size_t>(entry - kBuiltIn)].name;
    return {};
}

bool ZVHatchDialogModel::Pattern(int entry, ZVHatch::Types& types, bool& paired) const {
    if (entry >= 0 && entry < kBuiltIn)
        return ZVHatch::GetHatchDefinition(static_cast<unsigned char>(entry + 1), types, paired);
    if (entry < kBuiltIn || entry >= Count()) return false;
    const ZVHatchFilePattern& p = file_[static_cast<std::size_t>(entry - kBuiltIn)];
    types = p.codes;
    paired = p.paired;
    return true;
}

void ZVHatchDialogModel::SetEntry(int entry) {
    entry_ = entry >= 0 && entry < Count() ? entry : kNoEntry;
}

bool ZVHatchDialogModel::SetAngle(double degrees) {
    if (!std::isfinite(degrees) || std::abs(degrees) > kMaxAngle) return false;
    angle = degrees;
    return true;
}

bool ZVHatchDialogModel::SetSpacing(double value) {
    if (!std::isfinite(value) || !(value > 0.0) || value > kMaxSpacing) return false;
    spacing = value;
    return true;
}

void ZVHatchDialogModel::Choose(int entry) {
    SetEntry(entry);
    if (entry_ == kNoEntry) return;
    if (entry_ < kBuiltIn)
        angle = entry_ == 14 || entry_ == 17 ? kLevelAngle : kSlantAngle;
    else
        angle = file_[static_cast<std::size_t>(entry_ - kBuiltIn)].angle;
}

int ZVHatchDialogModel::GetHatch(ZVHatchChoice& out) const {
    if (entry_ < 0 || entry_ >= Count()) return 29;
    out.types.clear();
    out.name.clear();
    out.radians = ZVMath::Normalize(angle * ZVMath::PI / 180.0);
    out.spacing = spacing;
    out.doubleHatch = false;
    if (entry_ < kBuiltIn) out.name = Label(entry_);
    const auto number = static_cast<unsigned char>(entry_ + 1);
    if (entry_ < kBuiltIn && ZVHatch::GetHatchDefinition(number, out.types, out.doubleHatch)) {
        out.pattern = number;
        return 0;
    }
    // A file pattern has no number: it goes out as pattern 0 with an empty name, and its codes
    // alone describe it.
    const ZVHatchFilePattern& p = file_[static_cast<std::size_t>(entry_ - kBuiltIn)];
    out.pattern = 0;
    out.types = p.codes;
    out.doubleHatch = p.paired;
    return 0;
}

ZVHatchDialogModel ZVHatchDialogModel::ForCommand(const ZVHatchChoice& choice,
                                                  std::vector<ZVHatchFilePattern> file) {
    ZVHatchDialogModel model(std::move(file));
    model.SetEntry(choice.entry);
    // With three file patterns the entries run from 0 to 20, so a stored 25 selects none and then
    // falls back to 0.
    if (model.Entry() == kNoEntry) model.SetEntry(0);
    model.angle = choice.angle;
    model.spacing = choice.spacing;
    model.pickBorder = choice.pickBorder;
    return model;
}

int ZVHatchDialogModel::Apply(ZVHatchChoice& choice) const {
    // The fields are stored even when GetHatch returns 29.
    choice.entry = entry_;
    choice.angle = angle;
    choice.spacing = spacing;
    choice.pickBorder = pickBorder;
    return GetHatch(choice);
}
