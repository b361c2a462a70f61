// The hot-key field takes the keys a dialog would otherwise keep for itself as keys of its own.
#include "dialog/controls/ZVHotKeyCtrl.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown dialog with the field focused, a second control for Tab to reach, and buttons that
// answer Enter and Escape. A key the field fails to keep therefore has a visible effect. The
// dialog owns the controls, so the pointers are valid only as long as it lives.
struct HotKeyDialog {
    HotKeyDialog() {
        auto* layout = new QVBoxLayout(&dialog);
        field = new ZVHotKeyCtrl(&dialog);
        other = new QPushButton("Other", &dialog);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addWidget(buttons);
        dialog.show();
        // Key focus needs an active window, so this comes before setFocus.
        QApplication::setActiveWindow(&dialog);
        field->setFocus();
    }
    QDialog dialog;
    ZVHotKeyCtrl* field;
    QPushButton* other;
};

TEST(ZVHotKeyCtrl, TheDialogsOwnKeysBecomeTheHotKey) {
    const struct {
        Qt::Key pressed;
        Qt::KeyboardModifiers modifiers;
        // The key the field must hold afterwards, compared without modifiers in each case.
        Qt::Key key;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, Qt::Key_Escape},
        {Qt::Key_Tab, Qt::NoModifier, Qt::Key_Tab},
        {Qt::Key_Return, Qt::NoModifier, Qt::Key_Return},
        {Qt::Key_Enter, Qt::NoModifier, Qt::Key_Enter},
        {Qt::Key_Backspace, Qt::NoModifier, Qt::Key_Backspace},
        {Qt::Key_Space, Qt::NoModifier, Qt::Key_Space},
        {Qt::Key_Delete, Qt::NoModifier, Qt::Key_Delete},
        // Modifiers are dropped for these keys: the key alone is the hot key.
        {Qt::Key_Escape, Qt::ControlModifier, Qt::Key_Escape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        // A new dialog for each key, so no focus or hot key carries over from the case before.
        HotKeyDialog d;
        QSignalSpy changed(d.field, &ZVHotKeyCtrl::HotKeyChanged);
        QTest::keyClick(d.field, c.pressed, c.modifiers);
        // Escape would leave the result at 0 as well, so only the visibility shows that the dialog
        // was not cancelled.
        EXPECT_TRUE(d.dialog.isVisible()) << "the dialog neither closed nor was cancelled";
        EXPECT_EQ(d.dialog.result(), 0);
        EXPECT_TRUE(d.field->hasFocus()) << "the focus stayed";
        EXPECT_EQ(d.field->HotKey(), QKeyCombination(Qt::NoModifier, c.key));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(d.field->text().isEmpty());
    }
}

TEST(ZVHotKeyCtrl, OtherKeysKeepTheirModifiers) {
    HotKeyDialog d;
    QSignalSpy changed(d.field, &ZVHotKeyCtrl::HotKeyChanged);
    // Pressing Control on the way to a combination must not be reported as a hot key.
    QTest::keyClick(d.field, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(changed.count(), 0) << "a modifier alone is no hot key";
    // F5 is not among the keys that drop their modifiers, so Control and Shift stay part of the
    // hot key.
    QTest::keyClick(d.field, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.field->HotKey(), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(d.field->text(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5).toString(QKeySequence::NativeText));
    // A default combination holds no real key, and the field shows it as empty text.
    d.field->SetHotKey(QKeyCombination());
    EXPECT_TRUE(d.field->text().isEmpty());
}

}  // namespace
