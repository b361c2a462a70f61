/*
 * Lets the user edit the colours of a grid and keeps the owner's table in step with the cells. A
 * chosen cell goes from OnSelect to ChooseColor, which asks the installed chooser or else Qt's
 * dialog; the answer is written to the cell and the table together. The chooser is one static
 * shared by all wells.
 */
#include "dialog/controls/ZVEditColorWell.h"

#include "dialog/controls/ZVDrawItem.h"
#include "services/ZVWinApp.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {
ZVEditColorWell::ColorChooser& Chooser() {
    static ZVEditColorWell::ColorChooser chooser;
    return chooser;
}

// Red sits in the lowest byte: (255, 128, 0) becomes 0x000080FF.
unsigned ToColorRef(QColor c) {
    return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
           (static_cast<unsigned>(c.blue()) << 16);
}

std::optional<QColor> ColorDialog(QColor initial, QWidget* parent) {
    auto& own = ZVWinApp::s_customColors;
    for (int i = 0; i < static_cast<int>(own.size()); ++i)
        QColorDialog::setCustomColor(i, ZVColorWell::FromColorRef(own[static_cast<std::size_t>(i)]));
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The user's own colours stay for the next dialog, whatever the answer.
    for (int i = 0; i < static_cast<int>(own.size()); ++i)
        own[static_cast<std::size_t>(i)] = ToColorRef(QColorDialog::customColor(i));
    if (!ok || !dialog.selectedColor().isValid()) return std::nullopt;
    return dialog.selectedColor();
}
}  // namespace

ZVEditColorWell::ZVEditColorWell(QWidget* parent) : ZVColorWell(parent) {}

bool ZVEditColorWell::Create(int rows, int columns, std::vector<QColor>* table, int controlId) {
    // The table is kept only once the grid exists, so a failed call leaves the earlier pointer
    // alone.
    if (!table || !CreateGrid(rows, columns, table, kScale)) return false;
    SetControlId(controlId);
    table_ = table;
    // A table that is too short is not read: it is enlarged and every entry, old ones included,
    // takes its cell's colour.
    if (table_->size() < static_cast<std::size_t>(CellCount())) GetPaletteColors();
    return true;
}

void ZVEditColorWell::SetPaletteColors() {
    if (!table_) return;
    // Stops at the shorter of the two; cells beyond the table keep their colour.
    for (int n = 0; n < CellCount() && static_cast<std::size_t>(n) < table_->size(); ++n)
        SetCellColor(n, (*table_)[static_cast<std::size_t>(n)]);
    update();
}

void ZVEditColorWell::GetPaletteColors() {
    if (!table_) return;
    if (table_->size() < static_cast<std::size_t>(CellCount()))
        table_->resize(static_cast<std::size_t>(CellCount()));
    for (int n = 0; n < CellCount(); ++n) (*table_)[static_cast<std::size_t>(n)] = CellColor(n);
}

void ZVEditColorWell::SetColorChooser(ColorChooser chooser) {
    Chooser() = std::move(chooser);
}

std::optional<QColor> ZVEditColorWell::ChooseColor(QColor initial, QWidget* parent) {
    if (Chooser()) return Chooser()(initial, parent);
    return ColorDialog(initial, parent);
}

void ZVEditColorWell::mousePressEvent(QMouseEvent* event) {
    // A press beside the cells leaves the focus where it is, but still reaches the base class.
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) >= 0)
        setFocus(Qt::MouseFocusReason);
    ZVColorWell::mousePressEvent(event);
}

void ZVEditColorWell::OnSelect(int row, int column, Stage stage) {
    if (stage != kChosen) return;
    // Cells are numbered row by row: with 8 columns, row 2 and column 3 give 19.
    const int n = row * Columns() + column;
    const std::optional<QColor> chosen = ChooseColor(CellColor(n), this);
    if (!chosen) return;
    SetCellColor(n, *chosen);
    // The owner may have shortened the table since Create.
    if (table_ && static_cast<std::size_t>(n) < table_->size())
        (*table_)[static_cast<std::size_t>(n)] = *chosen;
}

// The grid's own cell, the selected one drawn like any other, then its number.
void ZVEditColorWell::DrawCell(QPainter& painter, const QRect& cell, int number) {
    DrawGridCell(painter, cell, number, false);
    DrawColorItem(painter, SwatchRect(cell), CellColor(number), number, !isEnabled(), nullptr);
}
