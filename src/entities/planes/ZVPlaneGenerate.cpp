// The plane constructions that take entities and locations (the associative planes follow them).
#include "base/ZVResultCode.h"
#include "entities/planes/ZVPlane.h"

#include "core/ZVMath.h"
#include "entities/locations/ZVLocation.h"

namespace {

// The flag picks the direction: true runs from the first end to the second, false the other way.
// When EndPts fails, `from` and `to` are left as they were.
bool Chord(const ZVEntity& e, bool flag, ZVCoord& from, ZVCoord& to) {
    ZVCoord a, b;
    if (e.EndPts(a, b, nullptr) != 0) return false;
    from = flag ? a : b;
    to = flag ? b : a;
    return true;
}

// Turned as a direction, so where the entity sits does not enter the result, unlike OriginOf,
// which maps a point.
ZVCoord NormalOf(const ZVEntity& e) {
    ZVCoord n(0, 0, 1);
    e.VectorToWorld(n);
    return n;
}

ZVCoord OriginOf(const ZVEntity& e) {
    ZVCoord o(0, 0, 0);
    e.ToWorld(o);
    return o;
}

// A null location and one that does not read as Valid are the same failure to the callers.
bool PointOf(const ZVLocation* l, ZVCoord& p) { return l && l->GetCoord(p) == ZVLocation::Valid; }

bool Curve(ZVMaskTypes k) { return k == ZVMask_Line || k == ZVMask_Polyline || k == ZVMask_Vector; }

}  // namespace

int ZVPlane::GeneratePlane(const ZVLocation* l1, const ZVLocation* l2, const ZVLocation* l3, ZVMatrix& m) {
    ZVCoord a, b, c;
    if (!PointOf(l1, a) || !PointOf(l2, b) || !PointOf(l3, c)) return kZVInvalid;
    return GeneratePlane(a, b, c, m);
}

int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e, double offset, ZVMatrix& m) {
    const ZVEntity* entity = e.get();
    if (!entity) return kZVInvalid;
    ZVMatrix net;
    entity->GetNetMatrix(net);
    // The shift follows the entity's own Z after its rotation, not the world's: an entity lying on
    // its side moves sideways.
    net.TranslateLocal(0, 0, offset);
    m = net;
    return 0;
}

int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e, int segment, double t, double offset, ZVMatrix& m) {
    const ZVEntity* entity = e.get();
    if (!entity) return kZVInvalid;
    ZVCoord p, d;
    // Both extend flags are false and any non-zero code refuses the plane, so a position the
    // entity reports as out of range is not quietly accepted.
    if (entity->Evaluate(false, false, segment, t, nullptr, &p, &d) != 0) return kZVInvalid;
    return GeneratePlane(p, d, offset, m);
}

int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e, bool flag, const ZVLocation* l, ZVMatrix& m) {
    ZVCoord p;
    if (!PointOf(l, p)) return kZVInvalid;
    return GeneratePlane(e, flag, p, m);
}

int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e, bool flag, const ZVCoord& point, ZVMatrix& m) {
    const ZVEntity* entity = e.get();
    if (!entity) return kZVInvalid;
    ZVMatrix out;
    // A plane entity lends its orientation and the flag plays no part; anything else must have end
    // points, and its chord becomes the normal.
    if (entity->GetMaskType() == ZVMask_Plane) {
        entity->GetNetMatrix(out);
    } else {
        ZVCoord from, to;
        if (!Chord(*entity, flag, from, to)) return kZVInvalid;
        if (ZVMath::MatrixVector(from, to, out) != 0) return kZVInvalid;
    }
    // Only the origin moves here; the orientation found above stays.
    out.TranslateTo(point);
    m = out;
    return 0;
}

// The pair is sorted by kind: two planes, a plane with a curve, a point with either, then two
// curves. The order of the tests matters, because each later branch relies on the earlier ones
// having returned.
int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                           ZVMatrix& m) {
    const ZVEntity* a = e1.get();
    const ZVEntity* b = e2.get();
    if (!a || !b) return kZVInvalid;
    const ZVMaskTypes ka = a->GetMaskType(), kb = b->GetMaskType();
    auto usable = [](ZVMaskTypes k) { return k == ZVMask_Point || k == ZVMask_Plane || Curve(k); };
    if (!usable(ka) || !usable(kb)) return kZVInvalid;
    if (ka == ZVMask_Point && kb == ZVMask_Point) return kZVInvalid;
    // Gives the position and tangent at one end: true is segment 1 at t = 0, false the last
    // segment at t = 1, so segment 3 for a three-segment polyline. The tangent is not turned round
    // by the flag, unlike the direction from Chord.
    auto endOf = [](const ZVEntity& e, bool flag, ZVCoord& p, ZVCoord& d) {
        return e.Evaluate(false, false, flag ? 1 : std::max(1, e.SegmentCount()), flag ? 0.0 : 1.0, nullptr, &p,
                          &d) == 0;
    };
    auto pointOf = [](const ZVEntity& e, ZVCoord& p) { return e.Evaluate(false, false, 1, 0.0, nullptr, &p) == 0; };

    if (ka == ZVMask_Plane && kb == ZVMask_Plane) {
        // The result stands square to both planes and passes through the first one's origin:
        // normals (0,0,1) and (1,0,0) give (0,1,0). Parallel planes have a zero cross product and
        // no such direction.
        const ZVCoord n = NormalOf(*a).Cross(NormalOf(*b));
        if (n.MagnitudeSq() == 0.0) return kZVInvalid;
        return GeneratePlane(OriginOf(*a), n / n.Magnitude(), 0.0, m);
    }
    if ((ka == ZVMask_Plane && Curve(kb)) || (kb == ZVMask_Plane && Curve(ka))) {
        const ZVEntity& plane = ka == ZVMask_Plane ? *a : *b;
        const ZVEntity& curve = ka == ZVMask_Plane ? *b : *a;
        ZVCoord p, t;
        // The flag travels with the curve, not with the argument position: when the plane comes
        // first, the curve is the second entity and flag2 applies.
        if (!endOf(curve, ka == ZVMask_Plane ? flag2 : flag1, p, t)) return kZVInvalid;
        // Crossing the plane's normal with the tangent gives a plane that contains the tangent and
        // stands square to the given one: (0,0,1) with (1,0,0) gives (0,1,0).
        const ZVCoord n = NormalOf(plane).Cross(t);
        if (n.MagnitudeSq() == 0.0) return kZVInvalid;
        return GeneratePlane(p, n / n.Magnitude(), 0.0, m);
    }
    // Two points were refused above, so `other` is a plane or a curve here. A plane passes on its
    // normal, a curve its end tangent; the curve's end position q goes unused, since the origin is
    // the point.
    if (ka == ZVMask_Point || kb == ZVMask_Point) {
        const ZVEntity& point = ka == ZVMask_Point ? *a : *b;
        const ZVEntity& other = ka == ZVMask_Point ? *b : *a;
        ZVCoord p;
        if (!pointOf(point, p)) return kZVInvalid;
        if (other.GetMaskType() == ZVMask_Plane) return GeneratePlane(p, NormalOf(other), 0.0, m);
        ZVCoord q, t;
        if (!endOf(other, ka == ZVMask_Point ? flag2 : flag1, q, t)) return kZVInvalid;
        return GeneratePlane(p, t, 0.0, m);
    }
    // Only curves are left. Flag1 both directs the first chord and picks the origin: when it is
    // false, s1 is that curve's second end.
    ZVCoord s1, f1, s2, f2;
    if (!Chord(*a, flag1, s1, f1) || !Chord(*b, flag2, s2, f2)) return kZVInvalid;
    ZVMatrix out;
    if (ZVMath::MatrixTwoVectors(f1 - s1, f2 - s2, out) != 0) return kZVInvalid;
    out.TranslateTo(s1);
    m = out;
    return 0;
}

int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                           const ZVLocation* l, ZVMatrix& m) {
    ZVCoord p;
    if (!PointOf(l, p)) return kZVInvalid;
    return GeneratePlane(e1, e2, flag1, flag2, p, m);
}

// Works like the two-curve case above, but with the given point as origin and without a check on
// the kinds: whatever yields two end points is accepted.
int ZVPlane::GeneratePlane(const zv_ptr<ZVEntity>& e1, const zv_ptr<ZVEntity>& e2, bool flag1, bool flag2,
                           const ZVCoord& point, ZVMatrix& m) {
    const ZVEntity* a = e1.get();
    const ZVEntity* b = e2.get();
    if (!a || !b) return kZVInvalid;
    ZVCoord s1, f1, s2, f2;
    if (!Chord(*a, flag1, s1, f1) || !Chord(*b, flag2, s2, f2)) return kZVInvalid;
    ZVMatrix out;
    if (ZVMath::MatrixTwoVectors(f1 - s1, f2 - s2, out) != 0) return kZVInvalid;
    out.TranslateTo(point);
    m = out;
    return 0;
}
