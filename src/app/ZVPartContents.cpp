/*
 * Converts a part's record to and from its archive bytes. Write appends the fields to a Writer in
 * one fixed order; Read takes them back through a bounds-checked Reader in that same order,
 * branching on the stored version where older records differ. The format has no field names or
 * offsets, so a field added or moved on one side must be matched on the other. Embedded objects
 * come first and settings records later, and both share one numbering of classes and objects, so
 * the number of objects decides the class tags of the settings.
 */
#include "app/ZVPartContents.h"

#include "platform/storage/ZVArchive.h"
#include "entities/settings/ZVSettings.h"
#include "platform/storage/ZVStorageError.h"

#include <algorithm>

#include <bit>
#include <string_view>

namespace {

// The record's archive form: little-endian integers, 8-byte doubles, one-byte bools, strings and
// counts with the widening length marks (0xFF, 0xFFFF). Reads past the end fail, never overrun.
class Writer {
public:
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { Le(v, 2); }
    void U32(uint32_t v) { Le(v, 4); }
    void I32(int32_t v) { Le(static_cast<uint32_t>(v), 4); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Double(double v) {
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        Le(static_cast<uint32_t>(bits), 4);
        Le(static_cast<uint32_t>(bits >> 32), 4);
    }
    // Counts below 65535 take two bytes; 65535 itself is the mark, so it is written as 0xFFFF
    // followed by the 32-bit value, six bytes in all.
    void Count(uint64_t n) {
        if (n < 0xFFFF) return U16(static_cast<uint16_t>(n));
        U16(0xFFFF);
        U32(static_cast<uint32_t>(n));
    }
    // The length takes one, three or seven bytes: 10 is written as 0A, 300 as FF 2C 01, and from
    // 65534 up as FF FF FF and a 32-bit length. No terminating zero is stored.
    void String(std::string_view s) {
        if (s.size() < 0xFF) {
            U8(static_cast<uint8_t>(s.size()));
        } else if (s.size() < 0xFFFE) {
            U8(0xFF);
            U16(static_cast<uint16_t>(s.size()));
        } else {
            U8(0xFF);
            U16(0xFFFF);
            U32(static_cast<uint32_t>(s.size()));
        }
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    std::vector<uint8_t>& Data() { return out_; }

private:
    void Le(uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> out_;
};

// Keeps a view of the bytes, not a copy, so they must outlive the reader. The position never
// passes the end, which keeps the subtraction in Left from wrapping.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> b) : b_(b) {}
    bool U8(uint8_t& v) { return Take(1, v); }
    bool U16(uint16_t& v) { return Take(2, v); }
    bool U32(uint32_t& v) { return Take(4, v); }
    bool I32(int32_t& v) {
        uint32_t x = 0;
        if (!U32(x)) return false;
        v = static_cast<int32_t>(x);
        return true;
    }
    bool Bool(bool& v) {
        uint8_t x = 0;
        if (!U8(x)) return false;
        v = x != 0;
        return true;
    }
    bool Double(double& v) {
        uint64_t x = 0;
        if (!Take(8, x)) return false;
        v = std::bit_cast<double>(x);
        return true;
    }
    // A count of more items than the bytes left can hold, at `minItemSize` each, is refused.
    bool Count(uint32_t& n, size_t minItemSize) {
        uint16_t first = 0;
        if (!U16(first)) return false;
        n = first;
        if (first == 0xFFFF && !U32(n)) return false;
        // Dividing the bytes left avoids the overflow that multiplying n could cause. With 10
        // bytes left and items of at least 3, a count of 3 passes and 4 is refused.
        return minItemSize == 0 || n <= Left() / minItemSize;
    }
    bool String(std::string& s) {
        uint8_t first = 0;
        if (!U8(first)) return false;
        uint32_t n = first;
        if (first == 0xFF) {
            uint16_t wide = 0;
            if (!U16(wide)) return false;
            n = wide;
            if (wide == 0xFFFF && !U32(n)) return false;
        }
        // Checked before assign, so a damaged length can neither read past the end nor cause a
        // huge allocation.
        if (n > Left()) return false;
        s.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
        at_ += n;
        return true;
    }
    bool Bytes(size_t n, std::vector<uint8_t>& out) {
        if (n > Left()) return false;
        out.assign(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    size_t Left() const { return b_.size() - at_; }
    std::span<const uint8_t> Rest() const { return b_.subspan(at_); }
    void Skip(size_t n) { at_ += std::min(n, Left()); }

private:
    template <class T>
    bool Take(size_t n, T& v) {
        if (n > Left()) return false;
        uint64_t x = 0;
        // Each byte is widened to 64 bits before the shift, since the eighth byte of a double
        // moves up by 56 bits.
        for (size_t i = 0; i < n; ++i) x |= uint64_t{b_[at_ + i]} << (8 * i);
        at_ += n;
        v = static_cast<T>(x);
        return true;
    }
    std::span<const uint8_t> b_;
    size_t at_ = 0;
};

// These versions store settings without class tags, carry an extra byte and double after the frame
// layout, and end before the light fields.
bool IsOldVersion(int32_t v) { return v == 25 || v == 26; }

// Embedded objects are stored as objects of the item class: the class written in full before the
// first, a reference to it (index 1, the first thing numbered) before the others. In a compound
// file an item's archive fields are fixed: entity id, width, height, 256, item number, 0, a 16-bit
// moniker flag and the draw aspect; its object is in its own storage.
constexpr const char* kItemClass = "ZVCntrItem";
constexpr uint16_t kNewClassTag = 0xFFFF;
// The class tag bit 0x8000 together with class index 1.
constexpr uint16_t kItemClassRef = 0x8001;
// Seven 4-byte values and the 2-byte moniker flag: 7 * 4 + 2 = 30.
constexpr size_t kItemFieldBytes = 30;

// Settings records follow the embedded objects in the same archive, so their class and objects
// are numbered after the items' (classes and objects share one numbering from 1).
constexpr const char* kSettingsClass = "ZVSettings";
constexpr uint16_t kSchema = 1;
constexpr uint16_t kClassTagBit = 0x8000;
// Class indexes from 0x7FFF up do not fit the short tag; this value announces a 32-bit index that
// follows, with kBigClassBit set.
constexpr uint16_t kBigTag = 0x7FFF;
constexpr uint32_t kBigClassBit = 0x80000000u;
// A record's name and class tag take at least three bytes before its fields.
constexpr size_t kMinRecordBytes = 3;

// With items, the item class is number 1 and the items are 2 to items + 1, so the next free number
// is items + 2: three items give 5. Without items no class was written and numbering starts at 1.
uint32_t NumberedAfterItems(size_t items) { return items == 0 ? 1 : static_cast<uint32_t>(items) + 2; }

// Index 5 becomes the tag 0x8005; index 0x7FFF becomes 0x7FFF followed by 0x80007FFF.
void WriteClassTag(Writer& w, uint32_t classIndex) {
    if (classIndex < kBigTag) {
        w.U16(static_cast<uint16_t>(kClassTagBit | classIndex));
    } else {
        w.U16(kBigTag);
        w.U32(kBigClassBit | classIndex);
    }
}

// The first record carries the class in full and the later ones refer to it by number. With no
// records only the zero count is written, and the class does not appear.
void WriteSettings(Writer& w, const ZVPartRecord& r) {
    const std::vector<ZVSettingsRecords::Named> records = r.settings.StoredOrder();
    w.Count(records.size());
    const uint32_t classIndex = NumberedAfterItems(r.oleItems.size());
    for (size_t i = 0; i < records.size(); ++i) {
        w.String(*records[i].name);
        if (i == 0) {
            w.U16(kNewClassTag);
            w.U16(kSchema);
            w.U16(static_cast<uint16_t>(std::string_view(kSettingsClass).size()));
            w.Bytes(std::span(reinterpret_cast<const uint8_t*>(kSettingsClass), std::string_view(kSettingsClass).size()));
        } else {
            WriteClassTag(w, classIndex);
        }
        // The fields are appended without a length of their own, so a reader finds the next record
        // only by consuming exactly what Serialize wrote.
        ZVArchive ar;
        const_cast<ZVSettings*>(records[i].record)->Serialize(ar);  // storing changes nothing
        w.Bytes(ar.Bytes());
    }
}

// One record's fields, read through the archive the settings serialize with.
bool ReadSettingsFields(Reader& in, ZVSettings& into, std::string& why) {
    // The archive gets everything that is left, as the record's end is not known beforehand.
    ZVArchive ar(in.Rest());
    into.Serialize(ar);
    if (ar.Failed()) {
        why = ar.Error();
        return false;
    }
    // Advances by what Serialize consumed: with 200 bytes handed over and 150 remaining, it skips
    // 50.
    in.Skip(in.Rest().size() - ar.Remaining());
    return true;
}

// Versions 29 and 34: the framework's map of objects. Any object other than a settings record
// (or a second name for a record already read) is refused: the record would be lost on saving.
std::string ReadSettingsMap(Reader& in, ZVPartRecord& r) {
    uint32_t count = 0;
    if (!in.Count(count, kMinRecordBytes)) return "the settings records claim more than the record holds";
    uint32_t classIndex = 0;  // 0 until the class was read
    // Must follow the same numbering as WriteSettings, or the class references of the later
    // records would not match.
    uint32_t next = NumberedAfterItems(r.oleItems.size());
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        uint16_t tag = 0;
        if (!in.String(name) || !in.U16(tag)) return "it ends early";
        if (tag == kNewClassTag) {
            uint16_t schema = 0, length = 0;
            std::vector<uint8_t> className;
            if (!in.U16(schema) || !in.U16(length) || !in.Bytes(length, className)) return "it ends early";
            const std::string cls(className.begin(), className.end());
            if (cls != kSettingsClass) return "a settings record is of the unknown class \"" + cls + "\"";
            if (schema != kSchema)
                return "the settings records are stored in version " + std::to_string(schema) + ", which this program does not read";
            // The first record has to bring the class, since a reference is refused while
            // classIndex is 0; a second definition is refused here.
            if (classIndex != 0) return "the settings class is defined twice";
            classIndex = next++;
        } else {
            uint32_t index = 0;
            if (tag == kBigTag) {
                if (!in.U32(index)) return "it ends early";
                // A 32-bit index without the class bit names an object instead of a class, which
                // is how a second name for one record would appear.
                if (!(index & kBigClassBit)) return "a settings record refers to an object read before";
                index &= ~kBigClassBit;
            } else if (tag & kClassTagBit) {
                index = tag & ~kClassTagBit;
            } else {
                // Tag 0 stands for a null object; another value without the class bit refers to an
                // object already read.
                return tag == 0 ? "a settings record is missing" : "a settings record refers to an object read before";
            }
            if (classIndex == 0 || index != classIndex) return "a settings record is of an undefined class";
        }
        ++next;  // the record itself is numbered too
        auto record = std::make_unique<ZVSettings>();
        std::string why;
        if (!ReadSettingsFields(in, *record, why)) return "the settings of \"" + name + "\" are damaged: " + why;
        r.settings.Put(name, std::move(record));
    }
    return {};
}

// Versions 25 and 26: a plain count and the records without class information.
std::string ReadOldSettings(Reader& in, ZVPartRecord& r) {
    int32_t count = 0;
    if (!in.I32(count)) return "it ends early";
    if (count < 0) return "a negative count of settings records";
    // Negative counts are gone by now, so the cast keeps the value; the bound stops a damaged
    // count before the loop starts.
    if (static_cast<uint32_t>(count) > in.Left() / kMinRecordBytes) return "the settings records claim more than the record holds";
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!in.String(name)) return "it ends early";
        auto record = std::make_unique<ZVSettings>();
        std::string why;
        if (!ReadSettingsFields(in, *record, why)) return "the settings of \"" + name + "\" are damaged: " + why;
        r.settings.Put(name, std::move(record));
    }
    return {};
}

}  // namespace

// Always writes the form of kVersion, whatever contentsVersion the record was read with, so an
// older record takes the current form when it is stored again.
std::vector<uint8_t> ZVPartContents::Write(const ZVPartRecord& r) {
    Writer w;
    w.U32(static_cast<uint32_t>(r.oleItems.size()));
    for (size_t i = 0; i < r.oleItems.size(); ++i) {
        if (i == 0) {
            w.U16(kNewClassTag);
            // One schema serves all the items, because only the first carries the class; Read
            // copies it to the others.
            w.U16(r.oleItems[0].schema);
            w.U16(static_cast<uint16_t>(std::string_view(kItemClass).size()));
            w.Bytes(std::span(reinterpret_cast<const uint8_t*>(kItemClass), std::string_view(kItemClass).size()));
        } else {
            w.U16(kItemClassRef);
        }
        // Only these raw bytes are stored. The decoded entityId, width, height and itemNumber are
        // not consulted, so a change to them must also be made in fields.
        w.Bytes(r.oleItems[i].fields);
    }
    w.I32(kVersion);
    for (uint32_t c : r.palette) w.U32(c);
    w.Bool(r.constant3D);
    w.Bool(r.worldCoordDisplay);
    w.Double(r.depth);
    w.U32(r.SpecialColour(64));
    // Colour 74 stands between 64 and 65, out of numeric order; Read expects it there.
    w.U32(r.SpecialColour(74));
    for (int id = 65; id <= 73; ++id) w.U32(r.SpecialColour(id));
    w.Bool(r.layoutMode);
    for (double t : {r.splineTolerance, r.coincidentDist, r.surfaceDev, r.normalDev, r.maximumEdgeLen}) w.Double(t);
    WriteSettings(w, r);
    w.Count(r.propertyMap.size());
    for (const auto& [key, value] : r.propertyMap) {
        w.String(key);
        w.String(value);
    }
    w.Count(r.frameLayout.size());
    w.Bytes(r.frameLayout);
    w.I32(r.activeCPlaneNumber);
    w.Bool(r.cameraLight);
    w.Bool(r.lightMarkers);
    w.Double(r.lightScaling);
    // Data returns a reference to the member, so without the move the whole buffer would be
    // copied.
    return std::move(w.Data());
}

ZVResult<ZVPartRecord> ZVPartContents::Read(std::span<const uint8_t> bytes, const std::string& filePath,
                                             const std::string& partName) {
    const std::string where = "part \"" + partName + "\" of \"" + filePath + "\"";
    auto damaged = [&](const std::string& what) {
        return ZVError{zvstg::kDataError, "the record of " + where + " is damaged: " + what};
    };
    Reader in(bytes);
    ZVPartRecord r;
    uint32_t items = 0;
    if (!in.U32(items)) return damaged("it ends early");
    // Each object takes at least its 2-byte tag and 30 field bytes. With 100 bytes left, at most
    // 100 / 32 = 3 objects are believed.
    if (items > in.Left() / (2 + kItemFieldBytes)) return damaged("it claims more embedded objects than it holds");
    for (uint32_t i = 0; i < items; ++i) {
        ZVPartRecord::StoredOleItem item;
        uint16_t tag = 0;
        if (!in.U16(tag)) return damaged("it ends early");
        if (i == 0) {
            uint16_t nameLength = 0;
            std::vector<uint8_t> name;
            if (tag != kNewClassTag || !in.U16(item.schema) || !in.U16(nameLength) || !in.Bytes(nameLength, name))
                return damaged("an embedded object has no class");
            if (std::string_view(reinterpret_cast<const char*>(name.data()), name.size()) != kItemClass)
                return damaged("an embedded object is of the unknown class \"" +
                               std::string(name.begin(), name.end()) + "\"");
        } else {
            if (tag != kItemClassRef) return damaged("an embedded object has no class");
            item.schema = r.oleItems.front().schema;
        }
        if (!in.Bytes(kItemFieldBytes, item.fields)) return damaged("it ends early");
        // The 30 bytes are known to be there, so these reads cannot fail and their results are
        // ignored. The moniker flag and draw aspect are not decoded and stay only in item.fields.
        Reader fields(item.fields);
        uint32_t marker = 0, zero = 0;
        fields.U32(item.entityId);
        fields.I32(item.width);
        fields.I32(item.height);
        fields.U32(marker);
        fields.U32(item.itemNumber);
        fields.U32(zero);
        if (marker != 256 || zero != 0) return damaged("an embedded object is not in the form of a compound file");
        r.oleItems.push_back(std::move(item));
    }
    if (!in.I32(r.contentsVersion)) return damaged("it ends early");
    const int32_t v = r.contentsVersion;
    // The version is stored after the embedded objects, so their form cannot depend on it; from
    // here on it decides which fields are present.
    if (v != 25 && v != 26 && v != 29 && v != kVersion)
        return ZVError{zvstg::kBadSchema, "the " + where + " has a record of unknown version " + std::to_string(v)};
    // Once a read fails, ok stays false and short-circuits the later reads, so a single check
    // after the tolerances covers the whole run.
    bool ok = true;
    for (uint32_t& c : r.palette) ok = ok && in.U32(c);
    ok = ok && in.Bool(r.constant3D) && in.Bool(r.worldCoordDisplay) && in.Double(r.depth);
    auto colour = [&](int id) { ok = ok && in.U32(r.specialColours[static_cast<size_t>(id - 64)]); };
    colour(64);
    // Versions before 34 do not store colour 74; slot 10 (74 - 64) then takes the value of colour
    // 64 in slot 0.
    if (v >= 34)
        colour(74);
    else
        r.specialColours[10] = r.specialColours[0];
    for (int id = 65; id <= 73; ++id) colour(id);
    ok = ok && in.Bool(r.layoutMode);
    for (double* t : {&r.splineTolerance, &r.coincidentDist, &r.surfaceDev, &r.normalDev, &r.maximumEdgeLen})
        ok = ok && in.Double(*t);
    if (!ok) return damaged("it ends early");

    // The settings readers return an empty text for success, otherwise the reason, which becomes
    // part of the damage message.
    if (const std::string why = IsOldVersion(v) ? ReadOldSettings(in, r) : ReadSettingsMap(in, r); !why.empty())
        return damaged(why);

    uint32_t entries = 0;
    // An entry takes at least two bytes, the length bytes of an empty key and an empty value.
    if (!in.Count(entries, 2)) return damaged("the property map claims more entries than it holds");
    for (uint32_t i = 0; i < entries; ++i) {
        std::string key, value;
        if (!in.String(key) || !in.String(value)) return damaged("the property map ends early");
        // If a key is stored twice, the later value wins.
        r.propertyMap[key] = value;
    }
    uint32_t layoutBytes = 0;
    if (!in.Count(layoutBytes, 1) || !in.Bytes(layoutBytes, r.frameLayout))
        return damaged("the frame layout runs past the record");
    if (IsOldVersion(v)) {
        // Old records hold these two values here; they are read and dropped so that the
        // construction plane number after them is taken from the right place.
        uint8_t unusedByte = 0;
        double unusedDouble = 0;
        if (!in.U8(unusedByte) || !in.Double(unusedDouble)) return damaged("it ends early");
    }
    if (!in.I32(r.activeCPlaneNumber)) return damaged("it ends early");
    // Version 29 has the light fields too; for 25 and 26 they keep the values a new ZVPartRecord
    // starts with.
    if (!IsOldVersion(v) && !(in.Bool(r.cameraLight) && in.Bool(r.lightMarkers) && in.Double(r.lightScaling)))
        return damaged("it ends early");
    return r;
}
