// The colour wells and buttons on a real display: a dialog of every well and button, the dialog
// colour button's popup dropped and a cell clicked with the mouse, and the tree popup passing a
// click outside itself on to the window under it. Pictures are saved to look at.
#include "dialog/trees/ZVInPlaceEditOwner.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/controls/ZVMultiColorWell.h"
#include "dialog/controls/ZVPartColorWell.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "dialog/trees/ZVTreePopupWell.h"
#include "dialog/controls/ZVWellButton.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_wells_window_tests"));

QString Shots() {
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    return shots;
}

std::vector<QColor> Table() {
    std::vector<QColor> t;
    for (int n = 0; n < 64; ++n) t.push_back(QColor::fromHsv((n % 8) * 45, 255, 255 - (n / 8) * 28));
    return t;
}

// The screen's picture of `area` (global coordinates): the popup is a window of its own, so the
// dialog's grab would not show it.
QImage ScreenShot(const QRect& area) {
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
}

class PressRecorder : public QWidget {
public:
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position().toPoint()); }
    std::vector<QPoint> presses;
};

class RecordingOwner : public ZVInPlaceEditOwner {
public:
    void ProcessAndDestroyEditLabel(bool accept) override { calls.push_back(accept); }
    std::vector<bool> calls;
};

TEST(ZVColorWellWindowTest, ClickingAPopupCellSendsItsNumberAndTheButtonShowsIt) {
    const std::vector<QColor> table = Table();
    QWidget dialog;
    dialog.setWindowTitle("Colour wells");
    auto* grid = new QGridLayout(&dialog);
    auto* single = new ZVSingleColorWell(&dialog);
    single->Create(8, 8, &table, 1001);
    single->SetColorNumber(19);
    auto* multi = new ZVMultiColorWell(&dialog);
    multi->Create(8, 8, &table, 1002);
    for (int n : {3, 12, 40}) multi->SetSelected(n, true);
    for (int n : {5, 6, 7}) multi->SetCellDisabled(n, true);
    std::vector<QColor> editable(table.begin(), table.begin() + 16);
    auto* edit = new ZVEditColorWell(&dialog);
    edit->Create(2, 8, &editable, 1003);
    auto* button = new ZVWellButton(table, &dialog, 1004);
    button->SetColorNum(4);
    auto* toolbarButton = new ZVTBWellButton(43552, &dialog);
    grid->addWidget(new QLabel("Single"), 0, 0);
    grid->addWidget(single, 1, 0);
    grid->addWidget(new QLabel("Multiple (6-8 disabled)"), 0, 1);
    grid->addWidget(multi, 1, 1);
    grid->addWidget(new QLabel("Editable"), 2, 0);
    grid->addWidget(edit, 3, 0);
    grid->addWidget(new QLabel("Button / toolbar button"), 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button);
    buttons->addWidget(toolbarButton);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 1);
    dialog.move(40, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QSignalSpy sent(button, &ZVWellButton::ColorChanged);
    ZVPopupWell* popup = button->Popup();
    // A second press on the button closes the popup it dropped, and only closes it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_TRUE(ZVWaitFor([&] { return popup->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->mapFromGlobal(button->mapToGlobal(QPoint(8, 8))));
    EXPECT_FALSE(ZVWaitFor([&] { return popup->isVisible(); }, 300));

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_TRUE(ZVWaitFor([&] { return popup->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)).x(), below.x());
    EXPECT_GE(popup->mapToGlobal(QPoint(0, 0)).y(), below.y());
    // The mouse over cell (2, 3) marks it before the click.
    QTest::mouseMove(popup, popup->CellRect(2, 3).center());
    ASSERT_TRUE(ZVWaitFor([&] { return popup->CurrentCell() == 19; }));
    const QRect both = dialog.frameGeometry().united(popup->geometry()).adjusted(-4, -4, 4, 4);
    EXPECT_TRUE(ScreenShot(both).save(Shots() + "/colour-wells-popup.png"));

    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->CellRect(2, 3).center());
    ASSERT_TRUE(ZVWaitFor([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent[0][0].toInt(), 1004);
    EXPECT_EQ(sent[0][1].toInt(), 19);
    EXPECT_EQ(button->GetColorNum(), 19);
    EXPECT_TRUE(ZVWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_TRUE(
        ScreenShot(dialog.frameGeometry().adjusted(-4, -4, 4, 4)).save(Shots() + "/colour-wells.png"));
}

TEST(ZVColorWellWindowTest, TreePopupPassesOutsideClicksOnButNotIntoItsTree) {
    QWidget window;
    window.resize(400, 300);
    window.move(60, 60);
    auto* tree = new PressRecorder;
    tree->setParent(&window);
    tree->setGeometry(0, 0, 200, 300);
    auto* other = new PressRecorder;
    other->setParent(&window);
    other->setGeometry(200, 0, 200, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    RecordingOwner owner;
    ZVTreePopupWell popup(&owner, tree, 8, 8, nullptr);
    popup.move(tree->mapToGlobal(QPoint(10, 10)));
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // Inside the tree: ignored, the popup stays.
    const QPoint inTree = popup.mapFromGlobal(tree->mapToGlobal(QPoint(100, 250)));
    QTest::mouseClick(&popup, Qt::LeftButton, {}, inTree);
    QApplication::processEvents();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(tree->presses.empty());
    EXPECT_TRUE(owner.calls.empty());
    // Elsewhere: the press lands in the other window, at its own coordinates, and the edit ends
    // without a choice.
    const QPoint inOther = popup.mapFromGlobal(other->mapToGlobal(QPoint(50, 250)));
    QTest::mousePress(&popup, Qt::LeftButton, {}, inOther);
    ASSERT_TRUE(ZVWaitFor([&] { return !other->presses.empty(); }));
    EXPECT_EQ(other->presses[0], QPoint(50, 250));
    EXPECT_FALSE(popup.isVisible());
    ASSERT_TRUE(ZVWaitFor([&] { return !owner.calls.empty(); }));
    EXPECT_EQ(owner.calls, std::vector<bool>{false});
    EXPECT_TRUE(tree->presses.empty());
}

}  // namespace
