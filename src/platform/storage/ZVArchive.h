#pragma once
// The framework archive that the part's macro variables are stored in: little-endian numbers,
// counts, length-prefixed strings and run-time class tags, in the layout of the persistent-object
// format that older part files hold. Writing fills a byte buffer; reading walks a byte span and
// stops at the first fault (the stream ends early, a length beyond the stream, an unknown or
// impossible class tag). Later reads after a fault answer 0 and empty, so a reader checks Failed()
// once after each record instead of after every field.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class ZVArchive {
public:
    ZVArchive();                                              // storing into Bytes()
    explicit ZVArchive(std::span<const std::uint8_t> bytes);  // loading from `bytes`

    bool IsStoring() const { return storing_; }
    const std::vector<std::uint8_t>& Bytes() const { return out_; }

    void WriteByte(std::uint8_t v);
    void WriteWord(std::uint16_t v);
    void WriteDWord(std::uint32_t v);
    void WriteInt(std::int32_t v) { WriteDWord(static_cast<std::uint32_t>(v)); }
    void WriteDouble(double v);
    // A count: 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
    void WriteCount(std::size_t n);
    // Length in one byte below 255, else 0xFF and 16 bits below 0xFFFE, else 0xFF, 0xFFFF and
    // 32 bits; then the bytes without terminator.
    void WriteString(const std::string& s);
    // The tag of an object of class `className` (the class written in full with `schema` on its
    // first appearance, later as a reference), and the null object.
    void WriteObjectTag(const std::string& className, std::uint16_t schema = 1);
    void WriteNullObject() { WriteWord(0); }
    void WriteBytes(std::span<const std::uint8_t> bytes);  // as they are, no count

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDWord();
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadDWord()); }
    double ReadDouble();
    // A count of items of at least `minItemBytes` each: more than the bytes left can hold is a
    // fault, so a damaged count never makes the caller allocate.
    std::size_t ReadCount(std::size_t minItemBytes);
    std::string ReadString();
    // The class name of the next object, empty for the null object. Accepts only the class names
    // in `known`; a name outside it, a reference to an object already read, a schema other than
    // 1 or a class index never defined is a fault. `refused` names classes that exist but have
    // no stored form: meeting one is a fault that says so.
    std::string ReadObjectTag(const std::vector<std::string>& known,
                              const std::vector<std::string>& refused);
    // The next object's tag, for a reader that checks more than the class name: the schema a
    // class definition gives (any schema is read; the caller decides) and whether this tag
    // defined the class. A class outside `known`, a second definition of a class, a reference to
    // an object already read or to a class never defined is a fault. The null object and every
    // fault give an empty class name.
    struct ObjectTag {
        std::string className;
        std::uint16_t schema = 0;  // 0 for a reference to a class defined before
        bool definesClass = false;
    };
    ObjectTag ReadTag(const std::vector<std::string>& known);
    // `n` bytes as they are; more than the stream holds is a fault (and gives none).
    std::vector<std::uint8_t> ReadBytes(std::size_t n);

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }  // what went wrong, for a message
    void Fail(const std::string& why);                    // the first fault is kept
    // Puts where a fault happened before it ("the settings of \"Sheet\": the stream ends ..."),
    // for a reader that knows more about the place than the one that met the fault. Nothing
    // without a fault.
    void AddContext(const std::string& where);
    std::size_t Remaining() const { return in_.size() - pos_; }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    bool Take(std::size_t n, const char* what);
    // The class of a tag just read (its first word given); `schemaOne` refuses other schemas.
    ObjectTag ReadTagAfter(std::uint16_t tag, const std::vector<std::string>& known,
                           const std::vector<std::string>& refused, bool schemaOne, bool once);

    bool storing_;
    std::vector<std::uint8_t> out_;
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::string error_;
    // Classes and objects share one numbering from 1 in order of appearance.
    std::map<std::string, std::uint32_t> classIndex_;  // storing
    std::uint32_t objectsWritten_ = 0;
    std::vector<std::string> classByIndex_;            // loading: index -> name, "" for objects
};

// Reads or writes one field, by the archive's direction, so a record's field list is written once.
class ZVArchiveExchange {
public:
    explicit ZVArchiveExchange(ZVArchive& archive) : ar_(archive) {}
    ZVArchive& Archive() const { return ar_; }
    void Exchange(std::string& v);
    void Exchange(double& v);
    void Exchange(int& v);

private:
    ZVArchive& ar_;
};
