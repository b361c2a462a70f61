// The solids example (a block, a cylinder standing on it and a plate with two holes, made by the
// SolidShapes module) opened in the main window on a real display, each picture against the software
// renderer's picture of the same camera within the bound the other window tests allow:
// - the visible edges of the block and the cylinder extracted as curves by 42294 through its sheet;
// - the solids in wireframe seen from the front right above, the cylinder's flowlines drawn;
// - a hole of the plate before and after HoleDemo narrows it from radius 4 to 3.
// That the curves are made and the function recorded is the example tests' business (tests/tools).
#include "entities/document/database/ZVDatabase.h"
#include "entities/solids/ZVSolid.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class ZVExtractWindowTest : public ZVPartWindowFixture {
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

    // Makes the example's part by zolven-macro with `how` (its command and arguments before the
    // outputs) and opens it, seen from above.
    void Make(const std::string& how) {
        const std::string path = dir / "solids.zvd";
        const ZVProgramOutcome made =
            RunProgram(ZV_ZOLVEN_MACRO, how + " --save " + path + " --picture " + (dir / "p.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        OpenFile(path);
    }
    void MakeScript(const char* script, const char* more = "") {
        Make(std::string("script ") + script + " --macro " ZV_EXAMPLES "/solids.zml " + more + " --record " +
             (dir / "r.zml"));
    }

    // Whether `shown` has ink (a channel beyond 64 off its background) within a pixel of the world
    // point, as lines are drawn one pixel wide.
    bool Ink(const QImage& shown, const ZVCoord& at) const {
        const QRgb background = shown.pixel(2, 2);
        const QPoint p = Pixel(at);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q(p.x() + dx, p.y() + dy);
                if (!shown.valid(q)) continue;
                const QRgb c = shown.pixel(q);
                if (std::max({std::abs(qRed(c) - qRed(background)), std::abs(qGreen(c) - qGreen(background)),
                              std::abs(qBlue(c) - qBlue(background))}) > 64)
                    return true;
            }
        return false;
    }

    // Draws the view, photographs it and the software renderer's picture as `name`.png and
    // `name`-software.png, checks the inked and blank points in both and compares the two.
    void Check(const std::string& name, const std::vector<ZVCoord>& inked, const std::vector<ZVCoord>& blank) {
        Repaint();
        const QImage picture = Picture();
        const QImage software = Software(picture.size());
        Shot(picture, (name + ".png").c_str());
        Shot(software, (name + "-software.png").c_str());
        for (const QImage* shown : {&picture, &software}) {
            SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
            for (const ZVCoord& on : inked) EXPECT_TRUE(Ink(*shown, on)) << on.x() << ", " << on.y() << ", " << on.z();
            for (const ZVCoord& off : blank)
                EXPECT_FALSE(Ink(*shown, off)) << off.x() << ", " << off.y() << ", " << off.z();
        }
        const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
        EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    }
};

}  // namespace

// Seen from above: the block's sides (x 0 to 80, y 0 to 50) and the cylinder's rim (radius 15 about
// 40, 25) are inked in both pictures; the middle of the rim and a point off every solid are not.
TEST_F(ZVExtractWindowTest, TheExtractedWireframeIsDrawnAsTheSoftwareRendererDrawsIt) {
    MakeScript(ZV_EXAMPLES "/extract.script");
    Check("extract-wireframe", {ZVCoord(20, 0, 0), ZVCoord(80, 30, 0), ZVCoord(55, 25, 0), ZVCoord(40, 40, 0)},
          {ZVCoord(40, 25, 0), ZVCoord(90, 60, 0)});
}

// In wireframe from the front right above, the cylinder (radius 15 about 40, 25, from z 20 to 50)
// shows its flowlines: the middle of each of its U lines is inked, while two points of the block's top
// face left and right of the cylinder are not.
TEST_F(ZVExtractWindowTest, TheCylindersFlowlinesAreDrawnInWireframe) {
    Make("run " ZV_EXAMPLES "/solids.zml --answers " ZV_EXAMPLES "/solids.answers");
    std::vector<ZVCoord> middles;
    for (GAtom* atom : part->GetDatabase()->solid_list().elements()) {
        const ZVSolid* solid = ZVSolid::downcast(atom);
        if (!solid) continue;
        for (const ZVSolidFace* face : solid->GetFaces())
            for (const ZVEntity* line : face->GetULines().elements()) {
                ZVCoord middle;
                if (line->MidPt(middle, nullptr) == 0 &&
                    std::abs(std::hypot(middle.x() - 40, middle.y() - 25) - 15) < 1e-6)
                    middles.push_back(middle);
            }
    }
    ASSERT_GE(middles.size(), 2u) << "the cylinder's U flowlines";
    for (const ZVCoord& m : middles) EXPECT_NEAR(m.z(), 35, 1e-6);
    const HPoint position{40 + 55.0f, 25 - 77.0f, 35 + 88.0f}, target{40, 25, 35}, up{0, 0, 1};
    view->Core()->SetCamera(&target, &position, nullptr, &up);
    view->Core()->SetRenderMode(1);
    ASSERT_TRUE(view->GetHView()->FitWorld());
    Check("solids-flowlines", middles, {ZVCoord(5, 5, 20), ZVCoord(75, 5, 20)});
}

// Seen from above, the plate's hole at (130, 7.5) has its rim at radius 4 before HoleDemo and at
// radius 3 after it; the other hole (radius 4 about 107.5, 35), not joined to it, stays as it was.
TEST_F(ZVExtractWindowTest, AHoleNarrowedByHoleDemoIsDrawnAtItsNewRadius) {
    struct Case {
        const char* name;
        bool narrowed;
    };
    for (const Case c : {Case{"hole-before", false}, Case{"hole-after", true}}) {
        SCOPED_TRACE(c.name);
        if (c.narrowed)
            MakeScript(ZV_EXAMPLES "/hole.script", "--view iso");
        else
            Make("run " ZV_EXAMPLES "/solids.zml --answers " ZV_EXAMPLES "/solids.answers");
        view->Core()->SetRenderMode(1);
        const std::vector<ZVCoord> four{ZVCoord(126, 7.5, 10), ZVCoord(130, 11.5, 10)};
        const std::vector<ZVCoord> three{ZVCoord(127, 7.5, 10), ZVCoord(130, 10.5, 10)};
        std::vector<ZVCoord> inked = c.narrowed ? three : four;
        const std::vector<ZVCoord> blank = c.narrowed ? four : three;
        inked.push_back(ZVCoord(103.5, 35, 10));
        Check(c.name, inked, blank);
        CloseAll();
        SetUp();
    }
}
