/*
 * Tests the print configuration in its two stored forms, the binary file and the settings section.
 * The first tests work on the bytes of Write and Read, patched or cut by small helpers; the
 * fixture tests use the registry and file calls. The two forms treat damage differently: Read
 * refuses the whole file and leaves the target as it was, while the settings fall back value by
 * value. Odd() is the common sample, so a new field belongs there too, or its loss could go
 * unnoticed.
 */
#include "display/ZVPrintConfig.h"

#include "services/ZVReplacingFile.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every field away from its default, so that a field read into the wrong place shows.
ZVPrintConfig Odd() {
    ZVPrintConfig c;
    c.Region = 1;
    c.SizeX = 10.5, c.SizeY = 7.25, c.OffsetX = 0.5, c.OffsetY = 0.25;
    c.Scale = 1, c.Keyin = 0.125, c.Anchor = 8, c.SpacingUnits = 1;
    c.DashLarge = 3, c.DashSpace = 1.5, c.CenterLarge = 9, c.CenterSmall = 2, c.CenterSpace = 1.25;
    c.PhantomLarge = 8, c.PhantomSmall = 2.5, c.PhantomSpace = 1.75;
    c.Orientation = 2, c.ColorOption = 3, c.WidthOption = 2, c.DashOption = 1;
    // Each entry depends on its index, so a table read one entry off does not match. Pen 0 has
    // width 0, which must stay a valid width.
    for (int i = 0; i < ZVPrintConfig::kPens; ++i) {
        c.PenNumbers[i] = 0x010203u * (i + 1);
        c.PenWidths[i] = 0.05 * i, c.PenDashes[i] = 0.5 + i;
    }
    // The factor is that of the pens with its bytes reversed, so mixing up the two number tables
    // shows as well.
    for (int i = 0; i < ZVPrintConfig::kColors; ++i) {
        c.ColorNumbers[i] = 0x030201u * (i + 1);
        c.ColorWidths[i] = 0.01 * i, c.ColorDashes[i] = 2.0 + i;
    }
    c.StampEnabled = true, c.StampFont = "Courier New", c.StampSize = 9, c.StampFlags = -7;
    c.StampColor = 0x00123456, c.StampLROffset = 5, c.StampTBOffset = 4;
    // Seven texts with an empty one in second place: neither the empty text nor the one past the
    // sixth may be dropped.
    c.StampFormats = {"%d/%m/%Y %2", "", "%3", "a", "b", "c", "seventh"};
    c.ExtractHLR = true, c.FastPrint = false;
    c.GeometryX = 2, c.PrintedPX = 3, c.GeometryY = 4, c.PrintedPY = 5, c.PrintedLX = 6, c.PrintedLY = 7;
    return c;
}

// Reads a little-endian integer by gathering the bytes from b[at + 3] down to b[at], so the result
// does not depend on the byte order of the machine. The offset must leave four bytes inside b.
std::int32_t IntAt(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
    return static_cast<std::int32_t>(v);
}

// Uses the byte order of IntAt over eight bytes, then takes the bits as a double without
// converting the number: 0x3FF0000000000000 becomes 1.0.
double DoubleAt(const Bytes& b, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
    return std::bit_cast<double>(v);
}

// Overwrites four bytes in place, low byte first, so the offsets behind them still hold. The value
// is shifted as unsigned: -1 becomes four bytes of 0xFF.
void PutInt(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Writes the raw bits, so NaN and infinity can be put into a file as well.
void PutDouble(Bytes& b, std::size_t at, double d) {
    const auto v = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offsets of the fixed part of a file: version, Region, the four sizes and offsets, Scale, Keyin.
constexpr std::size_t kRegionAt = 4, kSizeXAt = 8, kOffsetYAt = 32, kKeyinAt = 44;
// The tail of a version-5 file: ExtractHLR, FastPrint, six calibration doubles.
constexpr std::size_t kTail = 2 + 6 * 8;

TEST(PrintConfig, DefaultTablesEndInTheRepeatedGrey) {
    const ZVPrintConfig c;
    EXPECT_EQ(c.PenNumbers[2], 0x0000FFu);
    EXPECT_EQ(c.ColorNumbers[15], 0u);
    EXPECT_EQ(c.ColorNumbers[16], 0x404040u);
    // Entries 16 and 62 fit a grey that rises by 4: 0x40 + 46 * 4 = 0xF8. One more step would give
    // 0xFC for entry 63, which the table does not have.
    EXPECT_EQ(c.ColorNumbers[62], 0xF8F8F8u);
    EXPECT_EQ(c.ColorNumbers[63], 0xF8F8F8u) << "entry 64 repeats entry 63, it is not 0xFCFCFC";
    EXPECT_EQ(c.Problem(), "");
}

TEST(PrintConfig, AFileStartsWithItsVersionAndEndsWithTheCalibrationInFileOrder) {
    const ZVPrintConfig odd = Odd();
    const Bytes bytes = odd.Write();
    EXPECT_EQ(IntAt(bytes, 0), 5);
    EXPECT_EQ(IntAt(bytes, kRegionAt), 1);
    // The texts before the six doubles vary in length, so their place is counted from the end: the
    // last 48 bytes.
    const std::size_t cal = bytes.size() - 6 * 8;
    // Literal numbers are needed here, since a wrong order shared by Write and Read would still
    // pass the round trip below.
    const double expected[] = {2, 3, 4, 5, 6, 7};  // GeometryX, PrintedPX, GeometryY, PrintedPY, LX, LY
    for (int i = 0; i < 6; ++i) EXPECT_EQ(DoubleAt(bytes, cal + 8 * i), expected[i]) << i;

    ZVPrintConfig back;
    ASSERT_TRUE(back.Read(bytes).ok());
    EXPECT_EQ(back, odd);
    EXPECT_EQ(back.StampFormats.size(), 7u) << "formats past the sixth are kept";
}

TEST(PrintConfig, OlderVersionsLeaveTheFieldsTheyLackAsTheyWere) {
    const ZVPrintConfig odd = Odd();
    const Bytes v5 = odd.Write();
    struct Case {
        const char* what;
        Bytes file;
        bool hasHLR, hasFast, hasPortrait, hasLandscape;
        std::int32_t region;
    };
    // Before version 2 there is no version word: the file begins with Region.
    auto old = [&](std::int32_t region) {
        // Drops the 4-byte version word and the 50-byte tail. The first word is then Region, so a
        // 1 there has to be read as Region 1 and not as a version.
        Bytes b(v5.begin() + kRegionAt, v5.end() - kTail);
        PutInt(b, 0, region);
        return b;
    };
    // Versions 2 to 5 differ just in how much of the tail they have, so cutting the end and
    // rewriting the version word gives an older file.
    auto versioned = [&](std::int32_t version, std::size_t dropped) {
        Bytes b(v5.begin(), v5.end() - dropped);
        PutInt(b, 0, version);
        return b;
    };
    // Of the 50 tail bytes, version 2 keeps ExtractHLR and drops 49, version 3 keeps both flags
    // and drops 48, and version 4 also keeps four doubles and drops the last 16. A 9 in the
    // version word is read with the layout of 5.
    const Case cases[] = {
        {"no version, Region 0", old(0), false, false, false, false, 0},
        {"no version, Region 1", old(1), false, false, false, false, 1},
        {"version 2", versioned(2, kTail - 1), true, false, false, false, 1},
        {"version 3", versioned(3, kTail - 2), true, true, false, false, 1},
        {"version 4", versioned(4, 16), true, true, true, false, 1},
        {"version 9 reads as 5", versioned(9, 0), true, true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPrintConfig target;
        // The opposite of what Odd() holds, so a flag that was read differs from one that was left
        // alone.
        target.ExtractHLR = false, target.FastPrint = true;
        ASSERT_TRUE(target.Read(c.file).ok()) << target.Read(c.file).error().message;
        EXPECT_EQ(target.Region, c.region);
        EXPECT_EQ(target.StampFormats, odd.StampFormats);
        EXPECT_EQ(target.ExtractHLR, c.hasHLR);
        EXPECT_EQ(target.FastPrint, !c.hasFast);
        // 2, 5, 6 and 7 are the sample's values; 1 is the default that stays when the file lacks
        // the field.
        EXPECT_EQ(target.GeometryX, c.hasPortrait ? 2.0 : 1.0);
        EXPECT_EQ(target.PrintedPY, c.hasPortrait ? 5.0 : 1.0);
        EXPECT_EQ(target.PrintedLX, c.hasLandscape ? 6.0 : 1.0);
        EXPECT_EQ(target.PrintedLY, c.hasLandscape ? 7.0 : 1.0);
    }
}

TEST(PrintConfig, StampTextsOfEveryLengthFormRoundTrip) {
    // The lengths lie around the points where the length prefix changes its form: 254 and 255 for
    // one byte, 65534 and 65535 for two, while 70000 needs more than two. The short text after the
    // long one comes out wrong if the reader stops at the wrong place.
    for (std::size_t n : {0u, 254u, 255u, 65534u, 65535u, 70000u}) {
        ZVPrintConfig c;
        c.StampFont = std::string(n, 'f');
        c.StampFormats = {std::string(n, 'x'), "%H:%M"};
        ZVPrintConfig back;
        ASSERT_TRUE(back.Read(c.Write()).ok()) << n;
        EXPECT_EQ(back, c) << n;
    }
}

TEST(PrintConfig, AFileCutAtAnyByteIsRefusedAndChangesNothing) {
    const Bytes whole = Odd().Write();
    const ZVPrintConfig before;
    // Runs from the empty file to one byte short of the whole.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        ZVPrintConfig target;
        const ZVStatus read = target.Read(Bytes(whole.begin(), whole.begin() + n));
        ASSERT_FALSE(read.ok()) << "cut at " << n;
        EXPECT_FALSE(read.error().message.empty());
        // The file holds no default values, so a field assigned before the cut was noticed would
        // show here.
        ASSERT_EQ(target, before) << "cut at " << n;
    }
}

TEST(PrintConfig, UnsoundValuesAndLengthsAreRefusedAndChangeNothing) {
    const Bytes good = ZVPrintConfig().Write();
    // The list is empty in a default configuration, so its 2-byte count sits directly before the
    // tail with no text between.
    const std::size_t formatsAt = good.size() - kTail - 2;  // the empty format list's count
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Bytes file;
    };
    // Each case gets its own copy with one value changed, so the refusal has a single cause. The
    // offsets follow from the layout: Region at 4, SizeX at 8, OffsetY at 8 + 3 * 8 = 32, the
    // 4-byte Scale at 40 and Keyin at 44.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // Puts other bytes in place of the 2-byte count and adds the sound tail again, so the count or
    // length itself is what is wrong.
    auto withFormats = [&](Bytes count) {
        Bytes b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(formatsAt));
        b.insert(b.end(), count.begin(), count.end());
        b.insert(b.end(), good.end() - kTail, good.end());
        return b;
    };
    // Low bytes come first: 40 00 is a count of 64 with just the 50 tail bytes behind it. FF FF
    // announces a 32-bit count, here 0x7FFFFFFF. In the last case the count is 1, and FF followed
    // by FF FF leads to a 32-bit text length of 0x10000000. Such numbers have to be checked
    // against the bytes that are left.
    const Case cases[] = {
        {"Region 7", with([](Bytes& b) { PutInt(b, kRegionAt, 7); })},
        {"a negative first word", with([](Bytes& b) { PutInt(b, 0, -1); })},
        {"SizeX not a number", with([&](Bytes& b) { PutDouble(b, kSizeXAt, nan); })},
        {"SizeX negative", with([&](Bytes& b) { PutDouble(b, kSizeXAt, -1.0); })},
        {"OffsetY infinite", with([&](Bytes& b) { PutDouble(b, kOffsetYAt, inf); })},
        {"Keyin 0", with([&](Bytes& b) { PutDouble(b, kKeyinAt, 0.0); })},
        {"Keyin negative", with([&](Bytes& b) { PutDouble(b, kKeyinAt, -2.0); })},
        {"PrintedLY 0", with([&](Bytes& b) { PutDouble(b, b.size() - 8, 0.0); })},
        {"GeometryX infinite", with([&](Bytes& b) { PutDouble(b, b.size() - 48, inf); })},
        {"a format count past the end", withFormats({0x40, 0x00})},
        {"a huge 32-bit count", withFormats({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"a text longer than the file", withFormats({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files are made from the defaults and the target from Odd(), so even one field taken
        // over would show.
        ZVPrintConfig target = Odd();
        const ZVStatus read = target.Read(c.file);
        ASSERT_FALSE(read.ok());
        EXPECT_FALSE(read.error().message.empty());
        EXPECT_EQ(target, Odd());
    }
    ZVPrintConfig widths;
    widths.PenWidths[3] = -0.25;
    ZVPrintConfig target;
    EXPECT_FALSE(target.Read(widths.Write()).ok()) << "a negative pen width";
    // Back to the defaults first, so that the negative width cannot be the cause of the second
    // refusal.
    widths = {};
    widths.ColorDashes[63] = nan;
    EXPECT_FALSE(target.Read(widths.Write()).ok()) << "a dash factor that is not a number";
    EXPECT_EQ(target, ZVPrintConfig());
}

class PrintConfigStore : public ZVHeadlessFixture {
protected:
    // Bound while the fixture is constructed, after the base constructor and before SetUp, so the
    // settings store must exist by then.
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // The section that belongs to the name Plotter; a test must save under that name for lookups
    // here to find its values.
    static constexpr const char* kSection = "Printers\\Plotter";
};

TEST_F(PrintConfigStore, ADefaultConfigurationStoresOnlyItsTables) {
    ZVPrintConfig c;
    c.StampFont = "arial";
    c.SaveToRegistry("Plotter");
    // These values are left out because they equal the defaults, and arial counts as the default
    // font. The tables further down are written even with default contents.
    for (const char* name :
         {"Region", "Anchor", "Orientation", "StampSize", "StampColor", "SizeX", "Keyin", "DashLarge",
          "CenterLarge", "StampEnabled", "FastPrint", "StampFont", "StampFormats", "PrintedLY"})
        EXPECT_FALSE(store.Exists(kSection, name)) << name;
    for (const char* name :
         {"PenNumbers", "ColorNumbers", "PenWidths", "ColorWidths", "PenDashes", "ColorDashes"})
        EXPECT_TRUE(store.Exists(kSection, name)) << name;
    // 64 colours take 4 bytes each for the number and 8 for the dash factor: 256 and 512 bytes.
    EXPECT_EQ(store.GetBytes(kSection, "ColorNumbers")->size(), 256u);
    EXPECT_EQ(store.GetBytes(kSection, "ColorDashes")->size(), 512u);
}

TEST_F(PrintConfigStore, AConfigurationComesBackWhole) {
    const ZVPrintConfig odd = Odd();
    odd.SaveToRegistry("Plotter");
    ZVPrintConfig back;
    back.LoadFromRegistry("Plotter");
    EXPECT_EQ(back, odd);
}

TEST_F(PrintConfigStore, MisSizedAndUnsoundValuesFallBack) {
    const ZVPrintConfig odd = Odd();
    odd.SaveToRegistry("Plotter");
    // 28 bytes are seven 4-byte numbers, and the 63 bytes of the next block are no whole number of
    // doubles.
    ASSERT_TRUE(store.PutBytes(kSection, "PenNumbers", std::vector<unsigned char>(28, 0x11)));
    ASSERT_TRUE(store.PutBytes(kSection, "PenWidths", std::vector<unsigned char>(63, 0)));
    std::vector<unsigned char> nanDashes(64, 0);
    const auto nan = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    // Makes the first dash factor NaN and leaves the bytes after it 0.
    std::memcpy(nanDashes.data(), &nan, 8);
    ASSERT_TRUE(store.PutBytes(kSection, "PenDashes", nanDashes));
    ASSERT_TRUE(store.PutInt(kSection, "Region", 7, 0));
    ASSERT_TRUE(store.PutDouble(kSection, "Keyin", -1.0, 1.0));
    ASSERT_TRUE(store.PutString(kSection, "StampSize", "twelve", "", false));

    ZVPrintConfig target;
    // Values other than the defaults, to tell a table that was kept from one that was reset: the
    // pen numbers go back to the defaults, the widths and dashes stay as the caller had them.
    target.PenWidths.fill(0.5);
    target.PenDashes.fill(2.0);
    target.LoadFromRegistry("Plotter");
    EXPECT_EQ(target.PenNumbers, ZVPrintConfig().PenNumbers) << "a pen block of 28 bytes gives the defaults";
    EXPECT_EQ(target.PenWidths[0], 0.5) << "a mis-sized width block keeps the table";
    EXPECT_EQ(target.PenDashes[0], 2.0) << "a dash block that is not sound keeps the table";
    // One bad block does not stop a sound one from loading.
    EXPECT_EQ(target.ColorNumbers, odd.ColorNumbers);
    EXPECT_EQ(target.Region, 0);
    EXPECT_EQ(target.Keyin, 1.0);
    EXPECT_EQ(target.StampSize, 12);
    EXPECT_EQ(target.Problem(), "");
}

TEST_F(PrintConfigStore, NamesThatCannotKeyASectionReadAndWriteNothing) {
    for (const std::string& name :
         std::vector<std::string>{"", "a\\b", "a/b", "a\nb", std::string(256, 'n')}) {
        // Saves the sample and loads into a default object: had anything been stored under the
        // name, the comparison below would fail.
        Odd().SaveToRegistry(name);
        ZVPrintConfig c;
        c.LoadFromRegistry(name);
        EXPECT_EQ(c, ZVPrintConfig()) << name;
    }
    // Looks at the store itself, as a section written under some other name would not show in the
    // loads above.
    EXPECT_TRUE(store.ChildGroups("Settings\\Printers").empty());
}

TEST_F(PrintConfigStore, TheDefaultNameIsOneOfTheList) {
    // With no list stored, the name is the text of string 252.
    EXPECT_EQ(ZVPrintConfig::DefaultName(), ZVWinApp::LoadString(252));
    ASSERT_TRUE(store.PutStringList("PrintConfig", "Configs", {"A4", "Plotter"}));
    EXPECT_EQ(ZVPrintConfig::DefaultName(), "A4");
    // A stored default that is not in the list does not count, and the first entry is used, as
    // when no default is stored.
    ASSERT_TRUE(store.PutString("PrintConfig", "Default", "Gone", "", false));
    EXPECT_EQ(ZVPrintConfig::DefaultName(), "A4");
    ASSERT_TRUE(store.PutString("PrintConfig", "Default", "Plotter", "", false));
    EXPECT_EQ(ZVPrintConfig::DefaultName(), "Plotter");
}

TEST_F(PrintConfigStore, FilesFailWithAMessageAndLeaveEverythingWhole) {
    const std::string path = dir / "pens.zpc";
    ASSERT_TRUE(Odd().SaveToFile(path));
    ZVPrintConfig loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded, Odd());
    EXPECT_TRUE(boxes->Shown().empty());

    const std::string before = ZVScratchFolder::ReadFile(path);
    {
        // Makes the save fail partway. The object lives just for this block, which keeps the fault
        // away from the calls after it.
        ZVReplacingFile::WriteFault full(16);
        EXPECT_FALSE(ZVPrintConfig().SaveToFile(path));
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), before) << "a failed write keeps the earlier file";
    ASSERT_EQ(boxes->Shown().size(), 1u);

    // Three bytes short cuts into the last calibration double.
    ZVScratchFolder::WriteFile(path, before.substr(0, before.size() - 3));
    ZVPrintConfig target;
    EXPECT_FALSE(target.LoadFromFile(path));
    EXPECT_EQ(target, ZVPrintConfig());
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_NE(boxes->Shown().back().text.find(path), std::string::npos);

    EXPECT_FALSE(target.LoadFromFile(dir / "missing.zpc"));
    EXPECT_FALSE(target.SaveToFile(dir / "no/such/folder.zpc"));
    // One more box for the missing file and one for the missing folder: 2 + 2 = 4. The empty path
    // below adds none.
    EXPECT_EQ(boxes->Shown().size(), 4u);
    EXPECT_FALSE(target.LoadFromFile("")) << "an empty path does nothing";
    EXPECT_EQ(boxes->Shown().size(), 4u);
}

}  // namespace
