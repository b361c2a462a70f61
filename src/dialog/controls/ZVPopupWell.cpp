/*
 * A numbered colour popup that reports only a final choice, as a single cell number.
 */
#include "dialog/controls/ZVPopupWell.h"

#include "dialog/controls/ZVDrawItem.h"

ZVPopupWell::ZVPopupWell(int rows, int columns, const std::vector<QColor>* table, QWidget* parent)
    : ZVColorWellPopup(parent) {
    CreateGrid(rows, columns, table, kScale);
}

// The current cell is read before the grid is rebuilt, then set again.
void ZVPopupWell::ReloadColors(const std::vector<QColor>* table) {
    const int current = CurrentCell();
    CreateGrid(Rows(), Columns(), table, kScale);
    SetCurrentCell(current);
}

void ZVPopupWell::OnSelect(int row, int column, Stage stage) {
    // Cells count row by row: with 8 columns, row 2, column 3 gives 19.
    if (stage == kChosen) emit ColorChanged(0, row * Columns() + column);
}

void ZVPopupWell::DrawCell(QPainter& painter, const QRect& cell, int number) {
    ZVColorWellPopup::DrawCell(painter, cell, number);
    DrawColorItem(painter, SwatchRect(cell), CellColor(number), number, !isEnabled(), nullptr);
}
