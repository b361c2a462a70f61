#pragma once
// The rubber band of the NURBS command: the spline being built follows the cursor with its last
// point, and its control polygon is shown with it. The spline (not in the part) is drawn in the
// animation's segment; the polygon is a temporary polyline of the part.
#include "app/commands/ZVAnim.h"
#include "app/commands/ZVTempDisplay.h"
#include "core/ZVCoord.h"
#include "platform/objstore/g_array.h"

class ZVNURBSpline;

class ZVNURBSCreateAnim : public ZVAnim {
public:
    // `index` is the point of the arrays that follows the cursor (the count picked so far): the
    // copies get the cursor point appended there (a control point of weight 1, then, when closed, a
    // copy of the first control point). A spline without a parent joins the animation's list. The
    // spline must outlive the animation; null: nothing follows the cursor.
    ZVNURBSCreateAnim(ZVNURBSpline* spline, int index, bool byControls, bool closed,
                      const g_array<ZVCoor4D>* controls, const g_array<ZVCoord>* fits);
    ~ZVNURBSCreateAnim() override;

    // Mouse moves and the toggle key: the point at the index moves to the cursor, the spline is
    // refitted (or given its controls), the polygon and the spline are drawn again.
    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

    // The same for a cursor point given directly (the benchmark's move without a view).
    void Follow(const ZVCoord& world);
    const std::vector<ZVCoord>& ControlPolygon() const { return polygon_; }

private:
    void RefreshPolygon();

    ZVNURBSpline* spline_;
    unsigned index_;
    bool byControls_;
    bool closed_;
    g_array<ZVCoor4D> controls_;
    g_array<ZVCoord> fits_;
    std::vector<ZVCoord> polygon_;
    ZVTempPolyline polyline_;
};
