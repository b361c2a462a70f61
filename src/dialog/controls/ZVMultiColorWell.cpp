/*
 * Keeps a selected and a disabled flag for each cell of a colour grid, indexed by cell number.
 * Create sizes both flag lists to the grid, and the accessors check numbers against the grid
 * before indexing. A chosen cell arrives in OnSelect, which flips its flag and repaints it through
 * DrawCell.
 */
#include "dialog/controls/ZVMultiColorWell.h"

#include "dialog/controls/ZVDrawItem.h"

ZVMultiColorWell::ZVMultiColorWell(QWidget* parent) : ZVColorWell(parent) {}

bool ZVMultiColorWell::Create(int rows, int columns, const std::vector<QColor>* table, int controlId) {
    if (!CreateGrid(rows, columns, table, kScale)) return false;
    SetControlId(controlId);
    // InGrid tests against CellCount and not the list sizes, so both lists must have exactly that
    // length.
    selected_.assign(static_cast<std::size_t>(CellCount()), false);
    disabled_.assign(static_cast<std::size_t>(CellCount()), false);
    return true;
}

bool ZVMultiColorWell::IsSelected(int number) const {
    return InGrid(number) && selected_[static_cast<std::size_t>(number)];
}

void ZVMultiColorWell::SetSelected(int number, bool selected) {
    if (!InGrid(number)) return;
    selected_[static_cast<std::size_t>(number)] = selected;
    update(CellRect(number));
}

bool ZVMultiColorWell::IsCellDisabled(int number) const {
    return InGrid(number) && disabled_[static_cast<std::size_t>(number)];
}

void ZVMultiColorWell::SetCellDisabled(int number, bool disabled) {
    if (!InGrid(number)) return;
    disabled_[static_cast<std::size_t>(number)] = disabled;
    update(CellRect(number));
}

void ZVMultiColorWell::ClearSelection() {
    // The disabled flags are left as they are.
    selected_.assign(selected_.size(), false);
    SetCurrentCell(0);
    update();
}

// Arrow keys only move the current cell; a click or the space bar toggles it.
void ZVMultiColorWell::OnSelect(int row, int column, Stage stage) {
    if (stage != kChosen) return;
    // Cells are numbered row by row: with 8 columns, row 2 and column 3 give 2 * 8 + 3 = 19.
    const int n = row * Columns() + column;
    if (IsCellDisabled(n)) return;
    SetSelected(n, !IsSelected(n));
}

void ZVMultiColorWell::DrawCell(QPainter& painter, const QRect& cell, int number) {
    // Disabling the whole control draws each cell as disabled without changing its own flag.
    DrawColorCell(painter, cell, IsSelected(number), IsCellDisabled(number) || !isEnabled(),
                  CellColor(number), number);
}
