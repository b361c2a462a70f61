/*
 * Turns the bytes of a property-set stream into a ZVPropertySet and back. Parse checks the header
 * and the section table through a Reader and hands each wanted section to ReadSection, which first
 * works out how far its values may reach and which code page applies, then decodes the dictionary
 * and the values; the first damage found ends the parse with an error. Serialize runs the other
 * way through one Writer: sizes and offsets not yet known are written as zeros and patched once
 * the data they describe is placed. Each section gets its code page anew on writing, whatever it
 * was read in.
 */
#include "platform/storage/ZVPropertySet.h"

#include "platform/storage/ZVStorageError.h"
#include "platform/storage/detail/ZVAnsiText.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint16_t kCodePageAnsi = 1252;
constexpr uint16_t kCodePageUtf8 = 65001;
constexpr uint16_t kCodePageUnicode = 1200;

// The text up to its first NUL, in UTF-8.
std::string FromCodePage(std::span<const uint8_t> bytes, uint16_t codePage) {
    if (codePage == kCodePageUnicode) {
        // Decoded before the cut: in UTF-16 an ASCII letter carries a zero byte, so a search of
        // the raw bytes would end "AB" (41 00 42 00) after one byte.
        std::string s = zv_ansi::Utf16ToUtf8(bytes);
        if (size_t nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
        return s;
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0) {
            bytes = bytes.first(i);
            break;
        }
    if (codePage == kCodePageUtf8) return {bytes.begin(), bytes.end()};
    return zv_ansi::ToUtf8(bytes);
}

// Little-endian reads from bytes it does not own, which must outlive it. U16, U32 and Span check
// nothing themselves: the caller first proves the range, with Has or against a section end that
// lies within the stream.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, std::string stream) : b_(bytes), stream_(std::move(stream)) {}
    // Subtracts rather than adds, so a huge offset cannot wrap round: in a 28-byte stream, Has(24,
    // 8) compares 8 with 28 - 24 = 4 and fails.
    bool Has(size_t at, size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(b_[at] | b_[at + 1] << 8); }
    uint32_t U32(size_t at) const {
        // Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more
        // would run into the sign bit.
        return uint32_t(b_[at]) | uint32_t(b_[at + 1]) << 8 | uint32_t(b_[at + 2]) << 16 |
               uint32_t(b_[at + 3]) << 24;
    }
    std::span<const uint8_t> Span(size_t at, size_t n) const { return b_.subspan(at, n); }
    ZVError Damaged(const std::string& what) const {
        return {zvstg::kDataError, "property set \"" + stream_ + "\" is damaged: " + what};
    }

private:
    std::span<const uint8_t> b_;
    std::string stream_;
};

// Builds the stream in one growing buffer. Callers remember places in it as indexes, not pointers,
// because growth can move the bytes.
class Writer {
public:
    std::vector<uint8_t> out;
    void U16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Put(std::span<const uint8_t> v) { out.insert(out.end(), v.begin(), v.end()); }
    // The text in the code page with its closing NUL, after its length in bytes.
    void Text(const std::string& s, uint16_t codePage) {
        const size_t at = out.size();
        U32(0);
        if (codePage == kCodePageUtf8)
            out.insert(out.end(), s.begin(), s.end());
        else
            zv_ansi::AppendFromUtf8(s, out);
        out.push_back(0);
        // The length is known only after the conversion, and it counts the NUL: "abc" becomes a
        // length of 4 followed by four bytes.
        PatchU32(at, static_cast<uint32_t>(out.size() - at - 4));
    }
    // Aligns to the start of the buffer, which also aligns within a section: the header takes 28
    // bytes, each section-table entry 20, and sections end padded, so each one starts at a
    // multiple of four.
    void Pad() {
        while (out.size() % 4) out.push_back(0);
    }
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// The three numeric fields are stored low byte first, the last eight bytes as given: 0xF29F85E0
// becomes E0 85 9F F2.
constexpr ZVFormatId MakeId(uint32_t a, uint16_t b, uint16_t c, std::array<uint8_t, 8> d) {
    ZVFormatId id;
    for (int i = 0; i < 4; ++i) id.bytes[i] = static_cast<uint8_t>(a >> (8 * i));
    for (int i = 0; i < 2; ++i) id.bytes[4 + i] = static_cast<uint8_t>(b >> (8 * i));
    for (int i = 0; i < 2; ++i) id.bytes[6 + i] = static_cast<uint8_t>(c >> (8 * i));
    for (int i = 0; i < 8; ++i) id.bytes[8 + i] = d[i];
    return id;
}

// Reads the value that starts at `at` and may reach up to `end`. As `end` lies within the stream,
// checking each size against `room` is enough to keep the unchecked Reader calls in range.
ZVResult<ZVPropertyValue> ReadValue(const Reader& r, size_t at, size_t end, uint16_t codePage) {
    if (!r.Has(at, 4) || at + 4 > end) return r.Damaged("a value lies outside its section");
    ZVPropertyValue v;
    v.type = r.U16(at);
    v.clipTag = 0;
    size_t p = at + 4;
    size_t room = end - p;
    switch (v.type) {
        case ZVPropertyValue::kI2:
            if (room < 2) return r.Damaged("short value");
            v.number = static_cast<int16_t>(r.U16(p));
            return v;
        case ZVPropertyValue::kI4:
            if (room < 4) return r.Damaged("short value");
            v.number = static_cast<int32_t>(r.U32(p));
            return v;
        case ZVPropertyValue::kFiletime:
            if (room < 8) return r.Damaged("short value");
            v.fileTime = uint64_t(r.U32(p)) | uint64_t(r.U32(p + 4)) << 32;
            return v;
        case ZVPropertyValue::kLpstr: {
            if (room < 4) return r.Damaged("short value");
            uint32_t n = r.U32(p);
            if (n > room - 4) return r.Damaged("a text runs past its section");
            v.text = FromCodePage(r.Span(p + 4, n), codePage);
            return v;
        }
        case ZVPropertyValue::kLpwstr: {
            if (room < 4) return r.Damaged("short value");
            uint32_t n = r.U32(p);
            // The length counts 16-bit units, so the room is halved rather than the length
            // doubled: 14 bytes of room hold the length and at most 5 units.
            if (n > (room - 4) / 2) return r.Damaged("a text runs past its section");
            v.text = FromCodePage(r.Span(p + 4, size_t{n} * 2), kCodePageUnicode);
            return v;
        }
        case ZVPropertyValue::kClipData: {
            if (room < 8) return r.Damaged("short value");
            uint32_t n = r.U32(p);
            // The stored size includes the tag, hence the minimum of 4. A size of 12 with tag -1
            // leaves 8 bytes: 4 for the format number and 4 of data.
            if (n < 4 || n > room - 4) return r.Damaged("clipboard data runs past its section");
            v.clipTag = static_cast<int32_t>(r.U32(p + 4));
            size_t data = p + 8;
            size_t dataSize = n - 4;
            if ((v.clipTag == -1 || v.clipTag == -2) && dataSize >= 4) {
                v.clipFormat = r.U32(data);
                data += 4;
                dataSize -= 4;
            }
            auto s = r.Span(data, dataSize);
            v.bytes.assign(s.begin(), s.end());
            return v;
        }
        default: {
            // Without knowing the type's layout, everything up to the next property is kept,
            // padding included.
            auto s = r.Span(p, room);
            v.bytes.assign(s.begin(), s.end());
            return v;
        }
    }
}

ZVResult<std::map<uint32_t, std::string>> ReadDictionary(const Reader& r, size_t at, size_t end,
                                                         uint16_t codePage) {
    std::map<uint32_t, std::string> names;
    if (!r.Has(at, 4) || at + 4 > end) return r.Damaged("dictionary outside its section");
    uint32_t count = r.U32(at);
    // An entry takes at least 8 bytes, its id and its length, so a count the section cannot hold
    // is refused before the loop.
    if (count > (end - at - 4) / 8) return r.Damaged("impossible dictionary count");
    size_t p = at + 4;
    for (uint32_t i = 0; i < count; ++i) {
        // The padding step below can leave p beyond the end. This test must come before `end - p`,
        // which would wrap round.
        if (p + 8 > end) return r.Damaged("dictionary runs past its section");
        uint32_t id = r.U32(p);
        uint32_t chars = r.U32(p + 4);
        p += 8;
        // Lengths are in characters for code page 1200 and in bytes for the others: 3 characters
        // take 6 bytes there.
        size_t bytes = codePage == kCodePageUnicode ? size_t{chars} * 2 : chars;
        if (bytes > end - p) return r.Damaged("dictionary name runs past its section");
        // A repeated id keeps its last name. The hint makes insertion cheap when the ids come in
        // ascending order.
        names.insert_or_assign(names.end(), id, FromCodePage(r.Span(p, bytes), codePage));
        p += bytes;
        if (codePage == kCodePageUnicode) p = (p + 3) & ~size_t{3};
    }
    return names;
}

ZVResult<ZVPropertySection> ReadSection(const Reader& r, const ZVFormatId& id, size_t at, size_t streamSize) {
    if (!r.Has(at, 8)) return r.Damaged("section outside the stream");
    // A declared size beyond the stream is cut to what is there, not refused: a section at 68 in a
    // 200-byte stream that claims 500 bytes ends at 200.
    size_t end = at + std::min<size_t>(r.U32(at), streamSize - at);
    uint32_t count = r.U32(at + 4);
    if (end < at + 8 || count > (end - at - 8) / 8) return r.Damaged("impossible property count");
    std::vector<std::pair<uint32_t, size_t>> entries;
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = at + 8 + size_t{i} * 8;
        size_t offset = r.U32(e + 4);
        if (offset < 8 || offset >= end - at) return r.Damaged("a property lies outside its section");
        entries.emplace_back(r.U32(e), at + offset);
    }
    std::vector<size_t> starts;
    for (auto& e : entries) starts.push_back(e.second);
    std::sort(starts.begin(), starts.end());
    // A value may reach to the next higher offset, or to the section's end. With starts 48, 56, 56
    // and 80, both values at 56 get the limit 80: upper_bound steps over equal starts, which would
    // otherwise leave no room.
    auto limitOf = [&](size_t start) {
        auto next = std::upper_bound(starts.begin(), starts.end(), start);
        return next == starts.end() ? end : *next;
    };

    uint16_t codePage = kCodePageAnsi;
    // A pass of its own, since the code page may stand behind the texts in the table and must be
    // known before they are decoded. It is read unsigned; as a signed kI2 number, 65001 would come
    // out as -535.
    for (auto& [pid, off] : entries) {
        if (pid == 1 && r.Has(off, 6) && r.U16(off) == ZVPropertyValue::kI2) codePage = r.U16(off + 4);
    }
    ZVPropertySection section;
    section.formatId = id;
    for (auto& [pid, off] : entries) {
        // Not kept as a property: WriteSection writes its own entry 1, and a kept one would make a
        // second.
        if (pid == 1) continue;
        if (pid == 0) {
            // The dictionary has no type field in front, so it cannot go through ReadValue.
            auto names = ReadDictionary(r, off, end, codePage);
            if (!names) return names.error();
            section.names = std::move(names.value());
            continue;
        }
        auto value = ReadValue(r, off, limitOf(off), codePage);
        if (!value) return value.error();
        section.properties.emplace_back(pid, std::move(value.value()));
    }
    return section;
}

void WriteValue(Writer& w, const ZVPropertyValue& v, uint16_t codePage) {
    // Texts are written as ANSI strings whatever type they were read as.
    w.U16(v.IsText() ? uint16_t{ZVPropertyValue::kLpstr} : v.type);
    w.U16(0);
    switch (v.type) {
        case ZVPropertyValue::kI2:
            w.U16(static_cast<uint16_t>(v.number));
            break;
        case ZVPropertyValue::kI4:
            w.U32(static_cast<uint32_t>(v.number));
            break;
        case ZVPropertyValue::kFiletime:
            w.U32(static_cast<uint32_t>(v.fileTime));
            w.U32(static_cast<uint32_t>(v.fileTime >> 32));
            break;
        case ZVPropertyValue::kLpstr:
        case ZVPropertyValue::kLpwstr:
            w.Text(v.text, codePage);
            break;
        case ZVPropertyValue::kClipData: {
            // Must match the tags for which ReadValue expects a format number. The size counts
            // tag, format and data: 10 bytes of data under tag -1 give 18.
            bool hasFormat = v.clipTag == -1 || v.clipTag == -2;
            w.U32(static_cast<uint32_t>(4 + (hasFormat ? 4 : 0) + v.bytes.size()));
            w.U32(static_cast<uint32_t>(v.clipTag));
            if (hasFormat) w.U32(v.clipFormat);
            w.Put(v.bytes);
            break;
        }
        default:
            w.Put(v.bytes);
            break;
    }
    w.Pad();
}

void WriteSection(Writer& w, const ZVPropertySection& s) {
    // One code page serves the whole section, so a single text or name outside 1252 moves all of
    // them to UTF-8.
    bool ansi = true;
    for (auto& [id, v] : s.properties) ansi = ansi && (!v.IsText() || zv_ansi::Fits(v.text));
    for (auto& [id, name] : s.names) ansi = ansi && zv_ansi::Fits(name);
    const uint16_t codePage = ansi ? kCodePageAnsi : kCodePageUtf8;

    size_t start = w.out.size();
    size_t count = 1 + (s.names.empty() ? 0 : 1) + s.properties.size();
    // Room for the whole section at once: the table, and each value and name with its header.
    size_t room = 16 + count * 8;
    for (auto& [id, v] : s.properties) room += 12 + (v.IsText() ? v.text.size() : v.bytes.size());
    for (auto& [id, name] : s.names) room += 12 + name.size();
    // Only an estimate to save reallocations; the buffer still grows if the section turns out
    // larger.
    w.out.reserve(start + room);
    w.U32(0);  // size, patched below
    w.U32(static_cast<uint32_t>(count));
    size_t table = w.out.size();
    w.out.resize(table + count * 8);
    size_t slot = 0;
    // Fills the next table slot with the id and the current position, counted from the section's
    // start. Call it right before writing the value, and as often as `count` says. With two
    // entries the table ends at 24, so the code page lies at 24 and the next value at 32.
    auto begin = [&](uint32_t id) {
        w.PatchU32(table + slot * 8, id);
        w.PatchU32(table + slot * 8 + 4, static_cast<uint32_t>(w.out.size() - start));
        ++slot;
    };
    begin(1);
    w.U16(ZVPropertyValue::kI2);
    w.U16(0);
    w.U16(codePage);
    w.Pad();
    if (!s.names.empty()) {
        begin(0);
        w.U32(static_cast<uint32_t>(s.names.size()));
        for (auto& [id, name] : s.names) {
            w.U32(id);
            w.Text(name, codePage);
        }
        w.Pad();
    }
    for (auto& [id, v] : s.properties) {
        begin(id);
        WriteValue(w, v, codePage);
    }
    w.PatchU32(start, static_cast<uint32_t>(w.out.size() - start));
}

}  // namespace

const ZVFormatId ZVPropertySet::kSummaryInformation =
    MakeId(0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9});
const ZVFormatId ZVPropertySet::kDocSummaryInformation =
    MakeId(0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE});
const ZVFormatId ZVPropertySet::kUserDefinedProperties =
    MakeId(0xD5CDD505, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE});

// The first match wins if an id is repeated. The pointer leads into `properties`, so a later Set
// that appends can leave it dangling.
const ZVPropertyValue* ZVPropertySection::Find(uint32_t id) const {
    for (auto& [pid, v] : properties) {
        if (pid == id) return &v;
    }
    return nullptr;
}

// A replaced value keeps its place in the order. Ids 0 and 1 must not be passed: WriteSection
// produces those entries itself.
void ZVPropertySection::Set(uint32_t id, ZVPropertyValue value) {
    for (auto& [pid, v] : properties) {
        if (pid == id) {
            v = std::move(value);
            return;
        }
    }
    properties.emplace_back(id, std::move(value));
}

const ZVPropertySection* ZVPropertySet::FindSection(const ZVFormatId& id) const {
    for (const ZVPropertySection& s : sections) {
        if (s.formatId == id) return &s;
    }
    return nullptr;
}

ZVResult<ZVPropertySet> ZVPropertySet::Parse(std::span<const uint8_t> bytes, const std::string& streamName,
                                             const ZVFormatId* only) {
    Reader r(bytes, streamName);
    if (!r.Has(0, 28) || r.U16(0) != 0xFFFE) return r.Damaged("no property-set header");
    uint32_t count = r.U32(24);
    // Each table entry is a 16-byte id and a 4-byte offset, so a 68-byte stream has room for at
    // most (68 - 28) / 20 = 2.
    if (count == 0 || count > (bytes.size() - 28) / 20) return r.Damaged("impossible section count");
    ZVPropertySet set;
    std::copy(bytes.begin() + 8, bytes.begin() + 24, set.classId.begin());
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 28 + size_t{i} * 20;
        ZVFormatId id;
        std::copy(bytes.begin() + e, bytes.begin() + e + 16, id.bytes.begin());
        // Skipped before its offset is looked at, so damage inside an unwanted section does not
        // fail the parse. If none matches, the set comes back without sections and without an
        // error.
        if (only && !(id == *only)) continue;
        auto section = ReadSection(r, id, r.U32(e + 16), bytes.size());
        if (!section) return section.error();
        set.sections.push_back(std::move(section.value()));
    }
    return set;
}

// A set without sections yields a count of 0, which Parse refuses, so add at least one before
// storing the result.
std::vector<uint8_t> ZVPropertySet::Serialize() const {
    Writer w;
    w.U16(0xFFFE);
    w.U16(0);
    w.U32(0x00020006);  // written on a version-6 system of the Windows family, as readers expect
    w.Put(classId);
    w.U32(static_cast<uint32_t>(sections.size()));
    size_t table = w.out.size();
    for (const ZVPropertySection& s : sections) {
        w.Put(s.formatId.bytes);
        w.U32(0);
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        // The offset sits behind the 16-byte id in each 20-byte entry. With two sections the table
        // covers 28 to 68, so the first section starts at 68.
        w.PatchU32(table + i * 20 + 16, static_cast<uint32_t>(w.out.size()));
        WriteSection(w, sections[i]);
    }
    return w.out;
}
