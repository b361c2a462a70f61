/*
 * Draws an arrowhead or turns it into separate entities, from one table of shapes. ShapeOf gives
 * the points for a style and size in the arrow's own frame, and ToOwner turns and moves them to
 * the stored point and angle. AddToHDB inserts the result into the open graphics segment, while
 * BurstTo creates entities owned by a store. Style and size are not stored, so callers must pass
 * the same pair to drawing, bursting and the leader positions for these to agree. Reading an old
 * stream also fills static values shared by all arrowheads.
 */
#include "entities/text/ZVArrowhead.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityAttrib.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <cmath>
#include <memory>
#include <vector>

unsigned char ZVArrowhead::s_ucLastColor = 0;
unsigned char ZVArrowhead::s_ucLastPen = 1;
unsigned char ZVArrowhead::s_ucLastStyle = 1;
bool ZVArrowhead::s_bLastDisplayed = false;

namespace {

// The arrow's shapes in its own frame (tip at the origin, pointing along +X), s the size.
struct Shape {
    // The kind decides how the points are read: as a path, as the two ends of a line, or as points
    // on a circle.
    enum Kind { None, Outline, Filled, Tick, Dot, Ring, BackOutline } kind = None;
    std::vector<ZVCoord> points;
};

// At size 3 the triangle's back edge runs from y = -0.495 to 0.495.
constexpr double kHalfWidth = 0.165;     // of the plain triangles, per size
// The tick runs this far each way from the tip in both x and y, so its whole length is half the
// size.
constexpr double kTick = 0.176777;       // half the oblique tick, per size in x and y
// This is 1 / sqrt(3): a base of 2 * 0.57735 and a height of 1, per size, give a triangle with
// three equal sides.
constexpr double kBaseHalf = 0.57735;    // of the triangles with their base across the tip

Shape ShapeOf(unsigned char style, double s) {
    Shape shape;
    switch (style) {
        case 0:
        case 6:
            shape.kind = Shape::Outline;
            // The first point is repeated at the end because this list is drawn as an open
            // polyline; the filled styles leave it out, as a polygon closes itself.
            shape.points = {{0, 0, 0}, {-s, -kHalfWidth * s, 0}, {-s, kHalfWidth * s, 0}, {0, 0, 0}};
            break;
        case 1:
            shape.kind = Shape::Filled;
            shape.points = {{0, 0, 0}, {-s, -kHalfWidth * s, 0}, {-s, kHalfWidth * s, 0}};
            break;
        case 2:
            shape.kind = Shape::Tick;
            shape.points = {{-kTick * s, -kTick * s, 0}, {kTick * s, kTick * s, 0}};
            break;
        case 3:
            shape.kind = Shape::Dot;
            // Three points at radius s / 2 around the arrow's point fix the circle.
            shape.points = {{s / 2, 0, 0}, {0, s / 2, 0}, {-s / 2, 0, 0}};
            break;
        case 4:
        case 7:
            shape.kind = Shape::Ring;
            shape.points = {{s / 2, 0, 0}, {0, s / 2, 0}, {-s / 2, 0, 0}, {0, -s / 2, 0}};
            break;
        case 5:
            shape.kind = Shape::Filled;
            shape.points = {{0, -kBaseHalf * s, 0}, {-s, 0, 0}, {0, kBaseHalf * s, 0}};
            break;
        case 8:
            shape.kind = Shape::BackOutline;
            shape.points = {{0, -kBaseHalf * s, 0}, {-s, 0, 0}, {0, kBaseHalf * s, 0}, {0, -kBaseHalf * s, 0}};
            break;
        // An unknown style keeps kind None and no points, and the callers return on that before
        // using any point.
        default:
            break;
    }
    return shape;
}

// From the arrow's frame to its owner's coordinates.
ZVCoord ToOwner(const ZVCoord& local, const ZVCoord& point, double angle) {
    // A turn about Z followed by a shift; z is only shifted. With the point at (10, 5) and an
    // angle of pi/2, the local point (-2, 0) lands on (10, 3).
    const double c = std::cos(angle), s = std::sin(angle);
    return ZVCoord(point.x() + local.x() * c - local.y() * s, point.y() + local.x() * s + local.y() * c,
                   point.z() + local.z());
}

ZVGPoint G(const ZVCoord& p) { return ZVGPoint::FromDoubles(p.x(), p.y(), p.z()); }

}  // namespace

void ZVArrowhead::SetAngle(double angle) { angle_ = ZVMath::Normalize(angle); }

void ZVArrowhead::SetValues(const ZVCoord& point, double angle) {
    point_ = point;
    angle_ = ZVMath::Normalize(angle);
}

int ZVArrowhead::AddToHDB(unsigned char style, double size) const {
    Shape shape = ShapeOf(style, size);
    // Leaving here keeps the open segment untouched, without even the rendering option set below.
    if (shape.kind == Shape::None) return 0;
    for (ZVCoord& p : shape.points) p = ToOwner(p, point_, angle_);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Filled arrows stay filled in hidden-line views.
    db.SetRenderingOptions("hlr options = render faces");
    std::vector<ZVGPoint> pts;
    for (const ZVCoord& p : shape.points) pts.push_back(G(p));
    switch (shape.kind) {
        case Shape::Outline:
        case Shape::BackOutline:
            db.InsertPolyline(pts);
            break;
        case Shape::Filled:
            db.InsertPolygon(pts);
            break;
        case Shape::Tick:
            db.InsertLine(pts[0], pts[1]);
            break;
        case Shape::Dot:
            db.InsertCircle(pts[0], pts[1], pts[2]);
            break;
        case Shape::Ring:
            // The ring is made of two half circles that share their ends, the first through pts[1]
            // and the second through pts[3].
            db.InsertCircularArc(pts[0], pts[1], pts[2]);
            db.InsertCircularArc(pts[2], pts[3], pts[0]);
            break;
        case Shape::None:
            break;
    }
    return 0;
}

void ZVArrowhead::BurstTo(unsigned char style, double size, const ZVEntityAttrib& attributes, const ZVMatrix& m,
                          ZVStore& store, ZVAtomSet<ZVEntity>& set) const {
    Shape shape = ShapeOf(style, size);
    // The store takes ownership of each new entity, and the set receives just the pointer to it.
    auto add = [&](std::unique_ptr<ZVEntity> e) { set.insert(static_cast<ZVEntity*>(store.adopt(std::move(e)))); };
    switch (shape.kind) {
        case Shape::None:
            return;
        case Shape::Tick:
            add(std::make_unique<ZVLine>(nullptr, attributes, m, ToOwner(shape.points[0], point_, angle_),
                                         ToOwner(shape.points[1], point_, angle_)));
            return;
        case Shape::Ring:
            // A circle looks the same however it is turned, so the stored point serves directly as
            // the centre and the angle is not needed.
            add(std::make_unique<ZVArc>(nullptr, attributes, m, point_, size / 2, 0.0, 0.0));
            return;
        case Shape::Dot: {
            std::vector<ZVCoord> ring;
            // The disc is approximated by 18 corners 20 degrees apart. The last lies at 340
            // degrees, so the first is not repeated in the closed polyline.
            for (int i = 0; i < 18; ++i) {
                const double a = i * ZVMath::PI / 9;
                ring.push_back(ToOwner(ZVCoord(size / 2 * std::cos(a), size / 2 * std::sin(a), 0), point_, angle_));
            }
            add(std::make_unique<ZVPolyline>(nullptr, attributes, m, ring, true, true));
            return;
        }
        case Shape::Outline:
        case Shape::BackOutline:
        case Shape::Filled: {
            std::vector<ZVCoord> pts;
            // The outlines repeat their first point for drawing; the burst polyline is closed instead.
            const std::size_t n = shape.kind == Shape::Filled ? shape.points.size() : shape.points.size() - 1;
            // Each of the triangle styles ends up with three corners here: an outline drops the
            // last of its four points, and a filled one uses its three.
            for (std::size_t i = 0; i < n; ++i) pts.push_back(ToOwner(shape.points[i], point_, angle_));
            add(std::make_unique<ZVPolyline>(nullptr, attributes, m, pts, true, shape.kind == Shape::Filled));
            return;
        }
    }
}

// With size 3, angle 0 and the point at (10, 0), styles 6 and 8 give (7, 0) and style 7 gives
// (8.5, 0); the others give the point itself.
void ZVArrowhead::GetLeaderPos(unsigned char style, double size, ZVCoord& out) const {
    if (style == 6 || style == 8) out = ToOwner(ZVCoord(-size, 0, 0), point_, angle_);
    else if (style == 7) out = ToOwner(ZVCoord(-size / 2, 0, 0), point_, angle_);
    else out = point_;
}

void ZVArrowhead::GetOppositeLeaderPos(unsigned char style, double size, ZVCoord& out) const {
    out = style == 7 ? ToOwner(ZVCoord(size / 2, 0, 0), point_, angle_) : point_;
}

void ZVArrowhead::XForm(const ZVMatrix& m) {
    m.Multiply(point_);
    // The angle is carried through the matrix as a unit direction, transformed as a vector so that
    // a translation in m does not affect it. The size belongs to the owner, so any scale in m must
    // be applied to it there.
    ZVCoord d(std::cos(angle_), std::sin(angle_), 0);
    m.VectorMultiply(d);
    angle_ = ZVMath::atan3(d.y(), d.x());
}

void ZVArrowhead::stream(g_stream& s, bool old) {
    // The old layout is understood for reading only; writing uses the current one even when old is
    // true.
    if (old && s.is_reading()) {
        unsigned char colour = 0, dropped = 0, pen = 0;
        bool colourInherited = false, ignored = false, penInherited = false;
        // The order must match the old layout exactly. The values read into dropped and ignored
        // are there to move the stream past fields that are no longer kept.
        s << colour << dropped << dropped << pen << colourInherited << ignored << ignored << penInherited;
        // An inherited colour or pen is passed on as 255, whatever byte was stored beside it.
        s_ucLastColor = colourInherited ? 255 : colour;
        s_ucLastPen = penInherited ? 255 : pen;
        s << point_;
        double unused = 0;
        // The statics hold the values of the last old arrowhead read, so the owner must copy them
        // before another one is read.
        s << s_bLastDisplayed << s_ucLastStyle << angle_ << unused;
        return;
    }
    // The same operator serves reading and writing, so this order defines the current layout in
    // both directions.
    s << point_ << angle_;
}

int ZVArrowhead::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("Arrowhead", item);
    // The inner call creates the "Point" row first, and the coordinates are then added beneath it.
    node->AddToTree(point_, node->InsertItem("Point", row));
    node->InsertItem("Angle", row, angle_);
    return 0;
}
