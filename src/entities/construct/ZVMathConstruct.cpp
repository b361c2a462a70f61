/*
 * Finds circles of a given radius touching two entities, circles touching three, and lines that
 * meet two entities at a tangent or a right angle. When the picks are model entities seen through
 * one drawing instance, the public methods call themselves in model space and carry the answer
 * onto the sheet. Otherwise they choose a working plane, either the one the entities span or the
 * view plane, and see the curves flattened onto its XY plane. Line and arc pairs have closed
 * forms; other cases run Newton iterations over the curve parameters, one combination of segments
 * after another. Segment numbers and parameters passed in are the starting picks and are
 * overwritten with the solution.
 */
#include "entities/construct/ZVMathConstruct.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntity.h"
#include "entities/curves/ZVSpline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Between unit vectors this allows an angle of about 2.1e-8 radians, the square root of the value.
// ArcArc also uses it as a plain absolute tolerance on lengths and on a cosine.
constexpr double kParallelTol = 4.440892098500626e-16;  // 2^-51, on a squared cross product
constexpr double kDenominatorFloor = 0.00001;

// A NaN fails both comparisons and so counts as outside.
bool Within(double v, double tol) { return -tol <= v && v <= tol; }

bool IsStraightKind(int kind) { return kind == ZVMask_Line || kind == ZVMask_Polyline || kind == ZVMask_Vector; }

ZVCoord Unit(ZVCoord v) {
    v.Normalize();
    return v;
}

// Opposite directions count as parallel too, because the cross product vanishes for both. Lengths
// do not matter, as both vectors are made unit first.
bool Parallel(const ZVCoord& a, const ZVCoord& b) { return Within(Unit(a).Cross(Unit(b)).MagnitudeSq(), kParallelTol); }

ZVCoord Flat(const ZVCoord& p) { return {p.x(), p.y(), 0.0}; }

// The solvers go on with the evaluated values after result 76 just as after 0; any other result
// ends the iteration.
bool EvalOk(int rc) { return rc == 0 || rc == 76; }

// ---- entities seen through a drawing instance

// The placement of the model on the sheet, when every entity is a model entity seen through one
// and the same drawing instance: the construction is then made in the model and its answer placed
// on the sheet, as the instance shows the entities there (a placement keeps circles, tangency and
// right angles). Nothing otherwise: each entity is taken where it is.
std::optional<ZVMatrix> SheetPlacement(std::initializer_list<std::pair<const ZVEntity*, const ZVDrawInst*>> picks) {
    const ZVDrawInst* inst = nullptr;
    for (const auto& [e, through] : picks) {
        // An entity with a layout is not a model entity, and two different instances have no
        // common placement. The public methods call themselves again with null instances, so the
        // second pass ends here with no placement and cannot recurse further.
        if (!e || !through || e->GetLayout() != nullptr || (inst && through != inst)) return std::nullopt;
        inst = through;
    }
    const ZVDrawInstView* view = ZVDrawInstView::Of(inst);
    if (!view) return std::nullopt;
    ZVMatrix toSheet;
    view->ModelMatrixOnSheet(toSheet);
    return toSheet;
}

// How much the placement enlarges lengths.
double ScaleOf(const ZVMatrix& placement) {
    // Taking the difference of two placed points removes the translation. The length is measured
    // along X alone, which is enough for a placement that scales evenly. At a scale of 0.5, a
    // radius of 10 on the sheet is solved as 20 in the model.
    ZVCoord o(0, 0, 0), x(1, 0, 0);
    placement.Multiply(o);
    placement.Multiply(x);
    return (x - o).Magnitude();
}

// A frame (origin and unit axes) carried by a placement: its origin placed, its axes turned and of
// unit length again.
ZVMatrix CarryFrame(const ZVMatrix& frame, const ZVMatrix& placement) {
    ZVCoord o(0, 0, 0), axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    frame.Multiply(o);
    ZVCoord placed = o;
    placement.Multiply(placed);
    double rows[4][4] = {};
    for (int i = 0; i < 3; ++i) {
        ZVCoord tip = axes[i];
        frame.VectorMultiply(tip);
        // The axis is carried as a point one unit from the origin and turned back into a direction
        // by subtracting the placed origin. Unit then takes out the scale, so the frame keeps unit
        // axes whatever the placement's size; lengths such as a radius must be scaled separately
        // by ScaleOf.
        tip = o + tip;
        placement.Multiply(tip);
        const ZVCoord axis = Unit(tip - placed);
        rows[i][0] = axis.x(), rows[i][1] = axis.y(), rows[i][2] = axis.z();
    }
    // Rows 0 to 2 hold the axes and row 3 the origin.
    rows[3][0] = placed.x(), rows[3][1] = placed.y(), rows[3][2] = placed.z(), rows[3][3] = 1.0;
    return ZVMatrix(rows);
}

// A working view (world to the plane's own coordinates) of the sheet, taken back into the model.
std::optional<ZVMatrix> ViewInModel(const ZVMatrix* view, const ZVMatrix& placement) {
    // Without a view there is nothing to carry back, and the callers then pass a null view on to
    // the model pass.
    if (!view) return std::nullopt;
    // CarryFrame expects a frame that leads from the plane to the world, while a view leads the
    // other way. Hence the inversion here and the second one after the frame has been carried,
    // which restores the direction of a view.
    ZVMatrix plane = *view;
    plane.Invert();
    ZVMatrix back = placement;
    back.Invert();
    ZVMatrix inModel = CarryFrame(plane, back);
    inModel.Invert();
    return inModel;
}

// One operand of the plane searches: an entity (with its placement) or a plain point.
struct Operand {
    const ZVEntity* e = nullptr;
    int kind = ZVMask_Point;
    int seg = 1;
    ZVCoord point;
    // Borrowed from the caller, not owned. Points and tangents are evaluated through this matrix
    // while the plane is sought; FinishPlane afterwards changes the same matrix to lead into the
    // plane, so an operand must not be consulted after that.
    ZVMatrix* m = nullptr;

    bool Plain() const { return e == nullptr; }
    bool Straight() const { return !Plain() && IsStraightKind(kind); }
    // A curve that need not lie in any plane: a 3D cubic spline or a NURBS curve.
    bool Unplanar() const {
        // A plain point has no entity to ask, so it leaves before the kinds are looked at. A
        // spline that is not 3D counts as planar and may offer its own plane.
        if (Plain()) return false;
        if (kind == ZVMask_NURBS) return true;
        if (kind == ZVMask_Spline) {
            const auto* spline = dynamic_cast<const ZVSpline*>(e);
            return spline && spline->Is3D();
        }
        return false;
    }
    ZVCoord At(double t) const {
        if (Plain()) return point;
        ZVCoord p;
        (void)e->Evaluate(false, false, seg, t, m, &p);
        return p;
    }
    ZVCoord Tangent() const {
        ZVCoord p, d;
        (void)e->Evaluate(false, false, seg, 0.0, m, &p, &d);
        return d;
    }
    ZVCoord Normal() const {
        // The entity's local Z axis, taken to the world and through the placement. There is no
        // test for a plain point here: callers have to sort points out first, since there would be
        // no entity to dereference.
        ZVCoord n(0, 0, 1);
        e->VectorToWorld(n);
        m->VectorMultiply(n);
        return n;
    }
    void OwnPlane(ZVMatrix& plane) const {
        e->GetNetMatrix(plane);
        plane *= *m;
    }
};

// The point is used only when the operand is not an entity or the entity pointer is null;
// otherwise the entity wins and the point is ignored.
Operand MakeOperand(bool isEntity, const ZVEntity* e, int seg, const ZVCoord& p, ZVMatrix& m) {
    Operand op;
    op.m = &m;
    op.seg = seg;
    if (isEntity && e) {
        op.e = e;
        op.kind = static_cast<int>(e->GetMaskType());
    } else {
        op.point = p;
    }
    return op;
}

// Kind 1 whether a plain point or a point entity; a point entity is consulted for its position.
bool IsPoint(const Operand& op) { return op.Plain() || op.kind == ZVMask_Point; }

// X along the first tangent, the second tangent in the XY plane, through the first's start.
bool PlaneOfStraightPair(const Operand& a, const Operand& b, ZVMatrix& plane) {
    // Only directions are compared, so skew lines also pass: the plane then holds the first line
    // and runs parallel to the second, whose constant height above the plane is dropped later by
    // flattening. Parallel lines give false even when they share a plane, because their tangents
    // cannot fix a second axis.
    const ZVCoord ta = a.Tangent(), tb = b.Tangent();
    if (Parallel(ta, tb)) return false;
    if (ZVMath::MatrixTwoVectors(ta, tb, plane) != 0) return false;
    plane.TranslateTo(a.At(0.0));
    return true;
}

// The order of the cases matters. Two points and a pair of straight entities are settled first,
// then a straight entity with a point, which needs three positions and no normal. After that at
// least one operand is a curve that must supply a plane, so curves that need not be planar are
// turned away before a normal or an own plane is asked for.
bool PlaneOfTwo(const Operand& a, const Operand& b, ZVMatrix& plane) {
    const bool pa = IsPoint(a), pb = IsPoint(b);
    if (pa && pb) return false;
    const bool sa = a.Straight(), sb = b.Straight();
    if (sa && sb) return PlaneOfStraightPair(a, b, plane);
    if ((sa && pb) || (sb && pa)) {
        const Operand& line = sa ? a : b;
        const Operand& point = sa ? b : a;
        return ZVMath::MatrixThreePoints(line.At(0.0), line.At(1.0), point.At(0.0), plane) == 0;
    }
    if (a.Unplanar() || b.Unplanar()) return false;
    // With a point and a curve the curve's plane is taken without testing that the point lies in
    // it; the point is flattened onto that plane by the solvers.
    if (pa) {
        b.OwnPlane(plane);
        return true;
    }
    if (pb) {
        a.OwnPlane(plane);
        return true;
    }
    // The normal of a straight entity stays zero here and is filled in below from the other
    // operand's normal. At most one operand is straight at this stage.
    ZVCoord na = sa ? ZVCoord() : a.Normal();
    ZVCoord nb = sb ? ZVCoord() : b.Normal();
    // A straight entity lies in any plane through it; take the one that contains the other's normal.
    if (sa) {
        const ZVCoord t = a.Tangent();
        // The double cross product keeps the part of the curve's normal that is square to the
        // line. With t (1,0,0) and normal (0,0,1) it gives (0,0,1), so the line runs parallel to
        // the curve's plane and passes the test below. With t (1,0,1) it gives (-1,0,1), which is
        // not parallel to (0,0,1), and the search fails.
        na = t.Cross(nb).Cross(t);
    }
    if (sb) {
        const ZVCoord t = b.Tangent();
        nb = t.Cross(na).Cross(t);
    }
    // Only the directions of the normals are compared, not the distance between the planes. Two
    // arcs in parallel planes pass, and the second is flattened onto the plane of the first.
    if (!Parallel(na, nb)) return false;
    if (sa || pa)
        b.OwnPlane(plane);
    else
        a.OwnPlane(plane);
    return true;
}

bool PlaneOfThree(const std::array<Operand, 3>& ops, ZVMatrix& plane) {
    int straight = 0, points = 0;
    for (const Operand& op : ops) {
        straight += op.Straight() ? 1 : 0;
        points += IsPoint(op) ? 1 : 0;
    }
    if (straight == 3) {
        if (!PlaneOfStraightPair(ops[0], ops[1], plane)) return false;
        // The first two lines fix the plane. The third has to run parallel to it, which means that
        // its unit tangent has no height in the plane's own coordinates.
        ZVCoord t = Unit(ops[2].Tangent());
        plane.VectorDivide(t);
        return Within(t.z(), 1e-8);
    }
    if (straight == 2 && points == 1) {
        const Operand* s[2];
        int n = 0;
        // Two straight entities fix the plane by themselves, so the point is not consulted here
        // and is flattened onto the plane later.
        for (const Operand& op : ops)
            if (op.Straight()) s[n++] = &op;
        return PlaneOfStraightPair(*s[0], *s[1], plane);
    }
    if (straight == 1 && points == 2) {
        const Operand* line = nullptr;
        const Operand* point = nullptr;
        // Only the first of the two points helps to fix the plane; the line supplies the other two
        // positions.
        for (const Operand& op : ops) {
            if (op.Straight())
                line = &op;
            else if (!point)
                point = &op;
        }
        return ZVMath::MatrixThreePoints(line->At(0.0), line->At(1.0), point->At(0.0), plane) == 0;
    }
    for (const Operand& op : ops)
        if (op.Unplanar()) return false;
    if (points == 3) return false;
    if (points == 2) {
        for (const Operand& op : ops)
            if (!IsPoint(op)) {
                op.OwnPlane(plane);
                return true;
            }
    }
    if (points == 1) return IsPoint(ops[2]) ? PlaneOfTwo(ops[0], ops[1], plane) : PlaneOfTwo(ops[0], ops[2], plane);
    // Three curves share a plane direction when their normals are parallel in pairs. The pairs are
    // tested separately, since each test has its own tolerance and small differences could add up.
    // The first curve's plane then stands for all three.
    if (straight == 0) {
        const ZVCoord n0 = ops[0].Normal(), n1 = ops[1].Normal(), n2 = ops[2].Normal();
        if (!Parallel(n0, n1) || !Parallel(n0, n2) || !Parallel(n1, n2)) return false;
        ops[0].OwnPlane(plane);
        return true;
    }
    if (straight == 1) {
        ZVCoord normals[2];
        int n = 0;
        for (const Operand& op : ops)
            if (!op.Straight()) normals[n++] = op.Normal();
        // The two curves have to agree with each other first. After that the straight entity is
        // tested against one of them only, which is enough because their normals already match;
        // the index choice below picks a pair that contains the straight one.
        if (!Parallel(normals[0], normals[1])) return false;
        return ops[2].Straight() ? PlaneOfTwo(ops[0], ops[2], plane) : PlaneOfTwo(ops[0], ops[1], plane);
    }
    // Two straight and one curve: the curve's plane, when the two straight ones lie parallel to it.
    const Operand* s[2];
    const Operand* curve = nullptr;
    int n = 0;
    for (const Operand& op : ops) {
        if (op.Straight())
            s[n++] = &op;
        else
            curve = &op;
    }
    ZVMatrix pair;
    // Two parallel straight entities span no plane, so the search ends here even when the curve
    // has a plane of its own, and the caller falls back on the view plane.
    if (!PlaneOfStraightPair(*s[0], *s[1], pair)) return false;
    ZVCoord pairNormal(0, 0, 1);
    pair.VectorMultiply(pairNormal);
    if (!Parallel(pairNormal, curve->Normal())) return false;
    curve->OwnPlane(plane);
    return true;
}

// The view plane as the working plane: its inverse, with the placements taken through the view.
void UseViewPlane(const ZVMatrix* view, ZVMatrix& plane, std::initializer_list<ZVMatrix*> placements) {
    // Without a view, the plane and the placements stay as the caller handed them over.
    if (!view) return;
    plane = *view;
    plane.Invert();
    plane.Optimize();
    // The placements must follow the plane: afterwards each leads from the entity into view
    // coordinates, and the plane, as the inverse of the view, leads results back to the world.
    for (ZVMatrix* m : placements) *m *= *view;
}

// Returns 1 when the entities gave the plane and 0 when the view plane serves. Both branches leave
// the same arrangement for the solvers: evaluating through a placement gives coordinates in the
// plane, and multiplying by the plane brings them back.
int FinishPlane(bool found, const ZVMatrix* view, ZVMatrix& plane, std::initializer_list<ZVMatrix*> placements) {
    if (found) {
        for (ZVMatrix* m : placements) *m /= plane;
        return 1;
    }
    UseViewPlane(view, plane, placements);
    return 0;
}

ZVMatrix MovedTo(const ZVMatrix& plane, const ZVCoord& localCentre) {
    // The centre arrives in plane coordinates and has to be taken to the world before it becomes
    // the origin; the axes of the plane are kept.
    ZVCoord world = localCentre;
    plane.Multiply(world);
    ZVMatrix circle = plane;
    circle.TranslateTo(world);
    return circle;
}

// A curve evaluated in the working frame and flattened onto its XY plane. A line counts as
// infinite: a circle may touch it beyond its ends, as the analytic two-line case allows.
bool EvalFlat(const ZVEntity& e, int seg, double t, const ZVMatrix& m, ZVCoord& p, ZVCoord& d1, ZVCoord& d2) {
    // Both derivatives are flattened along with the point, so the Newton steps describe the
    // curve's shadow in the plane. For a curve already in the plane the shadow is the curve
    // itself.
    const bool infinite = e.GetMaskType() == ZVMask_Line;
    if (!EvalOk(e.Evaluate(infinite, infinite, seg, t, &m, &p, &d1, &d2))) return false;
    p = Flat(p);
    d1 = Flat(d1);
    d2 = Flat(d2);
    return true;
}

// At least 1, so that an entity that reports no segments is still tried once.
int SegmentsOf(const ZVEntity& e) { return std::max(1, e.SegmentCount()); }

std::vector<int> SegmentOrder(const ZVEntity& e, int start) {
    const int n = SegmentsOf(e);
    std::vector<int> list;
    // A start outside 1..n falls back to segment 1. If no list can be built, the start segment
    // alone is tried, so the loops over the result run at least once.
    if (start < 1 || start > n) start = 1;
    if (ZVMath::BuildSegList(1, n, start, list) != 0 || list.empty()) list = {start};
    return list;
}

bool IsPointEntity(const ZVEntity& e) { return e.GetMaskType() == ZVMask_Point; }

// A point entity's world position, taken onto the view plane when the construction works there.
ZVCoord PointEntityPosition(const ZVEntity& e, bool inPlane, const ZVMatrix* view) {
    ZVCoord p;
    (void)e.Evaluate(false, false, 1, 0.0, nullptr, &p);
    // The point is dropped squarely onto the view plane by clearing its height in view
    // coordinates, then returned to the world. A point 5 above the plane thus moves by 5 along the
    // view direction. In the entities' own plane the point is left where it is.
    if (!inPlane && view) {
        view->Multiply(p);
        p.z(0.0);
        ZVMatrix back = *view;
        back.Invert();
        back.Multiply(p);
    }
    return p;
}

// Unit normal (T.y, -T.x)/|T| and its derivative along the curve (A the second derivative).
void NormalAndRate(const ZVCoord& t, const ZVCoord& a, ZVCoord& n, ZVCoord& dn) {
    // The floor avoids a division by zero where the curve's speed vanishes. The rate of the unit
    // tangent is the acceleration without its part along the tangent, divided by the speed; the
    // normal is the tangent turned clockwise, so its rate is turned the same way. For a circle of
    // radius 2 at (2,0), T (0,2) and A (-2,0) give the normal (1,0) and the rate (0,1).
    double len = std::hypot(t.x(), t.y());
    if (len < 1e-8) len = 1e-8;
    const ZVCoord th(t.x() / len, t.y() / len, 0.0);
    n = ZVCoord(th.y(), -th.x(), 0.0);
    const double along = th.x() * a.x() + th.y() * a.y();
    const ZVCoord dt((a.x() - along * th.x()) / len, (a.y() - along * th.y()) / len, 0.0);
    dn = ZVCoord(dt.y(), -dt.x(), 0.0);
}

// Positive when b points counterclockwise of a, zero when the two are parallel.
double Cross2(const ZVCoord& a, const ZVCoord& b) { return a.x() * b.y() - a.y() * b.x(); }

// ---- two lines ----
int TwoLines(bool inPlane, double radius, const ZVEntity& l1, const ZVEntity& l2, int& seg1, double& t1,
             ZVCoord& p1, int& seg2, double& t2, ZVCoord& p2, ZVMatrix& circle, const ZVMatrix* view) {
    ZVMatrix plane, m1, m2;
    // The result need not be looked at: when the lines span no plane, the call has already set up
    // the view plane, and lines that are parallel in the plane are refused below.
    if (inPlane)
        (void)ZVMathConstruct::BuildMatrixTwoEntities(true, &l1, seg1, {}, true, &l2, seg2, {}, view, plane, m1, m2);
    else
        UseViewPlane(view, plane, {&m1, &m2});
    circle = plane;
    ZVCoord a, b, c, d;
    if (l1.EndPts(a, b, &m1) != 0 || l2.EndPts(c, d, &m2) != 0) return kZVInvalid;
    a = Flat(a), b = Flat(b), c = Flat(c), d = Flat(d);
    const ZVCoord dir1 = b - a, dir2 = d - c;
    if (Parallel(dir1, dir2)) return kZVInvalid;
    double u1 = 0, u2 = 0;
    ZVCoord crossing;
    // u1 and u2 are the parameters at which the two lines cross, on the same scale as the picked
    // t1 and t2, so the picks can be compared with them directly.
    if (ZVMath::Intersect(a, b, c, d, crossing, &u1, &u2, nullptr) != 0) return kZVInvalid;

    // Vectors square to the lines and as long as the radius. A line moved by one of them, or by
    // its opposite, holds the centres of the circles that touch it on that side.
    const ZVCoord o1 = Unit(dir1.Cross(ZVCoord(0, 0, 1))) * radius;
    const ZVCoord o2 = Unit(dir2.Cross(ZVCoord(0, 0, 1))) * radius;
    // The crossing divides the plane into four sectors, and the picks say in which the circle
    // belongs. With the crossing at 0.5 on both lines, picks of 0.8 and 0.2 select case 4, which
    // accepts touch points at or above 0.5 on the first line and at or below 0.5 on the second.
    int quadrant = 3;
    if (t1 >= u1 && t2 >= u2)
        quadrant = 1;
    else if (t1 < u1 && t2 >= u2)
        quadrant = 2;
    else if (t1 > u1 && t2 < u2)
        quadrant = 4;
    auto inQuadrant = [&](double w1, double w2) {
        switch (quadrant) {
            case 1: return w1 >= u1 && w2 >= u2;
            case 2: return w1 <= u1 && w2 >= u2;
            case 3: return w1 <= u1 && w2 <= u2;
            default: return w1 >= u1 && w2 <= u2;
        }
    };
    // Moving the lines to either side gives four crossings, one centre for each sector. A shift
    // square to a line keeps the parameter, so w1 and w2 are also the parameters of the touch
    // points. For the X and Y axes with a radius of 2 and picks on their positive halves, the
    // centres (2,-2) and (-2,-2) are turned down and (2,2) is accepted on the third try.
    for (const double s1 : {1.0, -1.0}) {
        for (const double s2 : {1.0, -1.0}) {
            const ZVCoord q1 = o1 * s1, q2 = o2 * s2;
            double w1 = 0, w2 = 0;
            ZVCoord centre;
            if (ZVMath::Intersect(a + q1, b + q1, c + q2, d + q2, centre, &w1, &w2, nullptr) != 0) continue;
            if (!inQuadrant(w1, w2)) continue;
            t1 = w1;
            t2 = w2;
            seg1 = seg2 = 1;
            // The touch points below are evaluated on the lines themselves in the world, with both
            // ends open, because a touch point may lie beyond a line's end.
            circle = MovedTo(plane, Flat(centre));
            (void)l1.Evaluate(true, true, 1, t1, nullptr, &p1);
            (void)l2.Evaluate(true, true, 1, t2, nullptr, &p2);
            return 0;
        }
    }
    return kZVInvalid;
}

// ---- line and arc, arc and arc ----
// 39 hands the pair to the general solver.
constexpr int kDecline = 39;

double Angle2(const ZVCoord& v) { return std::atan2(v.y(), v.x()); }

// The angle difference folded into 0..PI.
double Fold(double a) {
    // The direction of the difference is dropped: a turn of 270 degrees and one of 90 both give a
    // quarter turn.
    a = ZVMath::Normalize(a);
    return a > ZVMath::PI ? ZVMath::PI2_0 - a : a;
}

// Working plane of the analytic cases. The view plane serves only arcs seen face on, whose circles
// stay circles there; any other arc is left to the general solver.
int AnalyticPlane(bool inPlane, const ZVEntity& e1, int seg1, const ZVEntity& e2, int seg2, const ZVMatrix* view,
                  ZVMatrix& plane, ZVMatrix& m1, ZVMatrix& m2) {
    if (inPlane) {
        // Without a common plane the closed forms do not hold, so the pair is declined rather than
        // solved in the view plane.
        return ZVMathConstruct::BuildMatrixTwoEntities(true, &e1, seg1, {}, true, &e2, seg2, {}, view, plane, m1,
                                                       m2) == 1
                   ? 0
                   : kDecline;
    }
    if (view) {
        for (const ZVEntity* e : {&e1, &e2}) {
            if (e->GetMaskType() != ZVMask_Arc) continue;
            ZVCoord n(0, 0, 1);
            e->VectorToWorld(n);
            view->VectorMultiply(n);
            n.Normalize();
            // The sign of the height is ignored, so an arc seen from behind qualifies as well.
            // Lines are skipped by the loop, because a line seen at a slant is still a line.
            if (!Within(std::fabs(n.z()) - 1.0, kParallelTol)) return kDecline;
        }
    }
    UseViewPlane(view, plane, {&m1, &m2});
    return 0;
}

struct ArcInPlane {
    ZVCoord centre;  // working-plane coordinates, z 0
    double radius = 0;
    double picked = 0;  // angle of the picked point about the centre
};

ArcInPlane ArcSeen(const ZVArc& arc, int seg, double t, const ZVMatrix& m) {
    ArcInPlane a;
    a.centre = arc.GetWorldCenter();
    m.Multiply(a.centre);
    a.centre = Flat(a.centre);
    ZVCoord pick;
    (void)arc.Evaluate(true, true, seg, t, &m, &pick);
    pick = Flat(pick);
    // The radius is measured between flattened points rather than read from the arc, so it is in
    // the units of the working plane. The pick is evaluated with both ends open and may lie beyond
    // the arc.
    a.radius = (pick - a.centre).Magnitude();
    a.picked = Angle2(pick - a.centre);
    return a;
}

// The arc's parameter of the point of its circle in direction `dir` (working-plane coordinates).
double ArcParamOf(const ZVArc& arc, const ZVMatrix& plane, const ZVCoord& dir) {
    // A direction and not a position is carried from the plane to the arc's own axes, so
    // translations play no part. The angle is counted from the arc's start and divided by its
    // sweep: on an arc that starts at 90 degrees and sweeps 180, the direction 180 gives 0.5, and
    // the direction 0 gives 1.5, a point of the full circle beyond the arc's end.
    ZVCoord v = dir;
    plane.VectorMultiply(v);
    arc.VectorFromWorld(v);
    return ZVMath::Normalize(Angle2(v) - arc.GetSAngle()) / arc.GetDeltaAngle();
}

// Where a circle of radius `radius` about `centre` touches the arc's circle: towards the centre,
// or away from it when the circle encloses the arc's circle.
ZVCoord TouchDirection(const ArcInPlane& a, const ZVCoord& centre, double radius) {
    ZVCoord d = Unit(centre - a.centre);
    // A circle of radius 5 around an arc of radius 2 has its centre 3 away and touches the arc's
    // circle on the far side, so the direction is reversed. With the centre 7 away it touches from
    // outside and the direction stands.
    const bool encloses = radius > a.radius && Within((centre - a.centre).Magnitude() - (radius - a.radius), 1e-6);
    return encloses ? -d : d;
}

int LineArc(bool inPlane, double radius, const ZVEntity& line, const ZVArc& arc, int& seg1, double& t1, ZVCoord& p1,
            int& seg2, double& t2, ZVCoord& p2, ZVMatrix& circle, const ZVMatrix* view) {
    ZVMatrix plane, m1, m2;
    // A declined plane is passed straight up, so that the caller can turn to the general solver;
    // kZVInvalid from here on is a final answer.
    if (const int rc = AnalyticPlane(inPlane, line, seg1, arc, seg2, view, plane, m1, m2); rc != 0) return rc;
    circle = plane;
    ZVCoord a, b;
    if (line.EndPts(a, b, &m1) != 0) return kZVInvalid;
    a = Flat(a), b = Flat(b);
    const ZVCoord dir = b - a;
    const double length = dir.Magnitude();
    // Written as a negation so that a NaN length is refused together with a zero one.
    if (!(length > 1e-12)) return kZVInvalid;
    const ZVCoord u = dir / length;
    const ZVCoord n = Unit(dir.Cross(ZVCoord(0, 0, 1))) * radius;
    const ArcInPlane arcSeen = ArcSeen(arc, seg2, t2, m2);
    // The pick becomes a fraction of a full turn, which puts it on a scale of 0 to 1 like the
    // line's parameter, and the two can be added in one score.
    const double pickedArc = ZVMath::Normalize(arcSeen.picked) / ZVMath::PI2_0;
    const ZVCoord& c = arcSeen.centre;

    bool found = false;
    double bestScore = 0, bestLine = 0;
    ZVCoord best;
    // Scores a possible centre by how far its foot on the line and its angle about the arc lie
    // from the picks; the lowest score wins, and the first found wins a tie. Angles wrap round:
    // fractions 0.95 and 0.05 differ by 0.9, which is turned into 0.1.
    auto consider = [&](const ZVCoord& x) {
        const double along = (x - a).Dot(u) / length;
        double arcDiff = std::fabs(ZVMath::Normalize(Angle2(x - c)) / ZVMath::PI2_0 - pickedArc);
        if (arcDiff > 0.5) arcDiff = 1.0 - arcDiff;
        const double score = std::fabs(along - t1) + arcDiff;
        if (!found || score < bestScore) {
            found = true;
            bestScore = score;
            bestLine = along;
            best = x;
        }
    };
    const double r = arcSeen.radius;
    for (const double side : {1.0, -1.0}) {
        // The centre lies on the line moved sideways by the radius, and at r + radius from the
        // arc's centre when the circles touch from outside or at |r - radius| when one lies inside
        // the other. Two sides and two distances give up to eight candidates.
        for (const double rho : {r + radius, std::fabs(r - radius)}) {
            if (!(rho > 1e-12)) continue;  // the circle is the arc's own circle: no single centre
            const ZVCoord shifted = a + n * side;
            // The point of the moved line nearest to the arc's centre. For the X axis, an arc of
            // radius 3 about (0,5) and a circle radius of 2, the line moved up to y = 2 has its
            // foot at (0,2), which is 3 away. With rho = 5 the centres lie at (4,2) and (-4,2).
            const ZVCoord foot = shifted + u * (c - shifted).Dot(u);
            const double d = (foot - c).Magnitude();
            if (d > rho + 1e-8) continue;
            // The moved line just touches the circle of possible centres, so the two crossings
            // fall together in the foot. Taking it directly also keeps acos from receiving a ratio
            // slightly above 1.
            if (Within(d - rho, 1e-8)) {
                consider(foot);
                continue;
            }
            // When the moved line runs through the arc's centre, the foot gives no direction. The
            // line's own direction serves instead, and the two centres lie half a turn apart.
            const double base = Within(d, 1e-8) ? Angle2(u) : Angle2(foot - c);
            const double turn = Within(d, 1e-8) ? ZVMath::PI : std::acos(d / rho);
            if (Within(d, 1e-8)) {
                consider(c + ZVCoord(std::cos(base), std::sin(base), 0) * rho);
                consider(c + ZVCoord(std::cos(base + turn), std::sin(base + turn), 0) * rho);
            } else {
                consider(c + ZVCoord(std::cos(base + turn), std::sin(base + turn), 0) * rho);
                consider(c + ZVCoord(std::cos(base - turn), std::sin(base - turn), 0) * rho);
            }
        }
    }
    if (!found) return kZVInvalid;
    // The parameter may fall outside 0 to 1, so the touch points below are evaluated with both
    // ends open.
    t1 = bestLine;
    t2 = ArcParamOf(arc, plane, TouchDirection(arcSeen, best, radius));
    seg1 = seg2 = 1;
    circle = MovedTo(plane, best);
    (void)line.Evaluate(true, true, 1, t1, nullptr, &p1);
    (void)arc.Evaluate(true, true, 1, t2, nullptr, &p2);
    return 0;
}

int ArcArc(bool inPlane, double radius, const ZVArc& arc1, const ZVArc& arc2, int& seg1, double& t1, ZVCoord& p1,
           int& seg2, double& t2, ZVCoord& p2, ZVMatrix& circle, const ZVMatrix* view) {
    ZVMatrix plane, m1, m2;
    if (const int rc = AnalyticPlane(inPlane, arc1, seg1, arc2, seg2, view, plane, m1, m2); rc != 0) return rc;
    circle = plane;
    const ArcInPlane A1 = ArcSeen(arc1, seg1, t1, m1), A2 = ArcSeen(arc2, seg2, t2, m2);
    const double r1 = A1.radius, r2 = A2.radius;
    const ZVCoord gap = A2.centre - A1.centre;
    const double D = gap.Magnitude();
    const double a = Angle2(gap);
    // The widest span the circle can bridge is its diameter plus both arc radii. Two arcs of
    // radius 1 whose centres are 6 apart thus need a radius of at least 2.
    const double reach = 2 * radius + r1 + r2;
    if (reach < D - kParallelTol) return kZVInvalid;

    // Candidates in a frame with the first centre at the origin and the second on +X at D.
    bool found = false;
    double bestScore = 0;
    ZVCoord best;
    // The circle just fits between the arcs, so its centre lies on the line joining their centres
    // and no choice has to be made.
    if (Within(reach - D, kParallelTol)) {
        found = true;
        best = ZVCoord(r1 + radius, 0, 0);
    } else {
        // The distances of the centre from the two arc centres, for touching from outside or with
        // one circle inside the other, in the four combinations.
        const std::pair<double, double> pairs[] = {{r1 + radius, r2 + radius},
                                                   {r1 + radius, std::fabs(r2 - radius)},
                                                   {std::fabs(r1 - radius), r2 + radius},
                                                   {std::fabs(r1 - radius), std::fabs(r2 - radius)}};
        for (const auto& [rho1, rho2] : pairs) {
            // A distance of 0 is the arc's own circle: no single centre.
            if (!(rho1 > 1e-12) || !(rho2 > 1e-12) || !(D > 1e-12)) continue;
            // The three lengths D, rho1 and rho2 must form a triangle; otherwise the two circles
            // of possible centres do not meet.
            if (D > rho1 + rho2 + kParallelTol || rho1 > D + rho2 + kParallelTol || rho2 > D + rho1 + kParallelTol)
                continue;
            // Angles are taken relative to the line joining the arc centres. When the new circle
            // encloses an arc's circle, it touches on the side away from its centre, so the pick
            // is turned by half a turn before it is compared with the direction of the centre.
            // TouchDirection makes the same distinction for the final points.
            const double pick1 = A1.picked - a + (rho1 < r1 + radius && radius > r1 ? ZVMath::PI : 0.0);
            const double pick2 = A2.picked - a + (rho2 < r2 + radius && radius > r2 ? ZVMath::PI : 0.0);
            // Law of cosines for the angle at the first centre. With D = 5, rho1 = 3 and rho2 = 4
            // it gives 0.6, and the centres become (1.8, 2.4) and (1.8, -2.4).
            double cosA = (D * D + rho1 * rho1 - rho2 * rho2) / (2 * D * rho1);
            std::vector<ZVCoord> candidates;
            if (Within(std::fabs(cosA) - 1.0, kParallelTol)) {
                candidates = {ZVCoord(rho1, 0, 0), ZVCoord(-rho1, 0, 0)};
            } else {
                // The triangle test lets small excesses pass, so the cosine can lie slightly
                // outside -1 to 1; the clamp keeps the square root below from going negative.
                cosA = std::clamp(cosA, -1.0, 1.0);
                const double sinA = std::sqrt(1 - cosA * cosA);
                candidates = {ZVCoord(rho1 * cosA, rho1 * sinA, 0), ZVCoord(rho1 * cosA, -rho1 * sinA, 0)};
            }
            for (const ZVCoord& x : candidates) {
                const double from1 = Angle2(x), from2 = Angle2(x - ZVCoord(D, 0, 0));
                // Angles are multiplied by the arc radii, so the score compares lengths along the
                // arcs: 0.1 radians on a radius of 10 counts as 1, and 0.4 radians on a radius of
                // 2 as 0.8.
                const double score = r1 * Fold(from1 - pick1) + r2 * Fold(from2 - pick2);
                if (!found || score < bestScore) {
                    found = true;
                    bestScore = score;
                    best = x;
                }
            }
        }
    }
    if (!found) return kZVInvalid;
    ZVCoord centre = best;
    // The turn comes before the shift, because the candidate is still measured from the first
    // arc's centre.
    ZVMath::Rotate2DAxis(a, centre);
    centre = Flat(centre + A1.centre);
    t1 = ArcParamOf(arc1, plane, TouchDirection(A1, centre, radius));
    t2 = ArcParamOf(arc2, plane, TouchDirection(A2, centre, radius));
    seg1 = seg2 = 1;
    circle = MovedTo(plane, centre);
    (void)arc1.Evaluate(true, true, 1, t1, nullptr, &p1);
    (void)arc2.Evaluate(true, true, 1, t2, nullptr, &p2);
    return 0;
}

// ---- general solver for two entities ----
// Newton on the two curve parameters so that both offset curves meet; `s` picks each curve's side.
bool SolveTwoCurves(double radius, const ZVEntity& e1, int seg1, double& t1, const ZVMatrix& m1,
                    const ZVEntity& e2, int seg2, double& t2, const ZVMatrix& m2, ZVCoord& centre) {
    ZVCoord P1, T1, A1, P2, T2, A2;
    if (!EvalFlat(e1, seg1, t1, m1, P1, T1, A1) || !EvalFlat(e2, seg2, t2, m2, P2, T2, A2)) return false;
    // The sides are fixed once, from the starting points: each offset goes towards the other
    // curve's point, and later rounds keep that choice so the target does not change under the
    // iteration. With P1 (0,0), T1 (1,0) and P2 (0,3) the cross product is -3; the side -1
    // reverses the normal (0,-1), and the offset points up towards P2. A different start can
    // therefore lead to a different circle.
    const double s1 = Cross2(P2 - P1, T1) > 0 ? 1.0 : -1.0;
    const double s2 = Cross2(P1 - P2, T2) > 0 ? 1.0 : -1.0;
    for (int round = 0; round < 75; ++round) {
        if (!EvalFlat(e1, seg1, t1, m1, P1, T1, A1) || !EvalFlat(e2, seg2, t2, m2, P2, T2, A2)) return false;
        ZVCoord N1, dN1, N2, dN2;
        NormalAndRate(T1, A1, N1, dN1);
        NormalAndRate(T2, A2, N2, dN2);
        // The gap between the two offset points. When it is zero, one point lies at the radius
        // from both curves along their normals, and that point is the centre.
        const ZVCoord F = P1 + N1 * (s1 * radius) - P2 - N2 * (s2 * radius);
        // Rates of the gap for t1 and t2, which form the columns of the 2 by 2 system. The
        // normal's rate is needed because the offset point also swings as the curve bends.
        const ZVCoord c1 = T1 + dN1 * (s1 * radius);
        const ZVCoord c2 = -(T2 + dN2 * (s2 * radius));
        const double det = c1.x() * c2.y() - c2.x() * c1.y();
        const double n1 = -F.x() * c2.y() + F.y() * c2.x();
        const double n2 = -c1.x() * F.y() + c1.y() * F.x();
        // Solved by Cramer's rule. A refused division means that neither parameter closes the gap
        // any further, for example where both offset curves run parallel; the pair is then given
        // up.
        if (ZVMath::DivideDoubles(n1, det) || ZVMath::DivideDoubles(n2, det)) return false;
        const double d1 = n1 / det, d2 = n2 / det;
        if (std::fabs(d1) > 1e9 || std::fabs(d2) > 1e9) return false;
        // The test concerns the size of the step and not the gap itself. The last small step is
        // not applied; the centre is the mean of the two offset points, which evens out what
        // remains between them.
        if (Within(d1, 1e-8) && Within(d2, 1e-8)) {
            (void)EvalFlat(e1, seg1, t1, m1, P1, T1, A1);
            (void)EvalFlat(e2, seg2, t2, m2, P2, T2, A2);
            const ZVCoord O1 = Unit(ZVCoord(T1.y(), -T1.x(), 0)) * (s1 * radius);
            const ZVCoord O2 = Unit(ZVCoord(T2.y(), -T2.x(), 0)) * (s2 * radius);
            centre = (P1 + O1 + P2 + O2) * 0.5;
            return true;
        }
        // Closed curves wrap round into 0 to 1, while open ones may run past their ends. Both
        // parameters are references, so their values survive a failure.
        t1 = ZVMathConstruct::CheckClosedParam(e1, t1 + d1);
        t2 = ZVMathConstruct::CheckClosedParam(e2, t2 + d2);
    }
    return false;
}

// Newton on one curve parameter so that the circle through P touching the curve there has the radius.
bool SolvePointCurve(double radius, const ZVCoord& P, const ZVEntity& e, int seg, double& t, const ZVMatrix& m,
                     ZVCoord& centre) {
    for (int round = 0; round < 75; ++round) {
        ZVCoord Q, T, A;
        // The circle through P that touches the curve at Q has the radius |w|^2 |T| / (2 |k|).
        // With P (0,0), Q (0,2) and T (1,0), k is -2 and the radius 4 / 4 = 1. The iteration works
        // on squared radii, so it needs neither a root nor a choice of side.
        if (!EvalFlat(e, seg, t, m, Q, T, A)) return false;
        const ZVCoord w = Q - P;
        const double k = Cross2(w, T);  // w . (T.y, -T.x)
        // P lies on the tangent at Q, or on Q itself, and no circle of finite radius fits; k is
        // also a divisor below.
        if (Within(k, 1e-8)) return false;
        const double a = w.MagnitudeSq(), mm = T.MagnitudeSq();
        // Rates of |w|^2, k and |T|^2. The rate of k has no term with the tangent crossed with
        // itself, since that is zero.
        const double da = 2 * w.Dot(T), dk = Cross2(w, A), dm = 2 * T.Dot(A);
        const double f = a * a * mm / (4 * k * k) - radius * radius;
        const double df = (2 * a * da * mm + a * a * dm) / (4 * k * k) - a * a * mm * dk / (2 * k * k * k);
        if (ZVMath::DivideDoubles(f, df)) return false;
        const double d = -f / df;
        if (std::fabs(d) > 1e9) return false;
        if (Within(d, 1e-8)) {
            const double cz = Cross2(w, T);
            // The signed factor leads from Q to the side on which P lies. In the example above it
            // is 1, and Q (0,2) moves along (0,-1) to the centre (0,1).
            centre = Within(cz, 1e-8) ? Q : Q + ZVCoord(T.y(), -T.x(), 0) * (-0.5 * a / cz);
            return true;
        }
        t = ZVMathConstruct::CheckClosedParam(e, t + d);
    }
    return false;
}

int GeneralTwo(bool inPlane, double radius, const ZVEntity& e1, const ZVEntity& e2, int& seg1, double& t1,
               ZVCoord& p1, int& seg2, double& t2, ZVCoord& p2, ZVMatrix& circle, const ZVMatrix* view) {
    const bool pt1 = IsPointEntity(e1), pt2 = IsPointEntity(e2);
    // Two points leave no curve parameter to solve for.
    if (pt1 && pt2) return kZVInvalid;
    ZVCoord w1, w2;
    if (pt1) {
        w1 = PointEntityPosition(e1, inPlane, view);
        seg1 = 1, t1 = 0.0;
    }
    if (pt2) {
        w2 = PointEntityPosition(e2, inPlane, view);
        seg2 = 1, t2 = 0.0;
    }
    // Segment combinations are taken in the order given by SegmentOrder, and the first that
    // converges ends the search. This is not a search for the circle nearest to the picks.
    for (const int s1 : SegmentOrder(e1, seg1)) {
        for (const int s2 : SegmentOrder(e2, seg2)) {
            ZVMatrix plane, m1, m2;
            // The plane is built anew for each pair, since another segment of the same entity may
            // lie in another direction. The fresh placements matter too, because setting up the
            // plane changes them.
            if (inPlane)
                (void)ZVMathConstruct::BuildMatrixTwoEntities(true, &e1, s1, {}, true, &e2, s2, {}, view, plane, m1,
                                                              m2);
            else
                UseViewPlane(view, plane, {&m1, &m2});
            circle = plane;
            ZVCoord centre;
            bool solved = false;
            double u1 = t1, u2 = t2;
            if (pt1 || pt2) {
                ZVCoord local = pt1 ? w1 : w2;
                // The point is known in world coordinates, while the curve is evaluated in the
                // plane.
                plane.Divide(local);
                local = Flat(local);
                solved = pt1 ? SolvePointCurve(radius, local, e2, s2, u2, m2, centre)
                             : SolvePointCurve(radius, local, e1, s1, u1, m1, centre);
            } else {
                solved = SolveTwoCurves(radius, e1, s1, u1, m1, e2, s2, u2, m2, centre);
            }
            // A failed pair hands on where it stopped: the next pair starts from there.
            t1 = u1, t2 = u2;
            if (!solved) continue;
            seg1 = s1, seg2 = s2;
            ZVCoord d, dd;
            // A point is returned where PointEntityPosition put it. A curve's touch point is its
            // flattened position taken back to the world, so it lies in the working plane even
            // where the curve does not.
            if (pt1) {
                p1 = w1;
            } else {
                (void)EvalFlat(e1, s1, t1, m1, p1, d, dd);
                plane.Multiply(p1);
            }
            if (pt2) {
                p2 = w2;
            } else {
                (void)EvalFlat(e2, s2, t2, m2, p2, d, dd);
                plane.Multiply(p2);
            }
            circle = MovedTo(plane, Flat(centre));
            return 0;
        }
    }
    // After a failure the segment numbers of curves and the touch points are unchanged, but the
    // parameters and the circle matrix hold values from the last pair tried. Callers must go by
    // the result code.
    return kZVInvalid;
}

double Det3(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

void ZVMathConstruct::CenterThreePoints(const ZVCoord& p1, const ZVCoord& p2, const ZVCoord& p3, ZVCoord& centre) {
    double dx1, dx2, dx3, dy1, dy2, dy3;
    // Zero tangents make the rates zero, so they can be thrown away and the centre alone is kept.
    const ZVCoord none;
    CenterThreePoints(p1, none, p2, none, p3, none, centre, dx1, dx2, dx3, dy1, dy2, dy3);
}

void ZVMathConstruct::CenterThreePoints(const ZVCoord& p1, const ZVCoord& t1, const ZVCoord& p2, const ZVCoord& t2,
                                        const ZVCoord& p3, const ZVCoord& t3, ZVCoord& centre, double& dx1,
                                        double& dx2, double& dx3, double& dy1, double& dy2, double& dy3) {
    const double ax = p2.x() - p1.x(), ay = p2.y() - p1.y();
    const double bx = p3.x() - p2.x(), by = p3.y() - p2.y();
    const double ex = p3.x() - p1.x(), ey = p3.y() - p1.y();
    // The centre lies on the perpendicular through the middle of p1 and p2, moved along it by the
    // ratio g / D. D is minus twice the signed area of the triangle. For (0,0), (2,0) and (0,2), D
    // is -4 and g is -2, which puts the centre at (1,1).
    double D = ay * bx - ax * by;
    // Nearly collinear points: a far centre rather than a failure. The clamped denominator is a
    // constant, so it contributes no rate of change.
    const bool clamped = Within(D, kDenominatorFloor);
    if (clamped) D = kDenominatorFloor;
    const double g = -0.5 * (bx * ex + by * ey);
    centre = ZVCoord((p1.x() + p2.x()) / 2 - g * ay / D, (p1.y() + p2.y()) / 2 + g * ax / D, 0.0);

    // Rates for one point moving: the partial derivatives of every intermediate, chained.
    auto rates = [&](const ZVCoord& v1, const ZVCoord& v2, const ZVCoord& v3, double& rx, double& ry) {
        // The names with a leading d are the rates of the differences above when the points move
        // with the speeds v1, v2 and v3. The last term of each result comes from the changing
        // denominator. These formulas must change together with the centre's formula, or the
        // Newton steps in Circle3TanPt no longer fit the function they solve.
        const double dax = v2.x() - v1.x(), day = v2.y() - v1.y();
        const double dbx = v3.x() - v2.x(), dby = v3.y() - v2.y();
        const double dex = v3.x() - v1.x(), dey = v3.y() - v1.y();
        const double dD = clamped ? 0.0 : day * bx + ay * dbx - dax * by - ax * dby;
        const double dg = -0.5 * (dbx * ex + bx * dex + dby * ey + by * dey);
        rx = (v1.x() + v2.x()) / 2 - (dg * ay + g * day) / D + g * ay * dD / (D * D);
        ry = (v1.y() + v2.y()) / 2 + (dg * ax + g * dax) / D - g * ax * dD / (D * D);
    };
    const ZVCoord zero;
    // One point moves at a time, so each call gives the centre's rate for one curve parameter
    // alone; a point with a zero tangent contributes zero.
    rates(t1, zero, zero, dx1, dy1);
    rates(zero, t2, zero, dx2, dy2);
    rates(zero, zero, t3, dx3, dy3);
}

int ZVMathConstruct::BuildMatrixTwoEntities(bool isEntity1, const ZVEntity* e1, int seg1, const ZVCoord& p1,
                                            bool isEntity2, const ZVEntity* e2, int seg2, const ZVCoord& p2,
                                            const ZVMatrix* view, ZVMatrix& plane, ZVMatrix& m1, ZVMatrix& m2) {
    // The operands keep pointers to m1 and m2, so the placements handed in are used in the search
    // and replaced by FinishPlane. The return value is 1 for a plane given by the entities and 0
    // for the view plane.
    const Operand a = MakeOperand(isEntity1, e1, seg1, p1, m1);
    const Operand b = MakeOperand(isEntity2, e2, seg2, p2, m2);
    ZVMatrix found;
    const bool ok = PlaneOfTwo(a, b, found);
    if (ok) plane = found;
    return FinishPlane(ok, view, plane, {&m1, &m2});
}

int ZVMathConstruct::BuildMatrixThreeEntities(const ZVEntity* e1, int seg1, const ZVEntity* e2, int seg2,
                                              const ZVEntity* e3, int seg3, const ZVMatrix* view, ZVMatrix& plane,
                                              ZVMatrix& m1, ZVMatrix& m2, ZVMatrix& m3) {
    const std::array<Operand, 3> ops = {MakeOperand(true, e1, seg1, {}, m1), MakeOperand(true, e2, seg2, {}, m2),
                                        MakeOperand(true, e3, seg3, {}, m3)};
    // The search writes into a matrix of its own, so a half-finished plane from a failed case
    // cannot reach the caller.
    ZVMatrix found;
    const bool ok = PlaneOfThree(ops, found);
    if (ok) plane = found;
    return FinishPlane(ok, view, plane, {&m1, &m2, &m3});
}

double ZVMathConstruct::CheckClosedParam(const ZVEntity& e, double t) {
    // Subtracting the floor folds a parameter of a closed curve into 0 up to but not including 1:
    // 1.25 becomes 0.25 and -0.1 becomes 0.9. Open curves keep their value, as there is no start
    // to come back to.
    if (!e.Closed() || !std::isfinite(t)) return t;
    return t - std::floor(t);
}

int ZVMathConstruct::Circle2TanPtRad(bool inPlane, double radius, const zv_ptr<ZVEntity>& e1,
                                     const zv_ptr<ZVEntity>& e2, int& seg1, double& t1, ZVCoord& p1, int& seg2,
                                     double& t2, ZVCoord& p2, ZVMatrix& circle, const ZVDrawInst* d1,
                                     const ZVDrawInst* d2, const ZVMatrix* view) {
    const ZVEntity* a = e1.get();
    const ZVEntity* b = e2.get();
    // The negated comparison refuses a NaN radius as well as zero and negative ones.
    if (!a || !b || !(radius > 0) || !std::isfinite(radius)) return kZVInvalid;
    if (const std::optional<ZVMatrix> toSheet = SheetPlacement({{a, d1}, {b, d2}})) {
        const std::optional<ZVMatrix> inModel = ViewInModel(view, *toSheet);
        // The radius is given in sheet units and has to be divided by the scale, while the view is
        // carried into the model. Segment numbers and parameters need no conversion, since they
        // belong to the entity and not to its placement.
        const int rc = Circle2TanPtRad(inPlane, radius / ScaleOf(*toSheet), e1, e2, seg1, t1, p1, seg2, t2, p2,
                                       circle, nullptr, nullptr, inModel ? &*inModel : nullptr);
        if (rc != 0) return rc;
        toSheet->Multiply(p1);
        toSheet->Multiply(p2);
        // The circle's matrix must keep unit axes, so it is carried as a frame and not simply
        // multiplied by the placement, which would bring in its scale.
        circle = CarryFrame(circle, *toSheet);
        return 0;
    }
    const ZVMaskTypes ka = a->GetMaskType(), kb = b->GetMaskType();
    // Only plain lines take this path. A polyline segment is straight too, but goes to the general
    // solver, which walks through its segments.
    if (ka == ZVMask_Line && kb == ZVMask_Line)
        return TwoLines(inPlane, radius, *a, *b, seg1, t1, p1, seg2, t2, p2, circle, view);
    const auto* arcA = dynamic_cast<const ZVArc*>(a);
    const auto* arcB = dynamic_cast<const ZVArc*>(b);
    int rc = kDecline;
    if (ka == ZVMask_Line && kb == ZVMask_Arc && arcB) {
        rc = LineArc(inPlane, radius, *a, *arcB, seg1, t1, p1, seg2, t2, p2, circle, view);
    } else if (ka == ZVMask_Arc && kb == ZVMask_Line && arcA) {
        // The same construction with the roles exchanged, so that the order of the picks does not matter.
        rc = LineArc(inPlane, radius, *b, *arcA, seg2, t2, p2, seg1, t1, p1, circle, view);
    } else if (ka == ZVMask_Arc && kb == ZVMask_Arc && arcA && arcB) {
        rc = ArcArc(inPlane, radius, *arcA, *arcB, seg1, t1, p1, seg2, t2, p2, circle, view);
    }
    // Only a declined pair goes on to the general solver. When a closed form finds no circle, that
    // is the answer and no iteration is tried.
    if (rc != kDecline) return rc;
    return GeneralTwo(inPlane, radius, *a, *b, seg1, t1, p1, seg2, t2, p2, circle, view);
}

int ZVMathConstruct::Circle3TanPt(bool inPlane, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2,
                                  const zv_ptr<ZVEntity>& e3, int& seg1, double& t1, ZVCoord& p1, int& seg2,
                                  double& t2, ZVCoord& p2, int& seg3, double& t3, ZVCoord& p3, ZVMatrix& circle,
                                  double& radius, const ZVDrawInst* d1, const ZVDrawInst* d2,
                                  const ZVDrawInst* d3, const ZVMatrix* view) {
    const std::array<const ZVEntity*, 3> ents = {e1.get(), e2.get(), e3.get()};
    for (const ZVEntity* e : ents)
        if (!e) return kZVInvalid;
    if (const std::optional<ZVMatrix> toSheet = SheetPlacement({{ents[0], d1}, {ents[1], d2}, {ents[2], d3}})) {
        const std::optional<ZVMatrix> inModel = ViewInModel(view, *toSheet);
        const int rc = Circle3TanPt(inPlane, e1, e2, e3, seg1, t1, p1, seg2, t2, p2, seg3, t3, p3, circle, radius,
                                    nullptr, nullptr, nullptr, inModel ? &*inModel : nullptr);
        if (rc != 0) return rc;
        for (ZVCoord* p : {&p1, &p2, &p3}) toSheet->Multiply(*p);
        circle = CarryFrame(circle, *toSheet);
        // Here the radius is a result in model units, so it is multiplied by the scale, the
        // reverse of the division in Circle2TanPtRad.
        radius *= ScaleOf(*toSheet);
        return 0;
    }
    // The arrays point at the caller's variables, so the loops below can treat the three entities
    // alike and still write the results back.
    std::array<int*, 3> segs = {&seg1, &seg2, &seg3};
    std::array<double*, 3> params = {&t1, &t2, &t3};
    std::array<ZVCoord*, 3> outs = {&p1, &p2, &p3};
    std::array<bool, 3> isPoint{};
    std::array<ZVCoord, 3> fixed;
    for (int i = 0; i < 3; ++i) {
        isPoint[i] = IsPointEntity(*ents[i]);
        if (isPoint[i]) {
            fixed[i] = PointEntityPosition(*ents[i], inPlane, view);
            *segs[i] = 1;
            *params[i] = 0.0;
        }
    }
    // Three points need no iteration and no working plane; the picked positions are handed back
    // only on success.
    if (isPoint[0] && isPoint[1] && isPoint[2]) {
        const int rc = ZVMath::CircleThreePoints(fixed[0], fixed[1], fixed[2], radius, circle);
        if (rc == 0) p1 = fixed[0], p2 = fixed[1], p3 = fixed[2];
        return rc;
    }

    // A working copy, so the parameters of curves reach the caller only after a solution. It is
    // shared by the segment combinations and therefore has to be reset after a failed one.
    std::array<double, 3> t = {t1, t2, t3};
    for (const int s1 : SegmentOrder(*ents[0], seg1)) {
        for (const int s2 : SegmentOrder(*ents[1], seg2)) {
            for (const int s3 : SegmentOrder(*ents[2], seg3)) {
                const std::array<int, 3> s = {s1, s2, s3};
                ZVMatrix plane;
                std::array<ZVMatrix, 3> m;
                if (inPlane)
                    (void)BuildMatrixThreeEntities(ents[0], s1, ents[1], s2, ents[2], s3, view, plane, m[0], m[1], m[2]);
                else
                    UseViewPlane(view, plane, {&m[0], &m[1], &m[2]});
                circle = plane;
                std::array<ZVCoord, 3> local;
                for (int i = 0; i < 3; ++i) {
                    if (!isPoint[i]) continue;
                    local[i] = fixed[i];
                    plane.Divide(local[i]);
                    local[i] = Flat(local[i]);
                }

                bool solved = false;
                ZVCoord centre;
                for (int round = 0; round < 75 && !solved; ++round) {
                    std::array<ZVCoord, 3> P, T, A;
                    bool evaluated = true;
                    for (int i = 0; i < 3; ++i) {
                        if (isPoint[i]) {
                            P[i] = local[i];
                            // Zero derivatives tell CenterThreePoints that this point stands
                            // still, so the centre has no rate for it.
                            T[i] = A[i] = ZVCoord();
                        } else if (!EvalFlat(*ents[i], s[i], t[i], m[i], P[i], T[i], A[i])) {
                            evaluated = false;
                        }
                    }
                    if (!evaluated) break;
                    double dx[3], dy[3];
                    ZVMathConstruct::CenterThreePoints(P[0], T[0], P[1], T[1], P[2], T[2], centre, dx[0], dx[1],
                                                       dx[2], dy[0], dy[1], dy[2]);
                    double J[3][3] = {};
                    double r[3] = {};
                    for (int i = 0; i < 3; ++i) {
                        if (isPoint[i]) {
                            // A row of the unit matrix with a zero right-hand side makes the step
                            // for a fixed point zero and keeps the 3 by 3 system solvable.
                            J[i][i] = 1.0;
                            continue;
                        }
                        // The circle through the three current points touches a curve when the
                        // line from the curve's point to the centre is square to the tangent, so
                        // their dot product is the remainder to bring to zero.
                        const ZVCoord gap = centre - P[i];
                        r[i] = gap.x() * T[i].x() + gap.y() * T[i].y();
                        for (int j = 0; j < 3; ++j) {
                            // Each parameter moves the centre and so changes the condition at each
                            // curve. The curve's own parameter also moves its point and turns its
                            // tangent, which adds the two further terms on the diagonal.
                            J[i][j] = dx[j] * T[i].x() + dy[j] * T[i].y();
                            if (j == i)
                                J[i][j] += -T[i].MagnitudeSq() + gap.x() * A[i].x() + gap.y() * A[i].y();
                        }
                    }
                    const double det = Det3(J);
                    // A nearly singular system gives no usable step, so this combination of
                    // segments is given up and the next one starts afresh.
                    if (Within(det, 1e-14)) break;
                    double step[3];
                    bool wild = false;
                    for (int k = 0; k < 3; ++k) {
                        double Jk[3][3];
                        // Cramer's rule: column k is replaced by the remainders. The right-hand
                        // side is not negated, so the steps are subtracted from the parameters
                        // further down.
                        for (int i = 0; i < 3; ++i)
                            for (int j = 0; j < 3; ++j) Jk[i][j] = j == k ? r[i] : J[i][j];
                        step[k] = Det3(Jk) / det;
                        // A step of more than 10 is far outside a curve's range of 0 to 1 and is
                        // taken as a sign that the iteration has run away.
                        if (std::fabs(step[k]) > 10) wild = true;
                    }
                    if (Within(step[0], 1e-11) && Within(step[1], 1e-11) && Within(step[2], 1e-11)) {
                        solved = true;
                        break;
                    }
                    if (wild) break;
                    for (int i = 0; i < 3; ++i) t[i] = CheckClosedParam(*ents[i], t[i] - step[i]);
                }
                // The next combination starts from the middle of its segments and not from where
                // this one stopped, unlike in GeneralTwo, because a runaway parameter would be a
                // poor start. Fixed points stay at 0.
                if (!solved) {
                    t = {0.5, 0.5, 0.5};
                    for (int i = 0; i < 3; ++i)
                        if (isPoint[i]) t[i] = 0.0;
                    continue;
                }
                std::array<ZVCoord, 3> P;
                for (int i = 0; i < 3; ++i) {
                    ZVCoord d, dd;
                    if (isPoint[i])
                        P[i] = local[i];
                    else
                        (void)EvalFlat(*ents[i], s[i], t[i], m[i], P[i], d, dd);
                }
                // The curve points have just been evaluated at the final parameters, and the
                // centre is computed from them once more so that centre, radius and touch points
                // belong together. The circle passes through all three points by construction, so
                // the distance to the first serves as the radius.
                ZVMathConstruct::CenterThreePoints(P[0], P[1], P[2], centre);
                radius = (P[0] - centre).Magnitude();
                circle = MovedTo(plane, centre);
                for (int i = 0; i < 3; ++i) {
                    *segs[i] = s[i];
                    *params[i] = t[i];
                    // Touch points on curves go back from the plane to the world; fixed points are
                    // returned as they were taken at the start.
                    ZVCoord w = P[i];
                    plane.Multiply(w);
                    *outs[i] = isPoint[i] ? fixed[i] : w;
                }
                return 0;
            }
        }
    }
    return kZVInvalid;
}

int ZVMathConstruct::LineTanPerp(bool inPlane, const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool tangent1,
                                 int& seg1, double& t1, ZVCoord& p1, bool tangent2, int& seg2, double& t2,
                                 ZVCoord& p2, const ZVDrawInst* inst1, const ZVDrawInst* inst2,
                                 const ZVMatrix* M) {
    const ZVEntity* a = e1.get();
    const ZVEntity* b = e2.get();
    if (!a || !b) return kZVInvalid;
    // The end points are positions and are simply multiplied onto the sheet. There is no radius or
    // frame to carry, so no scale is needed.
    if (const std::optional<ZVMatrix> toSheet = SheetPlacement({{a, inst1}, {b, inst2}})) {
        const std::optional<ZVMatrix> inModel = ViewInModel(M, *toSheet);
        const int rc = LineTanPerp(inPlane, e1, e2, tangent1, seg1, t1, p1, tangent2, seg2, t2, p2, nullptr, nullptr,
                                   inModel ? &*inModel : nullptr);
        if (rc != 0) return rc;
        toSheet->Multiply(p1);
        toSheet->Multiply(p2);
        return 0;
    }
    const bool fixed1 = IsPointEntity(*a), fixed2 = IsPointEntity(*b);
    // The line through two points has no tangent or perpendicular condition to solve.
    if (fixed1 && fixed2) return kZVInvalid;
    ZVCoord w1, w2;
    if (fixed1) {
        (void)a->Evaluate(false, false, 1, 0.0, nullptr, &w1);
        seg1 = 1, t1 = 0.0;
    }
    if (fixed2) {
        (void)b->Evaluate(false, false, 1, 0.0, nullptr, &w2);
        seg2 = 1, t2 = 0.0;
    }
    for (const int s1 : SegmentOrder(*a, seg1)) {
        for (const int s2 : SegmentOrder(*b, seg2)) {
            ZVMatrix plane, m1, m2;
            if (inPlane)
                (void)BuildMatrixTwoEntities(true, a, s1, {}, true, b, s2, {}, M, plane, m1, m2);
            else
                UseViewPlane(M, plane, {&m1, &m2});
            // The points are flattened only for the iteration; w1 and w2 keep the full positions
            // for the result. For an operand that is a curve the value here is a placeholder that
            // the evaluation overwrites.
            ZVCoord f1 = w1, f2 = w2;
            plane.Divide(f1);
            plane.Divide(f2);
            f1 = Flat(f1), f2 = Flat(f2);
            // Each pair of segments starts from the caller's parameters again, because t1 and t2
            // are written only after success.
            double u1 = t1, u2 = t2;
            bool converged = false;
            for (int round = 0; round < 75 && !converged; ++round) {
                // The derivatives of a fixed end stay zero, so the mixed terms in the other end's
                // row vanish by themselves.
                ZVCoord P1 = f1, D1, A1, P2 = f2, D2, A2;
                if (!fixed1 && !EvalFlat(*a, s1, u1, m1, P1, D1, A1)) break;
                if (!fixed2 && !EvalFlat(*b, s2, u2, m2, P2, D2, A2)) break;
                const ZVCoord d = P2 - P1;
                // Rows: the condition at each end and its rates for t1 and t2 (d moves by -D1 and +D2).
                double F[2], J[2][2];
                if (fixed1) {
                    // This row forces a zero step for the fixed end while the other row is solved
                    // as usual.
                    F[0] = 0, J[0][0] = 1, J[0][1] = 0;
                } else if (tangent1) {
                    // A tangent end needs the line's direction d parallel to the curve's tangent,
                    // so the cross product must vanish: (3,4) and (6,8) give 3 * 8 - 4 * 6 = 0.
                    // Moving t1 shifts d by the tangent itself, which adds nothing to the product,
                    // and only the term with the second derivative remains.
                    F[0] = Cross2(d, D1), J[0][0] = Cross2(d, A1), J[0][1] = Cross2(D2, D1);
                } else {
                    // A perpendicular end needs a zero dot product, as (3,4) and (-4,3) give. Here
                    // the shift of d along the tangent does count, hence the squared length,
                    // negative at this end and positive at the other because d runs from the first
                    // end to the second.
                    F[0] = d.Dot(D1), J[0][0] = d.Dot(A1) - D1.MagnitudeSq(), J[0][1] = D1.Dot(D2);
                }
                if (fixed2) {
                    F[1] = 0, J[1][0] = 0, J[1][1] = 1;
                } else if (tangent2) {
                    F[1] = Cross2(d, D2), J[1][0] = -Cross2(D1, D2), J[1][1] = Cross2(d, A2);
                } else {
                    F[1] = d.Dot(D2), J[1][0] = -D1.Dot(D2), J[1][1] = d.Dot(A2) + D2.MagnitudeSq();
                }
                const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
                // Cramer's rule for the step that cancels F; the minus sign is already included,
                // so the steps are added to the parameters.
                const double n1 = -F[0] * J[1][1] + F[1] * J[0][1];
                const double n2 = -J[0][0] * F[1] + J[1][0] * F[0];
                if (ZVMath::DivideDoubles(n1, det) || ZVMath::DivideDoubles(n2, det)) break;
                const double d1 = n1 / det, d2 = n2 / det;
                if (std::fabs(d1) > 1e9 || std::fabs(d2) > 1e9) break;
                if (Within(d1, 1e-8) && Within(d2, 1e-8)) {
                    converged = true;
                    break;
                }
                // A closed curve is followed past its start, so a solution just on the other side
                // of the seam can still be reached.
                u1 = CheckClosedParam(*a, u1 + d1);
                u2 = CheckClosedParam(*b, u2 + d2);
            }
            if (!converged) continue;
            // The end points on the curves themselves, not their shadows in the working plane.
            if (fixed1) {
                p1 = w1;
            } else {
                (void)a->Evaluate(a->GetMaskType() == ZVMask_Line, a->GetMaskType() == ZVMask_Line, s1, u1, &m1, &p1);
                // The curve was evaluated through the placement without flattening, so its height
                // above the plane is kept and this step returns to the true point on the curve.
                // Lines are evaluated with open ends, as in the iteration.
                plane.Multiply(p1);
            }
            if (fixed2) {
                p2 = w2;
            } else {
                (void)b->Evaluate(b->GetMaskType() == ZVMask_Line, b->GetMaskType() == ZVMask_Line, s2, u2, &m2, &p2);
                plane.Multiply(p2);
            }
            // The picks are replaced together and only here; a failed call leaves those of the
            // curves untouched, while those of a point entity have already been set to segment 1
            // and parameter 0.
            seg1 = s1, seg2 = s2, t1 = u1, t2 = u2;
            return 0;
        }
    }
    return kZVInvalid;
}
