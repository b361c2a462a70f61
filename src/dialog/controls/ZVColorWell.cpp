/*
 * Keeps a numbered grid of coloured cells and turns presses and keys into a current cell and calls
 * of OnSelect. CreateGrid has to run first: until then there are no cells, so hit testing finds
 * nothing and the arrow keys and space bar do nothing. CellRect and HitTest convert between
 * numbers and pixels with the same margin and cell size, so the cell painted at a point is the
 * cell found there. Input ends in Choose, which moves the marker through SetCurrentCell before
 * calling OnSelect, while painting hands each cell to the virtual DrawCell.
 */
#include "dialog/controls/ZVColorWell.h"

#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

ZVColorWell::ZVColorWell(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setFocusPolicy(Qt::StrongFocus);
}

bool ZVColorWell::CreateGrid(int rows, int columns, const std::vector<QColor>* table, double scale) {
    // Written as a negation, the scale test also turns away NaN, for which every comparison is
    // false.
    if (rows < 1 || columns < 1 || !(scale > 0)) return false;
    rows_ = rows;
    columns_ = columns;
    // Rounded to whole pixels: a scale of 1.3 gives 16 x 1.3 = 20.8, so 21 pixels a side.
    const int side = static_cast<int>(std::lround(kBaseCell * scale));
    cellSize_ = QSize(side, side);
    colours_.assign(static_cast<std::size_t>(rows * columns), QColor());
    const ZVPartDoc* doc = GetActivePartDoc();
    for (int n = 0; n < rows * columns; ++n) {
        QColor& c = colours_[static_cast<std::size_t>(n)];
        // The source is picked cell by cell: a table of 10 colours for 16 cells leaves cells 10 to
        // 15 to the part's palette or, with no part, to GridColor. The palette index is a single
        // byte, so without the limit cell 256 would wrap round to colour 0.
        if (table && static_cast<std::size_t>(n) < table->size())
            c = (*table)[static_cast<std::size_t>(n)];
        else if (doc && n < 256)
            c = FromColorRef(doc->GetColorValue(static_cast<unsigned char>(n), true));
        else
            c = GridColor(n);
    }
    // The new grid may be smaller than the last one, so the old current number could lie outside
    // it.
    current_ = 0;
    updateGeometry();
    resize(sizeHint());
    update();
    return true;
}

// With 8 columns of 16-pixel cells, number 10 is row 1, column 2, and its top left is (2 + 32, 2 +
// 16) = (34, 18).
QRect ZVColorWell::CellRect(int number) const {
    if (number < 0 || number >= CellCount()) return {};
    const int row = number / columns_, column = number % columns_;
    return QRect(QPoint(kMargin + column * cellSize_.width(), kMargin + row * cellSize_.height()), cellSize_);
}

int ZVColorWell::HitTest(QPoint p) const {
    if (rows_ == 0) return -1;
    const int x = p.x() - kMargin, y = p.y() - kMargin;
    // Tested before dividing, because integer division rounds towards zero and would put a point
    // in the margin into column or row 0.
    if (x < 0 || y < 0) return -1;
    const int column = x / cellSize_.width(), row = y / cellSize_.height();
    // Without the column test a point right of the last column would get the number of a cell in
    // the next row.
    if (column >= columns_ || row >= rows_) return -1;
    return row * columns_ + column;
}

void ZVColorWell::SetCurrentCell(int number) {
    if (number < 0 || number >= CellCount() || number == current_) return;
    // The old cell is invalidated while current_ still names it, so its mark is erased as the new
    // one is drawn.
    update(CellRect(current_));
    current_ = number;
    update(CellRect(current_));
}

QColor ZVColorWell::CellColor(int number) const {
    if (number < 0 || number >= CellCount()) return {};
    return colours_[static_cast<std::size_t>(number)];
}

void ZVColorWell::SetCellColor(int number, QColor colour) {
    if (number < 0 || number >= CellCount()) return;
    colours_[static_cast<std::size_t>(number)] = colour;
    update(CellRect(number));
}

QColor ZVColorWell::GridColor(int number) {
    // Eight hues across (the last column greys), from light at the top to dark at the bottom.
    const int column = ((number % 8) + 8) % 8, row = ((number / 8) % 8 + 8) % 8;
    const int value = 255 - row * 30;
    if (column == 7) return QColor(value, value, value);
    // Cell 9 is column 1, row 1: hue 360 / 7 = 51, saturation 80 + 58 = 138, value 225. From row 4
    // down the saturation stays at 255 and only the value falls, to 45 in row 7.
    return QColor::fromHsv(column * 360 / 7, row < 4 ? 80 + row * 58 : 255, value);
}

QColor ZVColorWell::FromColorRef(unsigned long value) {
    // For example 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QSize ZVColorWell::sizeHint() const {
    return QSize(2 * kMargin + columns_ * cellSize_.width(), 2 * kMargin + rows_ * cellSize_.height());
}

void ZVColorWell::OnSelect(int, int, Stage) {}

void ZVColorWell::DrawCell(QPainter& painter, const QRect& cell, int number) {
    DrawGridCell(painter, cell, number, number == current_);
}

void ZVColorWell::DrawGridCell(QPainter& painter, const QRect& cell, int number, bool marked) const {
    painter.fillRect(cell, palette().color(QPalette::Button));
    const QRect swatch = SwatchRect(cell);
    painter.fillRect(swatch, isEnabled() ? CellColor(number) : palette().color(QPalette::Button));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's right and
    // bottom, so growing only the top and left puts it just outside the swatch on all four sides.
    painter.drawRect(swatch.adjusted(-1, -1, 0, 0));
    if (marked) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

// OnSelect is called even when the cell is already current, so clicking the marked cell still
// counts as a choice.
void ZVColorWell::Choose(int number, Stage stage) {
    if (number < 0 || number >= CellCount()) return;
    SetCurrentCell(number);
    OnSelect(number / columns_, number % columns_, stage);
}

int ZVColorWell::Neighbour(int key) const {
    // The lower bound of 1 avoids a division by zero before CreateGrid has run.
    const int row = current_ / std::max(columns_, 1), column = current_ % std::max(columns_, 1);
    switch (key) {
        case Qt::Key_Left:
            return column > 0 ? current_ - 1 : current_;
        case Qt::Key_Right:
            return column + 1 < columns_ ? current_ + 1 : current_;
        case Qt::Key_Up:
            return row > 0 ? current_ - columns_ : current_;
        case Qt::Key_Down:
            return row + 1 < rows_ ? current_ + columns_ : current_;
        default:
            return current_;
    }
}

void ZVColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int n = 0; n < CellCount(); ++n) {
        const QRect cell = CellRect(n);
        // An override of DrawCell may change pen, brush or clipping; restoring the painter keeps
        // that from leaking into the next cell.
        painter.save();
        DrawCell(painter, cell, n);
        painter.restore();
    }
    if (hasFocus() && CellCount() > 0) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = CellRect(current_).adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void ZVColorWell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int n = HitTest(event->position().toPoint());
    if (n < 0) return QWidget::mousePressEvent(event);
    Choose(n, kChosen);
}

void ZVColorWell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (CellCount() > 0) Choose(Neighbour(event->key()), kTracking);
            return;
        case Qt::Key_Space:
            if (CellCount() > 0) Choose(current_, kChosen);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}
