// ZVPosInput: the positions under the cursor (the smart cursor, a point entity, an end, a centre
// or midpoint) and typed coordinates.
#include "app/commands/ZVAnim.h"
#include "app/views/ZVPartViewCore.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/object/ZVEntity.h"
#include "select/ZVPick.h"
#include "select/ZVPosInput.h"
#include "select/ZVPosInputParts.h"
#include "select/ZVPrompts.h"
#include "select/ZVSmartCur.h"

#include <optional>

using namespace zvpos;

namespace {

constexpr unsigned kKeyInText = 616;
constexpr unsigned kPolarBaseText = 612;
constexpr unsigned kDeltaBaseText = 614;
constexpr unsigned char kFlashColour = 66;
constexpr int kFlashMs = 150;

// Per method 1-4: the secondary prompt, the smart cursor's snap set and the frame loop's grid-snap
// value (1: the grid applies while no snap is in effect; 2: always; 0: never).
struct SmartMethod {
    unsigned text;
    int snaps;
    int loopWhenSmart;
    int loopOtherwise;
};
constexpr SmartMethod kSmartMethods[4] = {
    {603, ZVSmartCur::kAllSnaps, 1, 2},
    {604, ZVSmartCur::kPoint, 0, 0},
    {605, ZVSmartCur::kEnd, 0, 0},
    {606, ZVSmartCur::kCenter | ZVSmartCur::kMid, 0, 0},
};

// Tells the animation that the smart position ends, on every way out.
class AnimScope {
public:
    AnimScope(ZVAnim* anim, ZVPartDoc& doc) : anim_(anim) {
        if (anim_) anim_->SmartPosBegin(&doc);
    }
    ~AnimScope() {
        if (anim_) anim_->SmartPosEnd();
    }
    AnimScope(const AnimScope&) = delete;
    AnimScope& operator=(const AnimScope&) = delete;

private:
    ZVAnim* anim_;
};

// Brackets the update of a click the prompt may take as its answer; every way on ends it, as
// taken or refused. Left by an exception, the animation keeps what it left undrawn until a prompt
// starts with it again.
class TakeScope {
public:
    explicit TakeScope(ZVAnim* anim) : anim_(anim) {
        if (anim_) anim_->BeginTake();
    }
    ~TakeScope() {
        if (anim_) anim_->EndTake(true);
    }
    TakeScope(const TakeScope&) = delete;
    TakeScope& operator=(const TakeScope&) = delete;
    void End(bool taken) {
        if (anim_) anim_->EndTake(taken);
        anim_ = nullptr;
    }

private:
    ZVAnim* anim_;
};

// The location of the entity under the cursor that method 2, 3 or 4 takes; null when the entity
// has none of that kind.
ZVLocation* EntityLocation(ZVPartDoc& doc, int method, const zv_ptr<ZVEntity>& entity, ZVDrawInst* inst,
                           int segment, double parameter) {
    ZVEntity* e = entity.get();
    if (e == nullptr) return nullptr;
    // Locations hold model points: a view that shows the entity places them on its sheet itself.
    ZVMatrix place;
    (void)ZVMathEntity::BuildWorldMatrix(entity, nullptr, place);
    switch (method) {
        case GPPoint: {
            if (e->GetMaskType() != ZVMask_Point) return nullptr;
            ZVCoord p;
            if (e->Evaluate(false, false, 1, 0.0, &place, &p) != 0 || !Finite(p)) return nullptr;
            return NewLocation<ZVMidpointLoc>(doc, p, entity, inst, nullptr);
        }
        case GPEnd: {
            if (e->SegmentCount() < 1) return nullptr;
            const bool first = parameter < 0.5;
            ZVCoord p;
            if (e->Evaluate(false, false, segment, first ? 0.0 : 1.0, &place, &p) != 0 || !Finite(p))
                return nullptr;
            return NewLocation<ZVEndEntLoc>(doc, p, entity, first, segment, inst, nullptr);
        }
        case GPCenterMid: {
            if (auto* arc = dynamic_cast<ZVArc*>(e)) {
                ZVCoord c = arc->GetWorldCenter();
                place.Multiply(c);
                if (!Finite(c)) return nullptr;
                return NewLocation<ZVCenterLoc>(doc, c, zv_ptr<ZVArc>(entity), inst, nullptr);
            }
            if (auto* conic = dynamic_cast<ZVConic*>(e)) {
                ZVCoord c;
                if (conic->GetWorldCenter(c) == 0) {
                    place.Multiply(c);
                    // A fixed point follows nothing: seen through a view, it is the sheet's point.
                    if (ZVDrawInst* sheetView = SheetViewOf(doc, e, inst, nullptr)) sheetView->ModelToLayout(c);
                    if (!Finite(c)) return nullptr;
                    return NewLocation<ZVLocation>(doc, c, inst, nullptr);
                }
                if (conic->MidPt(c, &place) != 0 || !Finite(c)) return nullptr;
                return NewLocation<ZVMidpointLoc>(doc, c, entity, inst, nullptr);
            }
            if (dynamic_cast<ZVLine*>(e) != nullptr || dynamic_cast<ZVPolyline*>(e) != nullptr) {
                const int seg = dynamic_cast<ZVLine*>(e) != nullptr ? 1 : segment;
                auto* loc = NewLocation<ZVMidpointLoc>(doc, entity, inst, nullptr, seg);
                ZVCoord p;
                (void)loc->GetCoord(p);
                if (Finite(p)) return loc;
                g_ptr<ZVLocation> drop(loc, kPtrOwning);
                drop.set_null();
            }
            return nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace

Events ZVPosInput::GetSmartPos(ZVPartDoc& doc, int method, int caller, g_ptr<ZVLocation>& loc,
                               ZVPartView** view, bool smart, ZVAnim* anim, std::optional<ZVCoord>* freePoint) {
    if (method < GPSmart || method > GPCenterMid) return EvBackup;
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr) return EvDeactivate;
    const SmartMethod& kind = kSmartMethods[method - 1];
    BarScope bar(*frame);
    frame->SetSecondary(Text(kind.text));
    if (caller == GPPolar) frame->SetPrompt(Text(kPolarBaseText));
    if (caller == GPDelta) frame->SetPrompt(Text(kDeltaBaseText));
    const int loopValue = method == GPSmart ? (smart ? kind.loopWhenSmart : kind.loopOtherwise) : 0;

    std::optional<CommandMask> mask;
    if (method == GPSmart)
        mask.emplace(std::initializer_list<ZVMaskTypes>{ZVMask_Point, ZVMask_Line, ZVMask_Arc, ZVMask_Polyline,
                                                        ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector,
                                                        ZVMask_Plane});
    else if (method == GPPoint)
        mask.emplace(std::initializer_list<ZVMaskTypes>{ZVMask_Point});
    else
        mask.emplace(std::initializer_list<ZVMaskTypes>{ZVMask_Line, ZVMask_Arc, ZVMask_Polyline, ZVMask_Conic,
                                                        ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector, ZVMask_Plane});
    ZVSmartCur cursor(ZVSmartCur::Position, kind.snaps);
    AnimScope animScope(anim, doc);
    const ZVPartDocPtr alive(&doc);

    for (;;) {
        const Events e = NextEvent(*frame, alive, true, true, loopValue);
        if (e >= EvMenu1 && e <= EvDeactivate) return e;
        if (e == EvMouseMove || e == EvMouseLeave) {
            ZVCoord point;
            ComputeCursorPoint(doc, smart, cursor, point, anim);
            if (Finite(point)) doc.UpdateRubberband(frame->GetLastView(), point);
        } else if (e == EvToggle && smart) {
            cursor.Toggle();
            ZVCoord point;
            if (cursor.GetSnapPoint(point) && Finite(point)) {
                doc.Handle2D(point, false);
                if (anim) anim->SmartPosUpdate(EvToggle, point);
                doc.UpdateRubberband(frame->GetLastView(), point);
            }
        } else if (e == EvClick) {
            ZVCoord point;
            TakeScope take(anim);
            ComputeCursorPoint(doc, smart, cursor, point, anim);
            ZVPartView* under = frame->GetLastView();
            if (view) *view = under;
            ZVLocation* made = nullptr;
            ZVEntity* flash = nullptr;
            ZVDrawInst* sheetView = nullptr;
            ZVCoord snap;
            if (smart && cursor.GetSnapPoint(snap)) {
                sheetView = cursor.GetSnapSheetView();
                made = cursor.MakeLocation();
            } else if (method == GPSmart) {
                // A free point, unless the cursor has no place (a camera that sees nothing). A
                // caller that asks for the point alone gets it as a location of it would give it.
                if (Finite(point) && freePoint) {
                    take.End(true);
                    ZVCoord at = point;
                    at += ZVCoord(0, 0, 0);  // the offset a free location has: none
                    *freePoint = at;
                    zvpos::NoteSheetView(nullptr, nullptr);
                    return EvNone;
                }
                if (Finite(point)) made = NewLocation<ZVLocation>(doc, point, nullptr, nullptr);
            } else if (Finite(point)) {
                zv_ptr<ZVEntity> entity;
                ZVDrawInst* inst = nullptr;
                int segment = 1;
                double parameter = 0.0;
                if (doc.FindEnt(under, point, entity, inst, ZVSel::kAnyDrawInst, &segment, &parameter) == 0) {
                    ZVMatrix toSheet;
                    sheetView = SheetViewOf(doc, entity.get(), inst, &toSheet);
                    // Seen through a view of the sheet, the curve's position under the cursor is found
                    // in the model: the click taken back through the view, looking as the window does.
                    if (ZVEntity* e = entity.get(); sheetView && e) {
                        ZVCoord at = point, near;
                        sheetView->LayoutToModel(at);
                        ZVMatrix seen, place;
                        if (under) under->GetDisplayMatrix(seen);
                        toSheet.Invert();
                        seen *= toSheet;
                        (void)ZVMathEntity::BuildWorldMatrix(entity, nullptr, place);
                        double dist = 0.0;
                        (void)e->NearPt(at, true, near, segment, parameter, dist, false, false, &seen, &place);
                    }
                    made = EntityLocation(doc, method, entity, inst, segment, parameter);
                    flash = entity.get();
                }
                if (made == nullptr) {
                    take.End(false);
                    WarnNoEntityFound();
                    continue;
                }
            }
            if (made == nullptr) {
                take.End(false);
                continue;
            }
            // The picked entity flashes in a picture that shows the click.
            take.End(flash == nullptr);
            loc = made;
            zvpos::NoteSheetView(made, sheetView);
            if (flash) flash->Flash(kFlashColour, kFlashMs);
            return EvNone;
        }
    }
}

void ZVPosInput::ComputeCursorPoint(ZVPartDoc& doc, bool smart, ZVSmartCur& cursor, ZVCoord& point,
                                    ZVAnim* anim) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr) return;
    ZVPartView* under = frame->GetLastWorldCoord(point);
    if (smart) {
        cursor.Evaluate(ZVSel::kAnyDrawInst, nullptr);
        ZVCoord snap;
        if (cursor.GetSnapPoint(snap) && Finite(snap)) {
            point = snap;
            doc.Handle2D(point, false);
            if (anim) anim->SmartPosUpdate(EvMouseMove, point);
            return;
        }
    }
    if (!Finite(point)) return;  // no place under the cursor: nothing to follow
    auto* core = dynamic_cast<ZVPartViewCore*>(under);
    if (core != nullptr && core->IsSnapped()) {
        doc.Handle2D(point, false);
        if (anim) anim->SmartPosUpdate(EvMouseMove, point);
        return;
    }
    if (anim && !anim->SmartPosCompute(point)) anim->SmartPosUpdate(EvMouseMove, point);
}

Events ZVPosInput::GetPosKeyIn(ZVPartDoc& doc, g_ptr<ZVLocation>& loc, ZVPartView** view) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr) return EvDeactivate;
    BarScope bar(*frame);
    frame->ClearButtons(kAccept);
    frame->SetSecondary(Text(kKeyInText));
    const bool world = doc.Record().worldCoordDisplay;
    const ZVPartDocPtr alive(&doc);
    for (;;) {
        ZVCoord point;
        const Events result = ZVPrompts::GetInput(world ? 0 : 1, point, false);
        if (!alive) return EvDeactivate;
        if (result != EvNone) return result;
        if (!world) doc.CPlaneDisplayToWorld(point);
        if (!Finite(point)) continue;  // an expression that overflowed: no place to go, ask again
        if (view) *view = frame->GetLastView();
        loc = NewLocation<ZVLocation>(doc, point, nullptr, nullptr);
        return EvNone;
    }
}
