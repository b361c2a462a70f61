// The main window on a real X display: its panes, bars and toolbars where a user sees them.
#include "tests/ui/ZVFrameFixture.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/framework/ZVMessageBox.h"
#include "ui/ZVModalScope.h"
#include "ui/ZVQtMessageBoxes.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using ZVMainFrameWindowTest = ZVFrameFixture;

TEST_F(ZVMainFrameWindowTest, ShowsPanesBarsAndToolbarsInTheirPlaces) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ZVInterfaceFonts::Create();
    auto gearbox = ZVDesignFileDoc::OnNewDocument();  // outlives the frame, whose tree shows it
    auto frame = MakeFrame();
    frame->resize(1100, 760);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->AddDesignFileToTree(*gearbox);
    frame->MdiArea()->addSubWindow(new QLabel("Part1"))->show();
    QTest::qWait(200);
    // The empty settings bar leaves its column to the views until it is asked for.
    EXPECT_FALSE(frame->SettingsBar()->isVisible());
    EXPECT_LT(frame->MdiArea()->x(), frame->DockingWindow()->geometry().right() + 20);
    frame->SettingsBar()->show();
    QTest::qWait(200);

    // The fourteen panes, left to right, in their order.
    std::vector<unsigned> ids;
    int lastX = -1;
    for (int i = 0; i < int(ZVMainFrame::kStatusPanes.size()); ++i) {
        QLabel* pane = frame->StatusPane(i);
        ASSERT_TRUE(pane->isVisible()) << i;
        EXPECT_GT(pane->x(), lastX) << i;
        lastX = pane->x();
        ids.push_back(pane->objectName().mid(4).toUInt());
    }
    EXPECT_EQ(ids, std::vector<unsigned>(ZVMainFrame::kStatusPanes.begin(), ZVMainFrame::kStatusPanes.end()));
    EXPECT_GT(frame->StatusPane(1)->width(), frame->StatusPane(2)->width()) << "the message pane stretches";

    // Sides, columns and rows.
    EXPECT_EQ(frame->dockWidgetArea(frame->ConvBarDock()), Qt::TopDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->DockingWindow()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->SettingsBar()), Qt::LeftDockWidgetArea);
    EXPECT_LT(frame->DockingWindow()->x(), frame->SettingsBar()->x())
        << "tree in column 0, settings in column 1";
    ASSERT_NE(frame->HistoryBar(), nullptr);
    EXPECT_EQ(frame->toolBarArea(frame->HistoryBar()), Qt::RightToolBarArea);
    EXPECT_GT(frame->HistoryBar()->x(), frame->MdiArea()->geometry().right() - 1);
    const auto toolbars = frame->ToolBars().Toolbars();
    ASSERT_EQ(toolbars.size(), 5u);
    for (QToolBar* bar : toolbars) {
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_LT(bar->geometry().bottom(), frame->ConvBarDock()->y())
            << "toolbars above the conversation bar";
    }
    EXPECT_LT(frame->ConvBarDock()->geometry().bottom(), frame->MdiArea()->y());

    // The docking window holds its tab with the part tree.
    ASSERT_EQ(frame->DockingTabs()->count(), 1);
    EXPECT_EQ(frame->DockingTabs()->tabText(0), "Parts");
    EXPECT_FALSE(frame->DockingTabs()->tabIcon(0).isNull());
    EXPECT_EQ(frame->DockingTabs()->widget(0), static_cast<QWidget*>(frame->PartTree()));
    EXPECT_EQ(frame->DockingWindow()->windowTitle(), "Part Tree");

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(frame->grab().save(shots + "/main-frame.png"));
}

// A label that counts the presses that reach it.
class PressedLabel : public QLabel {
public:
    using QLabel::QLabel;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        QLabel::mousePressEvent(event);
    }
};

TEST_F(ZVMainFrameWindowTest, ModalDialogsArePressedByMouseButtons) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto frame = MakeFrame();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    // The default mouse map: right accepts (OK), middle backs up (Cancel), Ctrl+right is the
    // eleventh menu button (no dialog button), the extra buttons are unmapped.
    const struct {
        const char* what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool doubleClick;
        int result;  // -1: still open afterwards
    } cases[] = {
        {"right", Qt::RightButton, Qt::NoModifier, false, QDialog::Accepted},
        {"right double-click", Qt::RightButton, Qt::NoModifier, true, QDialog::Accepted},
        {"middle", Qt::MiddleButton, Qt::NoModifier, false, QDialog::Rejected},
        {"ctrl right", Qt::RightButton, Qt::ControlModifier, false, -1},
        {"first extra", Qt::XButton1, Qt::NoModifier, false, -1},
        {"right on an edit field", Qt::RightButton, Qt::NoModifier, false, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog(frame.get());
        auto* layout = new QVBoxLayout(&dialog);
        auto* body = new PressedLabel("Part name", &dialog);
        body->setMinimumSize(200, 60);
        layout->addWidget(body);
        // An edit field has a context menu of its own: it does not come up.
        auto* field = new QLineEdit("Bracket", &dialog);
        layout->addWidget(field);
        QWidget* clicked =
            std::string(c.what).find("edit") != std::string::npos ? static_cast<QWidget*>(field) : body;
        bool popup = false;
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        bool stillOpen = false;
        QTimer::singleShot(0, &dialog, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            if (c.doubleClick)
                QTest::mouseDClick(clicked, c.button, c.modifiers);
            else
                QTest::mouseClick(clicked, c.button, c.modifiers);
            QTimer::singleShot(150, &dialog, [&] {
                popup = QApplication::activePopupWidget() != nullptr;
                if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
                stillOpen = dialog.isVisible();
                dialog.done(99);
            });
        });
        int result = 0;
        {
            ZVModalScope modal;
            result = dialog.exec();
        }
        EXPECT_EQ(stillOpen ? -1 : result, c.result);
        EXPECT_EQ(body->presses, 0) << "the press is swallowed, mapped or not";
        EXPECT_FALSE(popup);
    }

    // Message boxes too: the right button presses OK, the middle one Cancel.
    ZVQtMessageBoxes boxes;
    for (const auto& [button, answer] :
         {std::pair{Qt::RightButton, int(ZVID::OK)}, {Qt::MiddleButton, ZVID::Cancel}}) {
        QTimer::singleShot(100, frame.get(), [button] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(dynamic_cast<ZVMessageBox*>(box), nullptr);
            QTest::mouseClick(box, button, Qt::NoModifier, QPoint(10, 10));
        });
        EXPECT_EQ(boxes.Show({"ZOLVEN", "Replace the part?", ZVMB::OKCancel, 0}), answer);
    }

    // Without a modal state the buttons go to the frame: the right button on the window's own area
    // posts accept, the middle one back up; a right click in the part tree stays the tree's.
    ZVRecordingController seen(frame->Core());
    QTest::mouseClick(frame->MdiArea()->viewport(), Qt::RightButton);
    QTest::mouseClick(frame->MdiArea()->viewport(), Qt::MiddleButton);
    QTest::mouseClick(frame->PartTree()->viewport(), Qt::RightButton);
    QTest::qWait(50);
    Turn();
    EXPECT_EQ(seen.seen, (std::vector<std::pair<unsigned, int>>{{43548, 0}, {43549, 0}}));
    EXPECT_FALSE(frame->Core().RightClickFlag()) << "no prompt waits: the context menu still shows";
}

}  // namespace
