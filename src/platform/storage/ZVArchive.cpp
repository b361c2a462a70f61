/*
 * Turns values into archive bytes and back. Wider numbers are built from narrower ones, low part
 * first, and the readers take them apart in the same order. On loading, pos_ walks in_, lengths
 * are checked against Remaining() before bytes are taken, and the first message in error_ stops
 * further progress. Class tags rest on a running numbering, held in classIndex_ and
 * objectsWritten_ when storing and in classByIndex_ when loading, so both sides must count the
 * same tags in the same order.
 */
#include "platform/storage/ZVArchive.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// kNewClassTag also has the kClassTag bit set, so a reader must test for it first. kBigObjectTag
// announces a 32-bit tag, in which kBigClassTag does the work that kClassTag does in 16 bits.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
}  // namespace

ZVArchive::ZVArchive() : storing_(true) { classByIndex_.emplace_back(); }

ZVArchive::ZVArchive(std::span<const std::uint8_t> bytes) : storing_(false), in_(bytes) {
    classByIndex_.emplace_back();  // index 0 is the null object
}

void ZVArchive::WriteByte(std::uint8_t v) { out_.push_back(v); }

void ZVArchive::WriteWord(std::uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12.
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ZVArchive::WriteDWord(std::uint32_t v) {
    WriteWord(static_cast<std::uint16_t>(v));
    WriteWord(static_cast<std::uint16_t>(v >> 16));
}

void ZVArchive::WriteDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    WriteDWord(static_cast<std::uint32_t>(bits));
    WriteDWord(static_cast<std::uint32_t>(bits >> 32));
}

void ZVArchive::WriteCount(std::size_t n) {
    if (n < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(n));
    }
}

void ZVArchive::WriteString(const std::string& s) {
    const std::size_t n = s.size();
    // The byte 0xFF is the escape to a longer form, so 255 characters are already written as FF FF
    // 00. The word 0xFFFE is kept free because ReadString takes it as the wide-character mark; a
    // length of 65534 therefore becomes FF FF FF FE FF 00 00.
    if (n < 255) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(n));
    }
    out_.insert(out_.end(), s.begin(), s.end());
}

void ZVArchive::WriteObjectTag(const std::string& className, std::uint16_t schema) {
    // The number this tag would give a new class. The first class gets 1 and its object 2; a
    // second object of it gets 3, so the next new class gets 1 + 1 + 2 = 4. Null objects take no
    // number.
    const auto next = static_cast<std::uint32_t>(classIndex_.size() + 1 + objectsWritten_);
    auto it = classIndex_.find(className);
    if (it == classIndex_.end()) {
        WriteWord(kNewClassTag);
        WriteWord(schema);
        WriteWord(static_cast<std::uint16_t>(className.size()));
        out_.insert(out_.end(), className.begin(), className.end());
        classIndex_.emplace(className, next);
    } else if (it->second < kBigObjectTag) {
        // Class 1 is referred to as 0x8001. Numbers from 0x7FFF up do not fit this form, since
        // 0x7FFF and 0xFFFF have meanings of their own.
        WriteWord(static_cast<std::uint16_t>(kClassTag | it->second));
    } else {
        WriteWord(kBigObjectTag);
        WriteDWord(kBigClassTag | it->second);
    }
    ++objectsWritten_;
}

void ZVArchive::WriteBytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ZVArchive::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
}

void ZVArchive::AddContext(const std::string& where) {
    // Each call puts its text in front, so callers that add context from the inside out produce a
    // message that names the outermost place first.
    if (Failed()) error_ = where + ": " + error_;
}

bool ZVArchive::Take(std::size_t n, const char* what) {
    if (Failed()) return false;
    // Compared with what is left, not as pos_ + n, which could overflow for a huge n. On a fault
    // pos_ does not move.
    if (n > Remaining()) {
        Fail(std::string("the stream ends inside ") + what);
        return false;
    }
    return true;
}

std::uint8_t ZVArchive::ReadByte() {
    if (!Take(1, "a value")) return 0;
    return in_[pos_++];
}

std::uint16_t ZVArchive::ReadWord() {
    if (!Take(2, "a value")) return 0;
    const auto v = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ZVArchive::ReadDWord() {
    // Two statements fix the order of the reads; inside one expression the compiler could take the
    // high half first. If the stream ends between them, the low half alone is returned, so the
    // value counts only once Failed() has been checked.
    const std::uint32_t lo = ReadWord();
    const std::uint32_t hi = ReadWord();
    return lo | (hi << 16);
}

double ZVArchive::ReadDouble() {
    const std::uint64_t lo = ReadDWord();
    const std::uint64_t hi = ReadDWord();
    return std::bit_cast<double>(lo | (hi << 32));
}

std::size_t ZVArchive::ReadCount(std::size_t minItemBytes) {
    std::size_t n = ReadWord();
    if (n == 0xFFFF) n = ReadDWord();
    if (Failed()) return 0;
    // Dividing avoids the overflow that n * minItemBytes could cause. With 100 bytes left and
    // items of 8, a count of 12 passes and 13 is a fault.
    if (minItemBytes > 0 && n > Remaining() / minItemBytes) {
        Fail("a count of " + std::to_string(n) + " is more than the stream holds");
        return 0;
    }
    return n;
}

std::string ZVArchive::ReadString() {
    std::size_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFE) {
            Fail("a text is stored in a wide-character form this program does not read");
            return {};
        }
        if (n == 0xFFFF) n = ReadDWord();
    }
    // A failed read above gives 0, which matches none of the escapes, so one check here covers the
    // three length forms.
    if (Failed()) return {};
    if (n > Remaining()) {
        Fail("a text of " + std::to_string(n) + " bytes is longer than the stream");
        return {};
    }
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
}

std::vector<std::uint8_t> ZVArchive::ReadBytes(std::size_t n) {
    if (!Take(n, "a block of bytes")) return {};
    std::vector<std::uint8_t> bytes(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                    in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return bytes;
}

std::string ZVArchive::ReadObjectTag(const std::vector<std::string>& known,
                                     const std::vector<std::string>& refused) {
    const std::uint16_t tag = ReadWord();
    if (Failed()) return {};
    // Here the schema must be 1, but a class may be defined again; ReadTag has it the other way
    // round. An empty name means either the null object or a fault, and Failed() tells which.
    return ReadTagAfter(tag, known, refused, true, false).className;
}

ZVArchive::ObjectTag ZVArchive::ReadTag(const std::vector<std::string>& known) {
    const std::uint16_t tag = ReadWord();
    if (Failed()) return {};
    return ReadTagAfter(tag, known, {}, false, true);
}

ZVArchive::ObjectTag ZVArchive::ReadTagAfter(std::uint16_t tag, const std::vector<std::string>& known,
                                             const std::vector<std::string>& refused, bool schemaOne,
                                             bool once) {
    if (tag == kNewClassTag) {
        const std::uint16_t schema = ReadWord();
        const std::size_t len = ReadWord();
        if (Failed()) return {};
        if (len > Remaining()) {
            Fail("a class name is longer than the stream");
            return {};
        }
        std::string name(reinterpret_cast<const char*>(in_.data() + pos_), len);
        pos_ += len;
        // Tested before `known`, so a name in both lists gets the more specific message.
        if (std::find(refused.begin(), refused.end(), name) != refused.end()) {
            Fail("it holds a " + name + ", a reference to a model object, which has no stored form");
            return {};
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            Fail("it holds an object of the unknown class \"" + name + "\"");
            return {};
        }
        if (schemaOne && schema != 1) {
            Fail("the class " + name + " is stored in version " + std::to_string(schema) +
                 ", which this program does not read");
            return {};
        }
        if (once && std::find(classByIndex_.begin(), classByIndex_.end(), name) != classByIndex_.end()) {
            Fail("it defines the class " + name + " twice");
            return {};
        }
        // The class takes one number and its object the next, as WriteObjectTag counts them.
        // Nothing is added until the checks have passed.
        classByIndex_.push_back(name);
        classByIndex_.emplace_back();  // the object itself
        return {std::move(name), schema, true};
    }
    std::uint32_t obTag = tag;
    if (tag == kBigObjectTag) {
        obTag = ReadDWord();
        if (Failed()) return {};
    } else {
        // Widens the short form to the long one by moving the class bit to the top: 0x8001 becomes
        // 0x80000001, so both forms share the code below.
        obTag = (static_cast<std::uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }
    // Without the class bit the tag is an object's number. Only 0, the null object, is accepted; a
    // tag of 2 would point back to the second numbered entry.
    if ((obTag & kBigClassTag) == 0) {
        if (obTag == 0) return {};  // the null object
        Fail("it refers back to an object it already holds");
        return {};
    }
    const std::uint32_t index = obTag & ~kBigClassTag;
    // Object slots hold an empty name, so a class reference that lands on an object's number is
    // refused as well.
    if (index == 0 || index >= classByIndex_.size() || classByIndex_[index].empty()) {
        Fail("it refers to a class it never defined");
        return {};
    }
    // Copied before the list grows, since emplace_back may move its strings. The new slot is this
    // object's number; without it later class references would be off by one.
    std::string name = classByIndex_[index];
    classByIndex_.emplace_back();
    return {std::move(name), 0, false};
}

// Loading overwrites `v` even after a fault, with an empty text here and 0 in the numeric
// overloads. A caller that must keep its old values should load into a scratch record.
void ZVArchiveExchange::Exchange(std::string& v) {
    if (ar_.IsStoring()) {
        ar_.WriteString(v);
    } else {
        v = ar_.ReadString();
    }
}

void ZVArchiveExchange::Exchange(double& v) {
    if (ar_.IsStoring()) {
        ar_.WriteDouble(v);
    } else {
        v = ar_.ReadDouble();
    }
}

void ZVArchiveExchange::Exchange(int& v) {
    if (ar_.IsStoring()) {
        ar_.WriteInt(v);
    } else {
        v = ar_.ReadInt();
    }
}
