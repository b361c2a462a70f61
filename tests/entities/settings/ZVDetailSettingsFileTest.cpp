// The `.dim` detail settings file: the lines we write, what a written file gives back, and how
// hand-edited, old and damaged files read.
#include "entities/settings/ZVDetailSettings.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVReplacingFile.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The records hold angles in radians while the file holds degrees, so expected angles are written
// as degrees times this factor.
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kAngleTol = 1e-12;

// Gives each test a scratch folder for its files and, through the headless base, a host whose
// texts can be replaced and a record of the message boxes that were shown. Path only joins names,
// WriteFile puts exact bytes on disk, and Fixture points at files kept with the test data, which
// the tests only read.
class ZVDetailSettingsFile : public ZVHeadlessFixture {
protected:
    std::string Path(const char* name) const { return dir / name; }
    // The path is returned so that it can go straight into LoadSettings.
    std::string WriteFile(const char* name, const std::string& bytes) const {
        const std::string path = Path(name);
        ZVScratchFolder::WriteFile(path, bytes);
        return path;
    }
    static std::string Fixture(const char* name) { return std::string(ZV_ENTITIES_TEST_DATA) + "/" + name; }
    // Message 10212 under a text of its own, so that a refusal shows which message it gave.
    void UseOpenFailedText() {
        // The new catalogue replaces the whole text table of the host and holds just this one
        // message, with the path expected in place of %1.
        auto catalog = std::make_unique<ZVLanguageCatalog>();
        catalog->Parse("[texts]\n10212 = Cannot open <%1>.\n");
        host.texts = std::move(catalog);
    }
    static bool SaysOpenFailed(const std::string& text, const std::string& path) {
        // Only the start of the message is compared, so more text may follow the path.
        return text.rfind("Cannot open <" + path + ">.", 0) == 0;
    }
};

// Splits at CR LF pairs only, so a lone line feed stays inside its line and shows up in later
// comparisons. For "a\r\nb\r\n" the result is "a" and "b", with start at 6, the size of the text.
// A tail without a line end is reported and left out of the result.
std::vector<std::string> CrlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // A function that returns a value cannot use the ASSERT macros, so the failure is recorded and
    // the lines are still returned.
    EXPECT_EQ(start, text.size()) << "the file does not end with a line end";
    return lines;
}

// Every setting the file holds away from its default.
ZVDetailSettings EveryFileSetting() {
    ZVDetailSettings source;
    source.SetPrimaryUnits(1);
    source.SetPrimaryConversion(25.4);
    source.SetPrimaryLabelDisplay(TriYes);
    source.SetPrimaryLabel("mm");
    source.SetPrimaryDecimal(',');
    source.SetStandard(3);
    source.SetLinearProp(16, 5, TriYes, TriNo, 2, 1);
    source.SetAngularProp(2, TriYes, TriNo, 5, 6);
    source.SetUseDualDimension(TriYes);
    source.SetDualDimProp(5, 1, "m", 0.001, 2, 1, 4, 6, TriYes, TriYes);
    source.SetDualDecimal(';');
    source.SetLinearTolerance(3, 0.02, -0.01, 0.75, 1);
    source.SetAngularTolerance(2, 0.5, -0.25, 0.75, 1);
    source.SetUseComponentAttributes(TriYes);
    source.SetWitnessStyle(2);
    source.SetWitnessGap(0.0625);
    source.SetWitnessColor(12);
    source.SetWitnessPen(3);
    source.SetArrowProp(1, 4, 5, 0.125);
    source.SetArrowColor(40);
    source.SetArrowPen(7);
    source.SetLeaderStyle(6);
    source.SetLeaderGap(0.2);
    source.SetLeaderGapFlag(1);
    source.SetLeaderColor(63);
    source.SetLeaderPen(2);
    source.SetModifier(7);
    source.SetDimFontInformation("Times New Roman", 0.8, 1.5, 0.25, 15 * kDegree);
    source.SetDimFontFlags(1, 1, 1, 1, 2, 1, 1, 0, 2);
    source.SetNoteFontInformation("Mono", 0.6, 1.2, 0.3, 10 * kDegree, 270 * kDegree, 2);
    source.SetNoteFontFlags(1, 1, 1, 1, 1, 2, 0);
    return source;
}

TEST_F(ZVDetailSettingsFile, WritesPaddedKeywordLinesInTheirGroups) {
    auto catalog = std::make_unique<ZVLanguageCatalog>();
    // Messages 4700 to 4705 become the headings; the others listed become the remarks behind
    // single settings. 4705 has no semicolon on purpose, and 4761 is left out to show what a
    // missing text looks like in the file.
    catalog->Parse(
        "[texts]\n4700 = ; Values\n4701 = ; Dual\n4702 = ; Dimension text\n4703 = ; Components\n"
        "4704 = ; Notes\n4705 = Modifier heading\n4765 = Height\n4749 = Direction\n4737 = Tolerance\n"
        "4762 = Font\n4712 = Decimal\n4708 = Units\n4767 = Filled\n4766 = Slant\n4709 = Scale\n");
    host.texts = std::move(catalog);
    ZVDetailSettings s;
    // The file numbers units differently from the record: 9 in the record is written as 0, as the
    // DIM_UNITS line below expects.
    s.SetPrimaryUnits(9);
    s.SetDimFilledFont(TriYes);
    s.SetDimSlantAngle(345 * kDegree);
    const std::string path = Path("out.dim");
    ASSERT_EQ(s.SaveSettings(path.c_str()), 0);

    const std::string text = ZVScratchFolder::ReadFile(path);
    // A bare line feed anywhere in the file would upset this balance.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    const std::vector<std::string> lines = CrlfLines(text);
    // Six of these lines are the headings checked next, which leaves 79 others. A keyword added to
    // or dropped from the writer changes this number.
    ASSERT_EQ(lines.size(), 85u);

    std::vector<std::string> headings;
    for (const std::string& line : lines) {
        if (line.rfind(";", 0) == 0) headings.push_back(line);
    }
    // A heading that is no comment of its own is made one, so it never reads as a keyword.
    EXPECT_EQ(headings, (std::vector<std::string>{"; Values", "; Dual", "; Dimension text", "; Notes",
                                                  "; Components", "; Modifier heading"}));
    // A keyword is padded to 14 characters, then come a space and a tab. DIM_CHAR_HT, 11 long,
    // therefore has four spaces behind it, while ARROW_DIRECTION, already 15 long, has just one.
    // Texts are quoted, reals have six digits, and the remark comes after another tab. The
    // USER_SCALE value is what the default unit scale looks like in six digits.
    const std::string expected[] = {
        "DIM_CHAR_HT    \t0.125\t; Height",
        "ARROW_DIRECTION \t2\t; Direction",
        "LINEAR_TOL     \t0.001 -0.001\t; Tolerance",
        "DIM_FONTNAME   \t\"Box\"\t; Font",
        "FORMATTER      \t\".\"\t; Decimal",
        "DIM_UNITS      \t0\t; Units",
        "DIM_FILLED     \tYES\t; Filled",
        "DIM_SLANT      \t345\t; Slant",
        "USER_SCALE     \t2.22507e-308\t; Scale",
        "DIM_MODIFIER   \t0\t; [missing text 4761]",
    };
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    EXPECT_EQ(lines.front(), "; Values");
    // The keyword ANGULAR_0_REP has 13 characters, so two spaces and the tab make up the 16
    // compared.
    EXPECT_EQ(lines[1].substr(0, 16), "ANGULAR_0_REP  \t");
    EXPECT_EQ(lines.back().substr(0, 12), "DIM_MODIFIER");
}

// The whole file of a record with every setting away from its default, byte for byte as earlier
// versions of this program wrote it: line order, padding, number forms and line ends.
TEST_F(ZVDetailSettingsFile, WrittenFileIsTheKnownOne) {
    const std::string path = Path("known.dim");
    ASSERT_EQ(EveryFileSetting().SaveSettings(path.c_str()), 0);
    // The comparison covers every byte, so a change to the writer, to the messages it uses or to
    // EveryFileSetting shows up here unless the stored file changes with it.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), ZVScratchFolder::ReadFile(Fixture("every_setting.dim")));
}

// What a file cannot hold keeps the loading record's value; everything else comes from the file.
TEST_F(ZVDetailSettingsFile, SavedSettingsLoadBackIntoAnotherRecord) {
    const ZVDetailSettings source = EveryFileSetting();
    const std::string path = Path("all.dim");
    ASSERT_EQ(source.SaveSettings(path.c_str()), 0);

    ZVDetailSettings target;
    // These settings are not written to the file, so the target gives them values of its own
    // first. The expected record is the source with the same values laid over it, which shows that
    // a load neither clears nor changes them.
    target.SetAngularUnits(8);
    target.SetReference(TriYes);
    target.SetShortRadial(TriYes);
    target.SetWitnessShear(0.3);
    target.SetPrefix("|DIA");
    target.SetSuffix("THRU");
    target.SetBody("<>");
    target.SetUserValue(9.5);
    target.SetUserText(TriYes);
    ZVDetailSettings expected = source;
    expected.SetAngularUnits(8);
    expected.SetReference(TriYes);
    expected.SetShortRadial(TriYes);
    expected.SetWitnessShear(0.3);
    expected.SetPrefix("|DIA");
    expected.SetSuffix("THRU");
    expected.SetBody("<>");
    expected.SetUserValue(9.5);
    expected.SetUserText(TriYes);
    ASSERT_EQ(target.LoadSettings(path.c_str()), 0);
    // Angles travel in degrees: allow the conversion's last bit.
    EXPECT_NEAR(target.GetDimSlantAngle(), 15 * kDegree, kAngleTol);
    EXPECT_NEAR(target.GetNoteCharSlant(), 10 * kDegree, kAngleTol);
    EXPECT_NEAR(target.GetNoteAngle(), 270 * kDegree, kAngleTol);
    // The angles have just passed within the tolerance, but the record comparison below would fail
    // on a last-bit difference. Copying the loaded angles into the expected record lets that
    // comparison cover all the other settings.
    expected.SetDimSlantAngle(target.GetDimSlantAngle());
    expected.SetNoteCharSlant(target.GetNoteCharSlant());
    expected.SetNoteAngle(target.GetNoteAngle());
    EXPECT_TRUE(target == expected);
    EXPECT_EQ(target.GetDimFontName(), "Times New Roman");
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVDetailSettingsFile, RealsKeepSixDigits) {
    ZVDetailSettings source;
    source.SetDimCharHeight(0.123456789);
    source.SetDualConversion(1.0 / 3.0);
    const std::string path = Path("digits.dim");
    ASSERT_EQ(source.SaveSettings(path.c_str()), 0);
    ZVDetailSettings back;
    ASSERT_EQ(back.LoadSettings(path.c_str()), 0);
    // The values come back rounded to six digits, not cut: 0.123456789 gives 0.123457. Exact
    // equality works because the file's text and the literal here spell the same number.
    EXPECT_EQ(back.GetDimCharHeight(), 0.123457);
    EXPECT_EQ(back.GetDualConversion(), 0.333333);
}

// The default unit scale is the not-set marker; six digits of it must not come back as a tiny
// plain scale, nor a saved standard 0 as standard 1.
TEST_F(ZVDetailSettingsFile, MarkersAndStandardZeroSurviveASaveAndLoad) {
    ZVDetailSettings source;
    source.SetStandard(0);
    source.SetDimAspect(ZVDetailSettings::kRealMixed);
    const std::string path = Path("markers.dim");
    ASSERT_EQ(source.SaveSettings(path.c_str()), 0);
    ZVDetailSettings back;
    // The receiving record starts with other values, so the markers and the standard can only come
    // from the file. The source never sets its own unit scale, which is therefore saved as the
    // not-set marker.
    back.SetPrimaryConversion(2.0);
    back.SetStandard(2);
    ASSERT_EQ(back.LoadSettings(path.c_str()), 0);
    EXPECT_EQ(back.GetPrimaryConversion(), ZVDetailSettings::kRealNotSet);
    EXPECT_EQ(back.GetDimAspect(), ZVDetailSettings::kRealMixed);
    EXPECT_EQ(back.GetStandard(), 0);
}

TEST_F(ZVDetailSettingsFile, LongTextsReadBackWhole) {
    ZVDetailSettings source;
    const std::string label(300, 'x');
    // The label ends in what looks like a setting. If a long line were read in pieces, the tail
    // could be taken for a line of its own and change the units, which must stay 0.
    source.SetPrimaryLabel(label + " DIM_UNITS 3");
    const std::string path = Path("long.dim");
    ASSERT_EQ(source.SaveSettings(path.c_str()), 0);
    ZVDetailSettings back;
    ASSERT_EQ(back.LoadSettings(path.c_str()), 0);
    EXPECT_EQ(back.GetPrimaryLabel(), label + " DIM_UNITS 3");
    EXPECT_EQ(back.GetPrimaryUnits(), 0);
}

// Each line alone on top of the defaults: the record must change exactly as said and no more.
TEST_F(ZVDetailSettingsFile, SingleLinesSetWhatTheyName) {
    // Pairs one line of file text with the change it should make to a default record. An empty
    // change means that the line must be ignored without failing the load.
    struct Case {
        // Keywords match in either case and may have blanks before them, with blanks or tabs
        // between keyword and value. An equals sign does not separate them, and a quoted or
        // unknown keyword is skipped. Outside quotes a semicolon ends the value, so "0.005;-0.002"
        // sets the upper tolerance only and leaves the lower one as it was.
        const char* line;
        // Quotes keep blanks and semicolons inside a text. Without them, or when the closing quote
        // is missing, the text stops at the first blank: Courier New gives "Courier" and "open
        // quote" gives "open".
        std::function<void(ZVDetailSettings&)> change;
    };
    // Unit numbers in the file are one higher than in the record: 2 gives 1, and 6.9 is cut to 6
    // and gives 5, while 0 and 7 both give 9. DEC_RND is kept in one byte, so 300 becomes 300 -
    // 256 = 44 and -3.9 becomes -3, stored as 253. Reals beyond 1e10 in size are ignored unless
    // they are a marker, and one bad number in LINEAR_TOL drops the good one beside it.
    const Case cases[] = {
        {"DIM_CHAR_HT    \t0.2\t; height\r\n", [](auto& s) { s.SetDimCharHeight(0.2); }},
        {"dim_char_ht 0.2", [](auto& s) { s.SetDimCharHeight(0.2); }},
        {"   Dim_Char_Ht\t\t0.2;", [](auto& s) { s.SetDimCharHeight(0.2); }},
        {"DIM_UNITS 0", [](auto& s) { s.SetPrimaryUnits(9); }},
        {"DIM_UNITS 2", [](auto& s) { s.SetPrimaryUnits(1); }},
        {"DIM_UNITS 7", [](auto& s) { s.SetPrimaryUnits(9); }},
        {"DUAL_UNITS 6.9", [](auto& s) { s.SetDualUnits(5); }},
        {"ANG_MODE 9", [](auto& s) { s.SetPrimaryAngularRep(3); }},
        {"ANG_MODE 7", [](auto& s) { s.SetPrimaryAngularRep(7); }},
        {"DIM_STANDARD 6", [](auto& s) { s.SetStandard(1); }},
        {"DIM_STANDARD 0", [](auto& s) { s.SetStandard(0); }},
        {"DIM_MODIFIER 17", [](auto& s) { s.SetModifier(0); }},
        {"DIM_MODIFIER 16", [](auto& s) { s.SetModifier(16); }},
        {"LIN_TOL_MODE -1", [](auto& s) { s.SetLinearTolMode(0); }},
        {"DUAL_MODE 2", [](auto& s) { s.SetDualRep(2); }},
        {"LINEAR_TOL 0.005 -0.002", [](auto& s) { s.SetLinearTolerance(0, 0.005, -0.002, 1.0, 0); }},
        {"LINEAR_TOL 0.005;-0.002", [](auto& s) { s.SetLinearTolUpperValue(0.005); }},
        {"ANGULAR_TOL 0.5;", [](auto& s) { s.SetAngularTolUpperValue(0.5); }},
        {"ANGULAR_TOL 0.5", [](auto& s) { s.SetAngularTolUpperValue(0.5); }},
        {"ANGULAR_TOL 0.5 \t; c", [](auto& s) { s.SetAngularTolUpperValue(0.5); }},
        {"LINEAR_TOL\t0.005\t\t-0.002\t; tab",
         [](auto& s) { s.SetLinearTolerance(0, 0.005, -0.002, 1.0, 0); }},
        {"LINEAR_TOL \"0.005 -0.002\"", [](auto& s) { s.SetLinearTolerance(0, 0.005, -0.002, 1.0, 0); }},
        {"FORMATTER \",\"\t; c", [](auto& s) { s.SetPrimaryDecimal(','); }},
        {"FORMATTER \" \"", [](auto& s) { s.SetPrimaryDecimal(' '); }},
        {"FORMATTER", [](auto& s) { s.SetPrimaryDecimal('\0'); }},
        {"DIM_LABEL \"\"\t; empty", [](auto& s) { s.SetPrimaryLabel(""); }},
        {"DIM_LABEL \"a b; c\"\t; kept whole", [](auto& s) { s.SetPrimaryLabel("a b; c"); }},
        {"DIM_LABEL \"open quote", [](auto& s) { s.SetPrimaryLabel("open"); }},
        {"DIM_FONTNAME Courier New", [](auto& s) { s.SetDimFontName("Courier"); }},
        {"DIM_FILLED yes", [](auto& s) { s.SetDimFilledFont(TriYes); }},
        {"DIM_FILLED 1", [](auto& s) { s.SetDimFilledFont(TriNo); }},
        {"DEC_RND 300", [](auto& s) { s.SetPrimaryLinearPrecision(44); }},
        {"DEC_RND", [](auto& s) { s.SetPrimaryLinearPrecision(0); }},
        {"DEC_RND 1e30", [](auto& s) { s.SetPrimaryLinearPrecision(0); }},
        {"DEC_RND -3.9", [](auto& s) { s.SetPrimaryLinearPrecision(253); }},
        {"DIM_CHAR_HT abc", [](auto& s) { s.SetDimCharHeight(0.0); }},
        {"DIM_CHAR_HT 1e999", [](auto&) {}},
        {"DIM_CHAR_HT nan", [](auto&) {}},
        {"DIM_CHAR_HT 1e300", [](auto&) {}},
        {"ASPECT_RATIO -1e300", [](auto&) {}},
        {"NOTE_CHAR_HT 2e10", [](auto&) {}},
        {"ASPECT_RATIO 1e10", [](auto& s) { s.SetDimAspect(1e10); }},
        {"LINEAR_TOL 0.005 -1e300", [](auto&) {}},
        {"DIM_CHAR_HT 1.79769e+308", [](auto& s) { s.SetDimCharHeight(ZVDetailSettings::kRealMixed); }},
        {"DIM_CHAR_HT 1e-400", [](auto& s) { s.SetDimCharHeight(0.0); }},
        {"; DIM_CHAR_HT 0.2", [](auto&) {}},
        {"DIM_CHAR_HT=0.2", [](auto&) {}},
        {"NO_SUCH_KEYWORD 5", [](auto&) {}},
        {"\"DIM_CHAR_HT\" 0.2", [](auto&) {}},
    };
    for (const Case& c : cases) {
        // Names the file line in any failure below, since all the cases share the same checks.
        SCOPED_TRACE(c.line);
        const std::string path = WriteFile("one.dim", c.line);
        ZVDetailSettings read;
        ASSERT_EQ(read.LoadSettings(path.c_str()), 0);
        // Whole records are compared, so a line that also touched some other setting would fail.
        ZVDetailSettings expected;
        c.change(expected);
        EXPECT_TRUE(read == expected);
    }
}

TEST_F(ZVDetailSettingsFile, AnglesReadInDegreesAndComeBackIntoOneTurn) {
    struct Case {
        const char* line;
        // Both angles are in degrees and are checked for each line, so the one that the line does
        // not name must stay 0.
        double dimSlant;
        double noteAngle;
    };
    // Whole turns are added or taken away until the angle lies within one turn: -15 becomes 345,
    // 720 becomes 0, and 450.5 becomes 90.5.
    const Case cases[] = {
        {"DIM_SLANT -15", 345, 0},
        {"NOTE_ANGLE 720", 0, 0},
        {"NOTE_ANGLE 450.5", 0, 90.5},
        {"NOTE_ANGLE -0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = WriteFile("angle.dim", c.line);
        ZVDetailSettings s;
        ASSERT_EQ(s.LoadSettings(path.c_str()), 0);
        EXPECT_NEAR(s.GetDimSlantAngle(), c.dimSlant * kDegree, kAngleTol);
        EXPECT_NEAR(s.GetNoteAngle(), c.noteAngle * kDegree, kAngleTol);
    }
}

// Colours and pens read from a file are stored as written; the table filter of the setters is for
// values the user picks.
TEST_F(ZVDetailSettingsFile, ComponentColoursFromAFileAreNotFiltered) {
    // The lines end in a bare line feed here, which the reader accepts as well as the CR LF pairs
    // that the writer produces.
    const std::string path = WriteFile("colour.dim", "WITNESS_COLOR 200\nARROW_PEN 0\n");
    ZVDetailSettings s;
    ASSERT_EQ(s.LoadSettings(path.c_str()), 0);
    std::uint8_t pen = 0;
    std::uint8_t colour = 0;
    // The getter fills both variables, pen first and then colour. They are reused for the arrow
    // below, so each check has to follow its own call.
    s.GetWitnessAttributes(pen, colour);
    EXPECT_EQ(colour, 200);
    s.GetArrowAttributes(pen, colour);
    EXPECT_EQ(pen, 0);
}

TEST_F(ZVDetailSettingsFile, OldKeywordsStillRead) {
    ZVDetailSettings s;
    // Starts from a value other than the 6 expected below, so that value must come from the file.
    // Saving does not write this setting, but the old keyword for it is still read.
    s.SetAngularUnits(8);
    ASSERT_EQ(s.LoadSettings(Fixture("old_keywords.dim").c_str()), 0);
    ZVDetailSettings expected;
    expected.SetAngularUnits(6);
    expected.SetArrowProp(1, 5, 3, 0.25);  // ARROWS 3, then ARROWHEAD 5 for the first only
    expected.SetNoteUnderlineFlag(TriYes);
    EXPECT_TRUE(s == expected);
}

TEST_F(ZVDetailSettingsFile, HandEditedFileReadsItsGoodLinesAndSkipsTheRest) {
    ZVDetailSettings s;
    ASSERT_EQ(s.LoadSettings(Fixture("hand_edited.dim").c_str()), 0);
    ZVDetailSettings expected;
    expected.SetDimFontName("Times New Roman");
    expected.SetNoteFontName("Mono");
    expected.SetPrimaryLabel("in");
    expected.SetDimCharHeight(0.18);
    expected.SetPrimaryUnits(1);
    expected.SetLinearTolerance(4, 0.01, -0.02, 0.8, 1);
    expected.SetPrimaryLinearPrecision(2);
    expected.SetPrimaryLinearRounding(0);
    // The angle is checked within the tolerance first and then copied into the expected record, so
    // the exact comparison at the end does not trip over the conversion from degrees.
    EXPECT_NEAR(s.GetNoteCharSlant(), 30 * kDegree, kAngleTol);
    expected.SetNoteCharSlant(s.GetNoteCharSlant());
    expected.SetArrowGap(0.1);
    expected.SetUseDualDimension(TriYes);
    EXPECT_TRUE(s == expected);
}

TEST_F(ZVDetailSettingsFile, BinaryJunkChangesNothingButItsGoodLine) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string junk;
    // Keeps the low byte of each draw, so zero bytes, control characters and stray line ends can
    // all turn up in the junk.
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>(random() & 0xFF);
    // Make sure no stray line of the junk names a keyword we would apply.
    for (char& c : junk) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + '0');
        if (c >= 'a' && c <= 'z') c = '#';
    }
    // The good line has junk on both sides: the reader must get through the first part to reach it
    // and must not be thrown off by the second. The line feed in front closes the last junk line,
    // so that the keyword starts a line of its own.
    const std::string path = WriteFile("junk.dim", junk + "\nDIM_CHAR_HT 0.3\n" + junk);
    ZVDetailSettings s;
    ASSERT_EQ(s.LoadSettings(path.c_str()), 0);
    ZVDetailSettings expected;
    expected.SetDimCharHeight(0.3);
    EXPECT_TRUE(s == expected);
}

TEST_F(ZVDetailSettingsFile, MissingFilesAreRefusedWithAMessage) {
    UseOpenFailedText();
    ZVDetailSettings s;
    s.SetDimCharHeight(0.4);
    // Kept to show that a refused load leaves the record as it was, including the height set
    // above.
    const ZVDetailSettings before = s;
    const std::string missing = Path("no_such.dim");
    EXPECT_EQ(s.LoadSettings(missing.c_str()), 29);
    EXPECT_EQ(s.LoadSettings(""), 29);
    EXPECT_EQ(s.LoadSettings(nullptr), 29);
    EXPECT_TRUE(s == before);
    const std::string unwritable = Path("no_such_folder/out.dim");
    EXPECT_EQ(s.SaveSettings(unwritable.c_str()), 29);
    EXPECT_EQ(s.SaveSettings(nullptr), 29);
    // A save does not create the folders missing from its path.
    EXPECT_FALSE(fs::exists(unwritable));
    // The files that could not be opened or created say so; a null path is the caller's to ask for.
    ASSERT_EQ(boxes->Shown().size(), 3u);
    EXPECT_TRUE(SaysOpenFailed(boxes->Shown()[0].text, missing)) << boxes->Shown()[0].text;
    EXPECT_TRUE(SaysOpenFailed(boxes->Shown()[1].text, "")) << boxes->Shown()[1].text;
    // The mask keeps the icon bits of the box type, so the choice of buttons does not matter here.
    EXPECT_EQ(boxes->Shown()[0].type & 0xF0, ZVMB::IconWarning);
}

// A save that does not reach the disk whole fails with a message naming the file and the reason,
// and the file that was there stays as it was.
TEST_F(ZVDetailSettingsFile, AFullDiskRefusesTheSaveAndKeepsTheOldFile) {
    const std::string path = WriteFile("old.dim", "PRIM_UNITS    \t2\t; old\r\n");
    ZVDetailSettings s;
    {
        // The write fault lasts as long as this object, so the block confines it to the save, and
        // the checks below run with normal writing again.
        ZVReplacingFile::WriteFault full(100);
        EXPECT_EQ(s.SaveSettings(path.c_str()), 29);
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "PRIM_UNITS    \t2\t; old\r\n");
    // The old file is the only entry left in the folder, so the failed save has left no
    // half-written file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(path), std::string::npos) << boxes->Shown()[0].text;
    // This is the system's own wording for a full disk, so the message must pass on the reason for
    // the failure and not just the path.
    EXPECT_NE(boxes->Shown()[0].text.find("No space left on device"), std::string::npos) << boxes->Shown()[0].text;
}

// Only regular files of a plausible size are read: a FIFO (whose open waits for a writer), a
// device that never ends and a file far larger than any settings file are refused at once, with
// a message that names them. The reads run in a child with an alarm, so that a reader that blocks
// fails the test instead of hanging it.
TEST_F(ZVDetailSettingsFile, OnlyRegularFilesOfAPlausibleSizeAreRead) {
    const std::string fifo = Path("pipe.dim");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One byte over the limit, and nothing but semicolons: read as settings it would be a harmless
    // remark, so only its size can get it refused.
    const std::string huge = WriteFile("huge.dim", std::string(ZVDetailSettings::kMaxDimFileBytes + 1, ';'));
    const std::string folder = Path("folder.dim");
    fs::create_directory(folder);
    UseOpenFailedText();
    // The body runs in a child process. If a read blocks for 20 seconds, the alarm ends the child
    // by a signal, which does not count as exit code 0, so the test fails. The child leaves
    // through _Exit, which runs no destructors, so it cannot clear away the scratch folder that
    // the parent still uses.
    EXPECT_EXIT(
        {
            ::alarm(20);
            bool ok = true;
            for (const std::string& path : {fifo, std::string("/dev/zero"), huge, folder}) {
                // Emptied for each path, so that the count of one below belongs to this load
                // alone.
                boxes->Clear();
                ZVDetailSettings s;
                const ZVDetailSettings before = s;
                // A refusal counts only if all four parts hold: code 29, an unchanged record,
                // exactly one box, and a message that names this path.
                const bool refused = s.LoadSettings(path.c_str()) == 29 && s == before &&
                                     boxes->Shown().size() == 1 &&
                                     SaysOpenFailed(boxes->Shown()[0].text, path);
                // The parent sees only the exit code and the error output of the child, so the
                // path that failed is printed there.
                if (!refused) std::fprintf(stderr, "not refused: %s\n", path.c_str());
                // The loop carries on after a failure, so one run names all the paths that were
                // not refused.
                ok = ok && refused;
            }
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
