// The hatch pattern file and the dialog's model without its window: how a line of "xhatch.dat"
// becomes a pattern (or none), which files are read at all, the angle a click proposes, and the
// hatch the dialog gives on OK.
#include "dialog/detailing/sections/ZVHatchPatterns.h"

#include "core/ZVMath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace P = ZVHatchPatterns;
using Types = ZVHatch::Types;

TEST(HatchPatternFile, EachLineGivesOnePatternOrNone) {
    struct Case {
        std::string line;
        bool made;
        std::string name;
        bool paired;
        double angle;
        Types codes;
    };
    const std::string longCodes(10000, '3');
    const Case cases[] = {
        {"BRICK 1 30 1 2 1", true, "BRICK", true, 30, {1, 2}},  // odd paired count drops the last
        {"STEEL 0 45 1102", true, "STEEL", false, 45, {1, 1, 0, 2}},
        {"  TILE\tx  -12.5deg 4 x 9 1\r", true, "TILE", true, -12.5, {4, 0, 0, 1}},
        {"PLUS 0 +7 1", true, "PLUS", false, 7, {1}},
        {"LONG 0 0 " + longCodes, true, "LONG", false, 0, Types(longCodes.size(), 3)},
        {"\xff\xfe\x01 0 45 1\x80", true, "\xff\xfe\x01", false, 45, {1, 0}},
        {"", false, "", false, 0, {}},
        {"   \t\r", false, "", false, 0, {}},
        {"NAMEONLY", false, "", false, 0, {}},
        {"NOANGLE 0", false, "", false, 0, {}},
        {"NOCODES 0 45", false, "", false, 0, {}},
        {"ONEPAIRED 1 45 1", false, "", false, 0, {}},  // one code, paired: nothing left
        {"BADANGLE 0 x45 1", false, "", false, 0, {}},
        {"INF 0 inf 1", false, "", false, 0, {}},
        {"NAN 0 nan 1", false, "", false, 0, {}},
        {"HUGE 0 1e999 1", false, "", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        ZVHatchFilePattern p;
        p.name = "untouched";
        ASSERT_EQ(P::ParseLine(c.line, p), c.made);
        if (!c.made) {
            EXPECT_EQ(p.name, "untouched");
            continue;
        }
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.paired, c.paired);
        EXPECT_DOUBLE_EQ(p.angle, c.angle);
        EXPECT_EQ(p.codes, c.codes);
    }
}

class HatchPatternFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zv-xhatch-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    static std::vector<std::string> Names(const std::vector<ZVHatchFilePattern>& v) {
        std::vector<std::string> out;
        for (const ZVHatchFilePattern& p : v) out.push_back(p.name);
        return out;
    }
    fs::path dir;
};

// A damaged file gives the patterns of its good lines, in file order; a line far past any old
// line limit is read whole rather than split into patterns of its pieces.
TEST_F(HatchPatternFiles, ADamagedFileGivesItsGoodLines) {
    const std::string text = "ONE 0 45 1\r\n\x01\x02\x03\n" + std::string(10000, 'x') + " 0 45 1\nNOANGLE 0\n" +
                             "TWO 1 0 12\n\n" + "THREE 0 45 " + std::string(300, ' ') + "2";
    const std::vector<ZVHatchFilePattern> got = P::ReadFile(Write("xhatch.dat", text));
    EXPECT_EQ(Names(got), (std::vector<std::string>{"ONE", std::string(10000, 'x'), "TWO", "THREE"}));
}

// Only a regular file of at most 1 MB is read: anything else gives no patterns (and a FIFO is
// never opened, so the read cannot hang).
TEST_F(HatchPatternFiles, OnlyARegularFileOfAtMostOneMegabyteIsRead) {
    const std::string line = "OK 0 45 1\n";
    std::string full;
    while (full.size() + line.size() <= P::kMaxFileSize) full += line;
    full.resize(P::kMaxFileSize, ' ');
    EXPECT_FALSE(P::ReadFile(Write("full.dat", full)).empty()) << "exactly the limit is read";
    EXPECT_TRUE(P::ReadFile(Write("over.dat", full + "\n")).empty());
    EXPECT_TRUE(P::ReadFile(dir / "missing.dat").empty());
    fs::create_directory(dir / "folder.dat");
    EXPECT_TRUE(P::ReadFile(dir / "folder.dat").empty());
    ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
    EXPECT_TRUE(P::ReadFile(dir / "pipe.dat").empty());
    EXPECT_TRUE(P::ReadFile(fs::path()).empty());
}

// The file the language folder ships: every line that is not blank defines a pattern.
TEST(HatchPatternFile, TheShippedFileIsWhollyGood) {
    const fs::path shipped = fs::path(ZV_TEST_CATALOG).parent_path() / P::kFileName;
    std::ifstream in(shipped);
    ASSERT_TRUE(in) << shipped;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ++lines;
        ZVHatchFilePattern p;
        EXPECT_TRUE(P::ParseLine(line, p)) << line;
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(static_cast<int>(P::ReadFile(shipped).size()), lines);
}

ZVHatchFilePattern FilePattern(const char* name, bool paired, double angle, Types codes) {
    ZVHatchFilePattern p;
    p.name = name;
    p.paired = paired;
    p.angle = angle;
    p.codes = std::move(codes);
    return p;
}

// A click proposes 0 degrees for the built-in entries 14 and 17, 45 for the other built-in ones and
// the file's angle for a file pattern; a click outside the list selects nothing and keeps the angle.
TEST(HatchDialogModel, AClickProposesThePatternsAngle) {
    ZVHatchDialogModel model({FilePattern("BRICK", true, 30, {1, 2})});
    ASSERT_EQ(model.Count(), 19);
    struct Case {
        int entry;
        int selected;
        double angle;
    };
    for (const Case& c : {Case{14, 14, 0}, Case{3, 3, 45}, Case{17, 17, 0}, Case{18, 18, 30}, Case{0, 0, 45},
                          Case{19, ZVHatchDialogModel::kNoEntry, 45}, Case{-3, ZVHatchDialogModel::kNoEntry, 45}}) {
        SCOPED_TRACE(c.entry);
        model.angle = 45;
        model.Choose(c.entry);
        EXPECT_EQ(model.Entry(), c.selected);
        EXPECT_DOUBLE_EQ(model.angle, c.angle);
    }
}

// OK's hatch: a built-in entry gives its number and definition, a file pattern number 0 with the
// file's codes and flag and no name; the angle in radians, normalised. Without an entry: 29, and
// the caller's values stay.
TEST(HatchDialogModel, GetHatchGivesTheChosenPattern) {
    ZVHatchDialogModel model({FilePattern("STEEL", false, 45, {1, 1, 0, 2}), FilePattern("BRICK", true, 0, {1, 2})});
    ZVHatchChoice out;
    model.SetEntry(2);
    ASSERT_TRUE(model.SetAngle(-90));
    ASSERT_TRUE(model.SetSpacing(0.25));
    ASSERT_EQ(model.GetHatch(out), 0);
    Types want;
    bool wantPaired = true;
    ASSERT_TRUE(ZVHatch::GetHatchDefinition(3, want, wantPaired));
    EXPECT_EQ(out.pattern, 3);
    EXPECT_EQ(out.types, want);
    EXPECT_EQ(out.doubleHatch, wantPaired);
    EXPECT_NEAR(out.radians, 1.5 * ZVMath::PI, 1e-12);
    EXPECT_DOUBLE_EQ(out.spacing, 0.25);

    model.SetEntry(19);
    ASSERT_EQ(model.GetHatch(out), 0);
    EXPECT_EQ(out.pattern, 0);
    EXPECT_EQ(out.types, (Types{1, 2}));
    EXPECT_TRUE(out.doubleHatch);
    EXPECT_EQ(out.name, "");

    model.SetEntry(ZVHatchDialogModel::kNoEntry);
    ZVHatchChoice kept = out;
    EXPECT_EQ(model.GetHatch(out), 29);
    EXPECT_EQ(out.types, kept.types);
    EXPECT_EQ(out.pattern, kept.pattern);
}

// The fields refuse what no hatch can take and keep their value.
TEST(HatchDialogModel, FieldsRefuseValuesNoHatchTakes) {
    ZVHatchDialogModel model;
    for (double bad : {360.5, -361.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(model.SetAngle(bad)) << bad;
        EXPECT_DOUBLE_EQ(model.angle, 45.0);
    }
    for (double bad : {0.0, -0.5, 2e10, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(model.SetSpacing(bad)) << bad;
        EXPECT_DOUBLE_EQ(model.spacing, 0.125);
    }
    EXPECT_TRUE(model.SetAngle(-360));
    EXPECT_TRUE(model.SetSpacing(3));
}

// The command's dialog opens on its choice; a stored entry past the list (or below it) opens on the
// first pattern.
TEST(HatchDialogModel, AStaleStoredEntryOpensOnTheFirstPattern) {
    for (const int stored : {0, 5, 18, 19, 500, -7}) {
        SCOPED_TRACE(stored);
        ZVHatchChoice choice;
        choice.entry = stored;
        choice.spacing = 0.5;
        const ZVHatchDialogModel model =
            ZVHatchDialogModel::ForCommand(choice, {FilePattern("STEEL", false, 45, {1})});
        EXPECT_EQ(model.Entry(), stored >= 0 && stored < 19 ? stored : 0);
        EXPECT_DOUBLE_EQ(model.spacing, 0.5);
        EXPECT_DOUBLE_EQ(model.angle, 45.0);
        EXPECT_FALSE(model.pickBorder);
    }
}

}  // namespace
