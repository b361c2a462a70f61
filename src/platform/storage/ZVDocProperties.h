#pragma once
// The summary and user-defined properties of a part storage or of a design file's root, as the
// part document, the design file and the file-properties pages read and write them. Every
// function takes the storage that holds the sets; a null storage makes it do nothing.
// Summary texts by position in the caller's array: title, subject, author, keywords, last saved
// by, revision number, material, vendor, comments.
#include "base/ZVResult.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ZVStorage;

class ZVDocProperties {
public:
    static constexpr int kStandardCount = 9;
    static constexpr uint32_t kCreated = 12, kLastSaved = 13, kThumbnail = 17, kAppName = 18;
    static constexpr uint32_t kClipboardDib = 8;

    // Property ids of the nine positions.
    static const uint32_t kStandardIds[kStandardCount];

    // Empties the map, then fills it with the string properties of the user-defined set: named
    // ones by name; unnamed ones whose text holds '=' as name '=' value (split at the first '=').
    [[nodiscard]] static ZVStatus ReadUser(const ZVStorage* storage, std::map<std::string, std::string>& map);
    // Grows `values` to nine entries and fills those stored as strings; `created` and `saved`
    // receive the two times as local-time texts. Nothing changes when there is no summary set.
    [[nodiscard]] static ZVStatus ReadStandard(const ZVStorage* storage, std::vector<std::string>& values,
                                               std::string& created, std::string& saved);
    // Replaces the whole user-defined set by the map's entries as named strings.
    [[nodiscard]] static ZVStatus WriteUser(ZVStorage* storage,
                                            const std::map<std::string, std::string>& map);
    // Grows `values` to nine entries and writes them; other summary properties are kept.
    [[nodiscard]] static ZVStatus WriteStandard(ZVStorage* storage, std::vector<std::string>& values);

    // Stamps of a new part and of each save (times as from FileTimeNow).
    [[nodiscard]] static ZVStatus WriteCreated(ZVStorage* storage, uint64_t fileTime);
    [[nodiscard]] static ZVStatus WriteSaved(ZVStorage* storage, uint64_t fileTime,
                                             const std::string& appName);

    // The thumbnail: a device-independent bitmap (header and pixel rows, no file header) stored
    // as clipboard data in the Windows bitmap format. Reading gives nothing for any other format.
    [[nodiscard]] static ZVStatus WriteThumbnail(ZVStorage* storage, const std::vector<uint8_t>& dib);
    [[nodiscard]] static ZVResult<std::optional<std::vector<uint8_t>>> ReadThumbnail(
        const ZVStorage* storage);

    // Now, in 100 ns steps since 1601-01-01 UTC.
    static uint64_t FileTimeNow();
    // A stored time as local time, "Tuesday, March 14, 1995, 12:41:29 +0100"; empty for a value
    // that is no time (the top bit set).
    static std::string FormatLocalTime(uint64_t fileTime);
};
