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
ZVImageLists::List& RefStates() {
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

// A part reference: the part's block with a link arrow. 0 shown (filled), 1 hidden (its box
// only, dashed), 2 suppressed (faint, struck through), 3 gone (a red cross).
QPixmap Reference(int state) {
    return Picture([state](QPainter& p) {
        const QPolygonF block({{2.5, 6.5}, {6.5, 2.5}, {13.5, 2.5}, {13.5, 9.5}, {9.5, 13.5}, {2.5, 13.5}});
        switch (state) {
            case 0:
                p.setPen(QPen(QColor(60, 60, 60), 1.0));
                p.setBrush(QColor(110, 160, 210));
                p.drawPolygon(block);
                break;
            case 1:
                p.setPen(QPen(QColor(60, 60, 60), 1.0, Qt::DashLine));
                p.setBrush(Qt::transparent);
                p.drawPolygon(block);
                break;
            case 2:
                p.setPen(QPen(QColor(170, 170, 170), 1.0));
                p.setBrush(QColor(225, 225, 225));
                p.drawPolygon(block);
                p.setPen(QPen(QColor(150, 40, 40), 1.5));
                p.drawLine(QPointF(2.0, 14.0), QPointF(14.0, 2.0));
                return;
            default:
                p.setPen(QPen(QColor(200, 30, 30), 2.0, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
                p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
                return;
        }
        // The link: a small curved arrow in the lower left corner.
        p.setPen(QPen(state == 0 ? QColor(255, 255, 255) : QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(4.5, 11.5), QPointF(8.5, 7.5));
        p.drawPolyline(QPolygonF({{6.0, 7.5}, {8.5, 7.5}, {8.5, 10.0}}));
    });
}

// The in-context mark: a pencil over the lower right corner.
QPixmap Pencil() {
    return Picture([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.0));
        p.setBrush(QColor(250, 200, 60));
        p.drawPolygon(QPolygonF({{8.0, 15.0}, {9.0, 12.0}, {14.0, 7.0}, {16.0, 9.0}, {11.0, 14.0}}));
    });
}

}  // namespace

void ZVImageLists::Create() {
    Levels() = {{Sheet(0), Sheet(1), Sheet(2), Tick()}, 3};
    Marks() = {{Node(0), Node(1), Node(2), Node(3), Arrow()}, 4};
    RefStates() = {{Reference(0), Reference(1), Reference(2), Reference(3), Pencil(), Node(1)}, 4};
}

void ZVImageLists::Release() {
    Levels() = {};
    Marks() = {};
    RefStates() = {};
}

const ZVImageLists::List& ZVImageLists::LevelStates() {
    return Levels();
}

const ZVImageLists::List& ZVImageLists::NodeMarks() {
    return Marks();
}

const ZVImageLists::List& ZVImageLists::PartRefStates() {
    return RefStates();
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
