/*
 * Keeps settings records in a map by name and moves them to and from an archive. Put gives each
 * record a rising serial, and StoredOrder sorts by name bucket and serial to give Write its order.
 * Read builds a second set through Put and moves it over this one only when the archive has not
 * failed. The cached pointer refers to a record the map owns, so whatever replaces or drops
 * records has to forget it.
 */
#include "entities/settings/ZVSettingsRecords.h"

#include "entities/settings/ZVSettings.h"
#include "platform/storage/ZVArchiveFields.h"

#include <algorithm>

namespace {
// Written in each tag and compared on reading, so changing it would make Read refuse files already
// stored.
constexpr const char* kClass = "ZVSettings";
constexpr std::uint16_t kSchema = 1;
// A record's name and class tag take three bytes at least before its fields.
constexpr std::size_t kMinRecordBytes = 3;
}  // namespace

// Defined here and not in the header, where ZVSettings is only declared: the unique_ptr members
// need the full type to delete it.
ZVSettingsRecords::ZVSettingsRecords() = default;
ZVSettingsRecords::~ZVSettingsRecords() = default;

ZVSettingsRecords::ZVSettingsRecords(const ZVSettingsRecords& other) {
    *this = other;
}

ZVSettingsRecords& ZVSettingsRecords::operator=(const ZVSettingsRecords& other) {
    if (this == &other) return *this;
    // Built aside, so an exception while copying leaves the present records as they are.
    std::map<std::string, Entry, std::less<>> copy;
    for (const auto& [name, e] : other.records_)
        copy.emplace(name, Entry{std::make_unique<ZVSettings>(*e.record), e.serial});
    records_ = std::move(copy);
    // Serials are copied along with the counter, so the copy has the same StoredOrder and its next
    // Put still counts as the latest.
    nextSerial_ = other.nextSerial_;
    ForgetCache();
    return *this;
}

ZVSettingsRecords::ZVSettingsRecords(ZVSettingsRecords&& other) noexcept {
    *this = std::move(other);
}

ZVSettingsRecords& ZVSettingsRecords::operator=(ZVSettingsRecords&& other) noexcept {
    if (this == &other) return *this;
    records_ = std::move(other.records_);
    nextSerial_ = other.nextSerial_;
    // A moved-from map is only sure to be valid, not empty. The other cache must go too, as its
    // record now belongs to this object.
    other.records_.clear();
    other.ForgetCache();
    ForgetCache();
    return *this;
}

bool ZVSettingsRecords::operator==(const ZVSettingsRecords& other) const {
    return std::equal(records_.begin(), records_.end(), other.records_.begin(), other.records_.end(),
                      [](const auto& a, const auto& b) {
                          return a.first == b.first && *a.second.record == *b.second.record;
                      });
}

ZVSettings* ZVSettingsRecords::Find(std::string_view name) const {
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.record.get();
}

ZVSettings& ZVSettingsRecords::Put(const std::string& name, std::unique_ptr<ZVSettings> record) {
    Entry& e = records_[name];
    // Must come before the assignment below, which destroys the old record. For a new name the
    // pointer is null, and forgetting an empty cache does no harm.
    if (e.record.get() == cached_) ForgetCache();
    e.record = std::move(record);
    // Replacing a record also gives it a new serial, so it moves to the front of its bucket.
    e.serial = nextSerial_++;
    return *e.record;
}

void ZVSettingsRecords::Clear() {
    records_.clear();
    ForgetCache();
}

// Changing this hash changes the order in the file. "AB" gives 65 * 33 + 66 = 2211 and bucket 2211
// % 17 = 1; an empty name gives 0. Going through signed char makes bytes from 0x80 up count as
// negative on every platform.
unsigned ZVSettingsRecords::Bucket(std::string_view name) {
    std::uint32_t h = 0;
    for (char c : name)
        h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h % 17u;
}

std::vector<ZVSettingsRecords::Named> ZVSettingsRecords::StoredOrder() const {
    struct Item {
        unsigned bucket;
        std::uint64_t serial;
        Named named;
    };
    std::vector<Item> items;
    items.reserve(records_.size());
    for (const auto& [name, e] : records_) items.push_back({Bucket(name), e.serial, {&name, e.record.get()}});
    // No two records share a serial, so the order is complete and does not depend on the sort
    // being stable.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.serial > b.serial;
    });
    std::vector<Named> out;
    out.reserve(items.size());
    for (const Item& i : items) out.push_back(i.named);
    return out;
}

ZVSettings* ZVSettingsRecords::Cached(std::string_view key) const {
    // The empty key is a real name, the model's, so cached_ and not the key tells whether there is
    // a cached record.
    return cached_ && cachedKey_ == key ? cached_ : nullptr;
}

// Takes no ownership; the record should be one held in records_, since only then do Put and Clear
// know when to forget it.
void ZVSettingsRecords::Cache(std::string_view key, ZVSettings* record) {
    cached_ = record;
    cachedKey_ = key;
}

void ZVSettingsRecords::ForgetCache() {
    cached_ = nullptr;
    cachedKey_.clear();
}

void ZVSettingsRecords::Write(ZVArchive& ar, bool tagged) const {
    const std::vector<Named> records = StoredOrder();
    if (tagged) {
        ar.WriteCount(records.size());
    } else {
        ar.WriteInt(static_cast<std::int32_t>(records.size()));
    }
    for (const Named& named : records) {
        ar.WriteString(*named.name);
        if (tagged) ar.WriteObjectTag(kClass, kSchema);
        ZVArchiveCodec<ZVSettings>::Write(ar, *named.record);
    }
}

void ZVSettingsRecords::Read(ZVArchive& ar, bool tagged) {
    if (ar.Failed()) return;
    std::size_t count = 0;
    if (tagged) {
        count = ar.ReadCount(kMinRecordBytes);
    } else {
        // The count is checked before anything is read by it: with 30 bytes left, 10 records pass
        // and 11 fail.
        const std::int32_t n = ar.ReadInt();
        if (n < 0) {
            ar.Fail("a negative count of " + std::to_string(n));
        } else if (static_cast<std::size_t>(n) > ar.Remaining() / kMinRecordBytes) {
            ar.Fail("a count of " + std::to_string(n) + " is more than the stream holds");
        } else {
            count = static_cast<std::size_t>(n);
        }
    }
    ZVSettingsRecords read;
    for (std::size_t i = 0; i < count && !ar.Failed(); ++i) {
        const std::string name = ar.ReadString();
        if (tagged) {
            // The schema is compared only on a tag that defines the class, as later tags refer
            // back to that definition.
            const ZVArchive::ObjectTag tag = ar.ReadTag({kClass});
            if (ar.Failed()) break;
            if (tag.className.empty()) {
                ar.Fail("a settings record is missing");
            } else if (tag.className != kClass) {
                ar.Fail("a settings record is of the class " + tag.className);
            } else if (tag.definesClass && tag.schema != kSchema) {
                ar.Fail("they are stored in version " + std::to_string(tag.schema) +
                        ", which this program does not read");
            }
            if (ar.Failed()) break;
        }
        auto record = std::make_unique<ZVSettings>();
        record->Serialize(ar);
        if (ar.Failed()) {
            // The record's name is added first and the wider context after the loop, so the
            // message grows from the inside out.
            ar.AddContext("the settings of \"" + name + "\"");
            break;
        }
        read.Put(name, std::move(record));
    }
    if (ar.Failed()) {
        ar.AddContext("the settings records");
        return;
    }
    *this = std::move(read);
}
