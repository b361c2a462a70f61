// The chain offset options: the distance-angle-depth relation by method, and the dialog that
// computes the third value as a field is left and refuses what its fields cannot hold.
#include "dialog/dialogs/ZVChainOffDlg.h"
#include "modify/ZVChainOffsetCommand.h"

#include "tests/support/ZVQtTestApp.h"
#include "tests/support/ZVTestHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ZVChainOff::Field;

// Checks the relation tan(angle) = distance / depth behind the chain offset options, first as a
// plain computation and then through the dialog. The method picks which of the three values is
// derived: 0 the depth, 1 the angle, 2 the distance, and that field is disabled. In the dialog the
// computation runs when a field loses the focus, so those tests need an active window and move the
// focus by hand. The last test goes through the runner that the command calls.
TEST(ZVChainOffCompute, DerivesTheThirdValueByMethod) {
    struct Case {
        int method;
        Field left;
        double distance, angle, depth;
        double wantDistance, wantAngle, wantDepth;
    };
    // The 7s and 9s stand in the value to be derived, so a result shows that it was overwritten.
    // Method 1 with distance 1.732 and depth 1 gives atan(1.732 / 1) = 60. Method 2 with angle 30
    // and depth -2 gives -1.155; the distance is kept positive and the minus goes to the depth if
    // the angle was left, or to the angle if the depth was left.
    const Case cases[] = {
        {0, Field::Distance, 1, 45, 7, 1, 45, 1},
        {0, Field::Angle, 2, -45, 7, 2, -45, -2},
        {0, Field::Angle, 1, 0, 7, 1, 0, 0},  // no angle: no depth
        {1, Field::Distance, 1, 7, -1, 1, -45, -1},
        {1, Field::Depth, std::sqrt(3.0), 7, 1, std::sqrt(3.0), 60, 1},
        {1, Field::Depth, 1, 7, 0, 1, 0, 0},  // no depth: no angle
        // A negative distance moves its sign to the value not being edited.
        {2, Field::Angle, 9, 30, -2, 2 * std::tan(M_PI / 6), 30, 2},
        {2, Field::Depth, 9, 30, -2, 2 * std::tan(M_PI / 6), -30, -2},
        {2, Field::Depth, 9, 45, 3, 3, 45, 3},
        // Leaving a field the method does not read from computes nothing.
        {0, Field::Depth, 1, 45, 7, 1, 45, 7},
        {1, Field::Angle, 1, 45, 7, 1, 45, 7},
        {2, Field::Distance, 5, 45, 7, 5, 45, 7},
    };
    for (const Case& c : cases) {
        ZVChainOffValues v;
        v.method = c.method;
        v.distance = c.distance;
        v.angle = c.angle;
        v.depth = c.depth;
        // True also when the field left is one the method does not read from; the values then stay
        // unchanged.
        ASSERT_TRUE(ZVChainOff::Compute(v, c.left)) << "method " << c.method;
        EXPECT_NEAR(v.distance, c.wantDistance, 1e-12) << "method " << c.method << " angle " << c.angle;
        EXPECT_NEAR(v.angle, c.wantAngle, 1e-12) << "method " << c.method << " angle " << c.angle;
        EXPECT_NEAR(v.depth, c.wantDepth, 1e-12) << "method " << c.method << " angle " << c.angle;
    }
}

TEST(ZVChainOffCompute, RefusesResultsItsFieldsCannotHold) {
    ZVChainOffValues tiny;  // a tangent near zero sends the depth to infinity
    tiny.distance = 1e10;
    // The tangent is about 1.7e-302, and 1e10 divided by that is about 6e311, beyond the largest
    // double of about 1.8e308.
    tiny.angle = 1e-300;
    // Starts with a value other than the expected Depth, so the check proves that Compute wrote
    // it.
    Field refused = Field::Distance;
    EXPECT_FALSE(ZVChainOff::Compute(tiny, Field::Angle, &refused));
    EXPECT_EQ(refused, Field::Depth);
    EXPECT_EQ(tiny.depth, 0) << "the values stay as they were";

    ZVChainOffValues steep;  // a finite result beyond the field's range
    steep.method = ZVChainOffValues::AngleDepth;
    // The tangent is about 573000, which makes the distance about 5.7e14: finite, but too large
    // for the field.
    steep.angle = 89.9999;
    steep.depth = 1e9;
    steep.distance = 4;
    EXPECT_FALSE(ZVChainOff::Compute(steep, Field::Depth, &refused));
    EXPECT_EQ(refused, Field::Distance);
    EXPECT_EQ(steep.distance, 4);
}

TEST(ZVChainOffCompute, TheComputedFieldIsTheDisabledOne) {
    for (int method = 0; method < 3; ++method) {
        EXPECT_EQ(ZVChainOff::IsEnabled(method, Field::Distance), method != 2);
        EXPECT_EQ(ZVChainOff::IsEnabled(method, Field::Angle), method != 1);
        EXPECT_EQ(ZVChainOff::IsEnabled(method, Field::Depth), method != 0);
    }
}

class ZVChainOffDlgTest : public ::testing::Test {
protected:
    // Focus changes only reach the fields of an active window, and leaving a field is what starts
    // the computation.
    void Open() {
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    // Types into a field and leaves it for another, as the user does with the mouse or Tab.
    static void TypeAndLeave(QLineEdit* field, const char* text, QWidget* next) {
        // The field needs the focus before its text is set, or moving on would not count as
        // leaving it. The next widget has to be enabled to take the focus.
        field->setFocus();
        field->setText(QString::fromUtf8(text));
        next->setFocus();
    }
    // Controls carry their number as object name, written out as text.
    QRadioButton* Method(int i) {
        return dlg.findChild<QRadioButton*>(QString::number(ZVChainOffDlg::kMethodIds[i]));
    }

    // Declared before the dialog, so it is set up first and destroyed last.
    ZVTestHost host;
    ZVChainOffDlg dlg;
};

TEST_F(ZVChainOffDlgTest, LeavingAFieldComputesTheThirdValue) {
    Open();
    EXPECT_TRUE(dlg.Distance()->hasFocus());
    EXPECT_EQ(dlg.Distance()->selectedText(), "1");
    EXPECT_FALSE(dlg.Depth()->isEnabled()) << "method 0 computes the depth";

    TypeAndLeave(dlg.Angle(), "45", dlg.Distance());
    EXPECT_EQ(dlg.Depth()->text(), "1");

    Method(1)->click();
    EXPECT_FALSE(dlg.Angle()->isEnabled());
    EXPECT_TRUE(dlg.Depth()->isEnabled());
    // Distance 1 and depth -1 give atan(-1) = -45.
    TypeAndLeave(dlg.Depth(), "-1", dlg.Distance());
    EXPECT_EQ(dlg.Angle()->text(), "-45");

    Method(2)->click();
    // The depth is still -1, so leaving the angle derives a distance of 0.577 and turns the depth
    // to 1; the next line then types -2 over it.
    TypeAndLeave(dlg.Angle(), "30", dlg.Depth());
    TypeAndLeave(dlg.Depth(), "-2", dlg.Angle());
    EXPECT_EQ(dlg.Distance()->text(), "1.15470053838");
    EXPECT_EQ(dlg.Angle()->text(), "-30") << "leaving the depth flips the angle";
    EXPECT_TRUE(host.boxes.Shown().empty());

    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.values.method, 2);
    // The wider tolerance leaves room for the field's 12 digits, which round 1.15470053837925 to
    // 1.15470053838.
    EXPECT_NEAR(dlg.values.distance, 2 * std::tan(M_PI / 6), 1e-11);
    EXPECT_EQ(dlg.values.angle, -30);
    EXPECT_EQ(dlg.values.depth, -2);
}

TEST_F(ZVChainOffDlgTest, OutOfRangeAndNonFiniteValuesKeepTheDialogOpen) {
    Open();
    dlg.Angle()->setText("95");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.values.angle, 0);
    EXPECT_EQ(dlg.Angle()->text(), "0") << "the field shows the kept value";
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_NE(host.boxes.Shown()[0].text.find("-90 90"), std::string::npos) << host.boxes.Shown()[0].text;

    dlg.ChordTolerance()->setText("1e-9");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.values.chordTolerance, 0.01);

    // An angle too small for its tangent sends the depth to infinity: refused, nothing changes.
    dlg.ChordTolerance()->setText("0.01");
    // The angle is still 0 here, so the depth becomes 0 without a message; only the tiny angle on
    // the next line is refused.
    TypeAndLeave(dlg.Distance(), "1e10", dlg.Angle());
    TypeAndLeave(dlg.Angle(), "1e-300", dlg.Distance());
    EXPECT_EQ(host.boxes.Shown().size(), 3u) << "after the tolerance's, one for the infinite depth";
    EXPECT_EQ(dlg.Depth()->text(), "0");
    EXPECT_EQ(dlg.values.depth, 0);

    // An expression shows its value and waits for a second OK.
    dlg.Angle()->setText("30+15");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Angle()->text(), "45");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.values.angle, 45);
}

TEST_F(ZVChainOffDlgTest, ResetRestoresTheFirstValues) {
    // Set before the dialog is shown, which fills the controls from these values.
    dlg.values.method = 2;
    dlg.values.distance = 4;
    dlg.values.angle = 10;
    dlg.values.join = 1;
    dlg.values.cornering = 2;
    dlg.values.representation = 1;
    Open();
    EXPECT_TRUE(dlg.Angle()->hasFocus()) << "method 2 starts in the angle field";
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("1613")->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("1616")->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("1618")->isChecked());
    dlg.findChild<QPushButton*>("1180")->click();
    EXPECT_EQ(dlg.values.method, 0);
    EXPECT_EQ(dlg.values.distance, 1.0);
    EXPECT_EQ(dlg.values.chordTolerance, 0.01);
    EXPECT_TRUE(Method(0)->isChecked());
    EXPECT_EQ(dlg.Distance()->text(), "1");
    EXPECT_FALSE(dlg.findChild<QCheckBox*>("1613")->isChecked());
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("1614")->isChecked());
    EXPECT_FALSE(dlg.Depth()->isEnabled());
    // Queued because exec blocks; the click on button 2 ends it as a cancel.
    QTimer::singleShot(0, [&] { dlg.findChild<QPushButton*>("2")->click(); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

// The registered runner shows the command's options and hands back what OK left; Cancel gives false
// and leaves the options alone.
TEST_F(ZVChainOffDlgTest, TheCommandsRunnerCarriesTheOptionsThroughTheDialog) {
    ZVChainOffDlg::Register();
    ZVChainOffsetCommand::Options options;
    options.distance = 3;
    options.cornering = 2;
    options.join = true;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The runner creates the dialog itself, so the queued step finds it as the active modal
        // widget while RunDialog blocks.
        QTimer::singleShot(0, [ok] {
            auto* shown = dynamic_cast<ZVChainOffDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->Distance()->text(), "3");
            shown->Distance()->setText(QStringLiteral("5"));
            if (ok)
                shown->accept();
            else
                shown->reject();
        });
        // A fresh copy for each round, so after Cancel the distance must still be 3 although 5 was
        // typed.
        ZVChainOffsetCommand::Options got = options;
        EXPECT_EQ(ZVChainOffsetCommand::RunDialog(got), ok);
        EXPECT_EQ(got.distance, ok ? 5.0 : 3.0);
        EXPECT_EQ(got.cornering, 2);
        EXPECT_TRUE(got.join);
    }
    // The runner is static, so it is taken out again for the tests that follow.
    ZVChainOffsetCommand::SetDialogRunner(nullptr);
}

}  // namespace
