// The part's "Contents" record: what is written reads back, older versions read with their
// differences, and damaged records are refused by name without reading past their end.
#include "app/documents/ZVPartContents.h"

#include "entities/settings/ZVSettings.h"
#include "platform/storage/ZVStorageError.h"
#include "tests/support/ZVStreamImage.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string_view>

namespace {

ZVPartRecord Unusual() {
    ZVPartRecord r;
    r.palette[3] = 0x123456;
    r.palette[63] = 0xABCDEF;
    r.specialColours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    r.constant3D = false;
    r.worldCoordDisplay = true;
    r.cameraLight = false;
    r.lightMarkers = false;
    r.lightScaling = 2.5;
    r.depth = -3.25;
    r.layoutMode = true;
    r.splineTolerance = 0.002;
    r.coincidentDist = 2e-6;
    r.surfaceDev = 0.05;
    r.normalDev = 7.5;
    r.maximumEdgeLen = 12.0;
    r.propertyMap = {{"a", "1"}, {std::string(300, 'k'), "long key"}};
    r.frameLayout = {9, 8, 7};
    r.activeCPlaneNumber = 12;
    return r;
}

// A record of an older version, built field by field as such files hold it.
std::vector<uint8_t> OldRecord(int32_t version, uint32_t colour64) {
    std::vector<uint8_t> b;
    auto le = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le(0, 4);  // no embedded objects
    le(static_cast<uint32_t>(version), 4);
    for (int i = 0; i < 64; ++i) le(static_cast<uint32_t>(i), 4);
    le(1, 1);                               // constant 3D
    le(0, 1);                               // world coordinates
    le(std::bit_cast<uint64_t>(1.5), 8);    // depth
    le(colour64, 4);                        // colour 64; no colour 74 before version 34
    for (int id = 65; id <= 73; ++id) le(static_cast<uint32_t>(id), 4);
    le(0, 1);                               // layout mode
    for (int i = 0; i < 5; ++i) le(std::bit_cast<uint64_t>(0.5), 8);
    if (version <= 26) le(0, 4);            // settings records: an int32 count
    else le(0, 2);                          // a map count
    le(0, 2);                               // property map
    le(0, 2);                               // frame layout
    if (version <= 26) {
        le(0, 1);                           // a byte and a double nobody reads
        le(std::bit_cast<uint64_t>(9.0), 8);
    }
    le(static_cast<uint32_t>(-1), 4);       // no construction plane
    if (version > 26) {
        le(0, 1);                           // camera light off
        le(1, 1);
        le(std::bit_cast<uint64_t>(3.0), 8);
    }
    return b;
}

}  // namespace

TEST(ZVPartContents, WhatIsWrittenReadsBackAsVersion34) {
    ZVPartRecord written = Unusual();
    auto read = ZVPartContents::Read(ZVPartContents::Write(written), "a.zvd", "P1");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read->contentsVersion, 34);
    written.contentsVersion = 34;
    EXPECT_TRUE(*read == written);
}

// Every field of a version 34 record where files keep it, built byte by byte: embedded objects
// with their class, the record's own fields, settings records numbered after the objects, and a
// long key in the property map.
TEST(ZVPartContents, Version34RecordHasTheKnownLayout) {
    ZVPartRecord r = Unusual();
    std::vector<uint8_t> itemFields;
    for (uint8_t i = 0; i < 30; ++i) itemFields.push_back(i == 12 ? 1 : 0);  // 256 at bytes 12..15
    for (uint32_t n : {5u, 6u}) {
        ZVPartRecord::StoredOleItem item;
        item.schema = 2;
        item.fields = itemFields;
        item.fields[16] = static_cast<uint8_t>(n);
        r.oleItems.push_back(item);
    }
    auto model = std::make_unique<ZVSettings>();
    model->colour = 9;
    auto sheet = std::make_unique<ZVSettings>();
    sheet->planeSize = 3.0;
    const std::vector<uint8_t> modelImage = ArchiveImage(*model);
    const std::vector<uint8_t> sheetImage = ArchiveImage(*sheet);
    r.settings.Put("", std::move(model));
    r.settings.Put("a", std::move(sheet));  // hash bucket 12, after the model's 0

    std::vector<uint8_t> b;
    auto le = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto bytes = [&](std::string_view s) { b.insert(b.end(), s.begin(), s.end()); };
    auto dbl = [&](double v) { le(std::bit_cast<uint64_t>(v), 8); };
    le(2, 4);
    le(0xFFFF, 2);  // the item class in full, with the items' schema
    le(2, 2);
    le(10, 2);
    bytes("ZVCntrItem");
    b.insert(b.end(), r.oleItems[0].fields.begin(), r.oleItems[0].fields.end());
    le(0x8001, 2);  // the item class by its number
    b.insert(b.end(), r.oleItems[1].fields.begin(), r.oleItems[1].fields.end());
    le(34, 4);
    for (uint32_t c : r.palette) le(c, 4);
    le(0, 1);  // constant 3D
    le(1, 1);  // world coordinates
    dbl(-3.25);
    le(1, 4);   // colour 64
    le(11, 4);  // colour 74
    for (uint32_t c = 2; c <= 10; ++c) le(c, 4);  // colours 65..73
    le(1, 1);  // layout mode
    for (double t : {0.002, 2e-6, 0.05, 7.5, 12.0}) dbl(t);
    le(2, 2);  // settings records
    le(0, 1);  // the model's name ""
    le(0xFFFF, 2);
    le(1, 2);
    le(10, 2);
    bytes("ZVSettings");
    b.insert(b.end(), modelImage.begin(), modelImage.end());
    le(1, 1);
    bytes("a");
    le(0x8004, 2);  // item class 1, items 2 and 3, settings class 4
    b.insert(b.end(), sheetImage.begin(), sheetImage.end());
    le(2, 2);  // property map, in key order
    le(1, 1);
    bytes("a");
    le(1, 1);
    bytes("1");
    le(0xFF, 1);  // a key of 255 bytes or more: its length in 16 bits
    le(300, 2);
    bytes(std::string(300, 'k'));
    le(8, 1);
    bytes("long key");
    le(3, 2);  // frame layout
    for (uint8_t v : {9, 8, 7}) le(v, 1);
    le(12, 4);  // construction plane
    le(0, 1);   // camera light
    le(0, 1);   // light markers
    dbl(2.5);

    EXPECT_EQ(ZVPartContents::Write(r), b);
}

TEST(ZVPartContents, OlderVersionsReadWithTheirOwnLayout) {
    for (int32_t version : {25, 26, 29}) {
        SCOPED_TRACE(version);
        auto read = ZVPartContents::Read(OldRecord(version, 0x445566), "a.zvd", "P1");
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read->contentsVersion, version);
        EXPECT_EQ(read->SpecialColour(74), 0x445566u) << "colour 74 takes colour 64's value";
        EXPECT_EQ(read->SpecialColour(73), 73u);
        EXPECT_EQ(read->depth, 1.5);
        EXPECT_EQ(read->activeCPlaneNumber, -1);
        const ZVPartRecord fresh;
        EXPECT_EQ(read->cameraLight, version <= 26 ? fresh.cameraLight : false);
        EXPECT_EQ(read->lightScaling, version <= 26 ? fresh.lightScaling : 3.0);
    }
}

TEST(ZVPartContents, RefusesUnknownVersionsNamingFileAndPart) {
    for (int32_t version : {0, 24, 30, 35, -1}) {
        std::vector<uint8_t> b = ZVPartContents::Write(ZVPartRecord());
        for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(version >> (8 * i));
        auto read = ZVPartContents::Read(b, "/d/a.zvd", "Bracket");
        ASSERT_FALSE(read.ok()) << version;
        EXPECT_EQ(read.error().code, zvstg::kBadSchema);
        EXPECT_NE(read.error().message.find("/d/a.zvd"), std::string::npos);
        EXPECT_NE(read.error().message.find("Bracket"), std::string::npos);
    }
}

TEST(ZVPartContents, EveryCutOfARecordIsRefused) {
    const std::vector<uint8_t> whole = ZVPartContents::Write(Unusual());
    for (size_t n = 0; n < whole.size(); ++n) {
        auto read = ZVPartContents::Read(std::span(whole).first(n), "a.zvd", "P1");
        ASSERT_FALSE(read.ok()) << "cut at " << n;
        EXPECT_EQ(read.error().code, zvstg::kDataError);
    }
}

TEST(ZVPartContents, RefusesCountsItCannotHoldOrRead) {
    struct Case {
        const char* what;
        size_t at;  // offset of the patched bytes
        std::vector<uint8_t> bytes;
    };
    // Offsets in a version 34 record with empty maps: items 4, version 4, palette 256, two bools,
    // depth 8, colours 44, layout 1, tolerances 40: settings count at 359, property map at 361.
    const std::vector<Case> cases = {
        {"embedded objects", 0, {1, 0, 0, 0}},
        {"settings records", 359, {1, 0}},
        {"property map larger than the record", 361, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = ZVPartContents::Write(ZVPartRecord());
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(c.at),
                b.begin() + static_cast<std::ptrdiff_t>(c.at + std::min<size_t>(c.bytes.size(), 4)));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(c.at), c.bytes.begin(), c.bytes.end());
        auto read = ZVPartContents::Read(b, "a.zvd", "P1");
        EXPECT_FALSE(read.ok()) << c.what;
    }
}

TEST(ZVPartContents, EmbeddedObjectsReadBackAndForeignOnesAreRefused) {
    ZVPartRecord r;
    for (uint32_t n : {3u, 9u}) {
        ZVPartRecord::StoredOleItem item;
        item.schema = 2;
        item.itemNumber = n;
        item.fields = {1, 0, 0, 0, 44, 1, 0, 0, 100, 0, 0, 0, 0, 1, 0, 0};
        item.fields.insert(item.fields.end(), {static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
        r.oleItems.push_back(item);
    }
    const std::vector<uint8_t> whole = ZVPartContents::Write(r);
    auto read = ZVPartContents::Read(whole, "a.zvd", "P1");
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->oleItems.size(), 2u);
    EXPECT_EQ(read->oleItems[1].itemNumber, 9u);
    EXPECT_EQ(read->oleItems[1].schema, 2);
    EXPECT_EQ(read->oleItems[0].width, 300);
    EXPECT_EQ(read->oleItems[0].height, 100);
    EXPECT_EQ(ZVPartContents::Write(*read), whole);

    struct Case {
        const char* what;
        size_t at;  // offset of a byte changed in `whole`
        uint8_t value;
    };
    // Offsets: count 4, tag 2, schema 2, name length 2, name 10, then the first item's fields.
    const std::vector<Case> cases = {
        {"another class", 12, 'X'},
        {"a later item without the class reference", 4 + 2 + 2 + 2 + 10 + 30, 0x02},
        {"an item not in compound-file form", 4 + 2 + 2 + 2 + 10 + 13, 0},
        {"more items than the record holds", 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = whole;
        b[c.at] = c.value;
        auto bad = ZVPartContents::Read(b, "/d/a.zvd", "Bracket");
        ASSERT_FALSE(bad.ok()) << c.what;
        EXPECT_EQ(bad.error().code, zvstg::kDataError) << c.what;
        EXPECT_NE(bad.error().message.find("Bracket"), std::string::npos) << c.what;
    }
}

TEST(ZVPartContents, DamagedSettingsRecordsAreRefusedByNameInEveryLayout) {
    // The settings count follows the tolerances: an int32 in versions 25 and 26, a map count later.
    // A count of one with no record behind it is damaged in both.
    for (int32_t version : {26, 34}) {
        std::vector<uint8_t> b = OldRecord(version, 7);
        if (version == 34) {
            b = ZVPartContents::Write(ZVPartRecord());
            b[359] = 1;
        } else {
            b[4 + 4 + 256 + 2 + 8 + 40 + 1 + 40] = 1;
        }
        auto read = ZVPartContents::Read(b, "/d/a.zvd", "Bracket");
        ASSERT_FALSE(read.ok()) << version;
        EXPECT_EQ(read.error().code, zvstg::kDataError) << version;
        for (const char* word : {"/d/a.zvd", "Bracket", "settings"})
            EXPECT_NE(read.error().message.find(word), std::string::npos) << version << ": " << read.error().message;
    }
}
