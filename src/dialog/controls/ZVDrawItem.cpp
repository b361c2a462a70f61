/*
 * Paints small sample pictures of arrowheads, leaders, witness lines, line styles, widths, pens,
 * fonts and colours. The painters from arrowheads to widths share one path: open a SampleScope,
 * hand an out-of-range index to DrawNoItem, clear the cell, reduce it to integer edges with Cell,
 * draw, and put the focus frame on last. Highlight, normal and disabled colours come from one
 * shared pen set, sampled by CreateDrawItemPens or on first use, while backgrounds are read from
 * the palette at each call. DrawColorCell and DrawSamplePicture build on the other painters.
 */
#include "dialog/controls/ZVDrawItem.h"

#include "dialog/framework/ZVInterfaceFonts.h"
#include "display/ZVFontManager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

// The samples are drawn with the edges of a cell as L, T, R and B, where R and B lie one pixel past
// the cell (the cell's width is R - L), h is half the cell's height and the middle line is T + h.
// Lines are drawn between pixel centres without antialiasing, so that a sample looks crisp and the
// same at every size.

namespace {

// Being local to the function, the object exists at first use, whatever order other statics are
// initialised in. Get and CreateDrawItemPens share it, so a new sampling also shows through
// references handed out earlier.
ZVDrawItemPens& Pens() {
    static ZVDrawItemPens pens;
    return pens;
}

// Without an application object there is no application palette to ask, so a default-constructed
// one stands in.
QPalette SystemPalette() {
    return qApp ? QApplication::palette() : QPalette();
}

void SamplePens(ZVDrawItemPens& pens) {
    const QPalette palette = SystemPalette();
    pens.highlight = QColor(255, 0, 0);
    pens.disabled = palette.color(QPalette::Disabled, QPalette::Text);
    pens.normal = palette.color(QPalette::Active, QPalette::WindowText);
}

// A cell 40 wide and 16 high at the origin gives L = 0, T = 0, R = 40, B = 16, h = 8 and mid = 8.
// R and B are built from width and height because QRect::right() is left + width - 1. Members are
// initialised in declaration order, and h needs T and B while mid needs T and h, so that order
// must stay.
struct Cell {
    int L, T, R, B, h, mid;
    explicit Cell(const QRect& r)
        : L(r.left()),
          T(r.top()),
          R(r.left() + r.width()),
          B(r.top() + r.height()),
          h((B - T) / 2),
          mid(T + h) {}
};

QColor WindowColour() {
    return SystemPalette().color(QPalette::Active, QPalette::Base);
}
QColor ButtonFaceColour() {
    return SystemPalette().color(QPalette::Active, QPalette::Button);
}
QColor ButtonTextColour() {
    return SystemPalette().color(QPalette::Active, QPalette::ButtonText);
}

// The square cap makes a line include its end pixel, so strokes that share an end point meet
// there.
QPen ThinPen(const QColor& colour) {
    QPen pen(colour, 1);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Flat caps keep the line within its end points; a square cap would add one and a half pixels at
// each end.
QPen ThickPen(const QColor& colour) {
    QPen pen(colour, 3);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The colours of one sample: the red highlight and the window text, both grey when disabled.
QColor HighlightOf(bool disabled) {
    return disabled ? ZVDrawItemPens::Get().disabled : ZVDrawItemPens::Get().highlight;
}
QColor NormalOf(bool disabled) {
    return disabled ? ZVDrawItemPens::Get().disabled : ZVDrawItemPens::Get().normal;
}

QFont TextFont(const QWidget* owner) {
    return owner ? owner->font() : ZVInterfaceFonts::fontCommon();
}

// Opens a painter state for one sample: no antialiasing, and the whole state given back after.
class SampleScope {
public:
    // The painters return early in places and rely on this pairing: whichever way they leave, the
    // destructor gives the caller back its pen, brush, font and hints.
    explicit SampleScope(QPainter& painter) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
        painter_.setBrush(Qt::NoBrush);
    }
    ~SampleScope() { painter_.restore(); }
    SampleScope(const SampleScope&) = delete;
    SampleScope& operator=(const SampleScope&) = delete;

private:
    QPainter& painter_;
};

// A one-pixel outline covers one column and one row more than its rectangle, hence the shrink: a
// 40 by 16 cell is outlined as 39 by 15 and stays within its own pixels. The frame has the enabled
// colour even around a disabled sample.
void DrawFocus(QPainter& painter, const QRect& cell) {
    QPen pen(NormalOf(false), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

// The cell of an item that is not there: only the background, and the focus frame when focused.
void DrawNoItem(QPainter& painter, const QRect& cell, const QColor& background, bool focus) {
    painter.fillRect(cell, background);
    if (focus) DrawFocus(painter, cell);
}

void Line(QPainter& painter, int x1, int y1, int x2, int y2) {
    painter.drawLine(x1, y1, x2, y2);
}

// A three-sided text box 5 pixels wide centred at x, from `top` down to `bottom`, open below.
void TextBox(QPainter& painter, int x, int top, int bottom) {
    const int left = x - 2, right = x + 2;
    painter.drawPolyline(
        QPolygon({QPoint(left, bottom), QPoint(left, top), QPoint(right, top), QPoint(right, bottom)}));
}

// An open arrowhead 4 pixels long and 8 high with its tip at (x, y), pointing left (dir = -1) or
// right (dir = 1).
void SmallArrow(QPainter& painter, int x, int y, int dir) {
    // With x = 4 and dir = -1, back is 8: both strokes lie to the right of the tip, so the arrow
    // points left.
    const int back = x - 4 * dir;
    painter.drawPolyline(QPolygon({QPoint(back, y - 4), QPoint(x, y), QPoint(back, y + 4)}));
}

// Labels by zero-based index: entry 0 reads "1". The table has no bounds check, so painters test
// their index first. The width sample reaches furthest: its index 7 means width 15, entry 14, the
// last one.
const char* const kNumbers[] = {"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                "9", "10", "11", "12", "13", "14", "15"};

void CentredText(QPainter& painter, const QRect& cell, const QString& text, const QColor& colour,
                 const QFont& font) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// The font list's index of a font picker's item; -1 when there is none.
int FontListIndex(int index, bool strokeFonts) {
    // The manager's list has its stroke fonts first. A picker without them starts after that
    // block: with 3 stroke fonts, item 2 is list entry 5. The sum is made in long long so that a
    // huge index cannot overflow before it is compared with the list's size.
    if (index < 0) return -1;
    const long long listIndex =
        static_cast<long long>(index) + (strokeFonts ? 0 : ZVFontManager::m_nStrokeFont);
    return listIndex < static_cast<long long>(ZVFontManager::m_FontList.size()) ? static_cast<int>(listIndex)
                                                                                : -1;
}

// A stroke font's name is shown in the interface font; a TrueType font's in its own face when its
// character set is the ANSI or the default one.
QFont FontItemFont(int listIndex) {
    const QFont common = ZVInterfaceFonts::fontCommon();
    if (listIndex < ZVFontManager::m_nStrokeFont ||
        listIndex >= static_cast<int>(ZVFontManager::m_FontList.size()))
        return common;
    // The character sets run parallel to the font names; a font beyond the end of that shorter
    // list counts as ANSI and so still gets its own face.
    const unsigned char charSet = static_cast<std::size_t>(listIndex) < ZVFontManager::m_CharSetList.size()
                                      ? ZVFontManager::m_CharSetList[listIndex]
                                      : static_cast<unsigned char>(ZVFontManager::kAnsiCharSet);
    if (charSet != ZVFontManager::kAnsiCharSet && charSet != ZVFontManager::kDefaultCharSet) return common;
    QFont font = common;
    // Only the family is replaced, so size and weight stay those of the interface font.
    font.setFamilies({QString::fromStdString(ZVFontManager::m_FontList[listIndex])});
    return font;
}

// The number of a colour: the owner's text colour, grey when disabled, else white on dark swatches.
QColor ColorNumberColour(const QColor& colour, bool disabled, const QWidget* owner) {
    // The owner's colour comes first, even for a disabled sample, and ignores the swatch. Without
    // an owner, blue plays no part in the choice: (0, 0, 255) gets a white number, while (129, 0,
    // 0) gets a black one because its red is over 128.
    if (owner) return owner->palette().color(owner->foregroundRole());
    if (disabled) return ZVDrawItemPens::Get().disabled;
    return colour.red() <= 128 && colour.green() <= 128 ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

const ZVDrawItemPens& ZVDrawItemPens::Get() {
    // An invalid disabled colour is the mark of pens not sampled yet; highlight could not serve,
    // since it starts out valid.
    ZVDrawItemPens& pens = Pens();
    // Samples drawn before start-up made the pens (tools, tests) take the palette of the moment.
    if (!pens.disabled.isValid()) SamplePens(pens);
    return pens;
}

// Samples the palette again on each call. After a palette change the pens keep their old colours
// until this runs, whereas backgrounds follow at once.
void CreateDrawItemPens() {
    SamplePens(Pens());
}

int ArrowheadTypeAt(int position) {
    // Each type 0 to 8 must occur exactly once here, or the way back through ArrowheadPositionOf
    // would miss a type or find the wrong position.
    static constexpr int kTypes[9] = {0, 1, 6, 2, 4, 3, 7, 8, 5};
    return position >= 0 && position < 9 ? kTypes[position] : -1;
}

// Searches the forward table instead of keeping a second one, so the two cannot disagree: type 6
// is found at position 2. A type outside 0 to 8 matches nothing and gives -1.
int ArrowheadPositionOf(int type) {
    for (int position = 0; position < 9; ++position)
        if (ArrowheadTypeAt(position) == type) return position;
    return -1;
}

void DrawArrowheadItem(QPainter& painter, const QRect& cell, int type, bool disabled, bool focus) {
    SampleScope scope(painter);
    if (type < 0 || type > 8) return DrawNoItem(painter, cell, WindowColour(), focus);
    painter.fillRect(cell, WindowColour());
    const Cell c(cell);
    // In a 40 by 16 cell at the origin h = 8, so x0 = 8, b = 6, xb = 14 and x3 = 26, with top = 2
    // and bottom = 14. The shapes thus reach b pixels above and below the middle line at 8. All
    // sizes follow the cell's height; its width only decides where the leader ends.
    const int x0 = c.L + c.h, b = c.h - 2, xb = x0 + b, x3 = x0 + 3 * b;
    const int top = c.T + 2, bottom = c.T + c.h + b;
    const QColor normal = NormalOf(disabled);

    painter.setPen(ThinPen(HighlightOf(disabled)));
    Line(painter, x0, top, x0, bottom);

    painter.setPen(ThinPen(normal));
    // Both corners are inclusive: in the same cell the box runs from 2 to 14 in both directions,
    // centred on the red line at x0 = 8.
    const QRect circleBox(QPoint(c.L + 2, top), QPoint(xb, bottom));
    // The leader starts at the red line unless the shape is to stay empty inside: types 6, 7 and 8
    // move the start to their far edge. That is the only difference between types 0 and 6, and
    // between 4 and 7.
    int leaderFrom = x0;
    switch (type) {
        case 0:
        case 6:  // open triangle, tip at x0
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(QPolygon({QPoint(x0, c.mid), QPoint(x3, top), QPoint(x3, bottom)}));
            if (type == 6) leaderFrom = x3;
            break;
        case 1:  // filled triangle, tip at x0
            painter.setBrush(normal);
            painter.drawPolygon(QPolygon({QPoint(x0, c.mid), QPoint(x3, top), QPoint(x3, bottom)}));
            break;
        case 2:  // oblique stroke
            Line(painter, c.L + 2, bottom, xb, top);
            break;
        case 3:  // filled disc
            painter.setBrush(normal);
            painter.drawEllipse(circleBox);
            break;
        case 4:
        case 7:  // hollow circle
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circleBox);
            if (type == 7) leaderFrom = xb;
            break;
        case 5:  // filled triangle, base at x0
            painter.setBrush(normal);
            painter.drawPolygon(QPolygon({QPoint(xb, c.mid), QPoint(x0, top), QPoint(x0, bottom)}));
            break;
        case 8:  // open triangle, base at x0
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(QPolygon({QPoint(xb, c.mid), QPoint(x0, top), QPoint(x0, bottom)}));
            leaderFrom = xb;
            break;
    }
    painter.setBrush(Qt::NoBrush);
    Line(painter, leaderFrom, c.mid, c.R - 3, c.mid);  // up to R - 2, not including it
    if (focus) DrawFocus(painter, cell);
}

void DrawLeaderItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus) {
    SampleScope scope(painter);
    if (index < 0 || index > 7) return DrawNoItem(painter, cell, WindowColour(), focus);
    painter.fillRect(cell, WindowColour());
    const Cell c(cell);
    const int xc = c.L + (c.R - c.L) / 2;
    // For a 40 by 16 cell at the origin: y = 7, left = 3, right = 36 and tick = 5, so the end
    // ticks run from 2 to 12.
    int y = c.T + c.h - 1;
    const int left = c.L + 3, right = c.R - 4, tick = c.h - 3;

    painter.setPen(ThinPen(NormalOf(disabled)));
    Line(painter, left, y - tick, left, y + tick);
    Line(painter, right, y - tick, right, y + tick);
    const bool above = index >= 4;
    if (above) {
        // Moves the dimension line down to make room for the text above it. The ticks are already
        // drawn around the old y and must not move along.
        y += 2;
        TextBox(painter, xc, y - 6, y - 1);
    } else {
        TextBox(painter, xc, y - 3, y + 3);
    }

    painter.setPen(ThinPen(HighlightOf(disabled)));
    // The index holds two choices: the remainder by 4 picks the heads (0 both, 1 left, 2 right, 3
    // none), and 4 or more puts the text above the line. Index 6, for example, has only the right
    // head and its text above.
    const bool leftHead = index % 4 < 2, rightHead = index % 2 == 0;
    if (leftHead) SmallArrow(painter, left + 1, y, -1);
    if (rightHead) SmallArrow(painter, right - 1, y, 1);

    painter.setPen(ThickPen(HighlightOf(disabled)));
    // Text above leaves the line unbroken, with or without heads. Text in the line splits it 3
    // pixels either side of the centre, and a half without a head is left out.
    if (above) {
        Line(painter, left + 1, y, right, y);
    } else {
        if (leftHead) Line(painter, left + 1, y, xc - 3, y);
        if (rightHead) Line(painter, xc + 3, y, right, y);
    }
    if (focus) DrawFocus(painter, cell);
}

void DrawWitnessItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus) {
    SampleScope scope(painter);
    if (index < 0 || index > 3) return DrawNoItem(painter, cell, WindowColour(), focus);
    painter.fillRect(cell, WindowColour());
    const Cell c(cell);
    const int xc = c.L + (c.R - c.L) / 2;
    const int y = c.mid;
    const int left = c.L + 4, right = c.R - 5;

    painter.setPen(ThinPen(NormalOf(disabled)));
    Line(painter, left + 1, y, xc - 3, y);
    Line(painter, xc + 3, y, right - 1, y);
    SmallArrow(painter, left + 1, y, -1);
    SmallArrow(painter, right - 1, y, 1);
    TextBox(painter, xc, y - 3, y + 3);

    painter.setPen(ThickPen(HighlightOf(disabled)));
    // Index 0 shows both witness lines, 1 the left, 2 the right and 3 neither. They come after the
    // arrows, so the thick strokes lie over the arrow tips.
    if (index < 2) Line(painter, left, c.T + 2, left, c.B - 2);
    if (index % 2 == 0) Line(painter, right, c.T + 2, right, c.B - 2);
    if (focus) DrawFocus(painter, cell);
}

void DrawStyleItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus,
                   bool buttonFace, const QWidget* owner) {
    SampleScope scope(painter);
    const QColor background = buttonFace ? ButtonFaceColour() : WindowColour();
    if (index < 0 || index > 3) return DrawNoItem(painter, cell, background, focus);
    painter.fillRect(cell, background);
    const Cell c(cell);

    // The dash patterns of the system's one-pixel pens: dot, dash-dot and dash-dot-dot.
    QPen pen(HighlightOf(disabled), 1);
    pen.setCapStyle(Qt::FlatCap);
    // Dash lengths are in units of the pen width, which is 1 here, so they are pixels. Index 0
    // sets no pattern and stays solid.
    if (index == 1) pen.setDashPattern({3, 3});
    if (index == 2) pen.setDashPattern({9, 6, 3, 6});
    if (index == 3) pen.setDashPattern({9, 3, 3, 3, 3, 3});
    painter.setPen(pen);
    // A flat-capped one-pixel line covers [x1, x2): end one past the last pixel.
    painter.drawLine(QPointF(c.L + index + 1, c.mid + 0.5), QPointF(c.R - index - 1, c.mid + 0.5));

    CentredText(painter, cell, kNumbers[index],
                disabled ? ZVDrawItemPens::Get().disabled : ButtonTextColour(), TextFont(owner));
    if (focus) DrawFocus(painter, cell);
}

void DrawWidthItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus,
                   bool buttonFace, const QWidget* owner) {
    SampleScope scope(painter);
    const QColor background = buttonFace ? ButtonFaceColour() : WindowColour();
    if (index < 0 || index > 7) return DrawNoItem(painter, cell, background, focus);
    painter.fillRect(cell, background);
    const Cell c(cell);
    const int width = 2 * index + 1;
    const QColor colour = disabled ? ZVDrawItemPens::Get().disabled : ButtonTextColour();

    // The line as a band of `width` rows centred on the middle row.
    const int x1 = c.L + index + 4, x2 = c.R - index - 5;
    if (x2 >= x1) painter.fillRect(QRect(QPoint(x1, c.mid - index), QPoint(x2, c.mid + index)), colour);

    const QFont font = TextFont(owner);
    const QFontMetrics metrics(font);
    // Measured on the widest label, so the gap cleared in the band is the same for each width.
    const QSize text(metrics.horizontalAdvance(QStringLiteral("15")) + 4, metrics.height());
    const QRect box(QPoint(c.L + ((c.R - c.L) - text.width()) / 2, c.T + ((c.B - c.T) - text.height()) / 2),
                    text);
    // The band has the number's own colour, so without this cleared box the number would vanish in
    // it.
    painter.fillRect(box, background);
    CentredText(painter, box, kNumbers[width - 1], colour, font);
    if (focus) DrawFocus(painter, cell);
}

void DrawPenItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus,
                 const QWidget* owner) {
    SampleScope scope(painter);
    if (index < 0 || index > 7) return DrawNoItem(painter, cell, WindowColour(), focus);
    painter.fillRect(cell, WindowColour());
    CentredText(painter, cell, kNumbers[index],
                disabled ? ZVDrawItemPens::Get().disabled : ButtonTextColour(), TextFont(owner));
    if (focus) DrawFocus(painter, cell);
}

// Resolves the index through the same two helpers as DrawFontItem, so a caller measuring text with
// this font gets the face that is painted.
QFont DrawFontItemFont(int index, bool strokeFonts) {
    const int listIndex = FontListIndex(index, strokeFonts);
    return listIndex < 0 ? ZVInterfaceFonts::fontCommon() : FontItemFont(listIndex);
}

void DrawFontItem(QPainter& painter, const QRect& cell, int index, bool disabled, bool focus,
                  const QString& prefix, bool strokeFonts) {
    SampleScope scope(painter);
    painter.fillRect(cell, WindowColour());
    const int listIndex = FontListIndex(index, strokeFonts);
    if (listIndex < 0) return;
    painter.setFont(FontItemFont(listIndex));
    painter.setPen(NormalOf(disabled));
    // Two pixels of indent keep the text off the cell's left edge.
    painter.drawText(cell.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     prefix + QString::fromStdString(ZVFontManager::m_FontList[listIndex]));
    if (focus) DrawFocus(painter, cell);
}

void DrawColorItem(QPainter& painter, const QRect& cell, QColor colour, int index, bool disabled,
                   const QWidget* owner) {
    if (index < 0) return;
    SampleScope scope(painter);
    // Numbers shown to the user start at 1, so index 0 is drawn as "1".
    CentredText(painter, cell, QString::number(index + 1), ColorNumberColour(colour, disabled, owner),
                TextFont(owner));
}

void DrawColorCell(QPainter& painter, const QRect& cell, bool selected, bool disabled, QColor colour,
                   int index) {
    {
        SampleScope scope(painter);
        const QPalette palette = SystemPalette();
        painter.fillRect(cell, palette.color(QPalette::Button));
        // The last column and row are taken off because drawRect and the polylines below paint on
        // their far edges too.
        QRect frame = cell.adjusted(0, 0, -1, -1);
        if (selected) {
            painter.setPen(ThinPen(Qt::black));
            // Each turn draws one ring and steps inwards by a pixel; three rings fill exactly the
            // border left around the swatch.
            for (int i = 0; i < 3; ++i, frame.adjust(1, 1, -1, -1)) painter.drawRect(frame);
        } else {
            // Two nested raised frames: light above and left, shadow below and right.
            const QColor outer[2] = {palette.color(QPalette::Light), palette.color(QPalette::Shadow)};
            const QColor inner[2] = {palette.color(QPalette::Midlight), palette.color(QPalette::Dark)};
            // The shadow pair is drawn second and so owns the two corners it shares with the light
            // pair. These frames take two pixels, which leaves one pixel of button face around the
            // swatch.
            for (const QColor* pair : {outer, inner}) {
                painter.setPen(ThinPen(pair[0]));
                painter.drawPolyline(QPolygon({frame.bottomLeft(), frame.topLeft(), frame.topRight()}));
                painter.setPen(ThinPen(pair[1]));
                painter.drawPolyline(QPolygon({frame.topRight(), frame.bottomRight(), frame.bottomLeft()}));
                frame.adjust(1, 1, -1, -1);
            }
        }
        const QRect swatch = cell.adjusted(3, 3, -3, -3);
        // A disabled cell hides its colour altogether; the number drawn afterwards is then grey on
        // the button face.
        painter.fillRect(swatch, disabled ? palette.color(QPalette::Button) : colour);
    }
    // The painter has its state back here, and DrawColorItem opens a scope of its own. A negative
    // index leaves the swatch without a number.
    DrawColorItem(painter, cell.adjusted(3, 3, -3, -3), colour, index, disabled, nullptr);
}

QRect DrawComboArrow(QPainter& painter, const QRect& cell) {
    QStyle* style = qApp ? QApplication::style() : nullptr;
    // The arrow is as wide as the style's scroll bar, or 16 pixels without an application, but no
    // wider than the cell.
    const int extent = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const int width = std::min(extent, cell.width());
    const QRect arrow(cell.right() - width + 1, cell.top(), width, cell.height());
    SampleScope scope(painter);
    const QPalette palette = SystemPalette();
    painter.fillRect(arrow, palette.color(QPalette::Button));
    if (style) {
        QStyleOption option;
        option.rect = arrow;
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        style->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter);
    }
    QRect rest = cell;
    // Leaves one free column before the arrow: in a cell of columns 0 to 99 with a 16-pixel arrow
    // at 84, the rest ends at 82. When the arrow takes the whole cell, the rest has a negative
    // width, which QRect reports as empty.
    rest.setRight(arrow.left() - 2);
    return rest;
}

QPixmap DrawSamplePicture(QSize size, int index, bool width, const QWidget* owner)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect cell(QPoint(0, 0), size);
    // Drawn enabled and without a focus frame, on the button face.
    if (width)
        DrawWidthItem(painter, cell, index, false, false, true, owner);
    else
        DrawStyleItem(painter, cell, index, false, false, true, owner);
    return picture;
}
