#pragma once
// A part's settings records by drawing-space name ("" the model, else a layout's name), with the
// cached record of the active space. The cache never outlives the records it points into: copying,
// replacing or clearing the records forgets it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZVArchive;
class ZVSettings;

class ZVSettingsRecords {
public:
    ZVSettingsRecords();
    ~ZVSettingsRecords();
    ZVSettingsRecords(const ZVSettingsRecords& other);  // copies every record
    ZVSettingsRecords& operator=(const ZVSettingsRecords& other);
    ZVSettingsRecords(ZVSettingsRecords&& other) noexcept;
    ZVSettingsRecords& operator=(ZVSettingsRecords&& other) noexcept;

    // Same names with equal records; the order of adding, which only breaks ties in
    // StoredOrder, does not count.
    bool operator==(const ZVSettingsRecords& other) const;

    std::size_t Size() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }
    ZVSettings* Find(std::string_view name) const;  // null when there is none
    // Adds the record under `name`, replacing one of that name; returns it.
    ZVSettings& Put(const std::string& name, std::unique_ptr<ZVSettings> record);
    void Clear();

    // The records in the order the part's file keeps them: by a hash of the name into 17 buckets,
    // the latest added first within a bucket (the order in which older programs wrote them too).
    struct Named {
        const std::string* name;
        const ZVSettings* record;
    };
    std::vector<Named> StoredOrder() const;
    static unsigned Bucket(std::string_view name);

    // The stored form inside a part's record, in StoredOrder. Tagged: a count, then each name and
    // its record as an object of the class "ZVSettings", numbered on from the objects the archive
    // holds before them. Untagged (records before version 29): a 32-bit count, then each name and
    // its record's fields. Reading replaces these records only when all of them read cleanly; a
    // fault names the record it was met in, and any object but a settings record, a settings
    // class of another schema or defined twice, or a second name for a record read before is one.
    void Write(ZVArchive& ar, bool tagged) const;
    void Read(ZVArchive& ar, bool tagged);

    // The record cached for the active space `key`; null when none is cached or it was cached for
    // another key.
    ZVSettings* Cached(std::string_view key) const;
    void Cache(std::string_view key, ZVSettings* record);
    void ForgetCache();

private:
    struct Entry {
        std::unique_ptr<ZVSettings> record;
        std::uint64_t serial = 0;  // order of adding
    };
    std::map<std::string, Entry, std::less<>> records_;
    std::uint64_t nextSerial_ = 0;
    ZVSettings* cached_ = nullptr;
    std::string cachedKey_;
};
