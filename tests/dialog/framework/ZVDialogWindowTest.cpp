// A resizing dialog with calculator fields on a real display: typing an expression, OK, dragging
// the size grip with the mouse, and the place it leaves. Saves a screenshot.
#include "dialog/framework/CResizingDialog.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>

namespace {

// Drives a dialog with two calculator fields through real mouse and key events, from typing an
// expression to the size it stores on closing. Pressing OK runs accept(), which reads the fields
// through UpdateData(true) and closes the dialog when that succeeds. An expression takes two
// presses: the first puts the result in the field and keeps the dialog open, the second accepts
// it. The constant here exists for its initialiser, which registers the Qt application environment
// with GoogleTest before the tests run.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_window_tests"));

class OffsetDialog : public CResizingDialog {
public:
    OffsetDialog() : CResizingDialog(30019) {
        setWindowTitle("Offset");
        resize(360, 160);
        auto* distanceLabel = new QLabel("Distance:", this);
        distanceLabel->setGeometry(12, 16, 80, 24);
        distance->setGeometry(100, 16, 248, 24);
        auto* countLabel = new QLabel("Copies:", this);
        countLabel->setGeometry(12, 52, 80, 24);
        count->setGeometry(100, 52, 248, 24);
        ok->setGeometry(268, 116, 80, 28);
        SetControlAnchor(distance, StretchRight);
        SetControlAnchor(count, StretchRight);
        SetControlAnchor(ok, MoveRight | MoveDown);
        connect(ok, &QPushButton::clicked, this, &OffsetDialog::accept);
    }
    void DoDataExchange(ZVDataExchange* pDX) {
        DDX_Calc_Text(pDX, distance, distanceValue, ZVS::Greater, 0.0, 6);
        DDX_Calc_Text(pDX, count, countValue, 1, 100);
    }
    // One exchange routine serves both directions: false fills the fields from the values, true
    // reads the fields into the values. The result is false when a field was refused or still
    // awaits confirmation.
    bool UpdateData(bool save) {
        ZVDataExchange dx(this, save);
        DoDataExchange(&dx);
        return !dx.Failed();
    }
    // Keeps the dialog open unless the exchange succeeded. The base accept() is what closes it and
    // stores its size, so it must not run earlier.
    void accept() override {
        if (UpdateData(true)) CResizingDialog::accept();
    }

    QLineEdit* distance = new QLineEdit(this);
    QLineEdit* count = new QLineEdit(this);
    QPushButton* ok = new QPushButton("OK", this);
    double distanceValue = 2.5;
    int countValue = 1;
};

using ZVDialogWindowTest = ZVHeadlessFixture;

TEST_F(ZVDialogWindowTest, TypeAnExpressionConfirmItAndDragTheGrip) {
    OffsetDialog dlg;
    // Fills the fields before showing; without it the distance field would be empty when OK reads
    // both.
    ASSERT_TRUE(dlg.UpdateData(false));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    dlg.count->clear();
    QTest::keyClicks(dlg.count, "2*3");
    QTest::mouseClick(dlg.ok, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible()) << "the computed value waits to be confirmed";
    EXPECT_EQ(dlg.count->text(), "6");
    EXPECT_EQ(dlg.countValue, 6);

    // Drag the grip 120 to the right and 60 down.
    QSizeGrip* grip = dlg.Grip();
    ASSERT_TRUE(grip->isVisible());
    // Mouse positions are relative to the grip itself, so this same point can start the second
    // drag after the grip has moved.
    const QPoint from = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(grip, from + QPoint(120, 60));  // one move: the grip moves with the corner
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, from + QPoint(120, 60));
    // The resize may arrive later than the mouse events, so this waits for 360 + 120 = 480 before
    // the sizes are compared. OK then sits at 268 + 120 and 116 + 60, and the fields are 248 + 120
    // wide.
    ZVWaitFor([&] { return dlg.width() == 480; });
    EXPECT_EQ(dlg.size(), QSize(480, 220));
    EXPECT_EQ(dlg.ok->geometry(), QRect(388, 176, 80, 28)) << "OK follows the corner";
    EXPECT_EQ(dlg.count->width(), 368) << "the fields stretch";

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(dlg.grab().save(shots + "/resizing-dialog.png"));

    // Dragging smaller than the dialog opened stops at its first size.
    QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, from);
    // Asks for far less than 360 x 160, so both directions run into the minimum and the controls
    // return to their first rectangles.
    QTest::mouseMove(grip, from - QPoint(300, 300));
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, from - QPoint(300, 300));
    ZVWaitFor([&] { return dlg.width() == 360; });
    EXPECT_EQ(dlg.size(), QSize(360, 160));
    EXPECT_EQ(dlg.ok->geometry(), QRect(268, 116, 80, 28));

    QTest::mouseClick(dlg.ok, Qt::LeftButton);  // the second OK confirms
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ZVWinApp::GetSetting("ResizeDialog/7543", "cx", 0), 360);
}

}  // namespace
