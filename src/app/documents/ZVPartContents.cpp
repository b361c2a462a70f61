#include "app/documents/ZVPartContents.h"

#include "entities/document/database/ZVPartRecordFields.h"
#include "platform/storage/ZVArchive.h"
#include "platform/storage/ZVStorageError.h"

namespace {

// Embedded objects are stored as objects of the item class: the class written in full, with the
// items' schema, before the first, a reference to it before the others. In a compound file an
// item's archive fields are fixed: entity id, width, height, 256, item number, 0, a 16-bit
// moniker flag and the draw aspect; its object is in its own storage.
constexpr const char* kItemClass = "ZVCntrItem";
constexpr std::size_t kItemFieldBytes = 30;
constexpr std::size_t kMinItemBytes = 2 + kItemFieldBytes;  // a class reference and the fields

bool IsKnownVersion(std::int32_t v) {
    return v == 25 || v == 26 || v == 29 || v == ZVPartContents::kVersion;
}

void WriteItems(ZVArchive& ar, const std::vector<ZVPartRecord::StoredOleItem>& items) {
    ar.WriteDWord(static_cast<std::uint32_t>(items.size()));
    for (const ZVPartRecord::StoredOleItem& item : items) {
        ar.WriteObjectTag(kItemClass, items.front().schema);  // the schema counts only the first time
        ar.WriteBytes(item.fields);
    }
}

void ReadItems(ZVArchive& ar, std::vector<ZVPartRecord::StoredOleItem>& items) {
    const std::uint32_t count = ar.ReadDWord();
    if (!ar.Failed() && count > ar.Remaining() / kMinItemBytes)
        ar.Fail("it claims more embedded objects than it holds");
    for (std::uint32_t i = 0; i < count && !ar.Failed(); ++i) {
        // The first tag must define the class (a reference to it would name a class never
        // defined), and later ones refer to it (a second definition is refused).
        const ZVArchive::ObjectTag tag = ar.ReadTag({kItemClass});
        if (!ar.Failed() && tag.className.empty()) ar.Fail("an embedded object has no class");
        ZVPartRecord::StoredOleItem item;
        item.schema = tag.definesClass ? tag.schema : items.empty() ? 0 : items.front().schema;
        item.fields = ar.ReadBytes(kItemFieldBytes);
        if (ar.Failed()) break;
        ZVArchive fields(item.fields);
        item.entityId = fields.ReadDWord();
        item.width = fields.ReadInt();
        item.height = fields.ReadInt();
        const std::uint32_t marker = fields.ReadDWord();
        item.itemNumber = fields.ReadDWord();
        if (marker != 256 || fields.ReadDWord() != 0)
            ar.Fail("an embedded object is not in the form of a compound file");
        items.push_back(std::move(item));
    }
    ar.AddContext("the embedded objects");
}

}  // namespace

std::vector<std::uint8_t> ZVPartContents::Write(const ZVPartRecord& r) {
    ZVArchive ar;
    WriteItems(ar, r.oleItems);
    ar.WriteInt(kVersion);
    ZVArchiveFields::Write(ar, r, ZVPartRecordFields::kStored, kVersion);
    return ar.Bytes();
}

ZVResult<ZVPartRecord> ZVPartContents::Read(std::span<const std::uint8_t> bytes, const std::string& filePath,
                                            const std::string& partName) {
    const std::string where = "part \"" + partName + "\" of \"" + filePath + "\"";
    ZVArchive ar(bytes);
    ZVPartRecord r;
    ReadItems(ar, r.oleItems);
    const std::int32_t version = ar.ReadInt();
    if (!ar.Failed() && !IsKnownVersion(version)) {
        return ZVError{zvstg::kBadSchema,
                       "the " + where + " has a record of unknown version " + std::to_string(version)};
    }
    ZVArchiveFields::Read(ar, r, ZVPartRecordFields::kStored, version);
    if (ar.Failed())
        return ZVError{zvstg::kDataError, "the record of " + where + " is damaged: " + ar.Error()};
    r.contentsVersion = version;
    return r;
}
