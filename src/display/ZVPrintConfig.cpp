/*
 * Keeps a print configuration in two stores, named settings sections and binary files, and checks
 * what comes back from either. The field tables drive the settings side and the range checks,
 * while Serialize alone fixes the file layout in both directions. Settings are forgiving: a bad
 * number falls back to its default by itself. Files are all or nothing: Load passes the bytes to
 * Read, which fills a copy through Serialize, asks Problem about it and only then replaces the
 * object. LoadFromFile and SaveToFile add a message box on failure.
 */
#include "display/ZVPrintConfig.h"

#include "platform/storage/ZVArchive.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>

namespace {

// A ".zpc" is a few kilobytes; anything near this is not one.
constexpr std::uint64_t kMaxFileBytes = 64u << 20;

// As an upper limit this means unbounded; infinity itself is still refused by the isfinite test in
// InRange.
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row describes an integer setting for loading, saving and checking. The limits lo and hi are
// both allowed values.
struct IntField {
    const char* name;
    std::int32_t ZVPrintConfig::*member;
    std::int32_t def, lo, hi;
};

// As IntField, for doubles. With positive set, the lower limit is excluded, so a size of 0 is
// refused where it would make no sense as a scale or divisor.
struct DoubleField {
    const char* name;
    double ZVPrintConfig::*member;
    double def, lo, hi;
    bool positive;  // lo itself is refused
};

struct BoolField {
    const char* name;
    bool ZVPrintConfig::*member;
    bool def;
};

// The full range of the type, for a field where every value is acceptable.
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The name is both the key in the settings section and the word shown by Problem. Renaming one
// would orphan values already stored under it, but leaves files untouched, since Serialize writes
// no names.
const IntField kInts[] = {
    {"Region", &ZVPrintConfig::Region, 0, 0, 1},
    {"Scale", &ZVPrintConfig::Scale, 0, 0, 1},
    {"Anchor", &ZVPrintConfig::Anchor, 4, 0, 8},
    {"SpacingUnits", &ZVPrintConfig::SpacingUnits, 0, 0, 1},
    {"Orientation", &ZVPrintConfig::Orientation, 1, 0, 2},
    {"ColorOption", &ZVPrintConfig::ColorOption, 0, 0, 3},
    {"WidthOption", &ZVPrintConfig::WidthOption, 0, 0, 2},
    {"DashOption", &ZVPrintConfig::DashOption, 0, 0, 2},
    {"StampSize", &ZVPrintConfig::StampSize, 12, 1, 1000},
    {"StampFlags", &ZVPrintConfig::StampFlags, 0, kIntMin, kIntMax},
};

// Row order matters only for which fault Problem names first; the order in a file is set by
// Serialize.
const DoubleField kDoubles[] = {
    {"SizeX", &ZVPrintConfig::SizeX, 0.0, 0.0, kInf, false},
    {"SizeY", &ZVPrintConfig::SizeY, 0.0, 0.0, kInf, false},
    {"OffsetX", &ZVPrintConfig::OffsetX, 0.0, 0.0, kInf, false},
    {"OffsetY", &ZVPrintConfig::OffsetY, 0.0, 0.0, kInf, false},
    {"Keyin", &ZVPrintConfig::Keyin, 1.0, 0.0, kInf, true},
    {"DashLarge", &ZVPrintConfig::DashLarge, 0.0625, 0.0, kInf, false},
    {"DashSpace", &ZVPrintConfig::DashSpace, 0.0625, 0.0, kInf, false},
    {"CenterLarge", &ZVPrintConfig::CenterLarge, 0.375, 0.0, kInf, false},
    {"CenterSmall", &ZVPrintConfig::CenterSmall, 0.0625, 0.0, kInf, false},
    {"CenterSpace", &ZVPrintConfig::CenterSpace, 0.0625, 0.0, kInf, false},
    {"PhantomLarge", &ZVPrintConfig::PhantomLarge, 0.375, 0.0, kInf, false},
    {"PhantomSmall", &ZVPrintConfig::PhantomSmall, 0.0625, 0.0, kInf, false},
    {"PhantomSpace", &ZVPrintConfig::PhantomSpace, 0.0625, 0.0, kInf, false},
    {"StampLROffset", &ZVPrintConfig::StampLROffset, 0.0, 0.0, 100.0, false},
    {"StampTBOffset", &ZVPrintConfig::StampTBOffset, 0.0, 0.0, 100.0, false},
    {"GeometryX", &ZVPrintConfig::GeometryX, 1.0, 0.0, kInf, true},
    {"GeometryY", &ZVPrintConfig::GeometryY, 1.0, 0.0, kInf, true},
    {"PrintedPX", &ZVPrintConfig::PrintedPX, 1.0, 0.0, kInf, true},
    {"PrintedPY", &ZVPrintConfig::PrintedPY, 1.0, 0.0, kInf, true},
    {"PrintedLX", &ZVPrintConfig::PrintedLX, 1.0, 0.0, kInf, true},
    {"PrintedLY", &ZVPrintConfig::PrintedLY, 1.0, 0.0, kInf, true},
};

const BoolField kBools[] = {
    {"StampEnabled", &ZVPrintConfig::StampEnabled, false},
    {"ExtractHLR", &ZVPrintConfig::ExtractHLR, false},
    {"FastPrint", &ZVPrintConfig::FastPrint, true},
};

// For Anchor, with limits 0 and 8, both 0 and 8 pass and 9 fails.
bool InRange(const IntField& f, std::int32_t v) {
    return v >= f.lo && v <= f.hi;
}

// The finite test comes first because infinity would otherwise pass v <= hi when hi is kInf. Keyin
// 0 fails through the positive flag, while SizeX 0 passes.
bool InRange(const DoubleField& f, double v) {
    return std::isfinite(v) && v >= f.lo && v <= f.hi && !(f.positive && v == f.lo);
}

// Widths and dash factors: finite and not negative.
bool SoundTable(std::span<const double> table) {
    return std::all_of(table.begin(), table.end(), [](double v) { return std::isfinite(v) && v >= 0.0; });
}

// Short form for messages: 0.0625 stays "0.0625" and a value that is not finite is still printed
// as text.
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Blocks of the settings: each value little-endian, as in the file.
template <std::size_t N>
std::vector<unsigned char> Block(const std::array<std::uint32_t, N>& table) {
    std::vector<unsigned char> out;
    out.reserve(N * 4);
    // Shifting instead of copying memory makes the bytes the same on any machine: 0x0060A0 becomes
    // A0 60 00 00.
    for (std::uint32_t v : table)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return out;
}

// The double goes through its 64-bit pattern, so a width comes back bit for bit rather than
// rounded by a text form.
template <std::size_t N>
std::vector<unsigned char> Block(const std::array<double, N>& table) {
    std::vector<unsigned char> out;
    out.reserve(N * 8);
    for (double d : table) {
        const auto v = std::bit_cast<std::uint64_t>(d);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    return out;
}

// Undoes Block by starting at the highest byte: A0 60 00 00 builds up 0, 0, 0x60 and then 0x60A0.
std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The table from its block, when the block is there and of the table's exact size.
template <std::size_t N>
bool FromBlock(const CKey& key, const char* name, std::array<std::uint32_t, N>& table) {
    std::vector<unsigned char> bytes;
    // A block of another size, perhaps from a table of a different length, is refused whole rather
    // than read in part.
    if (ZVWinApp::GetSetting(key, name, bytes) == 0 || bytes.size() != N * 4) return false;
    for (std::size_t i = 0; i < N; ++i)
        table[i] = static_cast<std::uint32_t>(LittleEndian(bytes.data() + 4 * i, 4));
    return true;
}

// The same for widths and dash factors, which must also be sound to be taken.
template <std::size_t N>
bool FromBlock(const CKey& key, const char* name, std::array<double, N>& table) {
    std::vector<unsigned char> bytes;
    if (ZVWinApp::GetSetting(key, name, bytes) == 0 || bytes.size() != N * 8) return false;
    // Decoded into a local array first, so one unsound value leaves the caller's table as it was.
    std::array<double, N> read{};
    for (std::size_t i = 0; i < N; ++i)
        read[i] = std::bit_cast<double>(LittleEndian(bytes.data() + 8 * i, 8));
    if (!SoundTable(read)) return false;
    table = read;
    return true;
}

// A name that can key a settings section: not empty, no separators, no control characters.
bool UsableName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and would
        // count as control characters, which would refuse accented names.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '\\' || c == '/';
    });
}

// This and the helpers below work in both directions, so Serialize can name each field once. On
// reading, the target changes only if the archive has not failed. Any byte other than 0 reads as
// true.
void ExchangeBool(ZVArchive& ar, bool& v) {
    if (ar.IsStoring()) {
        ar.WriteByte(v ? 1 : 0);
    } else {
        const std::uint8_t b = ar.ReadByte();
        if (!ar.Failed()) v = b != 0;
    }
}

void ExchangeInt(ZVArchive& ar, std::int32_t& v) {
    if (ar.IsStoring()) {
        ar.WriteInt(v);
    } else {
        const std::int32_t read = ar.ReadInt();
        if (!ar.Failed()) v = read;
    }
}

// Colours travel as unsigned 32-bit words, unlike the signed integers of ExchangeInt.
void ExchangeColor(ZVArchive& ar, std::uint32_t& v) {
    if (ar.IsStoring()) {
        ar.WriteDWord(v);
    } else {
        const std::uint32_t read = ar.ReadDWord();
        if (!ar.Failed()) v = read;
    }
}

void ExchangeDouble(ZVArchive& ar, double& v) {
    if (ar.IsStoring()) {
        ar.WriteDouble(v);
    } else {
        const double read = ar.ReadDouble();
        if (!ar.Failed()) v = read;
    }
}

// The text is moved into place only after the check, so a failed read cannot leave a partial
// string in the field.
void ExchangeString(ZVArchive& ar, std::string& v) {
    if (ar.IsStoring()) {
        ar.WriteString(v);
    } else {
        std::string read = ar.ReadString();
        if (!ar.Failed()) v = std::move(read);
    }
}

}  // namespace

// Uses the same two resets that LoadFromRegistry falls back on, so a new object and a load without
// stored colours agree.
ZVPrintConfig::ZVPrintConfig() {
    ResetPenNumbers();
    ResetColorNumbers();
}

// Colours hold red in the lowest byte: 0x0000FF is red and 0x0060A0 is brown, with red A0 and
// green 60.
void ZVPrintConfig::ResetPenNumbers() {
    // Black, green, red, brown, yellow, cyan, magenta, blue.
    PenNumbers = {0x000000, 0x00FF00, 0x0000FF, 0x0060A0, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFF0000};
}

void ZVPrintConfig::ResetColorNumbers() {
    static constexpr std::uint32_t kFirst[16] = {0x00FF00, 0x0000FF, 0x0060A0, 0x00FFFF, 0xFFFF00, 0xFF00FF,
                                                 0x606060, 0xFF0000, 0xFFA0A0, 0xA0FFA0, 0xFFFFA0, 0xA0A0FF,
                                                 0xFFA0FF, 0xA0A0A0, 0xC0C0C0, 0x000000};
    for (int i = 0; i < 16; ++i) ColorNumbers[i] = kFirst[i];
    // Greys from 0x404040 in steps of 4; the last entry repeats the one before it.
    for (std::uint32_t i = 16; i < 63; ++i) ColorNumbers[i] = (4 * i) * 0x010101u;
    // The loop ends at 62, where 4 * 62 = 248 gives 0xF8F8F8; this entry is that same grey.
    // Multiplying by 0x010101 copies one byte into all three channels, which works because the
    // byte stays below 256.
    ColorNumbers[63] = ColorNumbers[62];
}

// Each value is judged alone, so one bad entry costs only that field. A name that cannot be a
// section leaves the object as it was.
void ZVPrintConfig::LoadFromRegistry(const std::string& name) {
    if (!UsableName(name)) return;
    const CKey key = ZVWinApp::GetSettingSectionKey(kSectionPrefix + name, false);
    for (const IntField& f : kInts) {
        const std::int32_t v = ZVWinApp::GetSetting(key, f.name, static_cast<int>(f.def));
        // Replaced by the default, not clamped: a stored Anchor of 9 becomes 4, not 8.
        this->*f.member = InRange(f, v) ? v : f.def;
    }
    // Kept out of kInts because the member is unsigned; the casts here and in SaveToRegistry carry
    // its 32 bits through a signed setting.
    StampColor = static_cast<std::uint32_t>(ZVWinApp::GetSetting(key, "StampColor", 0));
    for (const DoubleField& f : kDoubles) {
        const double v = ZVWinApp::GetSetting(key, f.name, f.def);
        this->*f.member = InRange(f, v) ? v : f.def;
    }
    for (const BoolField& f : kBools) this->*f.member = ZVWinApp::GetSetting(key, f.name, f.def);
    StampFont = ZVWinApp::GetSetting(key, "StampFont", std::string("Arial"));
    ZVWinApp::GetSetting(key, "StampFormats", StampFormats);
    // The colour tables have set defaults to return to when their block is absent or has the wrong
    // size.
    if (!FromBlock(key, "PenNumbers", PenNumbers)) ResetPenNumbers();
    if (!FromBlock(key, "ColorNumbers", ColorNumbers)) ResetColorNumbers();
    // The result is not needed here: without a usable block, the widths and dashes keep what the
    // object already holds.
    FromBlock(key, "PenWidths", PenWidths);
    FromBlock(key, "ColorWidths", ColorWidths);
    FromBlock(key, "PenDashes", PenDashes);
    FromBlock(key, "ColorDashes", ColorDashes);
}

// Writes through the same field tables that LoadFromRegistry reads, so names and defaults match on
// both sides. Nothing is checked here; ranges are enforced when the values are loaded.
void ZVPrintConfig::SaveToRegistry(const std::string& name) const {
    if (!UsableName(name)) return;
    const CKey key = ZVWinApp::GetSettingSectionKey(kSectionPrefix + name, true);
    for (const IntField& f : kInts)
        ZVWinApp::PutSetting(key, f.name, static_cast<int>(this->*f.member), f.def);
    ZVWinApp::PutSetting(key, "StampColor", static_cast<int>(StampColor), 0);
    for (const DoubleField& f : kDoubles) ZVWinApp::PutSetting(key, f.name, this->*f.member, f.def);
    for (const BoolField& f : kBools) ZVWinApp::PutSetting(key, f.name, this->*f.member, f.def);
    ZVWinApp::PutSetting(key, "StampFont", StampFont, std::string("Arial"), true);
    ZVWinApp::PutSetting(key, "StampFormats", StampFormats);
    ZVWinApp::PutSetting(key, "PenNumbers", Block(PenNumbers));
    ZVWinApp::PutSetting(key, "ColorNumbers", Block(ColorNumbers));
    ZVWinApp::PutSetting(key, "PenWidths", Block(PenWidths));
    ZVWinApp::PutSetting(key, "ColorWidths", Block(ColorWidths));
    ZVWinApp::PutSetting(key, "PenDashes", Block(PenDashes));
    ZVWinApp::PutSetting(key, "ColorDashes", Block(ColorDashes));
}

// The order of calls is the file format, so moving a line breaks existing files. A new field
// belongs at the end, behind a higher version test. Reading does not check ranges; that is left to
// Problem.
void ZVPrintConfig::Serialize(ZVArchive& ar) {
    std::int32_t version = kFileVersion;
    if (ar.IsStoring()) {
        ar.WriteInt(kFileVersion);
        ar.WriteInt(Region);
    } else {
        // Files before version 2 begin with Region (0 or 1) and have no version word. A later
        // version than ours is read for the fields this one knows.
        const std::int32_t first = ar.ReadInt();
        if (ar.Failed()) return;
        // A first word of 3 is a version and Region follows it. A first word of 1 is Region
        // itself, and the version becomes 1, so none of the optional fields at the end are read. A
        // negative word also lands in Region, where Problem refuses it.
        if (first >= 2) {
            version = std::min(first, kFileVersion);
            ExchangeInt(ar, Region);
        } else {
            version = first;
            Region = first;
        }
    }
    for (double* v : {&SizeX, &SizeY, &OffsetX, &OffsetY}) ExchangeDouble(ar, *v);
    ExchangeInt(ar, Scale);
    ExchangeDouble(ar, Keyin);
    ExchangeInt(ar, Anchor);
    ExchangeInt(ar, SpacingUnits);
    for (double* v : {&DashLarge, &DashSpace, &CenterLarge, &CenterSmall, &CenterSpace, &PhantomLarge,
                      &PhantomSmall, &PhantomSpace})
        ExchangeDouble(ar, *v);
    ExchangeInt(ar, Orientation);
    ExchangeInt(ar, ColorOption);
    ExchangeInt(ar, WidthOption);
    ExchangeInt(ar, DashOption);
    for (std::uint32_t& v : PenNumbers) ExchangeColor(ar, v);
    for (std::uint32_t& v : ColorNumbers) ExchangeColor(ar, v);
    for (double& v : PenWidths) ExchangeDouble(ar, v);
    for (double& v : ColorWidths) ExchangeDouble(ar, v);
    for (double& v : PenDashes) ExchangeDouble(ar, v);
    for (double& v : ColorDashes) ExchangeDouble(ar, v);
    ExchangeBool(ar, StampEnabled);
    ExchangeString(ar, StampFont);
    ExchangeInt(ar, StampSize);
    ExchangeInt(ar, StampFlags);
    ExchangeColor(ar, StampColor);
    ExchangeDouble(ar, StampLROffset);
    ExchangeDouble(ar, StampTBOffset);
    if (ar.IsStoring()) {
        ar.WriteCount(StampFormats.size());
        for (const std::string& s : StampFormats) ar.WriteString(s);
    } else {
        // Every text takes at least its length byte, so a count past the end is refused unread.
        const std::size_t n = ar.ReadCount(1);
        if (ar.Failed()) return;
        std::vector<std::string> formats;
        formats.reserve(n);
        // Stops at the first failed text; the list is built aside, so StampFormats is replaced
        // only when all of it was read.
        for (std::size_t i = 0; i < n && !ar.Failed(); ++i) formats.push_back(ar.ReadString());
        if (ar.Failed()) return;
        StampFormats = std::move(formats);
    }
    // A field newer than the file is skipped and keeps its value. A version 3 file, for instance,
    // sets ExtractHLR and FastPrint but leaves the geometry and printed sizes alone.
    if (version >= 2) ExchangeBool(ar, ExtractHLR);
    if (version >= 3) ExchangeBool(ar, FastPrint);
    // The X pair comes before the Y pair in the file, unlike the row order in kDoubles.
    if (version >= 4)
        for (double* v : {&GeometryX, &PrintedPX, &GeometryY, &PrintedPY}) ExchangeDouble(ar, *v);
    if (version >= 5)
        for (double* v : {&PrintedLX, &PrintedLY}) ExchangeDouble(ar, *v);
}

// Returns the first fault found, or an empty text when all is sound. An Anchor of 9 gives "Anchor
// is 9". The tables are reported without saying which entry is at fault.
std::string ZVPrintConfig::Problem() const {
    for (const IntField& f : kInts)
        if (!InRange(f, this->*f.member))
            return std::string(f.name) + " is " + std::to_string(this->*f.member);
    for (const DoubleField& f : kDoubles)
        if (!InRange(f, this->*f.member)) return std::string(f.name) + " is " + Number(this->*f.member);
    if (!SoundTable(PenWidths) || !SoundTable(ColorWidths)) return "a line width is negative or not a number";
    if (!SoundTable(PenDashes) || !SoundTable(ColorDashes))
        return "a dash factor is negative or not a number";
    return {};
}

ZVStatus ZVPrintConfig::Read(const std::vector<std::uint8_t>& bytes) {
    // Starts from the current object, not a fresh one, so fields that an older file lacks keep
    // their present values. Working on a copy leaves this object untouched on failure.
    ZVPrintConfig read = *this;
    ZVArchive ar(bytes);
    read.Serialize(ar);
    // Asked before Problem, because after a failed read the copy mixes old and new fields and its
    // ranges say nothing about the file.
    if (ar.Failed()) return ZVError{kZVInvalid, ar.Error()};
    if (std::string problem = read.Problem(); !problem.empty()) return ZVError{kZVOutOfRange, problem};
    *this = std::move(read);
    return {};
}

std::vector<std::uint8_t> ZVPrintConfig::Write() const {
    ZVArchive ar;
    // Serialize cannot be const since it also loads; a default-made archive is used for storing.
    const_cast<ZVPrintConfig*>(this)->Serialize(ar);  // storing only reads the fields
    return ar.Bytes();
}

ZVStatus ZVPrintConfig::Load(const std::string& path) {
    if (path.empty()) return ZVError{kZVInvalid, "no file was named"};
    // The size limit keeps a huge file chosen by mistake from being read into memory.
    ZVResult<std::string> text = ZVRegularFile::ReadAll(path, kMaxFileBytes);
    if (!text) return text.error();
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    ZVStatus read = Read(bytes);
    // Keeps the code of the inner error and puts the path in front of its text, since Read knows
    // no file name.
    if (!read)
        return ZVError{read.error().code,
                       "\"" + path + "\" is no sound print configuration: " + read.error().message};
    return {};
}

ZVStatus ZVPrintConfig::Save(const std::string& path) const {
    if (path.empty()) return ZVError{kZVInvalid, "no file was named"};
    // The bytes are complete before the file is opened.
    const std::vector<std::uint8_t> bytes = Write();
    ZVReplacingFile file;
    if (ZVStatus open = file.Open(path); !open) return open;
    if (ZVStatus write = file.Write(bytes.data(), bytes.size()); !write) return write;
    // The last step, reached only when every byte was written; an earlier error returns without
    // committing.
    return file.Commit();
}

// An empty path returns false without a box, whereas Load would report it as an error. Other
// failures are shown to the user here, so callers need not show them again.
bool ZVPrintConfig::LoadFromFile(const std::string& path) {
    if (path.empty()) return false;
    const ZVStatus status = Load(path);
    if (!status) ZVWinApp::DoMessageBox(status.error().message, ZVMB::OK | ZVMB::IconError);
    return status.ok();
}

// Same handling as LoadFromFile: silent for an empty path, a box for any other failure.
bool ZVPrintConfig::SaveToFile(const std::string& path) const {
    if (path.empty()) return false;
    const ZVStatus status = Save(path);
    if (!status) ZVWinApp::DoMessageBox(status.error().message, ZVMB::OK | ZVMB::IconError);
    return status.ok();
}

std::vector<std::string> ZVPrintConfig::Names() {
    std::vector<std::string> names;
    ZVWinApp::GetSetting(CKey(kListSection), "Configs", names);
    return names;
}

// The stored default counts only while it is still listed. With the list "A", "B" and a default of
// "C", the result is "A"; with an empty list it is the program's string resource.
std::string ZVPrintConfig::DefaultName() {
    const std::vector<std::string> names = Names();
    std::string name = ZVWinApp::GetSetting(CKey(kListSection), "Default", std::string());
    if (!name.empty() && std::find(names.begin(), names.end(), name) != names.end()) return name;
    return names.empty() ? ZVWinApp::LoadString(252) : names.front();
}
