/*
 * Stores property sets as streams of a ZVStorage, choosing the stream by format id and leaving the
 * coding to ZVPropertySet. Reads ask for just the one section they need. Two of the served ids
 * share a stream, so changing one of those sets means reading the section that stays, building a
 * new set around it and rewriting the stream whole.
 */
#include "platform/storage/ZVPropertySetStorage.h"

#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"

namespace {

const char kSummaryStream[] = "\x05SummaryInformation";
// Split in two because a hex escape takes every hex digit that follows: "\x05D" would be the
// single character 0x5D.
const char kDocSummaryStream[] =
    "\x05"
    "DocumentSummaryInformation";

// The set in the stream; with `only`, that section alone.
ZVResult<std::optional<ZVPropertySet>> ReadSet(const ZVStorage& storage, const char* name,
                                               const ZVFormatId* only = nullptr) {
    auto stream = storage.FindStream(name);
    // A missing stream is an empty optional, not an error, so callers test the result first and
    // then the optional inside it.
    if (!stream) return std::optional<ZVPropertySet>{};
    auto set = ZVPropertySet::Parse(stream->bytes, name + 1, only);
    if (!set) return set.error();
    return std::optional<ZVPropertySet>(std::move(set.value()));
}

ZVStatus WriteSet(ZVStorage& storage, const char* name, const ZVPropertySet& set) {
    auto stream = storage.FindStream(name);
    // Checked before CreateStream, so a refused write leaves the stream as it was for those who
    // have it open.
    if (stream && (stream->readers || stream->writers)) {
        return ZVError{zvstg::kAccessDenied, std::string("the property set \"") + (name + 1) + "\" is open"};
    }
    auto created = storage.CreateStream(name);
    if (!created) return created.error();
    created.value()->bytes = set.Serialize();
    return {};
}

}  // namespace

const char* ZVPropertySetStorage::StreamName(const ZVFormatId& id) {
    if (id == ZVPropertySet::kSummaryInformation) return kSummaryStream;
    if (id == ZVPropertySet::kDocSummaryInformation || id == ZVPropertySet::kUserDefinedProperties) {
        return kDocSummaryStream;
    }
    // Empty rather than null, because callers test the first character.
    return "";
}

ZVResult<std::optional<ZVPropertySection>> ZVPropertySetStorage::Read(const ZVStorage& storage,
                                                                      const ZVFormatId& id) {
    const char* name = StreamName(id);
    if (!*name) return ZVError{zvstg::kInvalidFunction, "property set not served"};
    auto set = ReadSet(storage, name, &id);
    if (!set) return set.error();
    // The shared stream can exist without the section asked for; that too counts as no set.
    if (!set.value() || set.value()->sections.empty()) return std::optional<ZVPropertySection>{};
    return std::optional<ZVPropertySection>(std::move(set.value()->sections.front()));
}

ZVStatus ZVPropertySetStorage::Write(ZVStorage& storage, const ZVPropertySection& section) {
    const ZVFormatId& id = section.formatId;
    const char* name = StreamName(id);
    if (!*name) return ZVError{zvstg::kInvalidFunction, "property set not served"};
    ZVPropertySet set;
    if (id == ZVPropertySet::kSummaryInformation) {
        set.sections.push_back(section);
        return WriteSet(storage, name, set);
    }
    // The document summary stream holds its own section first and the user-defined one second.
    // A damaged stream is replaced: what cannot be read cannot be kept. Of the old stream only the
    // section that stays is read.
    const ZVFormatId& other = id == ZVPropertySet::kDocSummaryInformation ? ZVPropertySet::kUserDefinedProperties
                                                                           : ZVPropertySet::kDocSummaryInformation;
    auto old = ReadSet(storage, name, &other);
    // Starts out empty, so a first user-defined set still gets a document-summary section in front
    // of it.
    ZVPropertySection docSummary{ZVPropertySet::kDocSummaryInformation, {}, {}};
    ZVPropertySection user{ZVPropertySet::kUserDefinedProperties, {}, {}};
    bool haveUser = false;
    if (old && old.value()) {
        // The class id belongs to the whole stream, so it is carried over. As only `other` was
        // read, at most one of the two lookups below finds a section.
        set.classId = old.value()->classId;
        if (auto* s = old.value()->FindSection(ZVPropertySet::kDocSummaryInformation)) docSummary = *s;
        if (auto* s = old.value()->FindSection(ZVPropertySet::kUserDefinedProperties)) {
            user = *s;
            haveUser = true;
        }
    }
    if (id == ZVPropertySet::kDocSummaryInformation) {
        docSummary = section;
    } else {
        user = section;
        haveUser = true;
    }
    set.sections.push_back(docSummary);
    // Left out when there is none: writing a document summary to a storage without the stream
    // gives one section, while writing a user-defined set there gives two.
    if (haveUser) set.sections.push_back(user);
    return WriteSet(storage, name, set);
}

ZVStatus ZVPropertySetStorage::Delete(ZVStorage& storage, const ZVFormatId& id) {
    const char* name = StreamName(id);
    if (!*name) return ZVError{zvstg::kInvalidFunction, "property set not served"};
    if (!storage.FindStream(name)) return {};
    // The document-summary section shares the stream and has to survive, so the stream is
    // rewritten with that section alone. If it is absent or cannot be read, nothing is left to
    // keep and the stream is removed below.
    if (id == ZVPropertySet::kUserDefinedProperties) {
        auto old = ReadSet(storage, name, &ZVPropertySet::kDocSummaryInformation);
        if (old && old.value()) {
            if (const ZVPropertySection* doc =
                    old.value()->FindSection(ZVPropertySet::kDocSummaryInformation)) {
                ZVPropertySet set;
                set.classId = old.value()->classId;
                set.sections.push_back(*doc);
                return WriteSet(storage, name, set);
            }
        }
    }
    return storage.Remove(name);
}
