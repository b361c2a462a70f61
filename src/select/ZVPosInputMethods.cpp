// ZVPosInput: positions built from existing geometry: the intersection of two curves, a distance
// along a curve, and polar or delta offsets from a base position.
#include "app/commands/ZVSelectionSet.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/object/ZVEntity.h"
#include "select/ZVPick.h"
#include "select/ZVPosInput.h"
#include "select/ZVPosInputParts.h"
#include "select/ZVPrompts.h"
#include "services/ZVMessageBoxes.h"

#include <cmath>

using namespace zvpos;

namespace {

constexpr unsigned kFirstCurveText = 607;
constexpr unsigned kSecondCurveText = 608;
constexpr unsigned kDepthChoiceText = 609;
constexpr unsigned kDepthMenu = 601;
constexpr unsigned kAlongCurveText = 610;
constexpr unsigned kDistanceText = 611;
constexpr unsigned kAlongMenu = 602;
constexpr unsigned kPolarBaseText = 612;
constexpr unsigned kPolarText = 613;
constexpr unsigned kDeltaBaseText = 614;
constexpr unsigned kDeltaText = 615;
constexpr unsigned kDepthText = 617;
constexpr unsigned kNoIntersectionText = 655;
constexpr unsigned kDistanceLabel = 10023;
constexpr unsigned kAngleLabel = 10024;
constexpr unsigned kMethodMenu = 600;
constexpr unsigned char kPickColour = 66;
constexpr int kMarkerStyle = 2;

// The prompt of a method that asks for the base point of an offset.
void ShowCallerPrompt(ZVMainFrameCore& frame, int caller) {
    if (caller == GPPolar) frame.SetPrompt(Text(kPolarBaseText));
    if (caller == GPDelta) frame.SetPrompt(Text(kDeltaBaseText));
}

// Locations are made in the model: a curve seen through a view of the sheet is taken where it is in
// the model, and the view places the answer on its sheet (NoteSheetView).
ZVMatrix WorldMatrix(const zv_ptr<ZVEntity>& entity, ZVDrawInst*) {
    ZVMatrix m;
    (void)ZVMathEntity::BuildWorldMatrix(entity, nullptr, m);
    return m;
}

// The point of a curve at a position, in the model; false when it cannot be evaluated.
bool PointOn(const zv_ptr<ZVEntity>& entity, ZVDrawInst*, int segment, double t, ZVCoord& p) {
    return ZVMathEntity::Evaluate(entity, nullptr, false, true, true, segment, t, nullptr, &p) == 0 && Finite(p);
}

// The user's choice of depth for an intersection that is one only as seen in the plane: 0 with
// the point, else the event that ends the method.
Events ChooseDepth(ZVPartDoc& doc, ZVMainFrameCore& frame, const ZVPartDocPtr& alive, const ZVMatrix& plane,
                   const zv_ptr<ZVEntity>& first, ZVDrawInst* inst1, int seg1, double t1,
                   const zv_ptr<ZVEntity>& second, ZVDrawInst* inst2, int seg2, double t2, ZVCoord& point) {
    const ZVDBLock lock;
    for (;;) {
        frame.SetPrompt(Text(kDepthChoiceText));
        frame.SetMenuText(Text(kDepthMenu), 0x17FF);
        frame.MenuHighlight(0);
        const Events e = NextEvent(frame, alive, false, false, 0);
        switch (e) {
            case EvMenu1:
            case EvMenu3:  // the same point as the first entry
                if (PointOn(first, inst1, seg1, t1, point)) return EvNone;
                continue;
            case EvMenu2:
                if (PointOn(second, inst2, seg2, t2, point)) return EvNone;
                continue;
            case EvMenu4: {
                double depth = doc.GetDepth();
                const Events asked =
                    ZVPrompts::GetInput(Text(kDepthText).c_str(), depth, nullptr, 0x1FFF, nullptr, 1);
                if (!alive) return EvDeactivate;
                if (asked == EvBackup) continue;
                // The user ends the input: the command ends as asked. Other answers switch to the
                // centre-or-midpoint method, as the menu's fourth entry stands for it in GetPos.
                if (asked >= EvEscape && asked <= EvDeactivate) return asked;
                if (asked != EvNone) return EvMenu4;
                ZVCoord p;
                if (!std::isfinite(depth) || !PointOn(first, inst1, seg1, t1, p)) continue;
                plane.Divide(p);
                p.z(depth);
                plane.Multiply(p);
                if (!Finite(p)) continue;
                point = p;
                return EvNone;
            }
            case EvBackup:
                return EvMenu5;  // GetPos starts the intersection again
            default:
                if (e >= EvMenu1 && e <= EvDeactivate) return e;
                continue;
        }
    }
}

// A plane of the sheet as the model shows in it through a view: the plane taken back into the model.
ZVMatrix PlaneInModel(const ZVMatrix& plane, const ZVDrawInst& view) {
    ZVMatrix toModel = view.ModelToInst();
    view.ToWorld(toModel);
    toModel.Invert();
    ZVMatrix inModel = plane;
    inModel *= toModel;
    return inModel;
}

}  // namespace

Events ZVPosInput::GetSmartPosIntrsct(ZVPartDoc& doc, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                                      unsigned long mask) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr) return EvDeactivate;
    BarScope bar(*frame);
    frame->SetSecondary(Text(kFirstCurveText));
    ShowCallerPrompt(*frame, caller);
    const CommandMask kinds{ZVMask_Line,  ZVMask_Arc,    ZVMask_Polyline,
                            ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS};
    ZVSelectionSet picked(true, false, kPickColour);
    const unsigned long flags =
        ZVSel::kHighlight | ZVSel::kAnyDrawInst | (mask & kAccept ? ZVSel::kAcceptOffered : 0);
    const ZVPartDocPtr alive(&doc);

    zv_ptr<ZVEntity> first, second;
    ZVDrawInst* inst1 = nullptr;
    ZVDrawInst* inst2 = nullptr;
    int seg1 = 1, seg2 = 1;
    double t1 = 0.0, t2 = 0.0;
    ZVCoord pick1, pick2;
    bool haveFirst = false;
    for (;;) {
        if (!haveFirst) {
            const Events r = doc.GetOneEntity(nullptr, first, inst1, flags, &seg1, &t1, view, &pick1);
            if (!alive) return EvDeactivate;
            if (r != EvNone) return r;
            picked.SelectHighlighted(first.get());
            haveFirst = true;
            frame->SetSecondary(Text(kSecondCurveText));
            continue;
        }
        const Events r = doc.GetOneEntity(nullptr, second, inst2, flags, &seg2, &t2, view, &pick2);
        if (!alive) return EvDeactivate;
        if (r == EvBackup) {
            picked.DeSelectAll(true);
            first = zv_ptr<ZVEntity>();
            haveFirst = false;
            frame->SetSecondary(Text(kFirstCurveText));
            continue;
        }
        if (r != EvNone) return r;
        picked.SelectHighlighted(second.get());

        // Curves seen through a view of the sheet cross where that view shows them: found in the
        // model, seen along the view, and answered on the sheet. Curves of two views, or of a view
        // and the sheet, lie in different spaces and cross nowhere.
        ZVDrawInst* const sheetView = SheetViewOf(doc, first.get(), inst1, nullptr);
        const bool oneSpace = sheetView == SheetViewOf(doc, second.get(), inst2, nullptr);
        ZVMatrix plane;
        (void)doc.GetActiveCPlaneMatrix(plane);
        if (sheetView) {
            plane = PlaneInModel(plane, *sheetView);
            sheetView->LayoutToModel(pick2);
        }
        const auto made = [&](ZVLocation* at) {
            loc = at;
            NoteSheetView(at, sheetView);
            return EvNone;
        };
        if (ZVEntity* e1 = first.get(); e1 && oneSpace) {
            const ZVMatrix place = WorldMatrix(first, inst1);
            ZVCoord near;
            double dist = 0.0;
            (void)e1->NearPt(pick2, true, near, seg1, t1, dist, false, false, &plane, &place);
        }
        ZVCoord p;
        int s1 = seg1, s2 = seg2;
        double p1 = t1, p2 = t2;
        if (oneSpace && ZVMathEntity::Intersect(first, nullptr, second, nullptr, p, s1, p1, s2, p2, true, nullptr) == 0 &&
            Finite(p))
            return made(NewLocation<ZVIntersectLoc>(doc, p, first, second, s1, s2, p1, p2, inst1, nullptr));
        s1 = seg1, s2 = seg2, p1 = t1, p2 = t2;
        if (!oneSpace || ZVMathEntity::Intersect(first, nullptr, second, nullptr, p, s1, p1, s2, p2, true, &plane) != 0 ||
            !Finite(p)) {
            (void)ZVWinApp::DoMessageBox(Text(kNoIntersectionText), ZVMB::OK | ZVMB::IconError);
            picked.DeSelectAll(true);
            first = zv_ptr<ZVEntity>();
            second = zv_ptr<ZVEntity>();
            haveFirst = false;
            frame->SetSecondary(Text(kFirstCurveText));
            continue;
        }
        if (!doc.Record().constant3D || doc.InLayoutMode()) {
            auto* crossing =
                NewLocation<ZVIntersectLoc>(doc, p, first, second, s1, s2, p1, p2, inst1, nullptr);
            crossing->Set2DIntersection(plane);
            return made(crossing);
        }
        // In 3D construction the crossing seen in the plane has no depth of its own: the user says
        // which point is meant.
        ZVCoord chosen;
        const Events choice =
            ChooseDepth(doc, *frame, alive, plane, first, inst1, s1, p1, second, inst2, s2, p2, chosen);
        if (choice != EvNone) return choice;
        loc = NewLocation<ZVLocation>(doc, chosen, nullptr, nullptr);
        return EvNone;
    }
}

Events ZVPosInput::GetSmartPosAlongC(ZVPartDoc& doc, int caller, g_ptr<ZVLocation>& loc, ZVPartView** view,
                                     unsigned long mask) {
    loc.set_null();
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr) return EvDeactivate;
    BarScope bar(*frame);
    frame->SetSecondary(Text(kAlongCurveText));
    ShowCallerPrompt(*frame, caller);
    const CommandMask kinds{ZVMask_Line,   ZVMask_Arc,   ZVMask_Polyline, ZVMask_Conic,
                            ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector};
    const unsigned long flags = ZVSel::kAnyDrawInst | (mask & kAccept ? ZVSel::kAcceptOffered : 0);
    const ZVPartDocPtr alive(&doc);
    const std::string distancePrompt = Text(kDistanceText);
    const std::string menu = Text(kAlongMenu);

    for (;;) {
        // Step 1: the curve.
        zv_ptr<ZVEntity> curve;
        ZVDrawInst* inst = nullptr;
        int segment = 1;
        double parameter = 0.0;
        ZVPartView* pickView = nullptr;
        ZVCoord pick;
        const Events r =
            doc.GetOneEntity(nullptr, curve, inst, flags, &segment, &parameter, &pickView, &pick);
        if (!alive) return EvDeactivate;
        if (r != EvNone) return r;
        if (view) *view = pickView;
        ZVEntity* e = curve.get();
        if (e == nullptr) continue;

        // Step 2: the distance from the end nearest the pick, as the view shows the curve. A curve
        // seen through a view of the sheet is measured in the model; its point is answered on the
        // sheet.
        ZVSelectionSet picked(true, false, kPickColour);
        picked.Select(curve, true);
        const ZVMatrix place = WorldMatrix(curve, inst);
        double length = 0.0;
        if (e->Length(length, &place) != 0 || !std::isfinite(length)) length = 0.0;
        ZVMatrix seen;
        if (pickView) pickView->GetDisplayMatrix(seen);
        ZVDrawInst* const sheetView = SheetViewOf(doc, e, inst, nullptr);
        if (sheetView) {
            seen = PlaneInModel(seen, *sheetView);
            sheetView->LayoutToModel(pick);
        }
        const auto made = [&](ZVLocation* at) {
            loc = at;
            NoteSheetView(at, sheetView);
            return EvNone;
        };
        ZVCoord endPoint;
        int endSegment = 1;
        double endT = 0.0;
        if (e->EndEnt(pick, seen, endPoint, endSegment, endT, &place) != 0) {
            endSegment = 1;
            endT = 0.0;
            (void)e->Evaluate(false, false, 1, 0.0, &place, &endPoint);
        }
        const bool fromEnd = endT == 1.0 && endSegment == e->SegmentCount();
        ZVCoord endShown = endPoint;
        if (sheetView) sheetView->ModelToLayout(endShown);
        const MarkerScope marker(doc, endShown, kMarkerStyle);

        for (;;) {
            double d = length;
            const Events asked =
                ZVPrompts::GetInput(distancePrompt.c_str(), d, nullptr, 0x1003, menu.c_str(), 0);
            if (!alive) return EvDeactivate;
            if (asked == EvBackup) break;
            if (asked >= EvEscape && asked <= EvDeactivate) return asked;
            if (asked == EvNone) {
                if (!std::isfinite(d)) continue;
                double s = d >= 0.0 ? d : d - length;
                if (fromEnd) s = -s;
                ZVCoord p;
                int seg = 1;
                double t = 0.0;
                if (e->Along(s, p, seg, t, true, &place, length) != 0 || !Finite(p)) continue;
                return made(NewLocation<ZVAlongEntLoc>(doc, p, curve, std::fabs(s), s >= 0.0, true, inst, nullptr));
            }
            if (asked == EvMenu1) {
                ZVCoord p;
                if (e->MidPt(p, &place) != 0 || !Finite(p)) continue;
                return made(NewLocation<ZVMidpointLoc>(doc, p, curve, inst, nullptr));
            }
            if (asked == EvMenu2) {
                ZVCoord p;
                double fromStart = 0.0;
                if (e->Evaluate(false, false, segment, parameter, &place, &p) != 0 || !Finite(p)) continue;
                if (e->Length(1, 0.0, segment, parameter, fromStart, nullptr, &place) != 0) continue;
                return made(NewLocation<ZVAlongEntLoc>(doc, p, curve, fromStart, true, true, inst, nullptr));
            }
        }
    }
}

Events ZVPosInput::GetPosPolarDelta(ZVPartDoc& doc, int method, g_ptr<ZVLocation>& loc, ZVPartView** view,
                                    bool smart) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame == nullptr) return EvDeactivate;
    const bool polar = method == GPPolar;
    BarScope bar(*frame);
    frame->ClearButtons(0x4C0);
    const ZVPartDocPtr alive(&doc);

    int baseMethod = GPSmart;
    for (;;) {
        // The base position, by any method but the offsets themselves.
        loc.set_null();
        frame->MenuHighlight(baseMethod);
        Events r;
        if (baseMethod == GPPolar || baseMethod == GPDelta || baseMethod < GPSmart || baseMethod > GPKeyIn) {
            baseMethod = GPSmart;
            continue;
        }
        r = zvpos::RunMethod(doc, baseMethod, method, loc, view, smart, nullptr, 0);
        if (!alive) return EvDeactivate;
        if (r >= EvMenu1 && r <= EvMenu11) {
            baseMethod = r;
            if (baseMethod > GPKeyIn) baseMethod = GPSmart;
            continue;
        }
        if (r >= EvAccept && r <= EvDeactivate) return r;
        if ((r != EvNone && r != EvClick) || !loc) continue;

        // The offset, with the base point marked. A base seen through a view of the sheet is
        // answered on the sheet, and offset there.
        ZVCoord base;
        (void)loc->GetCoord(base);
        ZVDrawInst* const sheetView = TakeSheetView(loc.get());
        const MarkerScope marker(doc, base, kMarkerStyle);
        ZVCoord offset;
        Events asked;
        if (polar) {
            double distance = 0.0, angle = 0.0, unused = 0.0;
            asked = ZVPrompts::GetInput(Text(kPolarText).c_str(), Text(kDistanceLabel).c_str(),
                                        Text(kAngleLabel).c_str(), "", distance, angle, unused, nullptr,
                                        0x1FFF, Text(kMethodMenu).c_str(), 1);
            const double a = ZVMath::Normalize(angle * ZVMath::DegToRad);
            offset = ZVCoord(distance * std::cos(a), distance * std::sin(a), 0.0);
        } else {
            const bool world = doc.Record().worldCoordDisplay;
            asked = ZVPrompts::GetInput(Text(kDeltaText).c_str(), world ? 3 : 4, offset, nullptr, 0x1FFF,
                                        Text(kMethodMenu).c_str(), 1, false);
        }
        if (!alive) return EvDeactivate;
        if (asked == EvBackup) continue;
        if (asked >= EvAccept && asked <= EvDeactivate) return asked;
        if (asked != EvNone) return asked;  // a method of the menu: GetPos switches to it
        if (!doc.Record().worldCoordDisplay) {
            ZVMatrix cplane;
            if (doc.GetActiveCPlaneMatrix(cplane) == 0) cplane.VectorMultiply(offset);
        }
        if (!Finite(offset)) continue;
        loc->Offset(offset);
        NoteSheetView(loc.get(), sheetView);
        return EvNone;
    }
}
