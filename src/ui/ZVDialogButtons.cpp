/*
 * Presses a dialog's OK or Cancel from code: Find looks for the button, and PressDialogButton
 * queues the click, or accepts or rejects the dialog itself if there is none.
 */
#include "ui/ZVDialogButtons.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

QAbstractButton* ZVDialogButtons::Find(QWidget& dialog, int id) {
    if (id != kOK && id != kCancel) return nullptr;
    const QDialogButtonBox::StandardButton standard =
        id == kOK ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
    const QDialogButtonBox::ButtonRole role =
        id == kOK ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole;
    const auto boxes = dialog.findChildren<QDialogButtonBox*>();
    // Standard buttons in all boxes come before any match by role, so a button with its own text
    // is taken only as a substitute.
    for (QDialogButtonBox* box : boxes)
        if (QAbstractButton* button = box->button(standard)) return button;
    for (QDialogButtonBox* box : boxes)
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == role) return button;
    return nullptr;
}

void ZVDialogButtons::PressDialogButton(QWidget* dialog, int id) {
    if (!dialog) return;
    // The queued call runs later, when the dialog may be gone; the pointer is then null.
    QPointer<QWidget> target(dialog);
    QMetaObject::invokeMethod(
        dialog,
        [target, id] {
            if (!target) return;
            if (QAbstractButton* button = Find(*target, id)) {
                // A disabled button ends the matter: the dialog is not accepted behind its back.
                if (button->isEnabled()) button->click();
                return;
            }
            auto* plain = qobject_cast<QDialog*>(target.data());
            if (!plain || qobject_cast<QMessageBox*>(plain)) return;
            if (id == kOK) plain->accept();
            if (id == kCancel) plain->reject();
        },
        Qt::QueuedConnection);
}
