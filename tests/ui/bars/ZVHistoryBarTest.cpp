// The history bar paints its empty face in bands: what it shows must be what a plain toolbar in
// its place shows, whole and in part, docked on either side and floating.
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVHistoryBar.h"

#include <QImage>
#include <QMainWindow>
#include <QToolBar>

namespace {

using ZVHistoryBarTest = ZVFrameFixture;

// A main window with the bar docked at `area`, laid out at a size whose bar is many bands tall.
template <class Bar>
QImage Face(Qt::ToolBarArea area, const QRect& part, bool floating = false) {
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto* bar = new Bar(QStringLiteral("History"), &window);
    bar->setObjectName("historyBar");
    bar->setIconSize(QSize(16, 16));
    window.addToolBar(area, bar);
    window.resize(400, 700);
    window.show();
    if (floating) {
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        bar->setGeometry(20, 20, 30, 500);
        bar->show();
    }
    QApplication::processEvents();
    return bar->grab(part.isValid() ? part : bar->rect()).toImage();
}

TEST_F(ZVHistoryBarTest, TheEmptyBarLooksAsAPlainToolbarDoes) {
    const struct {
        const char* what;
        Qt::ToolBarArea area;
        QRect part;  // empty: the whole bar
        bool floating;
    } cases[] = {
        {"right, whole", Qt::RightToolBarArea, {}, false},
        {"left, whole", Qt::LeftToolBarArea, {}, false},
        {"right, a part across bands", Qt::RightToolBarArea, QRect(0, 37, 20, 301), false},
        {"right, a part within one band", Qt::RightToolBarArea, QRect(2, 70, 9, 20), false},
        {"top, whole", Qt::TopToolBarArea, {}, false},
        {"floating", Qt::RightToolBarArea, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage plain = Face<QToolBar>(c.area, c.part, c.floating);
        const QImage banded = Face<ZVHistoryBar>(c.area, c.part, c.floating);
        ASSERT_FALSE(plain.isNull());
        if (!c.floating && c.area == Qt::RightToolBarArea && !c.part.isValid()) {
            EXPECT_GT(plain.height(), 4 * ZVHistoryBar::kBandRows) << "a bar of many bands";
        }
        EXPECT_EQ(banded.size(), plain.size());
        EXPECT_TRUE(banded == plain);
    }
}

}  // namespace
