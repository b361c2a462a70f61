// A palette of an extension module docked in the main window on a real display: its buttons take
// clicks there, and the window is written as the screenshot "palette-docked.png".
#include "tests/ui/ZVPaletteFixture.h"
#include "ui/bars/ZVAppPalette.h"
#include "ui/ZVFrameExtensions.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

using ZVAppPaletteWindowTest = ZVPaletteFixture;

TEST_F(ZVAppPaletteWindowTest, APaletteDockedInTheMainWindowTakesClicks) {
    auto frame = MakeFrame();
    ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(palette, nullptr);
    frame->Extensions().InsertPaletteMenuItem(0, palette->ControlId(), palette->Title());
    ZVPaletteCommandTarget target(frame->Core(), {module.IdOf(line), module.IdOf(circle)});
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Turn();

    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(palette->isFloating());
    EXPECT_EQ(frame->dockWidgetArea(palette), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(palette->IsHorizontal()) << "docked at the left: push buttons above image buttons";
    // The controls lie inside the docked bar, none on top of another.
    const QRect push = palette->PushButton(1)->geometry(), image = palette->ImageButton(0)->geometry();
    EXPECT_GE(image.top(), push.bottom());
    EXPECT_GE(palette->ImageButton(3)->geometry().right(), palette->ImageButton(2)->geometry().right());
    EXPECT_TRUE(palette->widget()->rect().contains(palette->ImageButton(3)->geometry()));

    // A real click on push button 2 shows the second group.
    QTest::mouseClick(palette->PushButton(1), Qt::LeftButton);
    EXPECT_EQ(palette->CurrentGroup(), 1);
    QTest::mouseClick(palette->PushButton(0), Qt::LeftButton);
    EXPECT_EQ(palette->CurrentGroup(), 0);
    Turn();  // the idle update enables the commands that have handlers
    EXPECT_TRUE(palette->ImageButton(0)->isEnabled());
    EXPECT_FALSE(palette->ImageButton(3)->isEnabled()) << "an empty item";
    // A real click on the line's button runs it before the click returns.
    QTest::mouseClick(palette->ImageButton(0), Qt::LeftButton);
    EXPECT_EQ(target.ran, std::vector<unsigned>{module.IdOf(line)});

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(frame->grab().save(shots + "/palette-docked.png"));
    EXPECT_TRUE(palette->grab().save(shots + "/palette-bar.png"));
}

}  // namespace
