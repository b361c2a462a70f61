#pragma once
// What the modify pages of the curves made of a list of points edit, without their controls: a
// polyline's vertices, a NURBS curve's weighted control points and a cubic spline's nodes with its
// end tangents. Each page shows one point at a time, chosen by its number (1-based); choosing
// another shows that point and applies nothing typed before. Like the line's model, each works on
// the live entity inside the edit sheet's transaction. Record gives the statement that replays an
// accepted edit on the entity the edit command picked:
//   MODIFYENT h, POLYLINE, x1, y1, z1, ..., xn, yn, zn, closed, filled     (world coordinates)
//   MODIFYENT h, NURBS, x1, y1, z1, w1, ..., xn, yn, zn, wn [, dx, dy, dz]  (the curve's coordinates)
//   MODIFYENT h, SPLINE, x1, y1, z1, ..., xn, yn, zn, start tangent, end tangent, 3D [, dx, dy, dz]
//                                                                        (the spline's coordinates)
// The NURBS curve's and the spline's points are their own coordinates, which a Move of the whole
// curve leaves as they are: the world offset it moved by then follows, and is applied first.
//
// The drag feedback of the pick buttons lives here too: while a point is picked, the point (or a
// line's end) follows the cursor on every mouse move and toggle key.
#include "app/commands/ZVAnim.h"
#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "platform/objstore/g_array.h"

#include <functional>
#include <string>
#include <vector>

class ZVLine;
class ZVNURBSpline;
class ZVPolyline;
class ZVSpline;

class ZVModPolylineModel {
public:
    explicit ZVModPolylineModel(ZVPolyline& polyline);

    // The vertices in world coordinates, both flags, vertex 1 current.
    void Load();
    int Count() const { return static_cast<int>(vertices.size()); }
    // Shows vertex `number` (clamped to 1..Count) in `vertex`; nothing is applied.
    void SetCurrent(int number);
    // Closed and every vertex in one plane: only then can the polyline be drawn filled.
    bool FilledEnabled() const;
    // The current vertex, then the closed and filled flags, onto the polyline. False, unchanged, for
    // a vertex that is not finite.
    bool Apply();
    // A picked world position becomes the current vertex, at once on the polyline.
    bool Pick(const ZVCoord& world);
    // After the page's Move: every vertex moved by `displacement`.
    void Moved(const ZVCoord& displacement);
    std::string Record(const std::string& handle) const;

    std::vector<ZVCoord> vertices;
    bool closed = false, filled = false;
    int current = 1;
    ZVCoord vertex;

private:
    zv_ptr<ZVPolyline> polyline_;
};

class ZVModNURBSModel {
public:
    explicit ZVModNURBSModel(ZVNURBSpline& curve);

    // The control points (the curve's coordinates) and knots, point 1 current.
    void Load();
    int Count() const { return static_cast<int>(controls.size()); }
    void SetCurrent(int number);
    // The world position of control point `index` (0-based).
    ZVCoord World(int index) const;
    std::vector<ZVCoord> WorldPolygon() const;
    // The current point's x, y, z, w into the copy and the whole copy onto the curve, its knots
    // kept. False, unchanged, for a value that is not finite or a weight that is not positive.
    bool Apply();
    // A picked world position becomes the current point, its weight kept, at once on the curve.
    bool Pick(const ZVCoord& world);
    // The drag mode: the control point nearest `world` as the view with matrix `view` shows them
    // (depth dropped), the first of equal distances; -1 for none.
    int Nearest(const ZVCoord& world, const ZVMatrix* view) const;
    // Point `index` (0-based) moved to `world` in the copy and on the curve, its weight kept.
    bool MoveControl(int index, const ZVCoord& world);
    // The curve set back from the copy (after a backed-up pick).
    void Restore();
    // After the page's Move took the whole curve by `displacement` (its points stay as they are in
    // its own coordinates).
    void Moved(const ZVCoord& displacement) { moved = moved + displacement; }
    std::string Record(const std::string& handle) const;

    g_array<ZVCoor4D> controls;
    int current = 1;
    ZVCoord point;
    double weight = 1.0;
    ZVCoord moved;  // the world offset of the page's moves

private:
    bool Set();
    zv_ptr<ZVNURBSpline> curve_;
    g_array<double> knots_;
    bool closed_ = false;
};

class ZVModSplineModel {
public:
    explicit ZVModSplineModel(ZVSpline& spline);

    // The nodes and end tangents (the spline's coordinates), its 3D and closed flags, node 1 current.
    // A closed spline's last node repeats its first and is not shown as a node of its own.
    void Load();
    int Count() const;
    void SetCurrent(int number);
    ZVCoord World(int index) const;
    // The current node into the list, then new coefficients through the nodes with both end
    // tangents. False, the spline unchanged and `message` set, when they cannot be computed.
    bool Apply();
    // A picked world position: mode 0 the current node, 1 the start tangent (position - first
    // node), 2 the end tangent (position - last node); the coefficients follow at once.
    bool Pick(int mode, const ZVCoord& world);
    // A tangent asked for (mode 1 start, 2 end) with whether its condition holds; the other end's
    // condition is off for this computation only.
    bool SetTangent(int mode, const ZVCoord& vector, bool given);
    // Makes a 2D spline 3D (recomputed at the next Apply).
    void Make3D() { is3D = true; }
    // After the page's Move took the whole spline by `displacement`.
    void Moved(const ZVCoord& displacement) { moved = moved + displacement; }
    std::string Record(const std::string& handle) const;

    g_array<ZVCoord> nodes;
    ZVCoord startTangent, endTangent;
    bool is3D = false, closed = false;
    int current = 1;
    ZVCoord node;
    std::string message;
    ZVCoord moved;  // the world offset of the page's moves

    // The coefficients through `nodes` with the given tangent conditions; false (no change) when
    // the solver refuses them, or when two neighbouring nodes coincide (one would be lost).
    static bool Compute(const g_array<ZVCoord>& nodes, bool closed, bool is3D, bool useStart, bool useEnd,
                        const ZVCoord& startTangent, const ZVCoord& endTangent, g_array<double>& coeffs);

private:
    bool Set(bool useStart, bool useEnd);
    void StoreNode(int index, const ZVCoord& local);
    zv_ptr<ZVSpline> spline_;
};

// ---- the drag feedback of the pick buttons: the animation's base point follows the cursor
// (world), and on each mouse move (20) and toggle key (25) it moves the point; every other event is
// ignored. Each holds its entity by handle, so a deleted entity is left alone.

class ModLineAnim : public ZVAnim {
public:
    ModLineAnim(ZVLine& line, bool end);
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

private:
    zv_ptr<ZVLine> line_;
    bool end_;
};

class ModPolylineAnim : public ZVAnim {
public:
    ModPolylineAnim(ZVPolyline& polyline, int index);
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

private:
    zv_ptr<ZVPolyline> polyline_;
    int index_;
};

// The control polygon (world points) follows the moved point; `polygonMoved` is called with it so
// that the page redraws its temporary polyline.
class ModNURBSplineAnim : public ZVAnim {
public:
    ModNURBSplineAnim(ZVNURBSpline& curve, int index, std::vector<ZVCoord>* polygon = nullptr);
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;
    // One step as a mouse move to `world` makes it.
    void Follow(const ZVCoord& world);
    std::function<void(const std::vector<ZVCoord>&)> polygonMoved;

private:
    zv_ptr<ZVNURBSpline> curve_;
    int index_;
    std::vector<ZVCoord>* polygon_;
    g_array<double> knots_;
    bool closed_ = false;
};

class ModSplineAnim : public ZVAnim {
public:
    // Works on a copy of the page's nodes and tangents: the page's own values change only when the
    // pick is taken.
    ModSplineAnim(ZVSpline& spline, const ZVModSplineModel& model, int mode);
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;
    void Follow(const ZVCoord& world);

private:
    zv_ptr<ZVSpline> spline_;
    g_array<ZVCoord> nodes_;
    ZVCoord startTangent_, endTangent_;
    bool is3D_, closed_;
    int current_, mode_;
};
