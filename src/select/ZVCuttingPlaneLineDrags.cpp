/*
 * Runs the interactive edits of cutting plane lines and section views: moving a line's position,
 * inserting a step, and dragging a view. Each prompts through the part document with an animation,
 * applies the result inside an open zv_experiment, and calls note_state only once everything is
 * done; leaving earlier lets the step put the model back. Prompts can outlast the edited entity,
 * so a held pointer is checked after them before the entity is used again. Install registers the
 * static objects that serve these calls.
 */
#include "select/ZVCuttingPlaneLineDrags.h"

#include "app/commands/ZVSectionViewAnims.h"
#include "app/commands/ZVSelectionSet.h"
#include "app/commands/ZVTempDisplay.h"
#include "core/ZVMatrix.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "services/ZVWinApp.h"

#include <vector>

namespace {

constexpr int kBackUp = 13;
constexpr int kRubberLine = 2;  // a line from the first point to the cursor

bool TookPosition(int rc) {
    return rc >= 1 && rc <= 9;
}

// One method value shared by the attaching prompts and the view drag. It falls back to 0 when it
// is 7 or 8, and on each call while s_bMaintainDefaults is off.
int& RememberedMethod() {
    static int method = 0;
    if (method == 7 || method == 8 || !ZVWinApp::s_bMaintainDefaults) method = 0;
    return method;
}

ZVCoord WorldPosition(const ZVCuttingPlaneLine& line, unsigned index) {
    ZVCoord p = line.GetCoord(index);
    line.ToWorld(p);
    return p;
}

// Asks for a position as a location; on a position taken, attaches it to the line's position
// (a plain location gives only its point and leaves the store again).
Events AskAndAttach(ZVPartDoc& doc, ZVCuttingPlaneLine& line, unsigned index, unsigned prompt,
                    const char* name, unsigned anchor) {
    g_ptr<ZVLocation> loc;
    // The rubber line starts at the anchor, another position of the line where there is one, so
    // the user sees the segment being formed.
    const std::vector<ZVCoord> rubber{WorldPosition(line, anchor)};
    // The position itself follows the cursor, the others marked.
    ZVCuttingPlaneLineAnim band(true);
    band.SetLine(&line);
    band.SetDraggedIndex(static_cast<int>(index));
    const Events rc = doc.GetPos(ZVWinApp::LoadString(prompt).c_str(), RememberedMethod(), loc, name, &band,
                                 kRubberLine, &rubber);
    // The band lets go of the line before the line's position is changed below.
    band.ReleaseLine();
    ZVLocation* taken = loc.get();
    if (TookPosition(rc) && taken) {
        line.SetLocation(index, taken);
        // The exact type is compared, so only a plain ZVLocation is forgotten; locations of
        // derived types stay.
        if (&taken->type() == &ZVLocation::Type) g_forget(taken);
        return rc;
    }
    if (taken && !taken->Parent()) g_forget(taken);
    // A position code without a location is turned into a back up, so callers never take it for a
    // finished attachment.
    return TookPosition(rc) ? static_cast<Events>(kBackUp) : rc;
}

}  // namespace

void ZVCuttingPlaneLineDrags::Install() {
    static ZVCuttingPlaneLineDrags drags;
    ZVCuttingPlaneLineMoves::Set(&drags);
}

// Asks first which position to move, then where to. Backing out of the second question returns to
// the first; backing out of the first ends the move.
Events ZVCuttingPlaneLineDrags::Move(ZVCuttingPlaneLine& line, const ZVCoord&) {
    ZVPartDoc* doc = line.GetDocument();
    if (!doc || line.GetNumPositions() == 0) return static_cast<Events>(kBackUp);
    const zv_ptr<ZVEntity> held(zv_ptr_base(&line, 6));
    for (;;) {
        ZVCoord near;
        int method = 0;
        Events asked;
        {
            // Every position marked while the user picks the one to move.
            ZVTempMarkerArray markers(doc);
            for (unsigned i = 0; i < line.GetNumPositions(); ++i) markers.Push(WorldPosition(line, i));
            asked = doc->GetPos(ZVWinApp::LoadString(10720).c_str(), method, near);
        }
        if (!TookPosition(asked)) return asked;
        if (!held.get()) return static_cast<Events>(kBackUp);
        const unsigned index = line.NearestPosition(near);
        // The anchor is the previous position, or position 1 when the first one moves: index 3
        // uses 2, index 0 uses 1. A line with a single position uses that position itself.
        const unsigned neighbour = index > 0 ? index - 1 : (line.GetNumPositions() > 1 ? 1 : 0);
        // Opened inside the loop, so backing out of the target prompt discards this attempt before
        // the next pick.
        zv_experiment step(doc);
        Events rc;
        {
            // The block limits the highlight to the prompt; it ends before the line is updated.
            ZVSelectionSet shown(true, false, ZVSelectionSet::kSelectedColour);
            shown.Select(&line, true);
            const char* name = line.GetUse(index) == ZVCuttingPlaneLine::Offset ? "Offset" : "CuttingPlane";
            rc = AskAndAttach(*doc, line, index, 10721, name, neighbour);
        }
        if (!held.get()) return static_cast<Events>(kBackUp);
        if (rc == kBackUp) continue;
        if (!TookPosition(rc)) return rc;
        line.NotifySectionView();
        line.UpdateAll();
        step.note_state();
        return static_cast<Events>(0);
    }
}

// Inserts the step first and then asks for its two positions, the offset before the cutting
// position. For index 2 the offset is position 3, drawn from 2, and the cutting position is 2,
// drawn from 1.
Events ZVCuttingPlaneLineDrags::Insert(ZVCuttingPlaneLine& line, unsigned index) {
    ZVPartDoc* doc = line.GetDocument();
    if (!doc) return static_cast<Events>(kBackUp);
    const zv_ptr<ZVEntity> held(zv_ptr_base(&line, 6));
    zv_experiment step(doc);
    // The cutting position is anchored at index - 1, which for an unsigned 0 would wrap around.
    if (index == 0) index = 1;
    if (!line.InsertStep(index)) return static_cast<Events>(kBackUp);
    // The cutting position at the index, the offset after it.
    for (;;) {
        const Events offset = AskAndAttach(*doc, line, index + 1, 10621, "Offset", index);
        if (!held.get()) return static_cast<Events>(kBackUp);
        if (!TookPosition(offset)) return offset;
        const Events cutting = AskAndAttach(*doc, line, index, 10619, "CuttingPlane", index - 1);
        if (!held.get()) return static_cast<Events>(kBackUp);
        // Back to the offset question. The experiment was opened outside the loop, so the inserted
        // step and the offset already attached remain in place meanwhile.
        if (cutting == kBackUp) continue;
        if (!TookPosition(cutting)) return cutting;
        line.NotifySectionView();
        line.UpdateAll();
        step.note_state();
        return static_cast<Events>(0);
    }
}

void ZVSectionViewDrag::Install() {
    static ZVSectionViewDrag drag;
    ZVSectionViewMoves::Set(&drag);
}

Events ZVSectionViewDrag::Move(ZVSectionView& view, const ZVCoord&) {
    ZVPartDoc* doc = view.GetDocument();
    if (!doc) return static_cast<Events>(kBackUp);
    const zv_ptr<ZVEntity> held(zv_ptr_base(&view, 6));
    // The projection line from the view's origin along the cutting plane's normal, in the line's
    // plane; a view without a line moves freely.
    ZVCoord origin(0, 0, 0), along = origin;
    view.ToWorld(origin);
    // Without a line both points stay equal, so they describe no direction.
    along = origin;
    ZVCuttingPlaneLine* line = view.GetCuttingPlaneLine();
    if (line) {
        // Flattens a point into the line's plane by clearing z in the line's own coordinates: (5,
        // 2, 7) there becomes (5, 2, 0), and is then taken back to world.
        const auto inLinePlane = [&](ZVCoord p) {
            line->FromWorld(p);
            p = ZVCoord(p.x(), p.y(), 0);
            line->ToWorld(p);
            return p;
        };
        along = inLinePlane(origin + line->GetPlaneNormal());
        origin = inLinePlane(origin);
    }
    zv_experiment step(doc);
    ZVSectionViewAnim band(&view, origin, along, view.IsProjected() && line != nullptr);
    ZVCoord at;
    const Events rc = doc->GetPos(ZVWinApp::LoadString(10958).c_str(), RememberedMethod(), at, nullptr, &band);
    if (!held.get()) return static_cast<Events>(kBackUp);
    if (rc >= 13 && rc <= 17) return rc;  // the open step puts the view back
    ZVMatrix place;
    view.GetNetMatrix(place);
    // The place comes from the band, not from the raw pick, because the band holds the projection
    // line and knows whether the view is bound to it.
    place.TranslateTo(band.Place(at, nullptr));
    (void)view.SetNetMatrix(place, true);
    view.UpdateAll();
    step.note_state();
    return static_cast<Events>(0);
}
