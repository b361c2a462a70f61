/*
 * Turns the program's points, placements and conics into inserts on the shared graphics database
 * and returns a key, with failure mapped to 0. The void forms call their key-returning twins, and
 * the centre and radius-only forms build a placement and call the general one. Circles, sweeps and
 * full ellipses follow one sequence: clear the old error state, insert the true curve, and on
 * failure ask whether colinear points were the reason before drawing a straight substitute. That
 * order matters because the colinear flag and the last error are shared state that outlives a
 * single insert.
 */
#include "display/ZVDisplayInsert.h"

#include "core/ZVCoord.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsErrorHandler.h"

#include <cmath>
#include <vector>

namespace {

ZVGPoint ToPoint(const ZVCoord& c)
{
    return ZVGPoint::FromDoubles(c.x(), c.y(), c.z());
}

// Transforms a point given in the placement's own coordinates. Multiply changes the local in place
// and runs in doubles; only the finished result is narrowed.
ZVGPoint Placed(const ZVMatrix& placement, double x, double y, double z)
{
    ZVCoord c(x, y, z);
    placement.Multiply(c);
    return ToPoint(c);
}

// A key of -1 is either the colinear refusal, which the caller draws another way, or a failure
// that has been reported already and means "nothing inserted" (0).
long Inserted(long key)
{
    return key == kZVGFailed ? 0 : key;
}

// Starts watching for the colinear refusal of the next insert.
void WatchColinear(ZVGraphicsDB& db)
{
    // Called for its side effect: a flag left by an earlier insert would otherwise make an
    // unrelated failure look colinear. This has to run before the insert it watches, with no other
    // insert in between.
    ZVGraphicsErrorHandler::TakeColinearPoints();
    db.ClearLastError();
}

// Whether the failed insert was refused for colinear points: the error handler raises the flag;
// without the program's handler installed the report itself tells.
bool RefusedAsColinear(const ZVGraphicsDB& db)
{
    // Taken before the report is looked at, so the flag is consumed whichever of the two sources
    // gives the answer.
    const bool flag = ZVGraphicsErrorHandler::TakeColinearPoints();
    const auto& last = db.LastError();
    return flag || (last && last->specific == zvg::kColinearPoints);
}

// Placement that moves the origin to the centre, so the centred overloads share the general path.
ZVMatrix Shifted(const ZVCoord& centre)
{
    const double values[3] = {centre.x(), centre.y(), centre.z()};
    return ZVMatrix(3, values);
}

}  // namespace

long HC_KInsert_Line(const ZVCoord& a, const ZVCoord& b)
{
    return Inserted(ZVDisplayDB::Get().InsertLine(a.x(), a.y(), a.z(), b.x(), b.y(), b.z()));
}
long HC_KInsert_Line(const HPoint& a, const HPoint& b)
{
    return Inserted(ZVDisplayDB::Get().InsertLine(a, b));
}
void HC_Insert_Line(const ZVCoord& a, const ZVCoord& b)
{
    (void)HC_KInsert_Line(a, b);
}
void HC_Insert_Line(const HPoint& a, const HPoint& b)
{
    (void)HC_KInsert_Line(a, b);
}

long HC_KInsert_Marker(const ZVCoord& p)
{
    return Inserted(ZVDisplayDB::Get().InsertMarker(ToPoint(p)));
}
long HC_KInsert_Marker(const HPoint& p)
{
    return Inserted(ZVDisplayDB::Get().InsertMarker(p));
}
void HC_Insert_Marker(const ZVCoord& p)
{
    (void)HC_KInsert_Marker(p);
}
void HC_Insert_Marker(const HPoint& p)
{
    (void)HC_KInsert_Marker(p);
}

long HC_KInsert_Full_Arc(const ZVMatrix& placement, double radius)
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    WatchColinear(db);
    const ZVGPoint centre = Placed(placement, 0, 0, 0);
    const ZVGPoint major = Placed(placement, radius, 0, 0);
    const ZVGPoint minor = Placed(placement, 0, radius, 0);
    // The arc is given by its centre and two placed axis ends, with 0 to 1 as the whole turn.
    // Because the axis ends are transformed separately, a placement that foreshortens one of them
    // yields an ellipse.
    const long key = db.InsertEllipticalArc(centre, major, minor, 0.0f, 1.0f);
    if (key != kZVGFailed) return key;
    if (!RefusedAsColinear(db)) return 0;
    // The four axis ends still span the flattened circle. With radius 2 and the Y direction
    // collapsed they fall at 2, 0, -2 and 0 along X, so the stroke covers the full width.
    return Inserted(db.InsertPolyline({major, minor, Placed(placement, -radius, 0, 0), Placed(placement, 0, -radius, 0)}));
}
long HC_KInsert_Full_Arc(double radius)
{
    return HC_KInsert_Full_Arc(ZVMatrix(), radius);
}
long HC_KInsert_Full_Arc(const ZVCoord& centre, double radius)
{
    return HC_KInsert_Full_Arc(Shifted(centre), radius);
}
void HC_Insert_Full_Arc(double radius)
{
    (void)HC_KInsert_Full_Arc(radius);
}
void HC_Insert_Full_Arc(const ZVCoord& centre, double radius)
{
    (void)HC_KInsert_Full_Arc(centre, radius);
}
void HC_Insert_Full_Arc(const ZVMatrix& placement, double radius)
{
    (void)HC_KInsert_Full_Arc(placement, radius);
}

long HC_KInsert_Arc(const ZVMatrix& placement, double radius, double start, double sweep)
{
    // At these sweeps the start and end points coincide, and three points with two of them equal
    // do not determine a circle, so the centre-based form takes over. The start angle then no
    // longer matters.
    if (sweep == 0.0 || sweep == ZVMath::PI2_0 || ZVMath::CompareToZero(sweep, ZVMath::MinAngleRad) == 0 ||
        ZVMath::CompareDoubles(sweep, ZVMath::PI2_0, ZVMath::MinAngleRad) == 0)
        return HC_KInsert_Full_Arc(placement, radius);

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    WatchColinear(db);
    auto at = [&](double angle) {
        return Placed(placement, radius * std::cos(angle), radius * std::sin(angle), 0.0);
    };
    // The middle point settles which way round the arc runs. Radius 2, start 0 and a quarter-turn
    // sweep give (2, 0), (1.41, 1.41) and (0, 2) before placement.
    ZVGPoint s = at(start);
    ZVGPoint m = at(start + sweep / 2.0);
    ZVGPoint e = at(start + sweep);
    // An arc lying exactly in z = 0 goes in with z = 1e-30, as it always has.
    if (s.z == 0.0f && m.z == 0.0f && e.z == 0.0f) s.z = m.z = e.z = 1e-30f;
    const long key = db.InsertCircularArc(s, m, e);
    if (key != kZVGFailed) return key;
    if (!RefusedAsColinear(db)) return 0;
    // The substitute gets more points as the sweep grows: the chord alone up to a quarter turn,
    // the middle point as well up to three quarters, and beyond that the placed point (0, -radius)
    // too.
    if (sweep > ZVMath::PI1_5) return Inserted(db.InsertPolyline({s, m, e, Placed(placement, 0, -radius, 0)}));
    if (sweep > ZVMath::PI0_5) return Inserted(db.InsertPolyline({s, m, e}));
    return Inserted(db.InsertLine(s, e));
}
long HC_KInsert_Arc(double radius, double start, double sweep)
{
    return HC_KInsert_Arc(ZVMatrix(), radius, start, sweep);
}
long HC_KInsert_Arc(const ZVCoord& centre, double radius, double start, double sweep)
{
    return HC_KInsert_Arc(Shifted(centre), radius, start, sweep);
}
void HC_Insert_Arc(double radius, double start, double sweep)
{
    (void)HC_KInsert_Arc(radius, start, sweep);
}
void HC_Insert_Arc(const ZVCoord& centre, double radius, double start, double sweep)
{
    (void)HC_KInsert_Arc(centre, radius, start, sweep);
}
void HC_Insert_Arc(const ZVMatrix& placement, double radius, double start, double sweep)
{
    (void)HC_KInsert_Arc(placement, radius, start, sweep);
}

namespace {

// The points of a stored conic: start of each piece, centre between them, and the middle of the
// first piece. False when a weight is zero or not finite (the points are then undefined).
struct ConicPoints {
    double p0[2], p1[2], c[2], m[2];
};

// Evaluates the first piece at t = 0 and t = 1/2 and takes the start of the second piece from its
// constant terms. For a unit circle whose first piece is x = -2t + 1, y = -2t^2 + 2t, w = 2t^2 -
// 2t + 1, this gives p0 = (1, 0) and, as wm = 0.5, m = (0, 0.5 / 0.5) = (0, 1).
bool ReadConic(const double* k, ConicPoints& out)
{
    if (!k) return false;
    const double w = k[8];
    const double wm = k[6] / 4 + k[7] / 2 + k[8];
    if (w == 0.0 || wm == 0.0 || !std::isfinite(w) || !std::isfinite(wm)) return false;
    out.p0[0] = k[2] / w;
    out.p0[1] = k[5] / w;
    out.p1[0] = k[11] / w;
    out.p1[1] = k[14] / w;
    // The two pieces start at opposite ends of a diameter, so the centre is their midpoint: (1, 0)
    // and (-1, 0) give (0, 0).
    out.c[0] = (out.p0[0] + out.p1[0]) / 2;
    out.c[1] = (out.p0[1] + out.p1[1]) / 2;
    out.m[0] = (k[0] / 4 + k[1] / 2 + k[2]) / wm;
    out.m[1] = (k[3] / 4 + k[4] / 2 + k[5]) / wm;
    return true;
}

}  // namespace

long HC_KInsert_Ellipse(const ZVMatrix& placement, const double* conic)
{
    ConicPoints k{};
    if (!ReadConic(conic, k)) return 0;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    WatchColinear(db);
    const ZVGPoint c = Placed(placement, k.c[0], k.c[1], 0);
    const ZVGPoint p0 = Placed(placement, k.p0[0], k.p0[1], 0);
    const ZVGPoint m = Placed(placement, k.m[0], k.m[1], 0);
    const long key = db.InsertEllipticalArc(c, p0, m, 0.0f, 1.0f);
    if (key != kZVGFailed) return key;
    if (!RefusedAsColinear(db)) return 0;
    const ZVGPoint p1 = Placed(placement, k.p1[0], k.p1[1], 0);
    // The fourth point is m mirrored through the centre, the middle of the other half: centre (0,
    // 0) and m (0, 1) give (0, -1).
    return Inserted(db.InsertPolyline({p0, m, p1, c * 2.0f - m}));
}

long HC_KInsert_Ellipse(const ZVMatrix& placement, double start, double end, const double* conic)
{
    ConicPoints k{};
    if (!ReadConic(conic, k)) return 0;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const ZVGPoint c = Placed(placement, k.c[0], k.c[1], 0);
    const ZVGPoint p0 = Placed(placement, k.p0[0], k.p0[1], 0);
    const ZVGPoint m = Placed(placement, k.m[0], k.m[1], 0);
    // Equal parameters would leave an arc of no length, so they stand for the whole ellipse.
    // Otherwise radians become fractions of a turn, a quarter turn being 0.25.
    if (ZVMath::CompareDoubles(start, end) == 0) return Inserted(db.InsertEllipse(c, p0, m));
    return Inserted(db.InsertEllipticalArc(c, p0, m, static_cast<float>(start / ZVMath::PI2_0),
                                           static_cast<float>(end / ZVMath::PI2_0)));
}
