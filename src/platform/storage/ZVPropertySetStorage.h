#pragma once
// The property sets of one storage, by format id: the summary information in its own stream, the
// user-defined properties as the second section of the document summary stream (behind a
// document-summary section, kept as found).
#include "base/ZVResult.h"
#include "platform/storage/ZVPropertySet.h"

#include <optional>

class ZVStorage;

class ZVPropertySetStorage {
public:
    // The stream that holds the set; empty for format ids not kept in a storage of ours.
    static const char* StreamName(const ZVFormatId& id);

    // Nothing when the set does not exist; an error when its stream is damaged.
    [[nodiscard]] static ZVResult<std::optional<ZVPropertySection>> Read(const ZVStorage& storage,
                                                                         const ZVFormatId& id);
    // Creates or replaces the set.
    [[nodiscard]] static ZVStatus Write(ZVStorage& storage, const ZVPropertySection& section);
    // Removes the set; a set that does not exist is no error.
    [[nodiscard]] static ZVStatus Delete(ZVStorage& storage, const ZVFormatId& id);
};
