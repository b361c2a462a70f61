/*
 * Checks how document properties are kept in property set streams, from the typed calls of
 * ZVDocProperties down to the raw sections of ZVPropertySetStorage and ZVPropertySet. Most tests
 * write through one layer and read back through another, so that what is stored is tested apart
 * from how it is read. Tests that compare formatted dates hold a LocalTimeIsUtc, because the text
 * depends on the time zone of the process. Two tests also save a real compound file and let
 * olefile or gsf read it, and they skip that part when the tool is missing.
 */
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVPropertySet.h"
#include "platform/storage/ZVPropertySetStorage.h"
#include "platform/storage/ZVStorageError.h"

#include "StorageTestTools.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// 2026-12-12 14:54:13 UTC in 100 ns steps since 1601.
constexpr uint64_t kSomeTime = (1797087253ULL * 10000000ULL) + 116444736000000000ULL;

using Map = std::map<std::string, std::string>;

// A section as another program may have stored it: unnamed "name=value" texts next to named ones.
ZVPropertySection UserSection(std::vector<std::pair<uint32_t, std::string>> texts,
                              std::map<uint32_t, std::string> names) {
    // A text whose id does not appear in `names` stays unnamed, which is how the "name=value"
    // cases are made.
    ZVPropertySection s{ZVPropertySet::kUserDefinedProperties, {}, std::move(names)};
    for (auto& [id, text] : texts) s.properties.emplace_back(id, ZVPropertyValue::Text(text));
    return s;
}

// Sets the time zone of the whole process to UTC for as long as the object lives and then puts the
// old setting back. It changes the environment, so it must not overlap with other threads that
// read it. Each change is followed by tzset, without which the C library could go on using the
// previous zone.
class LocalTimeIsUtc {
public:
    LocalTimeIsUtc() {
        // The value is copied into a string, since the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* tz = std::getenv("TZ")) old_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~LocalTimeIsUtc() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all. That differs from a TZ set to an empty string, so the
    // destructor either removes the variable or restores its text.
    std::optional<std::string> old_;
};

}  // namespace

TEST(ZVDocProperties, UserPropertiesRoundTripAndUnnamedTextsSplitAtTheFirstEquals) {
    ZVStorage part;
    // Covers the awkward values: an empty text, one outside ASCII, and "a=b", which must come back
    // whole because the property has a name and is not split.
    const Map written{{"cost", "12"}, {"Supplier", "Änderung & Co"}, {"empty", ""}, {"note", "a=b"}};
    ASSERT_TRUE(ZVDocProperties::WriteUser(&part, written).ok());
    // The entry "stale" must be gone afterwards: ReadUser replaces the map and does not add to it.
    Map read{{"stale", "x"}};
    ASSERT_TRUE(ZVDocProperties::ReadUser(&part, read).ok());
    EXPECT_EQ(read, written);

    // Unnamed texts: "name=value" is split at the first '='; texts without one are skipped.
    ASSERT_TRUE(
        ZVPropertySetStorage::Write(
            part, UserSection({{2, "cost=12"}, {3, "cost"}, {4, "ratio=1=2"}, {5, "named"}}, {{5, "kept"}}))
            .ok());
    ASSERT_TRUE(ZVDocProperties::ReadUser(&part, read).ok());
    // Id 2 gives cost and 12, id 3 has no '=' and is dropped, id 4 is cut at its first '=' only,
    // and id 5 takes its name from the name table.
    EXPECT_EQ(read, (Map{{"cost", "12"}, {"ratio", "1=2"}, {"kept", "named"}}));

    // An empty map leaves an empty set, not the old one.
    ASSERT_TRUE(ZVDocProperties::WriteUser(&part, {}).ok());
    // Read one layer down, because ReadUser gives an empty map both for an empty set and for a
    // missing one.
    auto section = ZVPropertySetStorage::Read(part, ZVPropertySet::kUserDefinedProperties);
    ASSERT_TRUE(section.ok());
    ASSERT_TRUE(section.value().has_value());
    EXPECT_TRUE(section.value()->properties.empty());
    ASSERT_TRUE(ZVDocProperties::ReadUser(&part, read).ok());
    EXPECT_TRUE(read.empty());

    // Without a storage both calls succeed and do nothing.
    EXPECT_TRUE(ZVDocProperties::ReadUser(nullptr, read).ok());
    EXPECT_TRUE(ZVDocProperties::WriteUser(nullptr, written).ok());
}

// The document summary stream holds two sets: writing either one keeps the other as it was, and
// writing the user set replaces the old one whole.
TEST(ZVDocProperties, EachSetOfTheDocumentSummaryStreamIsWrittenWithoutTheOther) {
    ZVStorage part;
    ZVPropertySection docSummary{ZVPropertySet::kDocSummaryInformation, {}, {}};
    docSummary.properties.emplace_back(14, ZVPropertyValue::Text("Manager"));
    docSummary.properties.emplace_back(15, ZVPropertyValue::Text("Acme"));
    ASSERT_TRUE(ZVPropertySetStorage::Write(part, docSummary).ok());
    ASSERT_TRUE(ZVDocProperties::WriteUser(&part, {{"old", "1"}, {"cost", "12"}}).ok());
    ASSERT_TRUE(ZVDocProperties::WriteUser(&part, {{"cost", "14"}}).ok());
    // Returns an empty list when the set is missing or cannot be read, so the size checks catch
    // that as well.
    const auto kept = [&] {
        auto read = ZVPropertySetStorage::Read(part, ZVPropertySet::kDocSummaryInformation);
        return read.ok() && read.value() ? read.value()->properties : decltype(docSummary.properties){};
    };
    // Has to be an ASSERT, as the next line indexes the second element.
    ASSERT_EQ(kept().size(), 2u);
    EXPECT_EQ(kept()[1].second.text, "Acme");
    Map read;
    ASSERT_TRUE(ZVDocProperties::ReadUser(&part, read).ok());
    EXPECT_EQ(read, (Map{{"cost", "14"}}));

    // Writing the shortened section must drop the second property: this set, too, is replaced
    // whole and not merged.
    docSummary.properties.resize(1);
    ASSERT_TRUE(ZVPropertySetStorage::Write(part, docSummary).ok());
    EXPECT_EQ(kept().size(), 1u);
    ASSERT_TRUE(ZVDocProperties::ReadUser(&part, read).ok());
    EXPECT_EQ(read, (Map{{"cost", "14"}})) << "the user set stays";
    ASSERT_TRUE(ZVPropertySetStorage::Delete(part, ZVPropertySet::kUserDefinedProperties).ok());
    EXPECT_EQ(kept().size(), 1u);
    ASSERT_TRUE(ZVDocProperties::ReadUser(&part, read).ok());
    EXPECT_TRUE(read.empty());
}

TEST(ZVDocProperties, StandardPropertiesKeepPositionsStampsAndOtherProperties) {
    LocalTimeIsUtc utc;
    ZVStorage part;
    std::vector<std::string> values{"untouched"};
    std::string created = "c", saved = "s";
    // No summary set yet: nothing changes.
    ASSERT_TRUE(ZVDocProperties::ReadStandard(&part, values, created, saved).ok());
    // Unlike ReadUser, ReadStandard leaves its outputs alone when there is no set.
    EXPECT_EQ(values, std::vector<std::string>{"untouched"});
    EXPECT_EQ(created, "c");

    ASSERT_TRUE(ZVDocProperties::WriteCreated(&part, kSomeTime).ok());
    ASSERT_TRUE(ZVDocProperties::WriteThumbnail(&part, {1, 2, 3, 4}).ok());
    std::vector<std::string> three{"Bracket", "Subject", "Author"};
    ASSERT_TRUE(ZVDocProperties::WriteStandard(&part, three).ok());
    EXPECT_EQ(three.size(), 9u);  // grown, with six empty strings written
    // 600000000 steps of 100 ns are 60 seconds, hence 14:55:13 for the save and 14:54:13 for the
    // creation below. This is the fourth write into the same set, and the reads that follow show
    // that none of them dropped what the others had stored.
    ASSERT_TRUE(ZVDocProperties::WriteSaved(&part, kSomeTime + 600000000ULL, "Zolven 1.0").ok());

    std::vector<std::string> back;
    ASSERT_TRUE(ZVDocProperties::ReadStandard(&part, back, created, saved).ok());
    EXPECT_EQ(back, (std::vector<std::string>{"Bracket", "Subject", "Author", "", "", "", "", "", ""}));
    EXPECT_EQ(created, "Saturday, December 12, 2026, 14:54:13 +0000");
    EXPECT_EQ(saved, "Saturday, December 12, 2026, 14:55:13 +0000");
    auto thumb = ZVDocProperties::ReadThumbnail(&part);
    ASSERT_TRUE(thumb.ok());
    ASSERT_TRUE(thumb.value().has_value());
    EXPECT_EQ(*thumb.value(), (std::vector<uint8_t>{1, 2, 3, 4}));
    auto section = ZVPropertySetStorage::Read(part, ZVPropertySet::kSummaryInformation).value();
    ASSERT_NE(section->Find(ZVDocProperties::kAppName), nullptr);
    EXPECT_EQ(section->Find(ZVDocProperties::kAppName)->text, "Zolven 1.0");
}

TEST(ZVDocProperties, ThumbnailInAnyOtherClipboardFormatGivesNoPicture) {
    struct Case {
        const char* what;
        int32_t tag;
        uint32_t format;
    };
    // WriteThumbnail stores tag -1 with format 8, as the hex dump in the olefile test shows. The
    // first two cases each differ from that in one field only, so both fields have to be checked.
    const Case cases[] = {{"metafile", -1, 3}, {"Macintosh format", -2, 8}, {"no format", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStorage root;
        ZVPropertySection s{ZVPropertySet::kSummaryInformation, {}, {}};
        ZVPropertyValue v;
        v.type = ZVPropertyValue::kClipData;
        v.clipTag = c.tag;
        v.clipFormat = c.format;
        v.bytes = {9, 9, 9, 9};
        s.Set(ZVDocProperties::kThumbnail, v);
        ASSERT_TRUE(ZVPropertySetStorage::Write(root, s).ok());
        auto thumb = ZVDocProperties::ReadThumbnail(&root);
        // A picture in another format is no error: the read succeeds and has no value.
        ASSERT_TRUE(thumb.ok());
        EXPECT_FALSE(thumb.value().has_value());
    }
}

TEST(ZVPropertySet, DamagedStreamsAreRefusedNamingTheStream) {
    ZVPropertySet set;
    ZVPropertySection s{ZVPropertySet::kSummaryInformation, {}, {}};
    s.Set(2, ZVPropertyValue::Text("Title"));
    set.sections.push_back(s);
    const std::vector<uint8_t> good = set.Serialize();
    ASSERT_TRUE(ZVPropertySet::Parse(good, "SummaryInformation").ok());

    // Returns a copy of the good stream with the four bytes at `at` replaced by v, low byte first,
    // so each case carries a single fault.
    auto with = [&](size_t at, uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const size_t section = 48;  // one section: header 28 + format id 16 + offset 4
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A section starts with its size, then the property count at + 4 and the first id and offset
    // at + 8 and + 12. "Title" with its terminator is 6 bytes, padded to 8, so its length field
    // begins 12 bytes before the end.
    const Case cases[] = {
        {"empty", {}},
        {"wrong byte order mark", with(0, 0x0000FFFF)},
        {"impossible section count", with(24, 0x10000000)},
        {"section beyond the stream", with(44, 0x7FFFFFF0)},
        {"impossible property count", with(section + 4, 0x20000000)},
        {"property offset beyond the section", with(section + 12, 0x00FFFFFF)},
        {"text length beyond the section", with(good.size() - 12, 0x7FFFFFFF)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = ZVPropertySet::Parse(c.bytes, "SummaryInformation");
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().code, zvstg::kDataError);
        EXPECT_NE(parsed.error().message.find("SummaryInformation"), std::string::npos);
    }
}

TEST(ZVDocProperties, IndependentReadersReadOurSets) {
    ZVScratchFolder dir;
    auto file = ZVCompoundFile::CreateTemporary();
    // The order is that of the positions in WriteStandard. olefile shows where they end up: the
    // first six as title to revision number, the ninth as the comments, and the seventh and eighth
    // under ids 20 and 21.
    std::vector<std::string> values{"Bracket", "Holder", "Anna", "steel",    "Ben",
                                    "7",       "S235",   "ACME", "first cut"};
    ASSERT_TRUE(ZVDocProperties::WriteCreated(&file->Root(), kSomeTime).ok());
    ASSERT_TRUE(ZVDocProperties::WriteStandard(&file->Root(), values).ok());
    ASSERT_TRUE(ZVDocProperties::WriteSaved(&file->Root(), kSomeTime, "Zolven 1.0").ok());
    ASSERT_TRUE(ZVDocProperties::WriteThumbnail(&file->Root(), {40, 0, 0, 0, 1, 2}).ok());
    ASSERT_TRUE(ZVDocProperties::WriteUser(&file->Root(), {{"cost", "12"}, {"Größe", "M"}}).ok());
    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());

    if (!storagetest::HavePythonModule("olefile")) GTEST_SKIP() << "python3-olefile is not installed";
    const char* script = R"(
import olefile, sys
ole = olefile.OleFileIO(sys.argv[1])
m = ole.get_metadata()
print(m.title, m.subject, m.author, m.keywords, m.last_saved_by, m.revision_number, m.comments, sep='|')
print(m.creating_application, m.create_time, m.last_saved_time, sep='|')
p = ole.getproperties('\x05SummaryInformation')
print(p[20], p[21], p[1], sep='|')
print(p[17][:12].hex())
)";
    auto out = storagetest::Python(script, {dir / "a.zvd"});
    ASSERT_TRUE(out.has_value());
    // The last line is the start of the thumbnail: tag -1, format 8, then 28 00 00 00, the first
    // four bytes of the picture passed in (40 is 0x28). The 1252 is the code page recorded in the
    // set.
    EXPECT_EQ(*out,
              "b'Bracket'|b'Holder'|b'Anna'|b'steel'|b'Ben'|b'7'|b'first cut'\n"
              "b'Zolven 1.0'|2026-12-12 14:54:13|2026-12-12 14:54:13\n"
              "b'S235'|b'ACME'|1252\n"
              "ffffffff0800000028000000\n");

    if (!storagetest::HaveGsfTool()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    auto names = storagetest::Run({"/usr/bin/gsf", "listprops", dir / "a.zvd"});
    ASSERT_TRUE(names.has_value());
    for (const char* want : {"dc:title", "meta:creation-date", "gsf:thumbnail", "cost", "Größe"}) {
        EXPECT_NE(names->find(want), std::string::npos) << want << " missing from:\n" << *names;
    }
    auto value = [&](const char* name) {
        // The "?" stands in when the tool could not be run, so the comparison fails with a
        // readable text instead of throwing.
        return storagetest::Run({"/usr/bin/gsf", "props", dir / "a.zvd", name}).value_or("?");
    };
    EXPECT_EQ(value("dc:title"), "\t= \"Bracket\"\n");
    EXPECT_EQ(value("cost"), "\t= \"12\"\n");
    EXPECT_EQ(value("Größe"), "\t= \"M\"\n");
}

// Texts the ANSI code page cannot hold would turn into '?'; such sets are written in UTF-8.
TEST(ZVDocProperties, TextOutsideTheAnsiCodePageIsNotLost) {
    ZVScratchFolder dir;
    auto file = ZVCompoundFile::CreateTemporary();
    const Map written{{"部品", "ボルト M8"}, {"plain", "x"}};
    ASSERT_TRUE(ZVDocProperties::WriteUser(&file->Root(), written).ok());
    // Each of these characters exists in Windows-1252, unlike the Japanese texts of the user set,
    // so the two sets fall on both sides of that limit.
    std::vector<std::string> values{"Welle Ø20 – €"};
    ASSERT_TRUE(ZVDocProperties::WriteStandard(&file->Root(), values).ok());
    Map read;
    ASSERT_TRUE(ZVDocProperties::ReadUser(&file->Root(), read).ok());
    EXPECT_EQ(read, written);
    std::vector<std::string> back;
    std::string created, saved;
    ASSERT_TRUE(ZVDocProperties::ReadStandard(&file->Root(), back, created, saved).ok());
    EXPECT_EQ(back[0], "Welle Ø20 – €");

    ASSERT_TRUE(file->SaveAs(dir / "a.zvd").ok());
    if (!storagetest::HaveGsfTool()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    // gsf prints texts with their UTF-8 bytes escaped in octal.
    auto value = storagetest::Run({"/usr/bin/gsf", "props", dir / "a.zvd", "部品"});
    EXPECT_EQ(value.value_or("?"), "\t= \"\\343\\203\\234\\343\\203\\253\\343\\203\\210 M8\"\n");
    auto title = storagetest::Run({"/usr/bin/gsf", "props", dir / "a.zvd", "dc:title"});
    // An octal escape has three digits: Ø is C3 98, printed as \303\230, and the 20 right behind
    // it is plain text.
    EXPECT_EQ(title.value_or("?"), "\t= \"Welle \\303\\23020 \\342\\200\\223 \\342\\202\\254\"\n");
}

// A creation or save time comes from the file: any 64-bit value formats without overflow, and a
// value with the top bit set, which is no time at all, shows no date.
TEST(ZVDocProperties, AnyStoredTimeFormatsAndOneThatIsNoTimeShowsNoDate) {
    LocalTimeIsUtc utc;
    struct Case {
        const char* what;
        uint64_t fileTime;
        const char* shows;
    };
    // In the case near the epoch, taking the 1601 to 1970 offset off first would leave
    // 0x7FFFFFFFFFFFFFFF, which looks like a valid positive number. The top bit therefore has to
    // be tested on the stored value itself. The first moment, 0, lies before 1970 and must still
    // format.
    const Case cases[] = {
        {"the first moment", 0, "Monday, January 1, 1601, 00:00:00 +0000"},
        {"an ordinary time", kSomeTime, "Saturday, December 12, 2026, 14:54:13 +0000"},
        {"the last time", 0x7FFFFFFFFFFFFFFFULL, "Thursday, September 14, 30828, 02:48:05 +0000"},
        {"the top bit set", 0x8000000000000000ULL, ""},
        {"the top bit set, near the epoch", 0x8000000000000000ULL + 116444736000000000ULL - 1, ""},
        {"every bit set", 0xFFFFFFFFFFFFFFFFULL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVDocProperties::FormatLocalTime(c.fileTime), c.shows);
    }
}
