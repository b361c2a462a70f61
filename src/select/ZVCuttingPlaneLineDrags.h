#pragma once
// The drags of a cutting-plane line (ZVCuttingPlaneLineMoves), carried out through the part's
// position prompts.
//
// - Move: the prompt asks near which position (10720); the nearest one then follows a rubber
//   band from its neighbour while the prompt asks for its new location (10721), recorded under the
//   name "Offset" for an offset position and "CuttingPlane" for any other. Back up there asks for
//   the position again.
// - Insert: an offset step goes in before the index (a cutting position and an offset), the
//   section view gains its plane, and the prompts ask for the offset (10621, recorded as
//   "Offset") and then the cutting position (10619, recorded as "CuttingPlane"); back up at the
//   second asks for the offset again, back up at the first ends the insertion.
//
// A position taken becomes the position's location (an associative one stays attached), the
// section view is told and one undo step closes. Any other end takes everything back, the new
// plane of an insertion included. The position method used last is offered again, unless it was a
// polar or delta offset or the defaults are not kept.
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionView.h"

class ZVCuttingPlaneLineDrags final : public ZVCuttingPlaneLineMoves {
public:
    // Registers the program's one instance (idempotent).
    static void Install();

    Events Move(ZVCuttingPlaneLine& line, const ZVCoord& pick) override;
    Events Insert(ZVCuttingPlaneLine& line, unsigned index) override;
};

// The drag of a whole section view: from the origin of its own matrix, a projected view only along
// its projection line (the plane normal of its cutting-plane line, in that line's plane), any other
// to the position given (prompt 10958). One undo step; 13 to 17 put the view back and are answered.
class ZVSectionViewDrag final : public ZVSectionViewMoves {
public:
    // Registers the program's one instance (idempotent).
    static void Install();

    Events Move(ZVSectionView& view, const ZVCoord& pick) override;
};
