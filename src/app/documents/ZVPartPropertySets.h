#pragma once
// The summary and user-defined properties of a part, kept in the part's storage of its design
// file, as the file-properties pages read and write them. Writing changes the file's tree in
// memory and marks the design file modified; the next save keeps them. A part that is not in a
// design file has no property sets: reads leave the values alone and writes do nothing.
// Summary texts by position: title, subject, author, keywords, last saved by, revision number,
// material, vendor, comments.
#include "base/ZVResult.h"

#include <map>
#include <string>
#include <vector>

class ZVDesignFileDoc;
class ZVPartDoc;

class ZVPartPropertySets {
public:
    // Empties the map, then fills it from the part's user-defined set.
    [[nodiscard]] static ZVStatus GetUserProperties(const ZVPartDoc& doc, std::map<std::string, std::string>& map);
    // Grows `values` to nine entries and fills those the part stores; `created` and `saved` get
    // the part's creation and last-save times as local-time texts when it has them.
    [[nodiscard]] static ZVStatus GetStandardProperties(const ZVPartDoc& doc, std::vector<std::string>& values,
                                                        std::string& created, std::string& saved);
    // Replaces the part's whole user-defined set; a failure is also shown (message 10508).
    [[nodiscard]] static ZVStatus SetUserProperties(ZVPartDoc& doc, const std::map<std::string, std::string>& map);
    // Grows `values` to nine entries and writes them; the part's other summary properties stay.
    [[nodiscard]] static ZVStatus SetStandardProperties(ZVPartDoc& doc, std::vector<std::string>& values);

    // The same for the design file itself (the sets of its root storage).
    [[nodiscard]] static ZVStatus GetUserProperties(const ZVDesignFileDoc& file,
                                                    std::map<std::string, std::string>& map);
    [[nodiscard]] static ZVStatus GetStandardProperties(const ZVDesignFileDoc& file, std::vector<std::string>& values,
                                                        std::string& created, std::string& saved);
    [[nodiscard]] static ZVStatus SetUserProperties(ZVDesignFileDoc& file, const std::map<std::string, std::string>& map);
    [[nodiscard]] static ZVStatus SetStandardProperties(ZVDesignFileDoc& file, std::vector<std::string>& values);
};
