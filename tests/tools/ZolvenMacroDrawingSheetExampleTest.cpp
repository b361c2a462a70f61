// The drawing-sheet examples: the bracket drawn by its macro and put on an ISO A3 sheet in four views
// through the layout dialog and the drawing-view sheet, and the plate the build saves shown in hidden
// lines. The saved part's dump holds the sheet and its views as placed, and the pictures show ink.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The sheet and view lines of a part's dump.
std::string SheetLinesOf(const std::string& file, const std::string& part) {
    const ZVProgramOutcome dump = RunProgram(ZV_ZVDTOOL, "dump " + file + " " + part);
    EXPECT_EQ(dump.status, 0) << dump.output;
    std::istringstream lines(dump.output);
    std::string out, line;
    while (std::getline(lines, line))
        if (line.rfind("layout ", 0) == 0 || line.rfind("instance ", 0) == 0) out += line + "\n";
    return out;
}

// Whether the picture holds pixels of more than the background's colour.
bool HasInk(const std::string& path) {
    const QImage image(QString::fromStdString(path));
    if (image.isNull()) return false;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

class ZolvenMacroDrawingSheetExample : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    ZVScratchFolder dir;
};

TEST_F(ZolvenMacroDrawingSheetExample, TheBracketStandsOnA3InFourViews) {
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/drawing-sheet.script --macro " ZV_EXAMPLES
                                    "/bracket.zml --record " +
                                        (dir / "sheet.zml") + " --picture " + (dir / "sheet.png") + " --save " +
                                        (dir / "sheet.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("played " ZV_EXAMPLES "/drawing-sheet.script: 13 steps"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("no sheet is open"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("drew the sheet"), std::string::npos) << run.output;
    // ISO A3 (paper 7) at full size; the views where they were clicked, each at 1:20 with the
    // bracket's two levels, the hidden-line ones with their lines computed before the save.
    const std::string sheet = SheetLinesOf(dir / "sheet.zvd", "Part1");
    EXPECT_EQ(sheet,
              "layout \"Bracket views\" paper 7 16.535433070866144 x 11.692913385826772 in scale 1 instances 4\n"
              "instance \"Top\" at 4.5 8 rotation 0 scale 0.05 rendering 1 levels 2 results 0\n"
              "instance \"Front\" at 4.5 3.5 rotation 0 scale 0.05 rendering 2 levels 2 results 16\n"
              "instance \"Right\" at 11.5 3.5 rotation 0 scale 0.05 rendering 2 levels 2 results 16\n"
              "instance \"Isometric\" at 11.5 8 rotation 0 scale 0.05 rendering 3 levels 2 results 16\n");
    EXPECT_TRUE(HasInk(dir / "sheet.png"));
}

TEST_F(ZolvenMacroDrawingSheetExample, ThePlateIsShownInHiddenLines) {
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/plate-hidden-lines.script --open " ZV_EXAMPLE_PLATE
                                    " --part Plate --record " +
                                        (dir / "plate.zml") + " --picture " + (dir / "plate.png") + " --save " +
                                        (dir / "plate.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("played " ZV_EXAMPLES "/plate-hidden-lines.script: 8 steps"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("no sheet is open"), std::string::npos) << run.output;
    const std::string sheet = SheetLinesOf(dir / "plate.zvd", "Plate");
    EXPECT_NE(sheet.find("layout \"Plate in hidden lines\" paper 7 16.535433070866144 x 11.692913385826772 in "
                         "scale 1 instances 2\n"),
              std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("instance \"Top\" at 4.5 6 rotation 0 scale 0.025 rendering 1 levels 1 results 0\n"),
              std::string::npos)
        << sheet;
    // The isometric view's lines, computed before the file was written: records for the plate's edges.
    const std::string iso = "instance \"Isometric\" at 11.5 6 rotation 0 scale 0.025 rendering 3 levels 1 results ";
    const std::size_t at = sheet.find(iso);
    ASSERT_NE(at, std::string::npos) << sheet;
    EXPECT_GT(std::stoi(sheet.substr(at + iso.size())), 100) << sheet;
    EXPECT_TRUE(HasInk(dir / "plate.png"));
}

}  // namespace
