/*
 * Moves cutting-plane lines and section views with the cursor by changing the entities themselves
 * on mouse moves and toggle events. The line's band writes the cursor into one position of the
 * line and then marks the others. The view's band rebuilds the view's net matrix from a stored
 * orientation and the cursor point, which Place first moves onto the projection line for a
 * projected view. Both look their entity up again at each event and do nothing when it is gone or
 * a ghost.
 */
#include "app/commands/ZVSectionViewAnims.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVDisplayInsert.h"
#include "display/ZVOpenSegment.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/drawing/ZVSectionView.h"

#include <cmath>

namespace {

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

}  // namespace

// ---- the cutting-plane line's band

ZVCuttingPlaneLineAnim::ZVCuttingPlaneLineAnim(bool world)
    : ZVAnim(nullptr, false, false), line_(zv_ptr_base(nullptr, kPtrStandard)), world_(world) {
    SetMode(kTrack);  // the band only follows the cursor: the line moves itself
}

ZVCuttingPlaneLineAnim::~ZVCuttingPlaneLineAnim() {
    ReleaseLine();
}

// The old line is released before line_ is replaced, because ReleaseLine finds the entity to
// remove through line_. Passing null just lets the current line go.
void ZVCuttingPlaneLineAnim::SetLine(ZVCuttingPlaneLine* line) {
    if (line == GetLine()) return;
    ReleaseLine();
    line_ = zv_ptr<ZVEntity>(zv_ptr_base(line, kPtrStandard));
    // A line outside the part is drawn under the band; one in the part is on display already.
    if (line && !line->Parent()) add_entity(line);
}

ZVCuttingPlaneLine* ZVCuttingPlaneLineAnim::GetLine() const {
    auto* line = ZVCuttingPlaneLine::downcast(line_.get());
    return line && !line->is_ghost() ? line : nullptr;
}

void ZVCuttingPlaneLineAnim::ReleaseLine() {
    if (ZVCuttingPlaneLine* line = GetLine(); line && contains_entity(line)) remove_entity(line);
    line_ = zv_ptr<ZVEntity>(zv_ptr_base(nullptr, kPtrStandard));
}

void ZVCuttingPlaneLineAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    // Cleared before the early returns, so Markers() is empty after an event that found no line or
    // no positions.
    markers_.clear();
    ZVCuttingPlaneLine* line = GetLine();
    if (!line) return;
    const unsigned n = line->GetNumPositions();
    if (n == 0) return;
    // An index outside the line falls back to the last position: with 4 positions, -1 and 7 both
    // give 3, while 2 stays 2. The return on zero positions keeps n - 1 from wrapping round.
    const unsigned k = dragged_ >= 0 && static_cast<unsigned>(dragged_) < n ? static_cast<unsigned>(dragged_) : n - 1;
    ZVCoord cursor = GetBasePt();
    line->FromWorld(cursor);
    // The cursor is now in the line's own coordinates. If the conversion gave an infinite or
    // undefined value, the line keeps its shape and only the markers are redrawn.
    if (Finite(cursor)) {
        line->SetCoord(k, cursor);
        line->OnUpdate();
    }
    for (unsigned i = 0; i < n; ++i) {
        if (i == k) continue;
        ZVCoord p = line->GetCoord(i);
        if (world_) line->ToWorld(p);
        markers_.push_back(p);
    }
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetColorByIndex("markers", 68);
    db.SetMarkerSymbol("X");
    for (const ZVCoord& p : markers_) HC_Insert_Marker(p);
}

// ---- the section view's band

ZVSectionViewAnim::ZVSectionViewAnim(ZVSectionView* view, const ZVCoord& start, const ZVCoord& second,
                                     bool projected)
    : ZVAnim(nullptr, false, false),
      view_(zv_ptr_base(view, kPtrStandard)),
      start_(start),
      second_(second),
      projected_(projected) {
    // Only the orientation is kept: the offset is zeroed so that each event can put the cursor
    // point in its place.
    if (view) view->GetNetMatrix(base_);
    base_.TranslateTo(0, 0, 0);
    SetMode(kTrack);
}

ZVSectionViewAnim::~ZVSectionViewAnim() = default;

ZVCoord ZVSectionViewAnim::Place(const ZVCoord& cursor, const ZVMatrix* display) const {
    // A projection line of no length has no direction to follow, so the cursor is taken as it is,
    // as it also is when the nearest point doesn't come out finite.
    if (!projected_ || (second_ - start_).Magnitude() <= 0.0) return cursor;
    double t = 0, dist = 0;
    ZVCoord q;
    ZVMath::MinDist(cursor, start_, second_, t, q, dist, true, display);
    return Finite(q) ? q : cursor;
}

void ZVSectionViewAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    auto* view = ZVSectionView::downcast(view_.get());
    if (!view || view->is_ghost()) return;
    ZVCoord at = GetBasePt();
    if (projected_) {
        // Measured as the view under the cursor shows the sheet; without one the view stays.
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        ZVCoord last;
        ZVPartView* partView = frame ? frame->GetLastWorldCoord(last) : nullptr;
        if (!partView) return;
        ZVMatrix display;
        partView->GetDisplayMatrix(display);
        at = Place(at, &display);
    }
    // Starting from base_ each time keeps moves from adding up: cursor points at x = 5 and then x
    // = 7 put the view at 7, not 12.
    ZVMatrix m = base_;
    m.Translate(at);
    (void)view->SetNetMatrix(m, false);
    view->OnUpdate();
}
