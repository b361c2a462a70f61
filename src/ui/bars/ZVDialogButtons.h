#pragma once
// Pressing a dialog's buttons for the user: the frame's mouse buttons answer a modal dialog or
// message box with its OK or Cancel button.
class QAbstractButton;
class QWidget;

namespace ZVDialogButtons {
constexpr int kOK = 1, kCancel = 2;

// The dialog's OK (kOK) or Cancel (kCancel) button: the standard one of a button box in it, else
// the first that accepts or rejects it; null when it has none.
QAbstractButton* Find(QWidget& dialog, int id);
// Presses the button as if the user had clicked it, once the current event is done (the dialog may
// be gone by then: nothing happens). A dialog without such a button is accepted or rejected as its
// OK or Cancel would; a message box without it is left alone, as a box without that answer is.
void PressDialogButton(QWidget* dialog, int id);
}  // namespace ZVDialogButtons
