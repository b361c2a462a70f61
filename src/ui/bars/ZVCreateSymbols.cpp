/*
 * Paints one small picture per creation command, picked by command id, in the coordinates of a
 * 16-unit square; the caller's painter must be scaled to match. The curve the command builds is
 * blue, helper geometry is dark ink, and positions are small filled squares. The curve pen is set
 * before the id is looked at, so a case that changes pen for helper lines has to set it again
 * before drawing more of the curve.
 */
#include "ui/bars/ZVCreateSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kInk(48, 56, 68), kCurve(40, 110, 190), kPick(200, 90, 40);

// A position the user gives.
void Pick(QPainter& p, QPointF at) {
    // Restoring brings back the curve pen and the empty brush for whatever the case draws next.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(kPick);
    p.drawRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3));
    p.restore();
}

// The empty brush keeps circles, rectangles and polygons as outlines, whatever fill the painter
// came with.
void CurvePen(QPainter& p) {
    p.setPen(QPen(kCurve, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

}  // namespace

bool ZVCreateSymbols::Draw(unsigned id, QPainter& p) {
    // An id without a picture draws nothing, yet its painter comes back with this pen and brush.
    CurvePen(p);
    switch (id) {
        case 40994:  // a line between two positions
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
            Pick(p, {3, 13});
            Pick(p, {13, 3});
            return true;
        case 40999:  // connected lines
            p.drawPolyline(QPolygonF({{2, 13}, {6, 4}, {10, 11}, {14, 3}}));
            Pick(p, {2, 13});
            Pick(p, {6, 4});
            Pick(p, {10, 11});
            Pick(p, {14, 3});
            return true;
        case 41006:  // horizontal and vertical lines through a position
            p.drawLine(QPointF(1, 9), QPointF(15, 9));
            p.drawLine(QPointF(7, 1), QPointF(7, 15));
            Pick(p, {7, 9});
            return true;
        case 41058:  // a point
            p.setPen(QPen(kCurve, 1.6));
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
            p.drawLine(QPointF(8, 4), QPointF(8, 12));
            return true;
        case 41046:  // a circle on two diameter ends
            p.drawEllipse(QPointF(8, 8), 6, 6);
            p.setPen(QPen(kInk, 1, Qt::DashLine));
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
            Pick(p, {2, 8});
            Pick(p, {14, 8});
            return true;
        case 41048:  // a circle through three positions
            p.drawEllipse(QPointF(8, 8), 6, 6);
            Pick(p, {2, 8});
            Pick(p, {8, 2});
            // On the circle at 45 degrees: 8 + 6 * 0.707 is about 12.2 both ways.
            Pick(p, {12.2, 12.2});
            return true;
        case 41036: {  // an arc of a radius between two positions
            QPainterPath arc;
            arc.moveTo(2, 12);
            // The box has its centre at (8, 12), so 180 degrees is the start (2, 12); the negative
            // sweep runs clockwise over the top (8, 3) to (14, 12).
            arc.arcTo(QRectF(2, 3, 12, 18), 180, -180);
            p.drawPath(arc);
            Pick(p, {2, 12});
            Pick(p, {14, 12});
            return true;
        }
        case 41044:  // a circle tangent to two lines
            p.setPen(QPen(kInk, 1.2));
            p.drawLine(QPointF(1, 14), QPointF(15, 14));
            p.drawLine(QPointF(1, 14), QPointF(11, 1));
            CurvePen(p);
            p.drawEllipse(QPointF(9, 9.5), 4.5, 4.5);
            return true;
        case 41218: {  // a fillet rounding a corner
            p.setPen(QPen(kInk, 1.2));
            p.drawLine(QPointF(2, 14), QPointF(2, 8));
            p.drawLine(QPointF(8, 2), QPointF(14, 2));
            CurvePen(p);
            QPainterPath arc;
            arc.moveTo(2, 8);
            // A quarter turn clockwise about (8, 8) with radius 6, from (2, 8) to (8, 2): exactly
            // the ends of the two lines.
            arc.arcTo(QRectF(2, 2, 12, 12), 180, -90);
            p.drawPath(arc);
            return true;
        }
        case 41090:  // a polyline
            p.drawPolyline(QPolygonF({{2, 12}, {5, 4}, {9, 9}, {14, 5}}));
            p.setPen(QPen(kInk, 1));
            p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
            return true;
        case 41004: {  // a regular polygon
            QPolygonF hexagon;
            for (int i = 0; i < 6; ++i) {
                const double a = i * 3.14159265358979 / 3;
                // Corners lie 60 degrees apart at radius 6, starting at (14, 8); drawPolygon
                // closes the last side.
                hexagon << QPointF(8 + 6 * std::cos(a), 8 + 6 * std::sin(a));
            }
            p.drawPolygon(hexagon);
            Pick(p, {8, 8});
            return true;
        }
        case 41074:  // a rectangle by two corners
            p.drawRect(QRectF(2.5, 4.5, 11, 8));
            Pick(p, {2.5, 12.5});
            Pick(p, {13.5, 4.5});
            return true;
        case 41108: {  // a NURBS curve through fit points
            QPainterPath curve;
            curve.moveTo(1.5, 12);
            curve.cubicTo(4, 1, 10, 16, 14.5, 4);
            p.drawPath(curve);
            Pick(p, {1.5, 12});
            // Close to the curve at t = 0.55; the control points (4, 1) and (10, 16) lie off it
            // and get no square.
            Pick(p, {8, 8.6});
            Pick(p, {14.5, 4});
            return true;
        }
        default:
            return false;
    }
}
