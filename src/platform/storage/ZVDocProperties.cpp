/*
 * Reads and writes the document properties of a storage through ZVPropertySetStorage, as two
 * separate sets: the summary set and the user-defined set. Summary writers load the current
 * section, change their own entries and write the section back, so stamps, texts and thumbnail
 * survive one another's updates. The user-defined set is instead rebuilt from the caller's map on
 * each write. Readers treat a set that is not there as success with nothing to report, and pass on
 * an error from reading it. No state is kept between calls; the time helpers convert between the
 * system clock, stored file times and display text.
 */
#include "platform/storage/ZVDocProperties.h"

#include "platform/storage/ZVPropertySet.h"
#include "platform/storage/ZVPropertySetStorage.h"
#include "platform/storage/ZVStorage.h"

#include <chrono>
#include <charconv>
#include <limits>

namespace {

constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;  // 1970-01-01 in 100 ns steps since 1601

// Starting point of each summary writer. A set that does not exist and one that fails to read both
// give an empty section, so the write that follows goes ahead in either case.
ZVPropertySection SummaryOrEmpty(const ZVStorage& storage) {
    auto old = ZVPropertySetStorage::Read(storage, ZVPropertySet::kSummaryInformation);
    // A damaged summary set is started afresh: what cannot be read cannot be kept.
    if (old && old.value()) return *old.value();
    return {ZVPropertySet::kSummaryInformation, {}, {}};
}

// The width counts digits only and the sign goes in front of the zeros: (5, 2) gives "05", (-5, 2)
// gives "-05". Longer numbers are not cut.
std::string Padded(long v, int width) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    std::string digits(buf, end);
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
    return v < 0 ? "-" + digits : digits;
}

}  // namespace

// The index is the position in the caller's array, so the order must stay as it is: position 4
// maps to id 8, and position 8 to id 6. ReadStandard and WriteStandard both rely on it.
const uint32_t ZVDocProperties::kStandardIds[kStandardCount] = {2, 3, 4, 5, 8, 9, 20, 21, 6};

// The map is emptied before anything can fail, so after an error or a null storage it holds no
// entries from an earlier call.
ZVStatus ZVDocProperties::ReadUser(const ZVStorage* storage, std::map<std::string, std::string>& map) {
    map.clear();
    if (!storage) return {};
    auto section = ZVPropertySetStorage::Read(*storage, ZVPropertySet::kUserDefinedProperties);
    if (!section) return section.error();
    if (!section.value()) return {};
    ZVPropertySection& s = *section.value();
    for (auto& [id, value] : s.properties) {
        if (!value.IsText()) continue;
        if (auto named = s.names.find(id); named != s.names.end()) {
            // Moving the text out is fine because the section is this function's own result. If a
            // name occurs twice, the later property wins, here and in the unnamed case below.
            map.insert_or_assign(named->second, std::move(value.text));
            continue;
        }
        // "Color=Red=Blue" becomes Color with the value "Red=Blue", and "Color=" gives an empty
        // value. Text without '=' or with an empty name before it is skipped.
        size_t eq = value.text.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        map[value.text.substr(0, eq)] = value.text.substr(eq + 1);
    }
    return {};
}

// A position whose property is absent or not text keeps what the caller had there, and the two
// time strings likewise keep their contents unless a file time is stored.
ZVStatus ZVDocProperties::ReadStandard(const ZVStorage* storage, std::vector<std::string>& values,
                                       std::string& created, std::string& saved) {
    if (!storage) return {};
    auto section = ZVPropertySetStorage::Read(*storage, ZVPropertySet::kSummaryInformation);
    if (!section) return section.error();
    if (!section.value()) return {};
    const ZVPropertySection& s = *section.value();
    if (values.size() < kStandardCount) values.resize(kStandardCount);
    for (int i = 0; i < kStandardCount; ++i) {
        const ZVPropertyValue* v = s.Find(kStandardIds[i]);
        if (v && v->IsText()) values[i] = v->text;
    }
    if (const ZVPropertyValue* v = s.Find(kCreated); v && v->type == ZVPropertyValue::kFiletime) {
        created = FormatLocalTime(v->fileTime);
    }
    if (const ZVPropertyValue* v = s.Find(kLastSaved); v && v->type == ZVPropertyValue::kFiletime) {
        saved = FormatLocalTime(v->fileTime);
    }
    return {};
}

ZVStatus ZVDocProperties::WriteUser(ZVStorage* storage, const std::map<std::string, std::string>& map) {
    if (!storage) return {};
    // Writing the set replaces the old one whole.
    ZVPropertySection section{ZVPropertySet::kUserDefinedProperties, {}, {}};
    uint32_t id = 2;  // 0 and 1 are the dictionary and the code page
    // The id ties a name to its value, and ReadUser joins the two by it again. The map iterates in
    // name order, so entries A and B get ids 2 and 3. An empty map writes a set without
    // properties.
    for (const auto& [name, value] : map) {
        section.names[id] = name;
        section.properties.emplace_back(id, ZVPropertyValue::Text(value));
        ++id;
    }
    return ZVPropertySetStorage::Write(*storage, section);
}

// All nine positions are written, including empty ones, so an empty string replaces a text stored
// earlier. Callers that want to keep texts must read them first.
ZVStatus ZVDocProperties::WriteStandard(ZVStorage* storage, std::vector<std::string>& values) {
    if (!storage) return {};
    if (values.size() < kStandardCount) values.resize(kStandardCount);
    ZVPropertySection s = SummaryOrEmpty(*storage);
    for (int i = 0; i < kStandardCount; ++i) s.Set(kStandardIds[i], ZVPropertyValue::Text(values[i]));
    return ZVPropertySetStorage::Write(*storage, s);
}

ZVStatus ZVDocProperties::WriteCreated(ZVStorage* storage, uint64_t fileTime) {
    if (!storage) return {};
    ZVPropertySection s = SummaryOrEmpty(*storage);
    s.Set(kCreated, ZVPropertyValue::FileTime(fileTime));
    return ZVPropertySetStorage::Write(*storage, s);
}

ZVStatus ZVDocProperties::WriteSaved(ZVStorage* storage, uint64_t fileTime, const std::string& appName) {
    if (!storage) return {};
    ZVPropertySection s = SummaryOrEmpty(*storage);
    s.Set(kLastSaved, ZVPropertyValue::FileTime(fileTime));
    s.Set(kAppName, ZVPropertyValue::Text(appName));
    return ZVPropertySetStorage::Write(*storage, s);
}

ZVStatus ZVDocProperties::WriteThumbnail(ZVStorage* storage, const std::vector<uint8_t>& dib) {
    if (!storage) return {};
    ZVPropertySection s = SummaryOrEmpty(*storage);
    ZVPropertyValue v;
    // ReadThumbnail accepts exactly this combination of type, tag and format; changing one side
    // alone makes stored thumbnails unreadable.
    v.type = ZVPropertyValue::kClipData;
    v.clipTag = -1;
    v.clipFormat = kClipboardDib;
    v.bytes = dib;
    s.Set(kThumbnail, std::move(v));
    return ZVPropertySetStorage::Write(*storage, s);
}

// An empty optional means there is no usable thumbnail, while an error means the summary set
// itself could not be read.
ZVResult<std::optional<std::vector<uint8_t>>> ZVDocProperties::ReadThumbnail(const ZVStorage* storage) {
    if (!storage) return std::optional<std::vector<uint8_t>>{};
    auto section = ZVPropertySetStorage::Read(*storage, ZVPropertySet::kSummaryInformation);
    if (!section) return section.error();
    if (!section.value()) return std::optional<std::vector<uint8_t>>{};
    const ZVPropertyValue* v = section.value()->Find(kThumbnail);
    if (!v || v->type != ZVPropertyValue::kClipData || v->clipTag != -1 || v->clipFormat != kClipboardDib) {
        return std::optional<std::vector<uint8_t>>{};
    }
    return std::optional<std::vector<uint8_t>>(v->bytes);
}

uint64_t ZVDocProperties::FileTimeNow() {
    auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // 1.5 s after the Unix epoch is 1500000000 ns, hence 15000000 steps added to the epoch
    // constant.
    return static_cast<uint64_t>(since.count() / 100 + kUnixEpochInFileTime);
}

std::string ZVDocProperties::FormatLocalTime(uint64_t fileTime) {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    // A stored time with the top bit set is no time at all (the system's own conversion refuses it
    // too): a damaged stamp shows no date rather than one computed from an overflow.
    if (fileTime > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return {};
    // The subtraction is done on signed values so that times before 1970 come out negative instead
    // of wrapping. Ten million steps make one second; the fraction is dropped.
    time_t t = static_cast<time_t>((static_cast<int64_t>(fileTime) - kUnixEpochInFileTime) / 10000000);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    // Minutes east of UTC. The sign is printed apart from the absolute hours and minutes: -12600 s
    // is -210 minutes, shown as "-0330".
    long offset = tm.tm_gmtoff / 60;
    std::string text = std::string(kDays[tm.tm_wday]) + ", " + kMonths[tm.tm_mon] + " " +
                       Padded(tm.tm_mday, 1) + ", " + Padded(tm.tm_year + 1900L, 4) + ", " +
                       Padded(tm.tm_hour, 2) + ":" + Padded(tm.tm_min, 2) + ":" + Padded(tm.tm_sec, 2) + " " +
                       (offset < 0 ? "-" : "+") + Padded(std::abs(offset) / 60, 2) +
                       Padded(std::abs(offset) % 60, 2);
    return text;
}
