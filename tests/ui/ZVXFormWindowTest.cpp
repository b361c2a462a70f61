// The flange example in the main window on a real display, before and after the transform and trim
// commands work on it: as drawn by its macro, after the rotate copy of its bolt hole and the trim of
// its keyway (examples/rotate-copy.script), and after a box stretch of the keyway's end. Each view's
// picture is set against the software renderer's picture of the same camera (a differing share
// under 2 %), and points on and off the changed curves are probed in both pictures.
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class ZVXFormWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
    }
    void TearDown() override { CloseAll(); }

    // Runs the program with `arguments` (saving to a part file of its own) and opens what it saved.
    void Make(const std::string& arguments) {
        const std::string path = dir / "flange.zvd";
        const ZVProgramOutcome made =
            RunProgram(ZV_ZOLVEN_MACRO, arguments + " --save " + path + " --picture " + (dir / "f.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        OpenFile(path);
    }

    // The view against the software renderer: both saved, the share of differing pixels bounded, and
    // each probe inked (or not) within a pixel of its point in both pictures.
    void Check(const char* name, const std::vector<ZVCoord>& inked, const std::vector<ZVCoord>& clear) {
        Repaint();
        const QImage picture = Picture();
        const QImage software = Software(picture.size());
        Shot(picture, (std::string("xform-") + name + ".png").c_str());
        Shot(software, (std::string("xform-") + name + "-software.png").c_str());
        for (const QImage* shown : {&picture, &software}) {
            SCOPED_TRACE(std::string(name) + (shown == &picture ? ": view" : ": software renderer"));
            const QRgb background = shown->pixel(2, 2);
            const auto ink = [&](const ZVCoord& at) {
                const QPoint p = Pixel(at);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q(p.x() + dx, p.y() + dy);
                        if (!shown->valid(q)) continue;
                        const QRgb c = shown->pixel(q);
                        if (std::max({std::abs(qRed(c) - qRed(background)),
                                      std::abs(qGreen(c) - qGreen(background)),
                                      std::abs(qBlue(c) - qBlue(background))}) > 64)
                            return true;
                    }
                return false;
            };
            for (const ZVCoord& on : inked) EXPECT_TRUE(ink(on)) << on.x() << ", " << on.y();
            for (const ZVCoord& off : clear) EXPECT_FALSE(ink(off)) << off.x() << ", " << off.y();
        }
        const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
        EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    }
};

// The bolt hole's circle (radius 4 about (35, 0)) and its copies 60 degrees apart about the centre.
ZVCoord HoleRight(int copy) {
    const double a = copy * std::acos(-1.0) / 3;
    return ZVCoord(35 * std::cos(a) + 4, 35 * std::sin(a), 0);
}

}  // namespace

// Before: one bolt hole, and the keyway's sides reaching into the bore (to y = 15).
TEST_F(ZVXFormWindowTest, TheFlangeBeforeAnyCommand) {
    ASSERT_NO_FATAL_FAILURE(Make("run " ZV_EXAMPLES "/flange.zml"));
    Check("before", {HoleRight(0), ZVCoord(3, 17, 0), ZVCoord(3, 22, 0), ZVCoord(0, 26, 0)},
          {HoleRight(1), HoleRight(3)});
}

// After the rotate copy and the trim: six bolt holes, and the keyway's sides cut back to the bore
// (the bore meets x = 3 at y = 19.77).
TEST_F(ZVXFormWindowTest, RotateCopiedHolesAndTheTrimmedKeywayAreDrawnAsTheSoftwareRendererDrawsThem) {
    ASSERT_NO_FATAL_FAILURE(Make("script " ZV_EXAMPLES "/rotate-copy.script --macro " ZV_EXAMPLES
                                 "/flange.zml --record " + (dir / "r.zml")));
    std::vector<ZVCoord> inked = {ZVCoord(3, 22, 0), ZVCoord(-3, 22, 0), ZVCoord(0, 26, 0)};
    for (int copy = 0; copy < 6; ++copy) inked.push_back(HoleRight(copy));
    Check("rotate-trim", inked, {ZVCoord(3, 17, 0), ZVCoord(-3, 17, 0)});
}

// A box stretch of a window round the keyway's end by (0, 5): the end moves whole to y = 31 and the
// sides stretch to it; nothing stays at the old end.
TEST_F(ZVXFormWindowTest, ABoxStretchMovesTheKeywaysEndAndStretchesItsSides) {
    const std::string script = dir / "stretch.script";
    {
        std::ofstream out(script);
        out << "command 43643\ncommand 41634\nclick active -6 24 0\nclick active 6 28 0\nmenu 1\n"
               "answer 0, 5, 0\nescape\n";
    }
    ASSERT_NO_FATAL_FAILURE(
        Make("script " + script + " --macro " ZV_EXAMPLES "/flange.zml --record " + (dir / "s.zml")));
    Check("box-stretch", {ZVCoord(0, 31, 0), ZVCoord(3, 29, 0), ZVCoord(-3, 29, 0), ZVCoord(3, 17, 0)},
          {ZVCoord(0, 26, 0), ZVCoord(0, 28.5, 0)});
}
