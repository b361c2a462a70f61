#pragma once
// The coder of one property-set stream (the public OLE property-set format): a header, then one
// or two sections of typed properties, with an optional dictionary of property names. Strings are
// UTF-8 here; on disk they are in the set's code page. Sets are written as non-Unicode sets in
// code page 1252 when every text fits it, else in code page 65001, so no text is lost.
// Values of types this program does not use are kept as their bytes and written back unchanged.
#include "base/ZVResult.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct ZVFormatId {
    std::array<uint8_t, 16> bytes{};
    friend bool operator==(const ZVFormatId&, const ZVFormatId&) = default;
};

struct ZVPropertyValue {
    enum Type : uint16_t {
        kI2 = 2,
        kI4 = 3,
        kLpstr = 30,
        kLpwstr = 31,
        kFiletime = 64,
        kClipData = 71,
    };
    uint16_t type = kLpstr;
    std::string text;            // kLpstr, kLpwstr
    int64_t number = 0;          // kI2, kI4
    uint64_t fileTime = 0;       // kFiletime: 100 ns steps since 1601-01-01 UTC
    int32_t clipTag = -1;        // kClipData: -1 a clipboard format number follows
    uint32_t clipFormat = 0;     // kClipData with tag -1 or -2
    std::vector<uint8_t> bytes;  // kClipData: the data; other types: the value's bytes as stored

    static ZVPropertyValue Text(std::string s) {
        ZVPropertyValue v;
        v.text = std::move(s);
        return v;
    }
    static ZVPropertyValue FileTime(uint64_t t) {
        ZVPropertyValue v;
        v.type = kFiletime;
        v.fileTime = t;
        return v;
    }
    bool IsText() const { return type == kLpstr || type == kLpwstr; }
};

struct ZVPropertySection {
    ZVFormatId formatId;
    std::vector<std::pair<uint32_t, ZVPropertyValue>> properties;  // in stream order; no ids 0 and 1
    std::map<uint32_t, std::string> names;                         // the dictionary

    const ZVPropertyValue* Find(uint32_t id) const;
    void Set(uint32_t id, ZVPropertyValue value);  // replaces or appends
};

class ZVPropertySet {
public:
    static const ZVFormatId kSummaryInformation;     // F29F85E0-4FF9-1068-AB91-08002B27B3D9
    static const ZVFormatId kDocSummaryInformation;  // D5CDD502-2E9C-101B-9397-08002B2CF9AE
    static const ZVFormatId kUserDefinedProperties;  // D5CDD505-2E9C-101B-9397-08002B2CF9AE

    std::array<uint8_t, 16> classId{};
    std::vector<ZVPropertySection> sections;

    const ZVPropertySection* FindSection(const ZVFormatId& id) const;

    // Refuses damaged streams (bad header, counts or offsets beyond the stream) with kDataError
    // and a message naming `streamName`. With `only`, the other sections are passed over: neither
    // read nor kept.
    [[nodiscard]] static ZVResult<ZVPropertySet> Parse(std::span<const uint8_t> bytes,
                                                       const std::string& streamName,
                                                       const ZVFormatId* only = nullptr);
    std::vector<uint8_t> Serialize() const;
};
