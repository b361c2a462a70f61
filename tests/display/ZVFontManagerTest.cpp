/*
 * Checks how stroked and TrueType fonts are listed, selected, converted to character codes,
 * measured and drawn. Most tests write small .fnt files into a scratch folder, run InitFont on it
 * and then read the static font lists, or select a font on a manager object with SetAttrib before
 * asking it for codes and widths. The lists belong to the class, not to an object, so they outlive
 * a manager and have to be emptied between tests. The last two tests leave InitFont out on purpose
 * and work on empty lists.
 */
#include "display/ZVFontManager.h"

#include "ZVDisplayFixture.h"
#include "ZVFontFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace {

// Gives each test a support folder inside the base fixture's directory, a fixed locale and empty
// font lists at the end.
class ZVFontManagerTest : public ZVDisplayFixture {
protected:
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        // The character set of a double-byte font depends on the locale, so it is pinned here.
        // Otherwise results such as 128 for Dbcs.fnt would change with the machine's language.
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        // Empties the static lists, which the test without fonts asserts before it starts.
        ZVFontManager::Terminate();
        unsetenv("LC_ALL");
        ZVDisplayFixture::TearDown();
    }
    std::string Folder() { return dir / "support"; }
    void Write(const char* name, const ZVFntBuilder& b) {
        // An ofstream does not create folders, so tests that write a stray file directly into
        // Folder() call Write first.
        std::filesystem::create_directories(Folder());
        b.Write(Folder() + "/" + name);
    }
};

TEST_F(ZVFontManagerTest, ListsBoxBoldOtherStrokedFontsThenTrueTypeByName) {
    ZVFntBuilder plain;
    for (const char* name : {"ISO.FNT", "Bold.fnt", "Box.fnt", "arch.fnt"}) Write(name, plain);
    // Must be passed over by its extension: the stroked count below stays 4.
    std::ofstream(Folder() + "/readme.txt") << "not a font";
    ZVFontManager::InitFont(Folder());

    const std::vector<std::string>& fonts = ZVFontManager::m_FontList;
    // An ASSERT, because the iterators below step four entries into the list.
    ASSERT_EQ(ZVFontManager::m_nStrokeFont, 4);
    EXPECT_EQ(std::vector<std::string>(fonts.begin(), fonts.begin() + 4),
              (std::vector<std::string>{"Box", "Bold", "Arch", "Iso"}));
    // The file list runs parallel to the font list but keeps the name as it is on disk, while the
    // font list shows "Iso".
    EXPECT_EQ(ZVFontManager::m_FileList[3], "ISO.FNT");
    ASSERT_GT(ZVFontManager::m_nTrueTypeFont, 0);
    EXPECT_EQ(fonts.size(), size_t(ZVFontManager::m_nStrokeFont + ZVFontManager::m_nTrueTypeFont));
    EXPECT_TRUE(std::is_sorted(
        fonts.begin() + 4, fonts.end(),
        [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }));
    // Needs DejaVu Sans installed on the machine. The lookup ignores case, and the index found is
    // used for the lists below.
    const int dejavu = ZVFontManager::FindFont("dejavu sans");
    ASSERT_GE(dejavu, 4);
    EXPECT_EQ(fonts[dejavu], "DejaVu Sans");
    EXPECT_EQ(ZVFontManager::m_FileList[dejavu], "\"DejaVuSans.ttf\"");
    EXPECT_EQ(std::filesystem::path(ZVFontManager::TrueTypePath(dejavu)).filename(), "DejaVuSans.ttf");
    EXPECT_FALSE(ZVFontManager::m_FontFolders.empty());

    // Measures: the first stroked font and the TrueType fonts; other stroked fonts 0.
    EXPECT_FLOAT_EQ(ZVFontManager::m_FontSpaceX[0], 0.5f);  // "X" one em wide in the plain font
    EXPECT_FLOAT_EQ(ZVFontManager::m_FontSpacing[0], 1.0f);
    EXPECT_EQ(ZVFontManager::m_FontSpaceX[1], 0.0f);
    EXPECT_GT(ZVFontManager::m_FontSpaceX[dejavu], 0.2f);
    EXPECT_GT(ZVFontManager::m_FontSpacing[dejavu], 0.5f);
    EXPECT_NE(ZVFontManager::m_FontKey, kZVGNoKey);
    EXPECT_EQ(db().ShowSegmentName(ZVFontManager::m_FontSubKey), "stroked");

    // TearDown calls Terminate again, so a second call on empty lists has to be harmless.
    ZVFontManager::Terminate();
    EXPECT_TRUE(ZVFontManager::m_FontList.empty());
}

TEST_F(ZVFontManagerTest, CharacterSetsFollowTheHeaderAndTheSystem) {
    ZVFntBuilder ansi, dbcs, other;
    dbcs.kind = 1;
    other.kind = 7;
    Write("Box.fnt", ansi);
    Write("Dbcs.fnt", dbcs);
    Write("Other.fnt", other);
    // These 22 bytes are fewer than the 48-byte header, yet the font is still listed and reports
    // set 1, the same as the unknown kind 7.
    std::ofstream(Folder() + "/Short.fnt") << "too short for a header";
    ZVFontManager::InitFont(Folder());
    EXPECT_EQ(ZVFontManager::GetFontCharSet("box"), 0);
    EXPECT_EQ(ZVFontManager::GetFontCharSet("DBCS"), 128);
    EXPECT_EQ(ZVFontManager::GetFontCharSet("Other"), 1);
    EXPECT_EQ(ZVFontManager::GetFontCharSet("Short"), 1);
    EXPECT_EQ(ZVFontManager::GetFontCharSet("no such font"), 0);
    EXPECT_EQ(ZVFontManager::GetFontCharSet("DejaVu Sans"), 0);

    // A double-byte font takes a Korean or Chinese system's character set.
    setenv("LC_ALL", "zh_TW.UTF-8", 1);
    // InitFont runs again without a Terminate between, and has to replace the lists and take up
    // the new locale.
    ZVFontManager::InitFont(Folder());
    EXPECT_EQ(ZVFontManager::m_SystemCharSet, 136);
    EXPECT_EQ(ZVFontManager::GetFontCharSet("Dbcs"), 136);

    struct Case {
        const char* locale;
        unsigned char set;
    };
    // Chinese is split by region, and the encoding suffix may be missing, as in "ko_KR".
    for (const Case& c : {Case{"ja_JP.UTF-8", 128}, Case{"ko_KR", 129}, Case{"zh_CN.GB18030", 134},
                          Case{"zh_HK", 136}, Case{"de_DE", 0}, Case{"", 0}})
        EXPECT_EQ(ZVFontManager::SystemCharSetOf(c.locale), c.set) << c.locale;
}

TEST_F(ZVFontManagerTest, SetAttribSelectsFontsAndRefusesNonFiniteValues) {
    Write("Box.fnt", ZVFntBuilder());
    Write("Bold.fnt", ZVFntBuilder());
    std::ofstream(Folder() + "/Short.fnt") << "x";
    ZVFontManager::InitFont(Folder());
    ZVFontManager fm;
    auto set = [&](const char* font, double height, double aspect = 1, double angle = 0) {
        return fm.SetAttrib(font, height, aspect, angle, 0, 0, 0, 0, false, false, false, false, 0, 0, 0.5);
    };
    EXPECT_TRUE(set("BOLD", 1));
    EXPECT_EQ(fm.Font(), 1);
    EXPECT_TRUE(set("", 1));
    EXPECT_EQ(fm.Font(), 0);
    // Moves off font 0 first, so that the fallback for an unknown name shows as a change.
    EXPECT_TRUE(set("Bold", 1));
    EXPECT_TRUE(set("Nonesuch", 1));
    EXPECT_EQ(fm.Font(), 0);
    EXPECT_TRUE(set(nullptr, 1));
    EXPECT_EQ(fm.Font(), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Selects font 1 so that a refused call naming "Box" would show up as font 0.
    EXPECT_TRUE(set("Bold", 2));
    EXPECT_FALSE(set("Box", nan));
    EXPECT_FALSE(set("Box", 1, inf));
    EXPECT_FALSE(set("Box", 1, 1, -inf));
    EXPECT_EQ(fm.Font(), 1);        // a refused call changes nothing
    // Unlike a refused value, an unreadable header returns false but leaves the font selected: the
    // order is Box, Bold, Short, hence index 2.
    EXPECT_FALSE(set("Short", 1));  // the header cannot be read
    EXPECT_EQ(fm.Font(), 2);
    EXPECT_TRUE(set("DejaVu Sans", 1));
    EXPECT_TRUE(fm.IsTrueType());
}

TEST_F(ZVFontManagerTest, ConvertTextGivesCodesOfTheFontsCodePage) {
    ZVFntBuilder ansi, sjis;
    sjis.kind = 1;
    // The tables must reach past entry 1601 + 411 = 2012, because the builder writes only widths
    // below widthCount.
    sjis.glyphCount = 2100;
    sjis.widthCount = 2100;
    sjis.widths[411] = 100;
    sjis.widths[1601 + 411] = 50;
    Write("Box.fnt", ansi);
    Write("Kanji.fnt", sjis);
    ZVFontManager::InitFont(Folder());
    ZVFontManager fm;
    std::vector<unsigned short> codes;

    ASSERT_TRUE(fm.SetAttrib("Box", 1, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 0, 1));
    // The count leaves out the closing 0 that the vector carries.
    EXPECT_EQ(fm.ConvertText("A\xC3\xA9", codes), 2);  // "Aé": é is one byte of the Western code page
    EXPECT_EQ(codes, (std::vector<unsigned short>{'A', 0xE9, 0}));

    ASSERT_TRUE(fm.SetAttrib("Kanji", 1, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 0, 1));
    EXPECT_EQ(fm.CharSet(), 128);
    EXPECT_EQ(fm.ConvertText("A\xE4\xBA\x9C", codes), 2);  // "A亜": 亜 is 0x88 0x9F in Shift-JIS
    // The lead byte 0x88 sits in the low half of the code and the trail byte 0x9F in the high
    // half.
    EXPECT_EQ(codes, (std::vector<unsigned short>{'A', 0x9F88, 0}));
    // Entry 2012 holds 50, so the width is 2 * 50 * 0.00625 = 0.625. Code 300 reads entry 411 and
    // gives 1.25, while 'A' keeps the default 160 undoubled, which is 1.0.
    EXPECT_FLOAT_EQ(fm.GetStrokeCharWidth(0x9F88), 2 * 50 * 0.00625f);  // double width
    EXPECT_FLOAT_EQ(fm.GetStrokeCharWidth(300), 2 * 100 * 0.00625f);    // twice the table's width
    EXPECT_FLOAT_EQ(fm.GetStrokeCharWidth('A'), 1.0f);

    ASSERT_TRUE(fm.SetAttrib("DejaVu Sans", 1, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 0, 1));
    // TrueType text becomes UTF-16 units: one each for the letter and the euro sign, two for the
    // emoji's surrogate pair.
    EXPECT_EQ(fm.ConvertText("A\xE2\x82\xAC\xF0\x9F\x98\x80", codes), 4);  // "A€😀"
    EXPECT_EQ(codes, (std::vector<unsigned short>{'A', 0x20AC, 0xD83D, 0xDE00, 0}));
}

TEST_F(ZVFontManagerTest, TextWidthMeasuresOneLine) {
    ZVFntBuilder b;
    b.widths['i'] = 40;
    Write("Box.fnt", b);
    ZVFontManager::InitFont(Folder());
    // 'W' has the default 160 units, or 1.0, and 'i' has 40, or 0.25.
    EXPECT_DOUBLE_EQ(ZVFontManager::TextWidth(0, "Wi"), 1.25);
    EXPECT_DOUBLE_EQ(ZVFontManager::TextWidth(0, ""), 0.0);
    const int dejavu = ZVFontManager::FindFont("DejaVu Sans");
    const double w = ZVFontManager::TextWidth(dejavu, "Hello");
    EXPECT_GT(w, 2.5);
    EXPECT_LT(w, 3.5);
    // Widths add up: nothing extra is counted where the two words join.
    EXPECT_NEAR(ZVFontManager::TextWidth(dejavu, "HelloHello"), 2 * w, 1e-9);
}

// A text with a drafting symbol drawn before any font was read (no InitFont) draws what it can and
// names no font file: there is none to name.
TEST_F(ZVFontManagerTest, ASymbolDrawnBeforeTheFontsAreReadNamesNoFontFile) {
    ZVFontManager fm;
    // SetAttrib succeeds even with nothing listed, so a true result does not mean the named font
    // was found.
    ASSERT_TRUE(fm.SetAttrib("DejaVu Sans", 1, 1, 0, 0, 0, 0, 0, false, false, false, false, 0, 1, 0.5));
    std::vector<ZVTextRun> runs(2);
    runs[0].symbol = 1;
    runs[0].width = 1.05;
    runs[0].drawType = 2;
    runs[1].text = "4";
    const ZVGKey segment = db().OpenSegment("/model/text");
    (void)fm.DrawTextA(runs, HPoint(0, 0, 0));
    db().CloseSegment();
    EXPECT_NE(segment, kZVGNoKey);
}

// With no font listed (InitFont never ran, or found nothing) every measure and drawing call keeps
// within the empty lists: along each text path, plain texts of several lines, symbol runs with
// superscripts, and the stroked-font queries.
TEST_F(ZVFontManagerTest, NoFontListedMeasuresAndDrawsWithinTheEmptyLists) {
    // Holds only while no InitFont has run since the last Terminate.
    ASSERT_TRUE(ZVFontManager::m_FontList.empty());
    for (unsigned char path = 0; path < 4; ++path) {
        SCOPED_TRACE(static_cast<int>(path));
        // A new manager for each path, so no attribute carries over from the previous round.
        ZVFontManager fm;
        ASSERT_TRUE(
            fm.SetAttrib("Nonesuch", 1, 1, 0, 0.5, 1, path, 0.2, false, false, true, true, 1, 1, 0.5));
        double w = -1, h = -1;
        EXPECT_TRUE(fm.GetTextExtent("AB\nC", &w, &h));
        EXPECT_TRUE(std::isfinite(w) && std::isfinite(h));
        std::vector<ZVTextRun> runs(4);
        runs[0].text = "4";
        runs[1].symbol = 52;
        runs[1].text = "+1";
        runs[2].symbol = 53;
        runs[2].text = "-1";
        runs[3].symbol = 24;
        runs[3].width = 1.75;
        runs[3].drawType = 2;
        runs[3].library = "MMC_";
        EXPECT_TRUE(fm.GetTextExtent(runs, &w, &h));
        const ZVGKey segment = db().OpenSegment("/model/text");
        (void)fm.DrawTextA("AB\nC", HPoint(0, 0, 0));
        (void)fm.DrawTextA(runs, HPoint(0, 0, 0));
        db().CloseSegment();
        EXPECT_NE(segment, kZVGNoKey);
        std::vector<unsigned short> codes;
        (void)fm.ConvertText("A", codes);
        (void)fm.GetStrokeCharWidth('A');
        // Index 0 does not exist in an empty list, and the width has to come back as 0 without
        // reading it.
        EXPECT_EQ(ZVFontManager::TextWidth(0, "A"), 0.0);
    }
}

}  // namespace
