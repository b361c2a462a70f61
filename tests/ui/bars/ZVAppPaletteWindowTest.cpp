// A palette of an extension module docked in the main window on a real display: its buttons take
// clicks there, and the window is written as the screenshot "palette-docked.png".
#include "tests/ui/ZVPaletteFixture.h"
#include "ui/bars/ZVAppPalette.h"
#include "ui/ZVFrameExtensions.h"

#include <QDir>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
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

namespace {

// A module with 32 palettes: they dock at the left in the order they were made, P00 first, in a few
// columns and then as tabs of the last column; the main window keeps its width and the part windows
// their room.
TEST_F(ZVAppPaletteWindowTest, ManyPalettesDockInTheirOrderWithoutWideningTheWindow) {
    auto frame = MakeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Turn();
    const int width = frame->width();
    std::vector<ZVAppPalette*> palettes;
    for (int i = 0; i < ZVAppPalette::kMaxPalettes; ++i) {
        ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
        ASSERT_NE(palette, nullptr) << i;
        palette->setWindowTitle(QStringLiteral("P%1").arg(i, 2, 10, QChar('0')));
        palettes.push_back(palette);
    }
    Turn();
    QTest::qWait(100);
    EXPECT_EQ(frame->width(), width) << "the window did not grow";
    EXPECT_GE(frame->MdiArea()->width(), width / 3) << "the part windows keep their room";
    EXPECT_TRUE(frame->MdiArea()->isVisible());

    // Columns left to right in their order, then the tabs of the last column in theirs.
    std::vector<QString> order;
    int lastX = -1;
    for (ZVAppPalette* p : palettes) {
        EXPECT_EQ(frame->dockWidgetArea(p), Qt::LeftDockWidgetArea);
        if (!frame->tabifiedDockWidgets(p).isEmpty()) continue;
        EXPECT_GT(p->x(), lastX) << p->windowTitle().toStdString();
        lastX = p->x();
        order.push_back(p->windowTitle());
    }
    ASSERT_FALSE(order.empty());
    QTabBar* tabs = nullptr;
    for (QTabBar* bar : frame->findChildren<QTabBar*>())
        if (bar->count() > 1 && bar->tabText(bar->count() - 1) == "P31") tabs = bar;
    ASSERT_NE(tabs, nullptr) << "the later palettes are tabs";
    for (int t = 0; t < tabs->count(); ++t) order.push_back(tabs->tabText(t));
    ASSERT_EQ(order.size(), palettes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], QStringLiteral("P%1").arg(int(i), 2, 10, QChar('0')));

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(frame->grab().save(shots + "/palettes-many.png"));
}

}  // namespace
