/*
 * Reads and writes the summary and user-defined property sets of a part or of a whole design file.
 * The part versions first find the part's storage through PartStorage, the file versions use the
 * root storage, and both leave the format of the sets to ZVDocProperties. A setter marks the
 * design file modified only after its write has succeeded.
 */
#include "app/documents/ZVPartPropertySets.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVStorage.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <memory>

namespace {
// Shown when a user-defined set cannot be written; the setters for the summary texts report only
// through their status.
constexpr unsigned kUserPropertiesNotWritten = 10508;

// The part's storage, or null when the part is not in a design file or (reading) not stored yet.
std::shared_ptr<ZVStorage> PartStorage(const ZVPartDoc& doc, bool create) {
    ZVDesignFileDoc* file = doc.GetParentDoc();
    if (!file || doc.GetPartName().empty()) return nullptr;
    // Reading must not add a storage, since that would change the file's tree just by looking at
    // it.
    if (!create) return file->File().Root().FindStorage(doc.GetPartName());
    // The reason for a failed open is dropped here; the setters turn the null into an error that
    // names the part.
    auto opened = file->File().Root().OpenStorage(doc.GetPartName(), true);
    return opened.ok() ? *opened : nullptr;
}
}  // namespace

ZVStatus ZVPartPropertySets::GetUserProperties(const ZVPartDoc& doc, std::map<std::string, std::string>& map) {
    map.clear();
    // The temporary shared_ptr lives until the end of the full expression, so the raw pointer is
    // valid throughout the call.
    return ZVDocProperties::ReadUser(PartStorage(doc, false).get(), map);
}

ZVStatus ZVPartPropertySets::GetStandardProperties(const ZVPartDoc& doc, std::vector<std::string>& values,
                                                 std::string& created, std::string& saved) {
    // Unlike the user map, the values are not emptied first, so texts already in them can remain.
    return ZVDocProperties::ReadStandard(PartStorage(doc, false).get(), values, created, saved);
}

ZVStatus ZVPartPropertySets::SetUserProperties(ZVPartDoc& doc, const std::map<std::string, std::string>& map) {
    ZVDesignFileDoc* file = doc.GetParentDoc();
    // Having no design file counts as success, so callers cannot tell from the status that nothing
    // was stored.
    if (!file) return {};
    std::shared_ptr<ZVStorage> part = PartStorage(doc, true);
    ZVStatus written = part ? ZVDocProperties::WriteUser(part.get(), map)
                            : ZVStatus(ZVError{kZVInvalid, "the part \"" + doc.GetPartName() + "\" has no storage"});
    if (!written.ok()) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kUserPropertiesNotWritten);
        return written;
    }
    file->SetModifiedFlag(true);
    return {};
}

ZVStatus ZVPartPropertySets::SetStandardProperties(ZVPartDoc& doc, std::vector<std::string>& values) {
    // Done before the test for a design file, so the caller gets all the entries even when nothing
    // is written. Three texts are followed by six empty ones; a longer list is not cut.
    if (values.size() < ZVDocProperties::kStandardCount) values.resize(ZVDocProperties::kStandardCount);
    ZVDesignFileDoc* file = doc.GetParentDoc();
    if (!file) return {};
    std::shared_ptr<ZVStorage> part = PartStorage(doc, true);
    if (!part) return ZVError{kZVInvalid, "the part \"" + doc.GetPartName() + "\" has no storage"};
    if (auto s = ZVDocProperties::WriteStandard(part.get(), values); !s.ok()) return s;
    file->SetModifiedFlag(true);
    return {};
}

ZVStatus ZVPartPropertySets::GetUserProperties(const ZVDesignFileDoc& file, std::map<std::string, std::string>& map) {
    map.clear();
    // The root storage is part of the open file, so there is nothing to look up or create.
    return ZVDocProperties::ReadUser(&file.File().Root(), map);
}

ZVStatus ZVPartPropertySets::GetStandardProperties(const ZVDesignFileDoc& file, std::vector<std::string>& values,
                                                 std::string& created, std::string& saved) {
    return ZVDocProperties::ReadStandard(&file.File().Root(), values, created, saved);
}

ZVStatus ZVPartPropertySets::SetUserProperties(ZVDesignFileDoc& file, const std::map<std::string, std::string>& map) {
    // On failure the user sees the message and the caller still gets the status, so the caller
    // need not show it again.
    if (ZVStatus written = ZVDocProperties::WriteUser(&file.File().Root(), map); !written.ok()) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kUserPropertiesNotWritten);
        return written;
    }
    file.SetModifiedFlag(true);
    return {};
}

ZVStatus ZVPartPropertySets::SetStandardProperties(ZVDesignFileDoc& file, std::vector<std::string>& values) {
    if (values.size() < ZVDocProperties::kStandardCount) values.resize(ZVDocProperties::kStandardCount);
    // Returning here leaves the modified flag as it was.
    if (auto s = ZVDocProperties::WriteStandard(&file.File().Root(), values); !s.ok()) return s;
    file.SetModifiedFlag(true);
    return {};
}
