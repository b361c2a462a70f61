/*
 * Lists sub-folders for dialogs and presses a dialog's OK or Cancel from code; a press is queued,
 * and its button is looked up only when the event loop delivers it.
 */
#include "dialog/framework/ZVDialogUtils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

void GetSubDirList(const QString& folder, QStringList& list, bool fullPaths) {
    const QDir dir(folder);
    // QDir takes an empty path as the current directory, so without the first test an empty name
    // would list the working folder.
    if (folder.isEmpty() || !dir.exists()) return;
    const QFileInfoList found =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : found) list.push_back(fullPaths ? info.filePath() : info.fileName());
}

int AddSubDirsToCombo(const QString& folder, QComboBox& combo, bool fullPaths, bool upperCase) {
    QStringList list;
    GetSubDirList(folder, list, fullPaths);
    for (const QString& name : list) combo.addItem(upperCase ? name.toUpper() : name);
    // The list started empty, so items already in the combo box are not counted.
    return int(list.size());
}

QAbstractButton* FindDialogButton(QWidget& dialog, int id) {
    using ZVDialogUtils::kCancel;
    using ZVDialogUtils::kOK;
    if (id != kOK && id != kCancel) return nullptr;
    const QDialogButtonBox::StandardButton standard =
        id == kOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
    const QDialogButtonBox::ButtonRole role =
        id == kOK ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole;
    const auto boxes = dialog.findChildren<QDialogButtonBox*>();
    for (QDialogButtonBox* box : boxes)
        if (QAbstractButton* button = box->button(standard)) return button;
    // Reached only when no box has the standard button, so a standard OK in a later box beats an
    // accept-role button in an earlier one; a lone Save button, for example, answers to kOK.
    for (QDialogButtonBox* box : boxes)
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == role) return button;
    return nullptr;
}

void PressDialogButton(QWidget* dialog, int id) {
    if (!dialog) return;
    QPointer<QWidget> target(dialog);
    QMetaObject::invokeMethod(
        dialog,
        [target, id] {
            if (!target) return;
            if (QAbstractButton* button = FindDialogButton(*target, id)) {
                // A disabled button uses up the press: going on to accept() below could close the
                // dialog despite it.
                if (button->isEnabled()) button->click();
                return;
            }
            auto* plain = qobject_cast<QDialog*>(target.data());
            if (!plain || qobject_cast<QMessageBox*>(plain)) return;
            if (id == ZVDialogUtils::kOK) plain->accept();
            if (id == ZVDialogUtils::kCancel) plain->reject();
        },
        Qt::QueuedConnection);
}
