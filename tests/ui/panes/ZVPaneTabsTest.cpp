// The docking window's tab window paints its frame in bands: what it shows must be what a plain
// tab window in its place shows, whole and in part, with its tabs at the foot or the head.
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVBandedPaint.h"
#include "ui/panes/ZVPaneTabs.h"

#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using ZVPaneTabsTest = ZVFrameFixture;

// A main window with the tab window in a dock at the left, many bands tall.
template <class Tabs>
QImage Face(QTabWidget::TabPosition position, const QRect& part) {
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto* dock = new QDockWidget(QStringLiteral("Part Tree"), &window);
    auto* tabs = new Tabs(dock);
    tabs->setTabPosition(position);
    tabs->addTab(new QTreeWidget, QStringLiteral("Parts"));
    dock->setWidget(tabs);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.resize(500, 700);
    window.show();
    QApplication::processEvents();
    return tabs->grab(part.isValid() ? part : tabs->rect()).toImage();
}

TEST_F(ZVPaneTabsTest, TheFrameLooksAsAPlainTabWindowsDoes) {
    const struct {
        const char* what;
        QTabWidget::TabPosition position;
        QRect part;  // empty: the whole tab window
    } cases[] = {
        {"tabs at the foot, whole", QTabWidget::South, {}},
        {"tabs at the head, whole", QTabWidget::North, {}},
        {"a part across bands", QTabWidget::South, QRect(0, 37, 60, 301)},
        {"a part within one band", QTabWidget::South, QRect(1, 70, 9, 20)},
        {"the foot with the tab", QTabWidget::South, QRect(0, 560, 120, 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage plain = Face<QTabWidget>(c.position, c.part);
        const QImage banded = Face<ZVPaneTabs>(c.position, c.part);
        ASSERT_FALSE(plain.isNull());
        if (!c.part.isValid()) {
            EXPECT_GT(plain.height(), 4 * kPaintBandRows) << "a frame of many bands";
        }
        EXPECT_EQ(banded.size(), plain.size());
        EXPECT_TRUE(banded == plain);
    }
}

}  // namespace
