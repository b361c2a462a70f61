#include "entities/settings/ZVSettingsRecords.h"

#include "entities/settings/ZVSettings.h"

#include <algorithm>

ZVSettingsRecords::ZVSettingsRecords() = default;
ZVSettingsRecords::~ZVSettingsRecords() = default;

ZVSettingsRecords::ZVSettingsRecords(const ZVSettingsRecords& other) {
    *this = other;
}

ZVSettingsRecords& ZVSettingsRecords::operator=(const ZVSettingsRecords& other) {
    if (this == &other) return *this;
    std::map<std::string, Entry, std::less<>> copy;
    for (const auto& [name, e] : other.records_)
        copy.emplace(name, Entry{std::make_unique<ZVSettings>(*e.record), e.serial});
    records_ = std::move(copy);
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
    other.records_.clear();
    other.ForgetCache();
    ForgetCache();
    return *this;
}

ZVSettings* ZVSettingsRecords::Find(std::string_view name) const {
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.record.get();
}

ZVSettings& ZVSettingsRecords::Put(const std::string& name, std::unique_ptr<ZVSettings> record) {
    Entry& e = records_[name];
    if (e.record.get() == cached_) ForgetCache();
    e.record = std::move(record);
    e.serial = nextSerial_++;
    return *e.record;
}

void ZVSettingsRecords::Clear() {
    records_.clear();
    ForgetCache();
}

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
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.serial > b.serial;
    });
    std::vector<Named> out;
    out.reserve(items.size());
    for (const Item& i : items) out.push_back(i.named);
    return out;
}

ZVSettings* ZVSettingsRecords::Cached(std::string_view key) const {
    return cached_ && cachedKey_ == key ? cached_ : nullptr;
}

void ZVSettingsRecords::Cache(std::string_view key, ZVSettings* record) {
    cached_ = record;
    cachedKey_ = key;
}

void ZVSettingsRecords::ForgetCache() {
    cached_ = nullptr;
    cachedKey_.clear();
}
