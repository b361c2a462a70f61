#pragma once
// A part's own "Contents" stream: the list of its embedded objects, then its record (colours,
// flags, tolerances, settings records, carried-along map and frame layout, construction plane,
// lighting). Written as version 34; versions 25, 26 and 29 are read too.
#include "base/ZVResult.h"
#include "entities/document/database/ZVPartRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ZVPartContents {
public:
    static constexpr int32_t kVersion = 34;

    // Embedded objects are written back as they were read; settings records in the order of
    // their names' hash buckets.
    static std::vector<uint8_t> Write(const ZVPartRecord& record);
    // kBadSchema for a version other than 25, 26, 29 and 34; kDataError for a record that ends
    // early, claims more than it holds, holds an embedded object of another class or form, or a
    // settings record that is damaged, of another class or schema. Messages name the file and
    // the part.
    [[nodiscard]] static ZVResult<ZVPartRecord> Read(std::span<const uint8_t> bytes, const std::string& filePath,
                                                     const std::string& partName);
};
