#include "dialog/controls/ZVWellButton.h"

#include "dialog/controls/ZVDrawItem.h"

#include <optional>

ZVWellButton::ZVWellButton(std::vector<QColor> table, QWidget* parent, int controlId)
    : ZVColorWellButton(parent), table_(std::move(table)) {
    SetControlId(controlId);
    SetPopup(std::make_unique<ZVPopupWell>(kRows, kColumns, &table_));
    SetColorNum(0);
}

void ZVWellButton::SetColorNum(unsigned char number) {
    number_ = number;
    SetSwatch(InTable() ? std::optional<QColor>(table_[number_]) : std::nullopt);
}

void ZVWellButton::DrawOverColor(QPainter& painter, const QRect& area) {
    if (InTable()) DrawColorItem(painter, area, table_[number_], number_, !isEnabled(), nullptr);
}

void ZVWellButton::OnPopupColor(int number) {
    if (number < 0 || number > 255) return;
    SetColorNum(static_cast<unsigned char>(number));
    emit ColorChanged(ControlId(), number);
}
