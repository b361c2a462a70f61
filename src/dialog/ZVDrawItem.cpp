/*
 * Hands out the one pen set that the item painters share, and fills colour cells with their plain
 * colour.
 */
#include "dialog/ZVDrawItem.h"

#include <QPainter>

// Placeholder bodies: the painters are being built.

const ZVDrawItemPens& ZVDrawItemPens::Get() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static ZVDrawItemPens pens;
    return pens;
}

void CreateDrawItemPens() {}

int ArrowheadTypeAt(int) { return -1; }
int ArrowheadPositionOf(int) { return -1; }

void DrawArrowheadItem(QPainter&, const QRect&, int, bool, bool) {}
void DrawLeaderItem(QPainter&, const QRect&, int, bool, bool) {}
void DrawWitnessItem(QPainter&, const QRect&, int, bool, bool) {}
void DrawStyleItem(QPainter&, const QRect&, int, bool, bool, bool, const QWidget*) {}
void DrawWidthItem(QPainter&, const QRect&, int, bool, bool, bool, const QWidget*) {}
void DrawPenItem(QPainter&, const QRect&, int, bool, bool, const QWidget*) {}
void DrawFontItem(QPainter&, const QRect&, int, bool, bool, const QString&, bool) {}
void DrawColorItem(QPainter&, const QRect&, QColor, int, bool, const QWidget*) {}
// fillRect with a colour leaves the painter's own pen and brush unchanged for the caller.
void DrawColorCell(QPainter& painter, const QRect& cell, bool, bool, QColor colour, int) {
    painter.fillRect(cell, colour);
}
QRect DrawComboArrow(QPainter&, const QRect& cell) { return cell; }
