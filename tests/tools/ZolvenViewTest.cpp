// zolven-view run whole on an X display with OpenGL (a window test): the example part of the main
// job shown in each render mode the back ends draw, its screenshot against the software back end's
// picture of the same camera (the same program with the settings' graphics type 2).
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The settings file of the program's profile under a config folder of the test's own: the
// profile is named by the program's version, which start-up sets (not this test's process).
std::string SettingsFileUnder(const std::string& configHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    const std::string profile = std::string(ZVWinApp::GetProductName()) + "\\" +
                                std::to_string(ZV_VERSION_MAJOR) + "." + std::to_string(ZV_VERSION_MINOR);
    const std::string file = ZVSettingsStore::UserFileFor(profile);
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    return file;
}

class ZolvenView : public ::testing::Test {
protected:
    void SetUp() override
    {
        part_ = scratch_ / "bracket.zvd";
        const ZVProgramOutcome made = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " + part_ +
                                                                      " --picture " + (scratch_ / "bracket.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        // Two profiles: the default (OpenGL) and one with the software back end's windows, written
        // by the program's own settings store.
        ZVScratchFolder::WriteFile(SettingsFileUnder(scratch_ / "gl"), "");
        const std::string software = SettingsFileUnder(scratch_ / "sw");
        ZVScratchFolder::WriteFile(software, "");
        ZVSettingsStore store(software, scratch_ / "no-machine-settings.conf");
        ASSERT_TRUE(store.PutInt("Misc", "GraphicsType", 2, 1));
    }
    ZVProgramOutcome View(const std::string& profile, const std::string& arguments)
    {
        const std::string env = "env HOME=" + (scratch_ / "home") + " XDG_CONFIG_HOME=" + (scratch_ / profile) +
                                " XDG_DATA_HOME=" + (scratch_ / "data") + " ";
        return RunProgram(env + ZV_ZOLVEN_VIEW, arguments);
    }
    ZVScratchFolder scratch_;
    std::string part_;
};

}  // namespace

TEST_F(ZolvenView, ShowsThePartInEveryModeAsTheSoftwareBackEndDoes)
{
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    for (int mode : {1, 2, 3, 5, 8, 9}) {
        SCOPED_TRACE(mode);
        const std::string n = std::to_string(mode);
        const std::string gl = scratch_ / ("gl-" + n + ".png"), sw = scratch_ / ("sw-" + n + ".png");
        const ZVProgramOutcome a = View("gl", part_ + " --mode " + n + " --screenshot " + gl);
        ASSERT_EQ(a.status, 0) << a.output;
        EXPECT_NE(a.output.find("OpenGL"), std::string::npos) << a.output;
        const ZVProgramOutcome b = View("sw", part_ + " --mode " + n + " --screenshot " + sw);
        ASSERT_EQ(b.status, 0) << b.output;
        EXPECT_NE(b.output.find("software"), std::string::npos) << b.output;
        const QImage mine(QString::fromStdString(gl)), reference(QString::fromStdString(sw));
        ASSERT_FALSE(mine.isNull());
        ASSERT_EQ(mine.size(), QSize(640, 480));
        const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
        const QString name = shots + "/zolven-view-mode-" + QString::number(mode);
        mine.save(name + ".png");
        reference.save(name + "-software.png");
        d.map.save(name + "-difference.png");
        // Thin lines land on neighbouring pixels where the two rasterisers round differently; a
        // missing or misplaced part, triad or window colour would differ by far more.
        EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
        // Something was drawn: not just the white window.
        size_t inked = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x) inked += (mine.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(inked, 500u);
    }
}

// The solids example (a block with a cylinder on it) in the wireframe, hidden-line and shaded
// modes: the OpenGL window against the software back end, and the shaded block filled with its
// faces' colour, not left as the window's white or as the lines of its edges alone.
TEST_F(ZolvenView, ShowsTheSolidsExampleShadedAndInHiddenLinesAsTheSoftwareBackEndDoes)
{
    const std::string solids = scratch_ / "solids.zvd";
    const ZVProgramOutcome made =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/solids.zml --answers " ZV_EXAMPLES
                                    "/solids.answers --save " + solids + " --picture " + (scratch_ / "solids.png"));
    ASSERT_EQ(made.status, 0) << made.output;
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    for (int mode : {1, 2, 3, 5}) {
        SCOPED_TRACE(mode);
        const std::string n = std::to_string(mode);
        const std::string gl = scratch_ / ("solids-gl-" + n + ".png"), sw = scratch_ / ("solids-sw-" + n + ".png");
        const ZVProgramOutcome a = View("gl", solids + " --mode " + n + " --screenshot " + gl);
        ASSERT_EQ(a.status, 0) << a.output;
        const ZVProgramOutcome b = View("sw", solids + " --mode " + n + " --screenshot " + sw);
        ASSERT_EQ(b.status, 0) << b.output;
        EXPECT_NE(b.output.find("software"), std::string::npos) << b.output;
        const QImage mine(QString::fromStdString(gl)), reference(QString::fromStdString(sw));
        ASSERT_FALSE(mine.isNull());
        ASSERT_FALSE(reference.isNull());
        const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
        const QString name = shots + "/zolven-view-solids-mode-" + QString::number(mode);
        mine.save(name + ".png");
        reference.save(name + "-software.png");
        d.map.save(name + "-difference.png");
        EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
        // The share of the window that is not white: thin lines in the line modes, the block's
        // and the cylinder's faces when shaded.
        for (const QImage* picture : {&mine, &reference}) {
            size_t inked = 0;
            for (int y = 0; y < picture->height(); ++y)
                for (int x = 0; x < picture->width(); ++x) inked += (picture->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            const double share = double(inked) / (picture->width() * picture->height());
            if (mode == 5) EXPECT_GT(share, 0.3);
            else EXPECT_LT(share, 0.1);
            EXPECT_GT(inked, 500u);
        }
    }
}

TEST_F(ZolvenView, AnswersItsCommandLine)
{
    ExpectCommandLines(ZV_ZOLVEN_VIEW, {
                                           {"--help", 0, "usage: zolven-view"},
                                           {part_ + " --mode 12", 2, "--mode takes a render mode from 0 to 9"},
                                           {part_ + " --colour red", 2, "--colour"},
                                           {"", 2, "give one design file"},
                                       });
    const ZVProgramOutcome missing = View("gl", scratch_ / "missing.zvd");
    EXPECT_EQ(missing.status, 1) << missing.output;
    ZVScratchFolder::WriteFile(scratch_ / "damaged.zvd", "not a design file");
    const ZVProgramOutcome damaged = View("gl", scratch_ / "damaged.zvd");
    EXPECT_EQ(damaged.status, 1) << damaged.output;
}

TEST_F(ZolvenView, DrawsWithTheSoftwareBackEndWhereTheDisplayOffersNoOpenGL)
{
    // The offscreen platform gives no OpenGL context: an OpenGL window there used to end the
    // program inside Qt's first flush.
    const std::string picture = scratch_ / "offscreen.png";
    const std::string env = "env QT_QPA_PLATFORM=offscreen HOME=" + (scratch_ / "home") +
                            " XDG_CONFIG_HOME=" + (scratch_ / "gl") + " XDG_DATA_HOME=" + (scratch_ / "data") + " ";
    const ZVProgramOutcome shown = RunProgram(env + ZV_ZOLVEN_VIEW, part_ + " --mode 1 --screenshot " + picture);
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("software"), std::string::npos) << shown.output;
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);
}
