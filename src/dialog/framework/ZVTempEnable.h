#pragma once
// Lets the user pick in the model while a modal dialog is up: for its lifetime the dialog steps
// aside (hidden and disabled, no longer blocking the main window) and the main window is enabled
// and active; on every way out, exceptions included, the dialog comes back as it was, modal again.
// A dialog that asks a prompt makes one on the stack around the prompt:
//
//     int event;
//     {
//         ZVTempEnable aside(mainWindow, this);
//         event = ZVPrompts::GetInput(...);
//     }
//     if (!ZVTempEnable::ReturnToDialog(*this, event)) return;  // the dialog has ended
//
// The dialog keeps running its exec() throughout. Qt's QDialog ends a running exec() (with
// Rejected) whenever it is hidden, even while a nested loop runs: QDialog::setVisible(false)
// tells the dialog's own event loop to exit, and exec() returns as soon as the prompt's loop
// unwinds, although the dialog is shown again by then. So the dialog steps aside through
// QWidget's own setVisible, which hides the window and takes it off Qt's list of modal windows
// (the main window takes input again) without touching the dialog's loop; showing it again puts
// it back on the list. (Seen with Qt 6.4; ZVTempEnableTest fails if a plain hide() comes back.)
#include <QPointer>
#include <QWidget>

class QDialog;

class ZVTempEnable {
public:
    // Neither is owned; either may go meanwhile.
    ZVTempEnable(QWidget* mainWnd, QWidget* dialog);
    ~ZVTempEnable();
    ZVTempEnable(const ZVTempEnable&) = delete;
    ZVTempEnable& operator=(const ZVTempEnable&) = delete;

    // What a dialog does once the prompt asked from it ended with `event` (0 when it took a
    // value): true to carry on in the dialog (a value, a menu button, 13 back up). 14, 16 and 17
    // are posted again to the main frame, so that the command or the window waiting outside the
    // dialog sees them, and the dialog ends with Rejected; 15 (another command takes over) ends it
    // with Rejected.
    static bool ReturnToDialog(QDialog& dialog, int event);

private:
    QPointer<QWidget> main_;
    QPointer<QWidget> dialog_;
    bool mainWasEnabled_ = true;
    bool dialogWasEnabled_ = true;
    bool dialogWasVisible_ = false;
};
