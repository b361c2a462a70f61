/*
 * Draws the view cursor and two tab icons with QPainter when they are asked for, and converts a
 * crosshair's pixels into a Qt cursor. The view cursor is kept after its first use, whereas icons
 * and crosshair cursors are made anew on each call.
 */
#include "ui/ZVPartViewImages.h"

#include "entities/document/ZVCrosshairCursor.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <optional>

namespace {

QPixmap ViewCursorPicture() {
    // 31 pixels: the middle pixel (15, 15) is the hot spot.
    constexpr int size = 31, mid = size / 2, gap = 3;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A white edge first, then the black cross over it, so the cursor shows on any colour.
    const auto cross = [&](const QColor& colour, int width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        // With mid 15 and gap 3 this arm runs from x = 0 to 12.5 and the next from 18.5 to 31,
        // leaving the middle open. The half pixel centres the line on row 15: width 1 fills that
        // row, width 3 fills rows 14 to 16.
        p.drawLine(QPointF(0, mid + 0.5), QPointF(mid - gap + 0.5, mid + 0.5));
        p.drawLine(QPointF(mid + gap + 0.5, mid + 0.5), QPointF(size, mid + 0.5));
        p.drawLine(QPointF(mid + 0.5, 0), QPointF(mid + 0.5, mid - gap + 0.5));
        p.drawLine(QPointF(mid + 0.5, mid + gap + 0.5), QPointF(mid + 0.5, size));
    };
    cross(Qt::white, 3);
    cross(Qt::black, 1);
    p.setPen(Qt::black);
    p.drawPoint(mid, mid);
    // The painter has to let go of the image before it is converted.
    p.end();
    return QPixmap::fromImage(image);
}

// Three sheets stacked: the levels of a part.
QPixmap LevelIcon() {
    QPixmap pixmap(ZVPartViewImages::kIconSize, ZVPartViewImages::kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fills[] = {QColor(70, 120, 190), QColor(110, 160, 220), QColor(170, 205, 240)};
    for (int i = 0; i < 3; ++i) {
        // The sheets are centred at y = 10.5, 7 and 3.5. The lowest is drawn first, so each later
        // one covers part of the one beneath.
        const qreal y = 10.5 - 3.5 * i;
        const QPolygonF sheet({{1.5, y}, {8, y - 3}, {14.5, y}, {8, y + 3}});
        p.setPen(QPen(QColor(30, 50, 90), 1));
        p.setBrush(fills[i]);
        p.drawPolygon(sheet);
    }
    return pixmap;
}

// A part with a second one linked to it: the references of a part.
QPixmap PartRefIcon() {
    QPixmap pixmap(ZVPartViewImages::kIconSize, ZVPartViewImages::kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(1.5, 1.5, 7, 7));
    p.setBrush(QColor(240, 200, 90));
    // Drawn second, this square covers the corner where the two overlap, from 7.5 to 8.5 both
    // ways.
    p.drawRect(QRectF(7.5, 7.5, 7, 7));
    p.setPen(QPen(QColor(40, 90, 160), 1.5));
    // The link leaves the first square's lower edge at y = 8.5, drops to 11 and turns right to the
    // second square's left edge at x = 7.5.
    p.drawLine(QPointF(5, 8.5), QPointF(5, 11));
    p.drawLine(QPointF(5, 11), QPointF(7.5, 11));
    return pixmap;
}

}  // namespace

const QCursor& ZVPartViewImages::ViewCursor() {
    // A local static is built on the first call, when the QGuiApplication that pixmaps need is
    // running. The hot spot 15, 15 must match mid in ViewCursorPicture.
    static const QCursor cursor(ViewCursorPicture(), 15, 15);
    return cursor;
}

QIcon ZVPartViewImages::TabIcon(unsigned id) {
    if (id == kLevelTabIcon) return QIcon(LevelIcon());
    if (id == kPartRefTabIcon) return QIcon(PartRefIcon());
    // An unknown id gives a null icon.
    return QIcon();
}

QCursor ZVPartViewImages::FromCrosshair(const ZVCrosshairCursor& cross) {
    QImage image(cross.size, cross.size, QImage::Format_ARGB32);
    // setPixel stores the value unchanged in a 32-bit image, so Pixel has to deliver alpha, red,
    // green and blue in QRgb order.
    for (int y = 0; y < cross.size; ++y)
        for (int x = 0; x < cross.size; ++x) image.setPixel(x, y, cross.Pixel(x, y));
    return QCursor(QPixmap::fromImage(image), cross.hotX, cross.hotY);
}
