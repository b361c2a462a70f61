#include "app/commands/ZVPartRefAnim.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVUserIndex.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/ZVStore.h"

ZVPartRefAnim::ZVPartRefAnim(ZVPartRef& ref, bool projection, bool rotation, bool keep, bool orient,
                             bool planeEntity, double angle)
    : ZVAnim(nullptr, false, true),
      ref_(zv_ptr_base(&ref, 6)),
      rotation_(rotation),
      keep_(keep),
      orient_(orient),
      planeEntity_(planeEntity),
      angle_(angle) {
    // With projection the reference is not added to the band's entities. Its placement becomes the
    // projection matrix instead, and the destructor then finds nothing to remove.
    if (projection) {
        ZVMatrix placed;
        ref.ZVEntity::ToWorld(placed);
        SetProjectionMatrix(placed);
    } else {
        add_entity(&ref);
    }
    SetDragLook(true);
}

ZVPartRefAnim::~ZVPartRefAnim() {
    SetDragLook(false);
    if (ZVEntity* ref = ref_.get(); ref && contains_entity(ref)) {
        remove_entity(ref);
        ref->RemoveFromHDB(false);  // drawn afresh where it now lies
    }
}

void ZVPartRefAnim::SetDragLook(bool on) {
    ZVEntity* ref = ref_.get();
    if (!ref) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    for (const bool refDisplay : {false, true}) {
        const long key = ref->GetSegmentKey(refDisplay);
        // A segment that is missing or won't open is skipped before the close below, which keeps
        // opens and closes paired.
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        if (on) {
            db.SetVisibility("faces = off, edges = (everything = off, perimeters = on)");
            db.SetUserIndex(ZVUserIndex::kRenderMode, ZVGUserValue::Int(1));
        } else {
            db.UnsetVisibility("faces");
            db.UnsetVisibility("edges");
            if (db.ShowUserIndex(ZVUserIndex::kRenderMode)) db.UnsetUserIndex(ZVUserIndex::kRenderMode);
        }
        db.CloseSegment();
    }
}

void ZVPartRefAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    auto* ref = dynamic_cast<ZVPartRef*>(ref_.get());
    ZVStore* store = ref ? ref->molecule() : nullptr;
    if (!store) return;
    ZVLocation* at = store->create<ZVLocation>(GetBasePt(), nullptr, nullptr);
    if (rotation_) {
        ref->SetRotationLoc(at, keep_);
    } else {
        if (orient_) {
            ZVPartDoc* doc = ref->GetDocument();
            ZVCPlane* cplane = doc ? doc->GetActiveCPlane() : nullptr;
            // A construction plane numbered 8 or lower gives no plane entity here, even with
            // planeEntity_ set, so its axes are used through the matrix branch.
            ZVPlane* plane = planeEntity_ && cplane && cplane->GetNumber() >= 9 ? cplane->GetPlane() : nullptr;
            if (plane) {
                ref->SetPlane(plane, true);
            } else if (doc) {
                ref->ClearPlane();
                // The turn is zeroed before the axes go in and set to angle_ after them, so each
                // event starts afresh instead of from the previous event's turn.
                ref->SetRotation(0);
                ZVMatrix cplaneAxes;
                if (doc->GetActiveCPlaneMatrix(cplaneAxes) == 0) (void)ref->SetNetMatrix(cplaneAxes, true);
                ref->SetRotation(angle_);
            }
        }
        ref->SetPositionLoc(at, keep_);
    }
    ref->OnUpdate();
}
