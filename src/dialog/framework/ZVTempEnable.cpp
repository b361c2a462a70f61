/*
 * The constructor records the state of both windows and swaps them, and the destructor puts that
 * state back. ReturnToDialog() is called after that, once the dialog is up again, and turns the
 * prompt's event into staying or rejecting.
 */
#include "dialog/framework/ZVTempEnable.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"

#include <QDialog>

ZVTempEnable::ZVTempEnable(QWidget* mainWnd, QWidget* dialog) : main_(mainWnd), dialog_(dialog) {
    if (main_) {
        mainWasEnabled_ = main_->isEnabled();
        main_->setEnabled(true);
        main_->activateWindow();
    }
    if (dialog_) {
        dialogWasEnabled_ = dialog_->isEnabled();
        // Read before the dialog is hidden; one that was not visible here is enabled again at the
        // end but not shown.
        dialogWasVisible_ = dialog_->isVisible();
        dialog_->QWidget::setVisible(false);  // not QDialog's: see the header
        dialog_->setEnabled(false);
    }
}

ZVTempEnable::~ZVTempEnable() {
    if (main_) main_->setEnabled(mainWasEnabled_);
    if (dialog_) {
        if (dialogWasVisible_) dialog_->show();
        dialog_->setEnabled(dialogWasEnabled_);
        if (dialogWasVisible_) {
            dialog_->raise();
            dialog_->activateWindow();
        }
    }
}

bool ZVTempEnable::ReturnToDialog(QDialog& dialog, int event) {
    switch (event) {
        case EvEscape:
        case EvClose:
        case EvDeactivate:
            if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostEvent(event);
            dialog.reject();
            return false;
        case EvCancel:
            dialog.reject();
            return false;
        default:
            return true;
    }
}
