/*
 * Records a failed exchange and focuses the last prepared control, if any, selecting a line edit's
 * text.
 */
#include "dialog/controls/ZVDataExchange.h"

#include <QLineEdit>
#include <QWidget>

void ZVDataExchange::Fail() {
    failed_ = true;
    if (last_ == nullptr) return;
    last_->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(last_)) edit->selectAll();
}

void ZVDataExchange::PrepareEditCtrl(QLineEdit* edit) {
    last_ = edit;
}
