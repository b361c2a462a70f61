#include "ui/ZVDialogButtons.h"

#include "dialog/ZVDialogUtils.h"

QAbstractButton* ZVDialogButtons::Find(QWidget& dialog, int id) {
    return FindDialogButton(dialog, id);
}

void ZVDialogButtons::PressDialogButton(QWidget* dialog, int id) {
    ::PressDialogButton(dialog, id);
}
