// The recolouring example: the rectangle of the selection example is drawn and saved; the script
// then runs the recolouring macro at that part, picking three sides in its general selection, and
// the picture shows exactly those three in the new colour.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Pixels of the example's new colour (cyan), which nothing else in the part is drawn in.
int NewColourPixels(const std::string& png) {
    const QImage image(QString::fromStdString(png));
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 60 && c.green() > 200 && c.blue() > 200) ++count;
        }
    return count;
}

TEST(ZolvenMacroRecolourExample, TheMacroSelectsThreeSidesAndRecoloursThem) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome drawn = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/select-lines.zml --save " +
                                                                   (dir / "lines.zvd") + " --picture " +
                                                                   (dir / "before.png"));
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/recolour-lines.script --open " + (dir / "lines.zvd") +
                                        " --macro " ZV_EXAMPLES "/recolour-lines.zml --record " +
                                        (dir / "recolour.zml") + " --picture " + (dir / "after.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("recolour-lines.script: 7 steps"), std::string::npos) << run.output;
    EXPECT_EQ(NewColourPixels(dir / "before.png"), 0);
    // Three sides of the rectangle, drawn five pixels wide: well over a thousand pixels; the fourth
    // side is left as it was.
    const QImage after(QString::fromStdString(dir / "after.png"));
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(NewColourPixels(dir / "after.png"), 1000);
    int leftSide = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width() / 10; ++x) {
            const QColor c = after.pixelColor(x, y);
            if (c.red() < 60 && c.green() > 200 && c.blue() > 200 && y > after.height() / 10 &&
                y < after.height() * 9 / 10)
                ++leftSide;
        }
    EXPECT_EQ(leftSide, 0);
}

}  // namespace
