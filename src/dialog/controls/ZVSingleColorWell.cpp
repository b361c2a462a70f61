#include "dialog/controls/ZVSingleColorWell.h"

#include "dialog/controls/ZVDrawItem.h"

#include <QMouseEvent>

ZVSingleColorWell::ZVSingleColorWell(QWidget* parent) : ZVColorWell(parent) {}

bool ZVSingleColorWell::Create(int rows, int columns, const std::vector<QColor>* table, int controlId) {
    if (!CreateGrid(rows, columns, table, kScale)) return false;
    SetControlId(controlId);
    hasSelection_ = false;
    return true;
}

int ZVSingleColorWell::SetColorNumber(int number) {
    if (number == -1) {
        hasSelection_ = false;
        update();
        return 0;
    }
    if (number < 0 || number >= CellCount()) return 1;
    SetCurrentCell(number);
    hasSelection_ = true;
    update();
    return 0;
}

// A click or an arrow key on a cell selects it. (A click beside the cells selects nothing: it would
// otherwise bring back a cleared selection the user never chose.)
void ZVSingleColorWell::OnSelect(int, int, Stage) {
    hasSelection_ = true;
    update();
    emit Command(ControlId(), kClicked);
}

void ZVSingleColorWell::DrawCell(QPainter& painter, const QRect& cell, int number) {
    DrawColorCell(painter, cell, hasSelection_ && number == CurrentCell(), !isEnabled(), CellColor(number),
                  number);
}

void ZVSingleColorWell::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) >= 0)
        emit Command(ControlId(), kDoubleClicked);
}
