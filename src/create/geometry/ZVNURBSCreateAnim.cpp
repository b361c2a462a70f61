/*
 * Keeps private copies of the picked points with one more slot for the cursor, and on each move
 * writes the cursor into that slot, hands the whole array to the spline and redraws. The control
 * polygon is read back from the spline, so it also shows the controls that come out of a refit.
 */
#include "create/geometry/ZVNURBSCreateAnim.h"

#include "core/ZVMatrix.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/ZVPartDoc.h"

ZVNURBSCreateAnim::ZVNURBSCreateAnim(ZVNURBSpline* spline, int index, bool byControls, bool closed,
                                     const g_array<ZVCoor4D>* controls, const g_array<ZVCoord>* fits)
    : ZVAnim(nullptr, false, false, false),
      spline_(spline),
      index_(static_cast<unsigned>(index < 0 ? 0 : index)),
      byControls_(byControls),
      closed_(closed) {
    if (controls) controls_ = *controls;
    if (fits) fits_ = *fits;
    // Cutting or filling the copies to exactly index_ entries makes the point appended next land
    // at index_, where Follow writes.
    controls_.resize(index_);
    fits_.resize(index_);
    controls_.push_back(ZVCoor4D(ZVCoord(), 1.0));
    if (closed_ && !controls_.empty()) controls_.push_back(controls_.front());
    fits_.push_back(ZVCoord());
    if (spline_ && !spline_->Parent()) {
        add_entity(spline_);
        RefreshPolygon();
    }
}

ZVNURBSCreateAnim::~ZVNURBSCreateAnim() {
    // The polygon belongs to the part's temporary display, so it has to be erased explicitly.
    polyline_.ErasePolyline(true);
}

void ZVNURBSCreateAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    Follow(GetBasePt());
}

void ZVNURBSCreateAnim::Follow(const ZVCoord& world) {
    if (!spline_) return;
    ZVCoord local = world;
    spline_->FromWorld(local);
    if (byControls_) {
        const double weight = controls_.empty() ? 1.0 : controls_.front()[3];
        controls_[index_] = ZVCoor4D(local, weight);
        // Only at index 0 is the cursor point also the first control, whose closing copy must then
        // move with it.
        if (closed_ && index_ == 0) controls_.back() = controls_.front();
        spline_->SetControls(controls_, closed_);
    } else {
        fits_[index_] = local;
        (void)spline_->SetFits(fits_, closed_);
    }
    // Must come after the spline has its new points, because the polygon is taken from its
    // controls.
    RefreshPolygon();
    spline_->OnUpdate();
}

void ZVNURBSCreateAnim::RefreshPolygon() {
    ZVMatrix net;
    spline_->GetNetMatrix(net);
    const g_array<ZVCoor4D>& controls = spline_->GetControls();
    polygon_.resize(controls.size());
    for (std::size_t k = 0; k < controls.size(); ++k) {
        ZVCoord p(controls[k][0], controls[k][1], controls[k][2]);
        // Brings the control from the spline's own coordinates into those the part's polyline is
        // drawn in.
        net.Multiply(p);
        polygon_[k] = p;
    }
    if (ZVPartDoc* doc = GetPartDoc()) polyline_.DrawPolyline(doc, polygon_);
}
