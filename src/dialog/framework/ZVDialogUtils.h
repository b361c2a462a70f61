#pragma once
// Small services for dialogs: listing a folder's sub-folders into a list or a combo box (the
// language folders, the drafting standards), and pressing a dialog's OK or Cancel button for the
// user (the main window's dialog-mode keyboard handling).
#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace ZVDialogUtils {
constexpr int kOK = 1, kCancel = 2;
}  // namespace ZVDialogUtils

// Appends the sub-folders of `folder`, sorted by name: bare names, or whole paths with `fullPaths`.
// A folder that does not exist or cannot be read adds nothing.
void GetSubDirList(const QString& folder, QStringList& list, bool fullPaths = false);
// Adds the sub-folders of `folder` to the combo box as GetSubDirList lists them, each in capitals
// with `upperCase`; returns how many were added.
int AddSubDirsToCombo(const QString& folder, QComboBox& combo, bool fullPaths = false,
                      bool upperCase = false);

// The dialog's OK (kOK) or Cancel (kCancel) button: the standard one of a button box in it, else
// the first that accepts or rejects it; null when it has none.
QAbstractButton* FindDialogButton(QWidget& dialog, int id);
// Presses the button as if the user had clicked it, once the current event is done (the dialog may
// be gone by then: nothing happens). A dialog without such a button is accepted or rejected as its
// OK or Cancel would; a message box without it is left alone, as a box without that answer is.
void PressDialogButton(QWidget* dialog, int id);
