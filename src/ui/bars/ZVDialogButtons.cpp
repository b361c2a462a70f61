/*
 * Passes both calls to free functions; the leading :: keeps PressDialogButton from calling itself.
 */
#include "ui/bars/ZVDialogButtons.h"

#include "dialog/framework/ZVDialogUtils.h"

QAbstractButton* ZVDialogButtons::Find(QWidget& dialog, int id) {
    return FindDialogButton(dialog, id);
}

void ZVDialogButtons::PressDialogButton(QWidget* dialog, int id) {
    ::PressDialogButton(dialog, id);
}
