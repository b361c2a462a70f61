/*
 * Produces a command's picture by trying three sources in turn: a theme icon, a vector drawing,
 * then a lettered tile, with Draw returning the first that succeeds. The vector drawings sit in
 * one switch that paints and also reports whether it knew the id, so drawing and the question "is
 * there a symbol" share one list. Ids outside that switch are passed on to ZVCreateSymbols. The
 * functions keep no state between calls, but they use QPixmap, so the GUI application object must
 * exist first.
 */
#include "ui/bars/ZVButtonImage.h"

#include "ui/bars/ZVCreateSymbols.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

// Mnemonic marks go first so they can't become a letter: "&Save as" gives "SA", "Part" gives "Pa".
// Two initials are upper-cased, while a single word keeps its case. Skipping empty parts makes
// front() valid on each word; a blank label gives an empty string, which Tile replaces with
// digits.
QString ZVButtonImage::Initials(const QString& label) {
    QString plain = label;
    plain.remove(QLatin1Char('&'));
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2) return QString(words[0].front().toUpper()) + words[1].front().toUpper();
    if (words.size() == 1) return words[0].left(2);
    return {};
}

namespace {

// The theme's name for the commands the desktop has icons for.
const char* ThemeName(unsigned id) {
    // Each id listed here also has a case in DrawSymbol, which HasSymbol and the fallback in Draw
    // rely on. Keep the two in step when adding one.
    switch (id) {
        case 57600:
            return "document-new";
        case 57601:
            return "document-open";
        case 57603:
            return "document-save";
        case 57607:
            return "document-print";
        case 57643:
            return "edit-undo";
        case 57644:
            return "edit-redo";
        default:
            return nullptr;
    }
}

// Our own symbols, drawn on a 16-unit square in the desktop's text colour: false for a command
// without one.
bool DrawSymbol(unsigned id, QPainter& p) {
    const QColor ink(48, 56, 68), accent(40, 110, 190);
    // Pen and brush are set before the switch so that each case, and ZVCreateSymbols::Draw, starts
    // from the same outline without fill. They are not restored afterwards, so callers pass a
    // fresh painter. Many coordinates end in .5 because that is the middle of a pixel at size 16.
    QPen pen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (id) {
        case 57600:  // new: a page with its corner turned down
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygonF({{3.5, 1.5}, {9.5, 1.5}, {12.5, 4.5}, {12.5, 14.5}, {3.5, 14.5}}));
            p.drawPolyline(QPolygonF({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}));
            return true;
        case 57601:  // open: a folder
            p.setBrush(QColor(236, 200, 110));
            p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
            p.drawLine(QPointF(1.5, 7), QPointF(14.5, 7));
            return true;
        case 57603:  // save: a disk
            p.setBrush(accent);
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 1.5, 8, 5));
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
            return true;
        case 57607:  // print: a printer with its sheet
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(190, 196, 204));
            p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
            // Painted after the body so that the sheet, from y 10.5 to 14.5, covers the body's
            // lower edge at 12.5.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            return true;
        case 57643:    // undo: an arrow turning back to the left
        case 57644: {  // redo: the same, to the right
            if (id == 57644) {
                // Together these map x to 16 - x, so the arrow's tip at 1.5 lands at 14.5. The
                // translation must come first; the other order would put the drawing outside the
                // square.
                p.translate(16, 0);
                p.scale(-1, 1);
            }
            QPainterPath arc;
            arc.moveTo(4, 7);
            arc.cubicTo(8, 3, 15, 5, 13, 13);
            p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(arc);
            p.setBrush(accent);
            // The head comes last and hides the start of the arc at (4, 7).
            p.drawPolygon(QPolygonF({{1.5, 8.5}, {6.5, 3.5}, {7, 9}}));
            return true;
        }
        case 43548:  // accept: a tick
            p.setPen(QPen(QColor(40, 150, 60), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
            return true;
        case 43549:  // back up: an arrow to the left
            p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(3, 8), QPointF(13.5, 8));
            p.drawPolyline(QPolygonF({{7.5, 3.5}, {3, 8}, {7.5, 12.5}}));
            return true;
        case 43550:  // escape: a cross
            p.setPen(QPen(QColor(200, 50, 50), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
            return true;
        case 43730:  // the part tree: a file with two parts below it
            p.drawRect(QRectF(1.5, 1.5, 5, 4));
            // The branches at y 8.5 and 12.5 meet the middles of the two boxes drawn below.
            p.drawPolyline(QPolygonF({{4, 5.5}, {4, 12.5}, {8.5, 12.5}}));
            p.drawLine(QPointF(4, 8.5), QPointF(8.5, 8.5));
            p.setBrush(accent);
            p.drawRect(QRectF(8.5, 7, 6, 3));
            p.drawRect(QRectF(8.5, 11, 6, 3));
            return true;
        case 43728:  // the conversation bar: a prompt line with its field
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
            p.drawLine(QPointF(3.5, 6.5), QPointF(9, 6.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 8.5, 9, 2.5));
            return true;
        case 43729:  // the settings bar: two sliders
            p.drawLine(QPointF(2, 5), QPointF(14, 5));
            p.drawLine(QPointF(2, 11), QPointF(14, 11));
            p.setBrush(accent);
            p.drawEllipse(QPointF(5.5, 5), 2, 2);
            p.drawEllipse(QPointF(10.5, 11), 2, 2);
            return true;
        default:
            return ZVCreateSymbols::Draw(id, p);
    }
}

// Paints on a throwaway pixmap just to get the return value; the pixels are never read.
bool HasDrawnSymbol(unsigned id) {
    QPixmap scratch(16, 16);
    QPainter painter(&scratch);
    return DrawSymbol(id, painter);
}

}  // namespace

// The theme itself is not asked: an id with a theme name counts even if the icon is absent, since
// DrawSymbol can draw it.
bool ZVButtonImage::HasSymbol(unsigned id) {
    return ThemeName(id) != nullptr || HasDrawnSymbol(id);
}

QPixmap ZVButtonImage::Draw(unsigned id, const QString& label, int size) {
    if (const char* name = ThemeName(id)) {
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
        if (!themed.isNull()) {
            const QPixmap picture = themed.pixmap(size, size);
            // An icon that exists can still yield no pixmap, in which case the drawn symbol is
            // used.
            if (!picture.isNull()) return picture;
        }
    }
    QPixmap symbol(size, size);
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit square to the requested size: at 32 the factor is 2, so 14.5 becomes 29.
    painter.scale(size / 16.0, size / 16.0);
    if (DrawSymbol(id, painter)) return symbol;
    painter.end();
    return Tile(id, label, size);
}

QPixmap ZVButtonImage::Tile(unsigned id, const QString& label, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A hue per id, spread by the golden ratio so that neighbouring ids look different.
    const int hue = int((id * 0.618033988749895 - double(unsigned(id * 0.618033988749895))) * 359.0);
    // The hue is the fraction of id times the ratio, scaled to 0-358: id 1 gives 221, id 2 gives
    // 84. Saturation and value stay fixed, so the darker border and text contrast alike on every
    // tile.
    const QColor fill = QColor::fromHsv(hue, 110, 215);
    QPainterPath tile;
    // At 16 pixels the inset and the border are both 1 wide, so the half of the stroke outside the
    // path still fits in the pixmap.
    const double inset = size / 16.0;
    tile.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 5.0, size / 5.0);
    painter.fillPath(tile, fill);
    painter.setPen(QPen(fill.darker(170), std::max(1.0, size / 16.0)));
    painter.drawPath(tile);

    QString text = Initials(label);
    // Id 43728 shows "28", but 57605 shows just "5", which then gets the larger one-character
    // font.
    if (text.isEmpty()) text = QString::number(id % 100);
    QFont font = painter.font();
    // Integer sizes: two characters get 7 pixels at size 16 and 14 at 32; one character gets 10
    // and 20.
    font.setPixelSize(text.size() > 1 ? size * 7 / 16 : size * 10 / 16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(fill.darker(300));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return picture;
}
