/*
 * Checks the routines that carry values between dialog fields and variables: a load writes the
 * variables into the fields, a save reads the fields back and tests them. FieldsDialog chains four
 * of them through one ZVDataExchange, and a field that is not accepted marks the exchange as
 * failed and stops it there. The order of the calls therefore decides which variables a refused OK
 * has already changed. The later tests call the routines directly on single widgets, with no
 * dialog behind the exchange. Messages are read from the boxes of the ZVTestHost each test creates
 * first.
 */
#include "dialog/controls/DDX_Calc_Text.h"

#include "dialog/controls/ZVDataExchange.h"
#include "tests/support/ZVTestHost.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

// A dialog with one field of each sort, exchanged in order; OK saves and closes only when the
// exchange went through.
class FieldsDialog : public QDialog {
public:
    // The fields already exist here, as member initialisers run before the constructor's body.
    // They are children of the dialog, which deletes them.
    FieldsDialog() {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(count), static_cast<QWidget*>(level),
                           static_cast<QWidget*>(length), static_cast<QWidget*>(flag)}) {
            layout->addWidget(w);
        }
    }
    // A stop at level leaves length and flag untouched while count has already been stored. Level
    // must lie in 1 to 10 and length above 0.
    void DoDataExchange(ZVDataExchange* pDX) {
        DDX_Calc_Text(pDX, count, countValue);
        DDX_Calc_Text(pDX, level, levelValue, 1, 10);
        DDX_Calc_Text(pDX, length, lengthValue, ZVS::Greater, 0.0, -1);
        DDX_Check(pDX, flag, flagValue);
    }
    // Each call gets a new exchange, so a failure does not carry over to the next OK.
    bool UpdateData(bool save) {
        ZVDataExchange dx(this, save);
        DoDataExchange(&dx);
        return !dx.Failed();
    }
    void accept() override {
        if (UpdateData(true)) QDialog::accept();
    }

    QLineEdit* count = new QLineEdit(this);
    QLineEdit* level = new QLineEdit(this);
    QLineEdit* length = new QLineEdit(this);
    QCheckBox* flag = new QCheckBox(this);
    int countValue = 1;
    // The starting values satisfy the limits above, so an untouched dialog can be accepted.
    int levelValue = 5;
    double lengthValue = 2;
    bool flagValue = false;
};

TEST(DDX_Calc_Text, LoadShowsTheVariables) {
    ZVTestHost host;
    FieldsDialog dlg;
    dlg.countValue = -7;
    dlg.lengthValue = 1.0 / 3;
    dlg.flagValue = true;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.count->text(), "-7");
    EXPECT_EQ(dlg.level->text(), "5");
    EXPECT_EQ(dlg.length->text(), "0.333333333333");
    EXPECT_TRUE(dlg.flag->isChecked());
}

TEST(DDX_Calc_Text, ShowingARealValueInTheFocusedFieldSelectsIt) {
    ZVTestHost host;
    FieldsDialog dlg;
    dlg.show();
    dlg.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the test waits before setting
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.length->setFocus();
    dlg.lengthValue = 0.125;
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.length->selectedText(), "0.125") << "ready to be typed over";
    EXPECT_EQ(dlg.count->selectedText(), "");
}

TEST(DDX_Calc_Text, AnExpressionStopsTheExchangeAtItsFieldWithItsValueShown) {
    ZVTestHost host;
    FieldsDialog dlg;
    ASSERT_TRUE(dlg.UpdateData(false));
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.count->setText("4");
    // 2*3 is worked out to 6, stored and shown, yet the exchange still fails so that the user sees
    // the result first. On the second OK the field holds a plain 6, which passes, and the 9 and
    // the tick are read at last.
    dlg.level->setText("2*3");
    dlg.length->setText("9");
    dlg.flag->setChecked(true);

    dlg.accept();
    EXPECT_TRUE(dlg.isVisible()) << "the computed value waits to be confirmed";
    EXPECT_EQ(dlg.countValue, 4) << "fields before the stop keep their new values";
    EXPECT_EQ(dlg.levelValue, 6);
    EXPECT_EQ(dlg.level->text(), "6");
    EXPECT_EQ(dlg.lengthValue, 2) << "fields after the stop are not read";
    EXPECT_FALSE(dlg.flagValue);
    EXPECT_TRUE(dlg.level->hasFocus());
    EXPECT_EQ(dlg.level->selectedText(), "6");
    // Stopping to show a computed value is not an error, so no message appears.
    EXPECT_TRUE(host.boxes.Shown().empty());

    dlg.accept();  // the second OK confirms
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.lengthValue, 9);
    EXPECT_TRUE(dlg.flagValue);
}

TEST(DDX_Calc_Text, AnIntegerOutOfRangeKeepsTheDialogOpen) {
    ZVTestHost host;
    FieldsDialog dlg;
    ASSERT_TRUE(dlg.UpdateData(false));
    dlg.show();
    // 12 is above the limit of 10: the variable keeps its 5, the field is rewritten from it, and a
    // single message names both limits.
    dlg.level->setText("12");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.levelValue, 5);
    EXPECT_EQ(dlg.level->text(), "5") << "the field shows the kept value";
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "[missing text 11006] 1 10");
}

TEST(DDX_Calc_Text, NarrowVariablesAndSpecialFields) {
    ZVTestHost host;
    QLineEdit edit;
    ZVDataExchange save(nullptr, true), load(nullptr, false);

    unsigned char byte = 9;
    edit.setText("300");
    DDX_Calc_Text(&save, &edit, byte);
    EXPECT_TRUE(save.Failed());
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(edit.text(), "9");
    EXPECT_EQ(host.boxes.Shown().back().text, "[missing text 11011] 255");

    // The exchange above has failed, so a new one is needed to see whether the next field passes.
    ZVDataExchange again(nullptr, true);
    short s = 0;
    // The lowest value a short can hold, so the limit itself is accepted.
    edit.setText("-32768");
    DDX_Calc_Text(&again, &edit, s);
    EXPECT_FALSE(again.Failed());
    EXPECT_EQ(s, -32768);

    float f = 1.5f;
    // A valid double, but far beyond the largest float (about 3.4e38). It is refused rather than
    // stored as infinity, and the field goes back to 1.5.
    edit.setText("1e300");
    DDX_Calc_Text(&again, &edit, f, 6);
    EXPECT_TRUE(again.Failed()) << "a float cannot hold it";
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(edit.text(), "1.5");

    double undefined = 3;
    // A field of blanks saves as DBL_MAX, the mark for no value.
    edit.setText("   ");
    ZVDataExchange third(nullptr, true);
    DDX_Calc_Text_Undefined(&third, &edit, undefined, -1);
    EXPECT_EQ(undefined, DBL_MAX);
    // The "x" is there to be overwritten: an empty field afterwards proves that the load cleared
    // it. DBL_MIN below is shown as empty too.
    edit.setText("x");
    DDX_Calc_Text_Undefined(&load, &edit, undefined, -1);
    EXPECT_EQ(edit.text(), "");
    undefined = DBL_MIN;
    edit.setText("x");
    DDX_Calc_Text_Undefined(&load, &edit, undefined, -1);
    EXPECT_EQ(edit.text(), "");

    unsigned long ul = 7;
    // -1 becomes 2^32 - 1, the largest 32-bit unsigned value.
    edit.setText("-1");
    DDX_Calc_Text(&third, &edit, ul, true, 5ul);
    EXPECT_FALSE(third.Failed());
    EXPECT_EQ(ul, 4294967295ul) << "a negative entry wraps in an unsigned field";
}

TEST(DDX_Calc_Text, StandAloneTestsFailInEitherDirection) {
    ZVTestHost host;
    ZVDataExchange load(nullptr, false);
    // The check is not tied to saving: 5 exceeds the maximum of 4 and fails a load as well. The
    // minimum below is inclusive, since 4 passes against 4.
    DDV_MaxDouble(&load, 5, 4, -1);
    EXPECT_TRUE(load.Failed());
    EXPECT_EQ(host.boxes.Shown().back().text, "[missing text 11005] 4");
    ZVDataExchange save(nullptr, true);
    DDV_MinDouble(&save, 4, 4, -1);
    EXPECT_FALSE(save.Failed());
}

TEST(DDX_Calc_Text, CheckBoxes) {
    ZVTestHost host;
    QCheckBox box;
    ZVDataExchange load(nullptr, false), save(nullptr, true);
    int state = 5;
    // The variable uses 0 for unchecked, 1 for checked and 2 for partly checked. Qt numbers the
    // last two the other way round, so a plain cast between them would swap the states. The 5 is
    // out of range and becomes 2.
    DDX_Tristate_Check(&load, &box, state);
    EXPECT_EQ(state, 2) << "an invalid variable is corrected when shown";
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    box.setCheckState(Qt::Checked);
    DDX_Tristate_Check(&save, &box, state);
    EXPECT_EQ(state, 1);
    box.setCheckState(Qt::Unchecked);
    DDX_Tristate_Check(&save, &box, state);
    EXPECT_EQ(state, 0);

    bool on = false;
    box.setCheckState(Qt::PartiallyChecked);
    DDX_Check(&save, &box, on);
    EXPECT_TRUE(on) << "any state but unchecked reads as checked";
    // Reset, so that the load has an unchecked state to put over the partly checked one.
    on = false;
    DDX_Check(&load, &box, on);
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
}

}  // namespace
