#include "dialog/controls/ZVImageLists.h"

#include <QPainter>
#include <QPainterPath>

namespace {

ZVImageLists::List& Levels() {
    static ZVImageLists::List list;
    return list;
}
ZVImageLists::List& Marks() {
    static ZVImageLists::List list;
    return list;
}

// A picture of the list's size drawn by `draw`, on a transparent ground.
template <class Draw>
QPixmap Picture(Draw draw) {
    QPixmap picture(ZVImageLists::kImageSize, ZVImageLists::kImageSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return picture;
}

// A sheet (a level): filled when selectable, outlined when only displayed, faint when hidden.
QPixmap Sheet(int state) {
    return Picture([state](QPainter& p) {
        const QColor ink(40, 70, 120);
        const QRectF sheet(2.5, 3.5, 11, 9);
        p.setPen(
            QPen(state == 2 ? QColor(170, 170, 170) : ink, 1.0, state == 2 ? Qt::DotLine : Qt::SolidLine));
        p.setBrush(state == 0 ? QColor(120, 170, 230) : Qt::transparent);
        p.drawRect(sheet);
    });
}

// The active mark: a small tick in the lower left corner.
QPixmap Tick() {
    return Picture([](QPainter& p) {
        p.setPen(QPen(QColor(20, 140, 40), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{1.5, 11.5}, {4.0, 14.0}, {8.5, 8.5}}));
    });
}

// Node marks of the part tree: a design file, a part, a closed part, a layout.
QPixmap Node(int kind) {
    return Picture([kind](QPainter& p) {
        const QColor ink(60, 60, 60);
        p.setPen(QPen(ink, 1.0));
        switch (kind) {
            case 0: {  // design file: a folded page
                QPainterPath page;
                page.moveTo(3.5, 1.5);
                page.lineTo(10.5, 1.5);
                page.lineTo(13.5, 4.5);
                page.lineTo(13.5, 14.5);
                page.lineTo(3.5, 14.5);
                page.closeSubpath();
                p.fillPath(page, QColor(250, 250, 235));
                p.drawPath(page);
                break;
            }
            case 1:  // open part: a solid block
            case 2:  // closed part: the block in outline
                p.setBrush(kind == 1 ? QColor(200, 150, 80) : Qt::transparent);
                p.drawPolygon(
                    QPolygonF({{2.5, 6.5}, {6.5, 2.5}, {13.5, 2.5}, {13.5, 9.5}, {9.5, 13.5}, {2.5, 13.5}}));
                break;
            default:  // layout: a sheet with a frame
                p.setBrush(QColor(255, 255, 255));
                p.drawRect(QRectF(1.5, 3.5, 13, 10));
                p.drawRect(QRectF(3.5, 5.5, 9, 6));
                break;
        }
    });
}

// The part tree's active mark: a small arrow in the lower left corner.
QPixmap Arrow() {
    return Picture([](QPainter& p) {
        p.setBrush(QColor(255, 255, 255));
        p.setPen(QPen(QColor(0, 0, 0), 1.0));
        p.drawRect(QRectF(0.5, 8.5, 7, 7));
        p.drawLine(QPointF(2.5, 13.5), QPointF(5.5, 10.5));
        p.drawPolyline(QPolygonF({{3.5, 10.5}, {5.5, 10.5}, {5.5, 12.5}}));
    });
}

}  // namespace

void ZVImageLists::Create() {
    Levels() = {{Sheet(0), Sheet(1), Sheet(2), Tick()}, 3};
    Marks() = {{Node(0), Node(1), Node(2), Node(3), Arrow()}, 4};
}

void ZVImageLists::Release() {
    Levels() = {};
    Marks() = {};
}

const ZVImageLists::List& ZVImageLists::LevelStates() {
    return Levels();
}

const ZVImageLists::List& ZVImageLists::NodeMarks() {
    return Marks();
}

QPixmap ZVImageLists::WithOverlay(const List& list, int image) {
    if (image < 0 || std::size_t(image) >= list.images.size()) return {};
    QPixmap picture = list.images[std::size_t(image)];
    if (list.overlay1 >= 0 && std::size_t(list.overlay1) < list.images.size()) {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, list.images[std::size_t(list.overlay1)]);
    }
    return picture;
}
