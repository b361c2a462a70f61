// The graphics pick options of a view segment, the active drawing instance of a pick, and the
// point pick (FindEnt): the nearest acceptable entity under a point of a view.
#include "select/ZVPick.h"

#include "app/views/ZVPartViewCore.h"
#include "app/commands/ZVMask.h"
#include "app/views/ZVScreenMetrics.h"
#include "app/commands/ZVSelectionSet.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVSmartCur.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

void SetPickSelectability(unsigned long flags, bool layoutMode) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetHeuristics("no related selection limit");
    db.SetSelectability("everything = off, geometry = on");
    // Faces of solids are pickable when the mask in force takes solids or faces (an empty kind
    // filter takes everything), and in a layout that picks drawing instances.
    const ZVMask* mask = ZVSystemMask::GetSystemMask();
    const bool faces = (layoutMode && (flags & ZVSel::kDrawInstItself)) ||
                       mask->ContainEntity(ZVMaskTypes(32)) || mask->ContainEntity(ZVMaskTypes(43)) ||
                       mask->ContainEntity(ZVMaskTypes(52));
    if (faces) db.SetSelectability("faces = on");
    if (flags & ZVSel::kLockSelectability) db.SetRenderingOptions("attribute lock = selectability");
}

void RestorePickSelectability(unsigned long flags) {
    if (!(flags & ZVSel::kLockSelectability)) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.UnsetSelectability();
    db.UnsetRenderingOptions("attribute lock");
}

ZVDrawInst* ActivePickDrawInst(ZVPartDoc& doc, unsigned long flags) {
    if (!doc.InLayoutMode() || (flags & ZVSel::kAnyDrawInst)) return nullptr;
    const ZVLayout* layout = doc.GetActiveLayout();
    return layout ? layout->GetActiveInstance() : nullptr;
}

ZVDrawInst* SheetViewOf(const ZVPartDoc& doc, const ZVEntity* entity, ZVDrawInst* inst, ZVMatrix* modelToSheet) {
    if (!inst || !entity || !doc.InLayoutMode() || entity->GetLayout() != nullptr) return nullptr;
    if (!doc.GetActiveLayout()) return nullptr;
    if (modelToSheet) {
        *modelToSheet = inst->ModelToInst();
        inst->ToWorld(*modelToSheet);
    }
    return inst;
}

namespace {

// The smart cursor's search radius (inches of screen) in the window units of a view `height`
// pixels high: the graphics layer measures pick proximity across the window's height.
double ProximityInWindowUnits(double inches, int height) {
    const double pixels = inches * 25.4 * ZVScreenMetrics::PixelsPerMm();
    return height > 0 ? 2.0 * pixels / height : 0.0;
}

// The point picks of the view's driver segment under `window` (-1..1), nearest first; empty when
// the view has no usable camera.
std::vector<ZVGPickHit> PickAt(const ZVPartViewCore& view, const ZVCoord& window, unsigned long flags,
                               bool layoutMode) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::optional<ZVGRendition> scene = db.NetRendition(view.GetSceneKey());
    if (!scene || !scene->camera) return {};
    ZVOpenSegment open(view.GetViewKey());
    if (open.Key() == kZVGFailed) return {};
    const ZVPickOptions options(flags, layoutMode);
    // The proximity is kept on the driver in centimetres of screen, as the user set it in inches.
    const double inches = ZVSmartCur::GetSelProx();
    char text[64];
    std::snprintf(text, sizeof text, "selection proximity = %.2f", inches * 2.54);
    db.SetDriverOptions(text);
    ZVGPickQuery query;
    query.kind = ZVGPickQuery::Kind::Point;
    query.camera = *scene->camera;
    query.width = view.PixelWidth();
    query.height = view.PixelHeight();
    query.region = {{window.x(), window.y()}};
    query.proximity = ProximityInWindowUnits(inches, view.PixelHeight());
    return db.Pick(view.GetViewKey(), query);
}

// A point on a view still computing its hidden lines picks from the lines as they are now: the
// view's job is waited for first (Escape gives the wait up and the pick takes what is shown).
void WaitForLinesAt(const ZVPartDoc& doc, const ZVCoord& point) {
    const ZVLayout* sheet = doc.GetActiveLayout();
    if (!sheet) return;
    std::vector<ZVDrawInst*> views;
    sheet->GetInstances(views, true);
    for (ZVDrawInst* view : views) {
        if (!view || !view->IsHiddenLinePending()) continue;
        ZVCoord low, high;
        if (view->BBox(low, high, nullptr, nullptr) != 0) continue;
        if (point.x() < std::min(low.x(), high.x()) || point.x() > std::max(low.x(), high.x()) ||
            point.y() < std::min(low.y(), high.y()) || point.y() > std::max(low.y(), high.y()))
            continue;
        (void)ZVHiddenLineService::Get().WaitWithProgress(*view);
    }
}

}  // namespace

int FindEnt(ZVPartDoc& doc, ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity,
            ZVDrawInst*& inst, unsigned long flags, int* segment, double* parameter,
            zv_ptr_set<ZVEntity>* exclude) {
    const auto* core = dynamic_cast<const ZVPartViewCore*>(view);
    if (!core || core->GetViewKey() == 0) return 54;
    // A point that is not finite, or a view without size or camera, has nothing under it.
    ZVCoord window = point;
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !std::isfinite(point.z()) ||
        !core->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, window))
        return 33;
    const bool layoutMode = doc.InLayoutMode();
    if (layoutMode) WaitForLinesAt(doc, point);
    const std::vector<ZVGPickHit> hits = PickAt(*core, window, flags, layoutMode);
    if (hits.empty()) return 33;

    ZVDrawInst* const active = ActivePickDrawInst(doc, flags);
    const bool asReference = !(flags & ZVSel::kNoReferences);
    bool found = false;
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* pickedInst = nullptr;
    for (const ZVGPickHit& hit : hits) {
        if (ZVEntity::ConvertHoopsSelection(hit, picked, pickedInst, asReference, &doc) != 0) continue;
        if (ResolvePickedEntity(picked, pickedInst, flags, layoutMode, active, exclude, nullptr, view, &point,
                                nullptr)) {
            found = true;
            break;
        }
    }
    if (!found) return 33;
    entity = picked;
    inst = pickedInst;

    const ZVEntity* e = entity.get();
    if (e && (segment || parameter)) {
        // The nearest point as the view shows it: the entity placed in display coordinates and
        // projected along the view.
        ZVMatrix display;
        view->GetDisplayMatrix(display);
        ZVMatrix place;
        (void)ZVMathEntity::BuildWorldMatrix(entity, inst, place);
        doc.ActiveToDisplay(place);
        ZVCoord out;
        int seg = 1;
        double t = 0.0, dist = 0.0;
        (void)e->NearPt(point, true, out, seg, t, dist, false, false, &display, &place);
        if (segment) *segment = seg;
        if (parameter) *parameter = t;
    }
    if (e && (flags & ZVSel::kHighlight)) e->Highlight(ZVSelectionSet::kSelectedColour, true, 0);
    return 0;
}
