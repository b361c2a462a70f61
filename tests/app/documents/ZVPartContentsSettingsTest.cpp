// The drawing spaces' settings records in a part's "Contents" record: they read back in every
// version's form, are written in the order older programs expect, and damaged ones are refused.
#include "app/documents/ZVPartContents.h"

#include "tests/app/DesignFileFixture.h"
#include "platform/storage/ZVArchive.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/settings/ZVSettings.h"
#include "platform/storage/ZVStorageError.h"
#include "tests/support/ZVStreamImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace {

// Colour and dimension height differ from call to call, so records stored under the wrong names
// would be noticed. The other values are the same in each.
std::unique_ptr<ZVSettings> Settings(uint8_t colour, double dimHeight) {
    auto s = std::make_unique<ZVSettings>();
    s->colour = colour;
    s->pen = 3;
    s->polylineFill = 0x123456;
    s->gridShown = true;
    s->snapIncrements = {0.25, 0.125, 1.0, -1.0};
    s->planeSize = 4.0;
    s->detail.SetDimCharHeight(dimHeight);
    s->detail.SetNoteFontName("Box");
    return s;
}

// The settings records of a written version-34 record, in stream order: each name with the
// offset and value of its class tag. `items` is the record's embedded objects' bytes (after the
// count); every record's own image is that of the same name in `r`.
struct Written {
    std::string name;
    size_t tagAt;
    uint16_t tag;
};
// Steps through the records without parsing them. The stream holds no record length, so each size
// comes from the image of the record of that name in `r`. Every name written must therefore be
// found there, or the null result is dereferenced.
std::vector<Written> WrittenRecords(const std::vector<uint8_t>& b, const ZVPartRecord& r, size_t items = 0) {
    // Item count 4, version 4, palette 256, two flags, depth 8, colours 44, layout 1, tolerances 40.
    size_t at = 359 + items;
    // Low byte first; the shift binds tighter than the or, so bytes 03 00 give 3.
    const size_t count = b[at] | b[at + 1] << 8;
    at += 2;
    std::vector<Written> out;
    for (size_t i = 0; i < count; ++i) {
        Written w;
        const size_t length = b[at++];
        w.name.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                      b.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        w.tagAt = at;
        w.tag = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
        // A new class takes 16 bytes: tag 2, schema 2, name length 2 and the ten letters of the
        // name. A later record has just the 2-byte reference.
        at += w.tag == 0xFFFF ? 6 + std::string_view("ZVSettings").size() : 2;
        at += ArchiveImage(*r.settings.Find(w.name)).size();
        out.push_back(w);
    }
    return out;
}

// The part record up to and after the settings records, in the layout of `version`, around the
// settings bytes given.
std::vector<uint8_t> RecordAround(int32_t version, const std::vector<uint8_t>& settings) {
    std::vector<uint8_t> b;
    // Appends the low n bytes of v, lowest first, so le(1, 4) gives 01 00 00 00.
    auto le = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le(0, 4);  // no embedded objects
    le(static_cast<uint32_t>(version), 4);
    for (int i = 0; i < 64; ++i) le(0, 4);
    le(1, 1);
    le(0, 1);
    le(0, 8);
    le(0, 4);  // colour 64
    // Version 34 has one more colour here. With it the colours take 11 * 4 = 44 bytes, the figure
    // WrittenRecords counts on.
    if (version >= 34) le(0, 4);
    for (int id = 65; id <= 73; ++id) le(0, 4);
    le(0, 1);
    for (int i = 0; i < 5; ++i) le(std::bit_cast<uint64_t>(0.5), 8);
    b.insert(b.end(), settings.begin(), settings.end());
    le(0, 2);  // property map
    le(0, 2);  // frame layout
    // The older form has 9 extra bytes before the plane number, and the newer one has 10 after it
    // instead. A reader that mixes them up loses its place.
    if (version <= 26) {
        le(0, 1);
        le(0, 8);
    }
    // Read back as activeCPlaneNumber. As it lies behind the settings, it comes out as -1 only if
    // the reader used up exactly the bytes of the records.
    le(static_cast<uint32_t>(-1), 4);
    if (version > 26) {
        le(1, 1);
        le(1, 1);
        le(std::bit_cast<uint64_t>(1.0), 8);
    }
    return b;
}

// One record's own fields as older files hold them, built byte by byte; the detail settings
// follow in their own stored form.
std::vector<uint8_t> RawSettings(uint8_t colour, uint8_t pen, uint32_t fill, double vectorLength) {
    // Colour, pen, style 2 and width 5, a byte each. The fill follows in four bytes, lowest first:
    // 0xABCDEF becomes EF CD AB 00.
    std::vector<uint8_t> b{colour, pen, 2, 5};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(fill >> (8 * i)));
    auto dbl = [&](double d) {
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    };
    b.push_back(1);  // grid shown
    for (double d : {2.0, 2.0, 0.0, 0.0}) dbl(d);
    b.push_back(0);
    for (double d : {0.5, 0.5, 0.0, 0.0}) dbl(d);
    dbl(vectorLength);
    dbl(1.0);
    // Taken from the current writer, so these bytes follow any change to how the detail settings
    // are stored.
    const std::vector<uint8_t> detail = ArchiveImage(ZVDetailSettings());
    b.insert(b.end(), detail.begin(), detail.end());
    return b;
}

// A single length byte, then the characters with no terminator. The cast would cut a length above
// 255, so the names must be short.
void Name(std::vector<uint8_t>& b, const std::string& name) {
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
}

}  // namespace

TEST(ZVPartContentsSettings, RecordsReadBackWhateverEmbeddedObjectsPrecedeThem) {
    for (size_t items : {0u, 2u}) {
        SCOPED_TRACE(items);
        ZVPartRecord r;
        for (size_t i = 0; i < items; ++i) {
            ZVPartRecord::StoredOleItem item;
            // Thirty bytes of fields per item. Together with a 2-byte class reference that makes
            // the 32 bytes counted below for each item after the first.
            item.fields = {1, 0, 0, 0, 44, 1, 0, 0, 100, 0, 0, 0, 0, 1, 0,
                           0, 3, 0, 0, 0,  0, 0, 0, 0,   0, 0, 1, 0, 0, 0};
            r.oleItems.push_back(item);
        }
        r.settings.Put("", Settings(4, 0.2));
        r.settings.Put("Sheet 1", Settings(9, 0.4));
        r.settings.Put("Sheet 2", Settings(11, 0.6));
        const std::vector<uint8_t> written = ZVPartContents::Write(r);
        auto read = ZVPartContents::Read(written, "a.zvd", "P1");
        ASSERT_TRUE(read.ok()) << read.error().message;
        ASSERT_EQ(read->settings.Size(), 3u);
        for (const char* name : {"", "Sheet 1", "Sheet 2"}) {
            SCOPED_TRACE(name);
            ASSERT_NE(read->settings.Find(name), nullptr);
            // Compared as stored bytes, which covers every stored field at once, the detail
            // settings included.
            EXPECT_EQ(ArchiveImage(*read->settings.Find(name)), ArchiveImage(*r.settings.Find(name)));
        }
        EXPECT_EQ(ZVPartContents::Write(*read), written) << "a record read writes back byte for byte";

        // Later records name the class by its number: 1 with no embedded objects before it, else
        // after the item class and the items.
        const std::vector<Written> records =
            WrittenRecords(written, r, items == 0 ? 0 : 46 + 32 * (items - 1));
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].tag, 0xFFFF);
        for (size_t i = 1; i < records.size(); ++i)
            EXPECT_EQ(records[i].tag, items == 0 ? 0x8001 : 0x8000 | (items + 2)) << records[i].name;
    }
}

// Older programs read the records back in the order of their names' hash buckets, the latest
// added first within a bucket; the hash takes the name's bytes as signed characters.
TEST(ZVPartContentsSettings, RecordsAreWrittenInHashBucketOrder) {
    // The bucket numbers below fit a hash that multiplies by 33 and adds the next character, taken
    // modulo 17: "U" is 85 = 5 * 17, so 0. As a signed character \xE9 counts as -23 and puts its
    // name in bucket 9. Unsigned, it would land in 10 with "Layout", which was added later and
    // would then come first.
    ZVPartRecord r;
    // Default records are enough, as only the order of the names is checked. "" goes in before
    // "U", so "U" has to come out first in their shared bucket.
    for (const char* name : {"C", "", "A", "caf\xE9", "Layout", "a", "U", "Q"})
        r.settings.Put(name, std::make_unique<ZVSettings>());
    const std::vector<uint8_t> b = ZVPartContents::Write(r);
    // Buckets: "" and "U" 0, "caf\xE9" 9, "Layout" 10, "a" 12, "Q" 13, "A" 14, "C" 16.
    const std::vector<std::string> want = {"U", "", "caf\xE9", "Layout", "a", "Q", "A", "C"};
    std::vector<std::string> names;
    for (const Written& w : WrittenRecords(b, r)) names.push_back(w.name);
    EXPECT_EQ(names, want);
    auto read = ZVPartContents::Read(b, "a.zvd", "P1");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read->settings.Size(), want.size());
}

TEST(ZVPartContentsSettings, OldFormsWithoutClassInformationRead) {
    for (int32_t version : {25, 26}) {
        SCOPED_TRACE(version);
        // These versions count the records in four bytes, and each name is followed directly by
        // the record's fields, with no class tag between.
        std::vector<uint8_t> settings{2, 0, 0, 0};
        Name(settings, "");
        const std::vector<uint8_t> model = RawSettings(7, 2, 0xFF, 3.0);
        settings.insert(settings.end(), model.begin(), model.end());
        Name(settings, "Sheet");
        const std::vector<uint8_t> sheet = RawSettings(8, 4, 0xABCDEF, 6.0);
        settings.insert(settings.end(), sheet.begin(), sheet.end());
        auto read = ZVPartContents::Read(RecordAround(version, settings), "a.zvd", "P1");
        ASSERT_TRUE(read.ok()) << read.error().message;
        ASSERT_EQ(read->settings.Size(), 2u);
        const ZVSettings* m = read->settings.Find("");
        const ZVSettings* s = read->settings.Find("Sheet");
        // Both pointers are checked before use, because Find gives null for a name it does not
        // hold.
        ASSERT_TRUE(m && s);
        EXPECT_EQ(m->colour, 7);
        EXPECT_EQ(m->pen, 2);
        EXPECT_EQ(m->style, 2);
        EXPECT_EQ(m->width, 5);
        EXPECT_EQ(m->polylineFill, 0xFFu);
        EXPECT_TRUE(m->gridShown);
        EXPECT_EQ(m->gridIncrements[0], 2.0);
        EXPECT_EQ(m->vectorLength, 3.0);
        EXPECT_EQ(s->colour, 8);
        EXPECT_EQ(s->polylineFill, 0xABCDEFu);
        EXPECT_EQ(s->vectorLength, 6.0);
        EXPECT_EQ(read->activeCPlaneNumber, -1) << "the fields after the records are where they belong";
    }
}

TEST(ZVPartContentsSettings, Version29MapReadsWithClassAndReference) {
    // The count has two bytes here, not the four of versions 25 and 26.
    std::vector<uint8_t> settings{2, 0};
    Name(settings, "");
    // The tag of a new class, then schema 1 and name length 10, each in two bytes with the low one
    // first. The ten letters follow on the next line.
    settings.insert(settings.end(), {0xFF, 0xFF, 1, 0, 10, 0});
    settings.insert(settings.end(), {'Z', 'V', 'S', 'e', 't', 't', 'i', 'n', 'g', 's'});
    const std::vector<uint8_t> model = RawSettings(3, 1, 0xFF00, 1.0);
    settings.insert(settings.end(), model.begin(), model.end());
    Name(settings, "Sheet");
    // 0x8001, low byte first: the high bit marks a class reference and 1 is the number of
    // ZVSettings, the first class stored since no embedded objects come before it.
    settings.insert(settings.end(), {0x01, 0x80});
    const std::vector<uint8_t> sheet = RawSettings(5, 1, 0xFF00, 2.0);
    settings.insert(settings.end(), sheet.begin(), sheet.end());
    auto read = ZVPartContents::Read(RecordAround(29, settings), "a.zvd", "P1");
    ASSERT_TRUE(read.ok()) << read.error().message;
    ASSERT_EQ(read->settings.Size(), 2u);
    EXPECT_EQ(read->settings.Find("")->colour, 3);
    EXPECT_EQ(read->settings.Find("Sheet")->colour, 5);
    EXPECT_EQ(read->settings.Find("Sheet")->vectorLength, 2.0);
    EXPECT_TRUE(read->cameraLight);
}

TEST(ZVPartContentsSettings, DamagedRecordsAreRefusedByName) {
    ZVPartRecord r;
    r.settings.Put("", Settings(4, 0.2));
    r.settings.Put("Sheet 2", Settings(11, 0.6));
    const std::vector<uint8_t> whole = ZVPartContents::Write(r);
    const std::vector<Written> records = WrittenRecords(whole, r);
    ASSERT_EQ(records.size(), 2u);
    // Records are in stream order, so the first is the one that spells out the class. From its tag
    // the schema lies at +2, the name length at +4 and the name at +6, the offsets the cases below
    // rely on.
    const size_t first = records[0].tagAt;  // the class: tag, schema, name length, name
    const size_t second = records[1].tagAt;
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // The second tag is 0x8001 when whole. 0x0002 lacks the high bit and so names an object,
    // 0x8005 names a class number not reached by then, and 0 is the null object.
    const Case cases[] = {
        {"another class", first + 6, {'X'}},
        {"another schema", first + 2, {2}},
        {"a reference to an object, not the class", second, {0x02, 0x00}},
        {"a reference to a class never defined", second, {0x05, 0x80}},
        {"a null object", second, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = whole;
        // Overwrites in place and keeps the length, so a refusal comes from the changed value and
        // not from missing bytes.
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(c.at));
        auto read = ZVPartContents::Read(b, "/d/a.zvd", "Bracket");
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().code, zvstg::kDataError);
        EXPECT_NE(read.error().message.find("Bracket"), std::string::npos) << read.error().message;
    }
    // Cuts the record at each length from just before the first class tag to one byte short of the
    // end. The later cuts leave the settings whole and lose only fields behind them, and must fail
    // too. The full length is left out because it reads.
    for (size_t n = first - 1; n < whole.size(); ++n) {
        auto read = ZVPartContents::Read(std::span(whole).first(n), "a.zvd", "P1");
        ASSERT_FALSE(read.ok()) << "cut at " << n;
    }
}

// Each drawing space keeps its own settings through saving and reopening the design file.
TEST_F(DesignFileTest, DrawingSpaceSettingsSurviveSaveAndReopen) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    ZVPartDoc& doc = **part;
    ASSERT_EQ(doc.Set(41, 0.3), 0);
    // Set before the layout is first made active, so that the layout's record can take the colour
    // over from the model's.
    doc.SetActiveColor(6);
    ZVLayout sheet;
    sheet.SetName("Sheet 1");
    doc.SetLayoutMode(true);
    // From here Set writes to the record of "Sheet 1", so 0.7 must not replace the model's 0.3
    // under the same number.
    doc.SetActiveLayout(&sheet);
    ASSERT_EQ(doc.Set(41, 0.7), 0);
    ASSERT_EQ(doc.Set(72, 1.0, 1.0, 0.25, 0.25), 0);
    // Set while the layout is active but read back below without one: this value belongs to the
    // whole part, not to a single drawing space.
    ASSERT_EQ(doc.Set(166, 0), 0);
    doc.SetActiveLayout(nullptr);
    doc.SetLayoutMode(false);
    ASSERT_TRUE(file->SaveAs(Path("spaces.zvd")).ok());
    // Lets go of the first document, so the values checked below have to come from the saved file.
    file.reset();

    auto again = ZVDesignFileDoc::OnOpenDocument(Path("spaces.zvd"));
    ASSERT_TRUE(again.ok()) << again.error().message;
    auto reopened = (*again)->OnOpenPart("Bracket");
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    ZVPartDoc& back = **reopened;
    double v = 0;
    ASSERT_EQ(back.Get(41, v), 0);
    EXPECT_EQ(v, 0.3);
    EXPECT_EQ(back.GetActiveColor(), 6);
    // Starts at 1, so a Get that left it untouched would fail the check for 0.
    int camera = 1;
    ASSERT_EQ(back.Get(166, camera), 0);
    EXPECT_EQ(camera, 0);
    // A different object with the same name: the settings are found by the layout's name, not by
    // its address.
    ZVLayout sameSheet;
    sameSheet.SetName("Sheet 1");
    back.SetLayoutMode(true);
    back.SetActiveLayout(&sameSheet);
    ASSERT_EQ(back.Get(41, v), 0);
    EXPECT_EQ(v, 0.7);
    double x = 0, y = 0, ox = 0, oy = 0;
    ASSERT_EQ(back.Get(72, x, y, ox, oy), 0);
    EXPECT_EQ(ox, 0.25);
    EXPECT_EQ(back.GetActiveColor(), 6) << "the layout's record began as a copy of the model's";
    // sameSheet is declared after the document and so is destroyed first; the document must let go
    // of it before that.
    back.SetActiveLayout(nullptr);
}
