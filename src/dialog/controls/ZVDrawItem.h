#pragma once
// Pictures of the drafting and display attributes, drawn the same everywhere: in the pickers of
// dialogs and toolbars, in the in-place lists and colour columns of the trees, in the colour wells.
// Each painter draws one item into a cell of a QPainter; an index of -1 means no item: the cell is
// only cleared (and framed for the focus). `disabled` draws the whole sample in the grey-text
// colour, highlight parts included. Texts take the owner's font when an owner is given, else the
// default interface font.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// The pens every sample shares, made once at start-up (after the interface fonts) and kept for the
// whole run: the highlight pens red, the disabled pens the palette's grey text, the normal pen the
// palette's window text.
struct ZVDrawItemPens {
    QColor highlight{255, 0, 0};
    QColor disabled;
    QColor normal;
    static const ZVDrawItemPens& Get();
};
void CreateDrawItemPens();

// The arrowhead picker lists the types in its own order: position 0..8 shows type 0, 1, 6, 2, 4, 3,
// 7, 8, 5. Anything outside 0..8 maps to -1 both ways.
int ArrowheadTypeAt(int position);
int ArrowheadPositionOf(int type);

void DrawArrowheadItem(QPainter& painter, const QRect& cell, int type, bool disabled, bool focus);
void DrawLeaderItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus);
void DrawWitnessItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus);
void DrawStyleItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus, bool buttonFace,
                   const QWidget* owner);
void DrawWidthItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus, bool buttonFace,
                   const QWidget* owner);
void DrawPenItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus, const QWidget* owner);
// A width (`width` set) or style sample on a button face, as a transparent picture of `size`.
QPixmap DrawSamplePicture(QSize size, int index, bool width, const QWidget* owner);
// `index` counts the font manager's list, less its stroke fonts when they are not included.
void DrawFontItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus, const QString& prefix,
                  bool strokeFonts);
// The font in which DrawFontItem writes item `index`: the font's own face for a TrueType font of
// the ANSI or default character set, the default interface font for every other.
QFont DrawFontItemFont(int index, bool strokeFonts);
// The colour number index + 1 over a swatch of `colour` that the caller has filled (only the number
// is drawn): in the owner's text colour and font when an owner is given, else grey when disabled,
// else white on swatches whose red and green are both at most 128 and black on every other.
void DrawColorItem(QPainter& painter, const QRect& cell, QColor colour, int index, bool disabled,
                   const QWidget* owner);
// A framed swatch with its number: a 3-pixel black frame when selected, a raised button frame else.
void DrawColorCell(QPainter& painter, const QRect& cell, bool selected, bool disabled, QColor colour, int index);
// The drop-down arrow at the right end of `cell`; returns the rest of the cell, left of the arrow.
QRect DrawComboArrow(QPainter& painter, const QRect& cell);
