#pragma once
// The "Contents" record at the root of a design file: format version 4 and the names of the
// stored parts in file order, in the archive form of counts and length-prefixed ANSI strings.
// Names that code page 1252 cannot hold are stored as UTF-8 (and read back as such), so that no
// part name turns into question marks; a stored name that is well-formed UTF-8 is read as UTF-8.
#include "base/ZVResult.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ZVDesignFileContents {
public:
    static constexpr int32_t kVersion = 4;

    static std::vector<uint8_t> Write(const std::vector<std::string>& partNames);
    // kBadSchema naming `filePath` for any version but 4; kDataError for a record that ends early
    // or counts more names than it holds.
    [[nodiscard]] static ZVResult<std::vector<std::string>> Read(std::span<const uint8_t> bytes,
                                                                 const std::string& filePath);
};
