#pragma once
// The rubber bands of cutting-plane lines and section views.
//
// ZVCuttingPlaneLineAnim drags one position of a line (the last one unless an index is set): on
// every cursor move that position goes to the cursor, the line is drawn by the band while it is
// not on display itself, and crosses in colour 68 mark every other position.
//
// ZVSectionViewAnim carries a section view (and whatever else is in its entity list, such as its
// notes) with the cursor: a projected view only along its projection line (the point of that line
// nearest the cursor as the active view shows it), any other view to the cursor itself. Views
// keep the orientation they had when the band was made.
#include "app/commands/ZVAnim.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"

#include <vector>

class ZVCuttingPlaneLine;
class ZVSectionView;

class ZVCuttingPlaneLineAnim : public ZVAnim {
public:
    // `world`: the markers are placed at the positions taken into world coordinates through the
    // line (otherwise at the positions as the line holds them).
    explicit ZVCuttingPlaneLineAnim(bool world = true);
    ~ZVCuttingPlaneLineAnim() override;

    // The line whose position is dragged; a line not yet in a part is shown by the band.
    void SetLine(ZVCuttingPlaneLine* line);
    ZVCuttingPlaneLine* GetLine() const;
    // Shows the line no longer.
    void ReleaseLine();
    // -1: the last position.
    void SetDraggedIndex(int index) { dragged_ = index; }
    int GetDraggedIndex() const { return dragged_; }

    using ZVAnim::OnEvent;
    void OnEvent(int event) override;
    // Where the markers of the last event went (the dragged position has none).
    const std::vector<ZVCoord>& Markers() const { return markers_; }

private:
    zv_ptr<ZVEntity> line_;
    int dragged_ = -1;
    bool world_;
    std::vector<ZVCoord> markers_;
};

class ZVSectionViewAnim : public ZVAnim {
public:
    // `start` and `second` give the projection line, in world coordinates.
    ZVSectionViewAnim(ZVSectionView* view, const ZVCoord& start, const ZVCoord& second, bool projected);
    ~ZVSectionViewAnim() override;

    using ZVAnim::OnEvent;
    void OnEvent(int event) override;
    // Where the view's origin goes for a cursor point seen through `display` (the view's matrix,
    // or null to measure in the world as it is): the cursor itself, or projected, the nearest point
    // of the projection line.
    ZVCoord Place(const ZVCoord& cursor, const ZVMatrix* display) const;

private:
    zv_ptr<ZVEntity> view_;
    ZVCoord start_, second_;
    bool projected_;
    ZVMatrix base_;
};
