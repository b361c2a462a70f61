// Sub-folder listings into lists and combo boxes, and pressing a dialog's OK or Cancel button.
#include "dialog/framework/ZVDialogUtils.h"

#include "tests/support/ZVScratchFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs the dialog helpers against a scratch folder tree and against live dialogs, and checks the
// lists, return counts and button signals that result. Folder names are appended to what the list
// already holds, sorted without regard to case, and plain files are left out. Button presses are
// posted as events, so each press needs a processEvents() call before its effect can be seen.
TEST(ZVDialogUtils, SubFoldersAreListedByName) {
    ZVScratchFolder dir;
    const QString root = QString::fromStdString(dir / "Lang");
    for (const char* name : {"English", "deutsch", "Francais"}) ASSERT_TRUE(QDir().mkpath(root + "/" + name));
    std::ofstream(dir / "Lang/readme.txt") << "not a folder";

    // The entry put in beforehand must survive. A sort by character code would place the
    // lower-case deutsch last instead of first.
    QStringList list{"kept"};
    GetSubDirList(root, list);
    EXPECT_EQ(list, (QStringList{"kept", "deutsch", "English", "Francais"}));
    QStringList full;
    GetSubDirList(root, full, true);
    EXPECT_EQ(full.value(1), root + "/English");

    QComboBox combo;
    EXPECT_EQ(AddSubDirsToCombo(root, combo, false, true), 3);
    EXPECT_EQ(combo.itemText(0), "DEUTSCH");
    EXPECT_EQ(combo.itemText(2), "FRANCAIS");

    // A missing folder and an empty path add nothing, and the combo version returns 0.
    QStringList none;
    GetSubDirList(root + "/missing", none);
    GetSubDirList("", none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(AddSubDirsToCombo(root + "/missing", combo), 0);
}

TEST(ZVDialogUtils, PressDialogButtonClicksOkOrCancelOnceTheEventIsDone) {
    QDialog withButtons;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &withButtons);
    int clicked = 0;
    QObject::connect(buttons, &QDialogButtonBox::accepted, [&] { clicked = 1; });
    QObject::connect(buttons, &QDialogButtonBox::rejected, [&] { clicked = 2; });
    PressDialogButton(&withButtons, ZVDialogUtils::kCancel);
    EXPECT_EQ(clicked, 0) << "posted, not pressed at once";
    QApplication::processEvents();
    EXPECT_EQ(clicked, 2);
    // The counter still holds 2 from Cancel, so a wrongly pressed OK would show up as 1.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    PressDialogButton(&withButtons, ZVDialogUtils::kOK);
    QApplication::processEvents();
    EXPECT_EQ(clicked, 2) << "a disabled button is not pressed";

    // Without the button a plain dialog is accepted as its OK would; a message box is left alone.
    QDialog plain;
    plain.show();
    PressDialogButton(&plain, ZVDialogUtils::kOK);
    QApplication::processEvents();
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    QMessageBox box(QMessageBox::Information, "Box", "Text", QMessageBox::Yes | QMessageBox::No);
    box.show();
    // The box offers just Yes and No, so there is no Cancel button to press and it must stay open.
    PressDialogButton(&box, ZVDialogUtils::kCancel);
    QApplication::processEvents();
    EXPECT_TRUE(box.isVisible());

    // A dialog gone before the press: nothing happens.
    auto* gone = new QDialog;
    PressDialogButton(gone, ZVDialogUtils::kOK);
    // Deleted while the press is still queued; handling the events must not touch the dead dialog.
    delete gone;
    QApplication::processEvents();
    PressDialogButton(nullptr, ZVDialogUtils::kOK);
}

}  // namespace
