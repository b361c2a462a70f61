#pragma once
// What the modify pages of a line and of a point edit, without their controls, so that the Qt
// pages, input scripts and the interpreter change a curve the same way. Each works on a live
// entity inside the edit sheet's transaction: Apply changes the entity at once (the sheet's Cancel
// rolls it back). Record gives the one statement that replays an accepted edit on the entity the
// edit command picked:
//   MODIFYENT h, LINE, sx, sy, sz, ex, ey, ez
//   MODIFYENT h, POINT, x, y, z
//   MODIFYENT h, ARC, start, end (degrees), radius, cx, cy, cz
//   MODIFYENT h, ELLIPSE, start, end (degrees), rotation (radians), a, b, cx, cy, cz
// with world coordinates at the export precision.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"

#include <string>

class ZVArc;
class ZVConic;
class ZVLine;
class ZVPoint;

namespace ZVModCurves {
// A length is refused below this or above kMaxLength; so is a line whose ends meet.
constexpr double kMinLength = 1e-8, kMaxLength = 1e10;
bool Finite(const ZVCoord& p);
}  // namespace ZVModCurves

class ZVModLineModel {
public:
    enum Field { kStart, kEnd, kDelta, kLength };
    explicit ZVModLineModel(ZVLine& line);

    // The line's world points, delta = end - start, its length, choice 0.
    void Load();
    // What leaving a field does to the others (the line is not changed): after the start or end,
    // delta and length follow; after delta, the moving end is the fixed end + delta; after the
    // length, the moving end lies at that distance along the current direction. False, with
    // nothing changed and `message` saying why, for a length out of range, ends that meet or
    // non-finite values.
    bool Leave(Field field);
    // For fields read all at once (OK without leaving one): typed ends are taken first, then a typed
    // length, else a typed delta, moves the free end as leaving its field would have. Typed means
    // other than what the last Load, SetChoice or taken Leave showed.
    bool Settle();
    // Choice 0 keeps the start and moves the end (delta = end - start); 1 the other way round.
    void SetChoice(int fixedEnd);
    // After the page's Move took the whole line by `displacement`: both ends follow, the delta and
    // length stay.
    void Moved(const ZVCoord& displacement);
    // The points onto the line. False, with the line unchanged, for non-finite or coincident points;
    // ignored (true) once the sheet was cancelled.
    bool Apply();
    void Cancel() { cancelled_ = true; }

    std::string Record(const std::string& handle) const;

    ZVCoord start, end, delta;
    double length = 0.0;
    int choice = 0;
    // Why the last Leave or Settle refused; empty after one that was taken.
    std::string message;

private:
    void Recompute();
    void Remember();
    zv_ptr<ZVLine> line_;
    ZVCoord shownStart_, shownEnd_, shownDelta_;
    double shownLength_ = 0.0;
    bool cancelled_ = false;
};

class ZVModPointModel {
public:
    explicit ZVModPointModel(ZVPoint& point);
    void Load();
    // Moves the point to `position` (a pick does the same): false, unchanged, for a non-finite one.
    bool Apply();
    std::string Record(const std::string& handle) const;

    ZVCoord position;

private:
    zv_ptr<ZVPoint> point_;
};

class ZVModArcModel {
public:
    explicit ZVModArcModel(ZVArc& arc);
    // Start and end in degrees, 0 to 360, the radius and the world centre.
    void Load();
    // Radius, start, sweep (equal angles make a full circle), then the centre. False, with the arc
    // unchanged, for a radius that is not positive and finite or a non-finite value.
    bool Apply();
    // After the page's Move: the centre is where the arc now has it.
    void Moved();
    // A picked world position becomes the centre; the arc moves there as a whole, at once.
    bool PickCentre(const ZVCoord& world);
    std::string Record(const std::string& handle) const;

    double start = 0.0, end = 0.0, radius = 0.0;
    ZVCoord centre;

private:
    zv_ptr<ZVArc> arc_;
};

class ZVModEllipseModel {
public:
    explicit ZVModEllipseModel(ZVConic& ellipse);
    // Start and end in degrees, 0 to 360, the rotation in radians as the page shows it, both semi-axes
    // and the world centre.
    void Load();
    // New coefficients from rotation, semi-axes and centre, then the ends (equal angles make the whole
    // ellipse). False, with the ellipse unchanged, for a conic that is no ellipse, a semi-axis that is
    // not positive and finite or a non-finite value.
    bool Apply();
    // After the page's Move took the whole ellipse by `displacement`: the centre follows.
    void Moved(const ZVCoord& displacement) { centre = centre + displacement; }
    std::string Record(const std::string& handle) const;

    double start = 0.0, end = 0.0, rotation = 0.0, a = 0.0, b = 0.0;
    ZVCoord centre;

private:
    zv_ptr<ZVConic> ellipse_;
};
