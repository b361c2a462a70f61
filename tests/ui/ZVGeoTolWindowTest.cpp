// The geometric tolerances example in the main window on a real display: the OpenGL view's picture
// of its frames, datum letters and leaders stays within the bound the other window tests allow of
// the software renderer's picture of the same camera, and the leaders end where they are laid out.
// Both pictures are written among the screenshots. The bracket with the symbol example's five
// symbols, placed by the example's script through the real sheets, is held to the same bound.
#include "display/ZVFontManager.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/settings/ZVSettings.h"
#include "entities/structure/ZVLevel.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"

#include <algorithm>

namespace {

class ZVGeoTolWindowTest : public ZVPartWindowFixture {
protected:
    // With the build's stroked fonts, as the program lists them at start-up: the rows take their
    // texts' widths.
    void SetUp() override {
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        OpenPart("../../../examples/geometric-tolerances.zml");
    }
    void TearDown() override {
        CloseAll();
        ZVFontManager::Terminate();
    }
};

TEST_F(ZVGeoTolWindowTest, TheViewMatchesTheSoftwarePictureOfTheTolerances) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "geotol-window.png");
    Shot(software, "geotol-window-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    Shot(d.map, "geotol-window-difference.png");

    // The position leader's tip and its frame's top-left corner stand out from the empty corner of
    // the view, whatever its background.
    const int background = qGray(picture.pixel(2, 2));
    for (const ZVCoord tip : {ZVCoord(26, 34, 0), ZVCoord(10, 95, 0)}) {
        const QPoint p = Pixel(tip);
        ASSERT_TRUE(picture.rect().contains(p));
        int farthest = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (picture.rect().contains(p + QPoint(dx, dy)))
                    farthest =
                        std::max(farthest, std::abs(qGray(picture.pixel(p + QPoint(dx, dy))) - background));
        EXPECT_GT(farthest, 60) << tip.x() << ", " << tip.y();
    }
}

class ZVSymbolBracketWindowTest : public ZVPartWindowFixture {
protected:
    // The bracket with text a size that shows on a part 120 long, annotated by the symbol example
    // (its script filling the real sheets), then opened in the main window.
    void SetUp() override {
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        const std::string examples = ZV_TEST_DATA "/../../../examples";
        ZVProgramOutcome made = RunProgram(ZV_ZOLVEN_MACRO, "run " + examples + "/bracket.zml --save " +
                                                                (dir / "bracket.zvd") + " --picture " + (dir / "b.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        {
            auto opened = ZVDesignFileDoc::OnOpenDocument(dir / "bracket.zvd", false);
            ASSERT_TRUE(opened.ok()) << opened.error().message;
            ZVPartDoc* bracket = opened.value()->OpenDefaultPart();
            if (!bracket) bracket = *opened.value()->OnOpenPart(opened.value()->GetPartsList().front());
            ASSERT_NE(bracket, nullptr);
            bracket->GetActiveSettings(false)->detail.SetNoteCharHeight(3.5);
            bracket->NoteState();
            ASSERT_TRUE(opened.value()->SaveAs(dir / "lettered.zvd").ok());
        }
        made = RunProgram(ZV_ZOLVEN_MACRO, "script " + examples + "/symbol-bracket.script --open " +
                                               (dir / "lettered.zvd") + " --record " + (dir / "symbols.zml") +
                                               " --picture " + (dir / "s.png") + " --save " + (dir / "symbols.zvd"));
        ASSERT_EQ(made.status, 0) << made.output;
        ASSERT_NE(made.output.find("(21 entities)"), std::string::npos) << made.output;
        // The program's graphics and input, as OpenPart sets them up for a part made by a macro.
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        OpenFile(dir / "symbols.zvd", 0.6);
    }
    void TearDown() override {
        CloseAll();
        ZVFontManager::Terminate();
    }
    template <typename T>
    int Count() {
        int n = 0;
        for (ZVEntity* e : part->GetActiveLevel(true)->entities())
            if (dynamic_cast<T*>(e)) ++n;
        return n;
    }
};

TEST_F(ZVSymbolBracketWindowTest, TheSymbolsPlacedOnTheBracketMatchTheSoftwarePicture) {
    EXPECT_EQ(Count<ZVGeoTol>(), 1);
    EXPECT_EQ(Count<ZVSurfaceTexture>(), 1);
    EXPECT_EQ(Count<ZVDatum>(), 1);
    EXPECT_EQ(Count<ZVBalloon>(), 1);
    EXPECT_EQ(Count<ZVWeldingSymbol>(), 1);

    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "symbol-bracket-window.png");
    Shot(software, "symbol-bracket-window-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    Shot(d.map, "symbol-bracket-window-difference.png");
    // The frame's position stands out from the empty corner of the view.
    const int background = qGray(picture.pixel(2, 2));
    const QPoint p = Pixel(ZVCoord(95, 92, 0));
    ASSERT_TRUE(picture.rect().contains(p));
    int farthest = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (picture.rect().contains(p + QPoint(dx, dy)))
                farthest = std::max(farthest, std::abs(qGray(picture.pixel(p + QPoint(dx, dy))) - background));
    EXPECT_GT(farthest, 60);
}

}  // namespace
