/*
 * Asks for two corner locations and makes an embedded object's entity between them. PlaceOleEntity
 * runs the prompts as two nested loops and hands a valid pair to CreateFromCorners, which measures
 * them in the construction plane and registers the item with the part. Ownership is the delicate
 * part: the item moves into the part's map and comes back on failure, and associative locations
 * leave their pointers only on success.
 */
#include "app/ole/ZVOlePlacement.h"

#include "app/ole/ZVCntrItem.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVResultCode.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/g_ptr_base.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace {
constexpr unsigned kEntityNotMade = 360;
constexpr unsigned kExclamation = 0x30;  // MB_ICONEXCLAMATION
constexpr int kRubberBandFromPoint = 10;

// Compares the exact dynamic type, so an object of a class derived from ZVLocation is not plain.
// Null is not plain either.
bool IsPlain(const ZVLocation* loc) { return loc && typeid(*loc) == typeid(ZVLocation); }

// The position method the corners are asked with, kept from one placement to the next unless it
// is one of the relative methods (polar, delta) or the user does not keep menu defaults.
int& Method() {
    static int method = 0;
    return method;
}
}  // namespace

int ZVOlePlacement::CreateFromCorners(ZVPartDoc& doc, std::unique_ptr<ZVCntrItem>& item, ZVLocation* first,
                                      ZVLocation* second, ZVDispView* view) {
    ZVDatabase* database = doc.GetDatabase();
    if (!item || !first || !second || !database) return kZVInvalid;
    ZVCoord p1, p2;
    (void)first->GetCoord(p1);
    (void)second->GetCoord(p2);
    ZVMatrix m;
    (void)doc.GetActiveCPlaneMatrix(m);
    // The plane's matrix takes plane coordinates to the part's; its inverse brings the corners
    // into the plane, so that width and height run along the plane's own axes.
    ZVMatrix toPlane = m;
    toPlane.Invert();
    ZVCoord l1 = p1, l2 = p2;
    toPlane.Multiply(l1);
    toPlane.Multiply(l2);
    // The corners may come in either order: (10, 1) and (2, 7) in the plane give 8 by 6, centred
    // on (6, 4).
    const double width = std::fabs(l2.x() - l1.x()), height = std::fabs(l2.y() - l1.y());
    ZVLevel* level = doc.GetActiveLevel(true);
    ZVEntityAttrib attrib;
    doc.HandleAttrib(attrib, nullptr, true);
    // The plane's axes, with its origin moved to the middle of the corners.
    ZVMatrix placement = m;
    placement.TranslateLocal((l1 + l2) * 0.5);
    const std::uint32_t id = static_cast<std::uint32_t>(database->GetNewID());
    // Taken before the move below empties the caller's pointer. The map must hold the item under
    // the same id that the entity is given.
    ZVCntrItem* raw = item.get();
    doc.OleItems()[id] = std::move(item);
    ZVOleEntity* entity = raw->CreateOleEntity(width, height, IsPlain(first) ? nullptr : first,
                                               IsPlain(second) ? nullptr : second, 1, 1, view, attrib, placement,
                                               level, id);
    if (!entity) {
        ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kEntityNotMade), kExclamation);
        auto it = doc.OleItems().find(id);
        // Release before erasing: the map's pointer would otherwise delete the item that goes back
        // to the caller.
        item.reset(static_cast<ZVCntrItem*>(it->second.release()));
        doc.OleItems().erase(it);
        return kZVInvalid;
    }
    return 0;
}

int ZVOlePlacement::PlaceOleEntity(ZVPartDoc& doc, std::unique_ptr<ZVCntrItem>& item) {
    int& method = Method();
    // The method is a reference to the kept value, so this reset and whatever GetPos changes in it
    // last beyond this call.
    if (method == 7 || method == 8 || !ZVWinApp::GetSetting("Misc", "MaintainMenuDefaults", true)) method = 0;
    for (;;) {
        g_ptr<ZVLocation> first{kPtrOwning};
        const int e1 = doc.GetPos(ZVWinApp::LoadString(10025).c_str(), method, first, "1");
        // Events from EvBackup to EvDeactivate end the placement. Other results go on to the
        // location test, which asks again when there is no valid point.
        if (e1 >= EvBackup && e1 <= EvDeactivate) return e1;
        ZVCoord p1;
        if (!first.get() || first->GetCoord(p1) != ZVLocation::Valid) continue;
        for (;;) {
            g_ptr<ZVLocation> second{kPtrOwning};
            const std::vector<ZVCoord> band = {p1};
            const int e2 = doc.GetPos(ZVWinApp::LoadString(10026).c_str(), method, second, "2", nullptr,
                                      kRubberBandFromPoint, &band);
            // Leaves only the inner loop. The outer one then asks for the first corner afresh,
            // with a new pointer, and the old first location is freed.
            if (e2 == EvBackup) break;  // back to the first corner
            if (e2 > EvBackup && e2 <= EvDeactivate) return e2;
            ZVCoord p2;
            if (!second.get() || second->GetCoord(p2) != ZVLocation::Valid) continue;
            ZVDispView* view = nullptr;
            if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
                if (ZVPartView* last = frame->GetLastView()) view = last->GetDispView();
            // The entity takes associative locations over; plain ones stay here and go with the pointers.
            ZVLocation* a = first.get();
            ZVLocation* b = second.get();
            const int rc = CreateFromCorners(doc, item, a, b, view);
            // Must happen before the return, where both pointers go out of scope and would delete
            // locations the entity now holds. After a failure both still own theirs and free them.
            if (rc == 0) {
                if (!IsPlain(a)) first.behaviors(kPtrStandard);
                if (!IsPlain(b)) second.behaviors(kPtrStandard);
            }
            return rc;
        }
    }
}
