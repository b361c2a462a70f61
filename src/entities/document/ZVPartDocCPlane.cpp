// ZVPartDoc: the active construction plane, its depth, its two matrices and its display.
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"

#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVModellingMatrix.h"
#include "display/ZVOpenSegment.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"

#include <cstdint>

namespace {

void* ContextOf(std::uint64_t docNumber) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(docNumber));
}

// Standard planes 1..8 belong to the application; a part's own start at 9.
ZVCPlane* FindCPlane(const ZVDatabase& db, long number) {
    if (number >= 1 && number <= 8) return ZVStandardViews::CPlane(static_cast<unsigned>(number));
    return db.GetCPlaneByNumber(static_cast<unsigned>(number));
}

}  // namespace

// Lose callbacks cannot be taken back, so each plane is hooked once per document and the callback
// only acts when the plane it hears of is still the document's active one. The context names the
// document by number: a plane that outlives the document finds no one to tell.
void ZVPartDoc::HookCPlane(ZVCPlane* plane) {
    if (!plane || !plane->molecule()) return;
    if (hookedPlanes_.emplace(plane->molecule()->number(), plane->serial()).second)
        plane->add_lose_callback(&ZVPartDoc::CPlaneLoseCallback, ContextOf(docNumber_));
}

void ZVPartDoc::CPlaneLoseCallback(GAtom* lost, void*, void* context) {
    ZVPartDoc* doc = DocFromNumber(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(context)));
    if (!doc || doc->destroying_) return;
    const ZVStore* store = lost ? lost->molecule() : nullptr;
    if (!store || doc->activeCPlane_.target_store() != store->number() ||
        doc->activeCPlane_.target_serial() != lost->serial())
        return;
    doc->activeCPlane_ = nullptr;
    doc->record_.activeCPlaneNumber = -1;
    doc->UpdateToCPlane();
}

ZVCPlane* ZVPartDoc::GetActiveCPlane() const { return activeCPlane_.get(); }

void ZVPartDoc::SetActiveCPlane(ZVCPlane* plane) {
    activeCPlane_ = plane;
    record_.activeCPlaneNumber = plane ? static_cast<std::int32_t>(plane->GetNumber()) : -1;
    HookCPlane(plane);
}

void ZVPartDoc::SetCPlane(ZVCPlane* plane) {
    SetActiveCPlane(plane);
    record_.depth = 0.0;
    UpdateToCPlane();
}

int ZVPartDoc::SetCPlaneByNumber(long number) {
    if (number < 0) return kZVInvalid;
    if (number == 0) {
        SetCPlane(nullptr);
        return 0;
    }
    if (const ZVCPlane* active = GetActiveCPlane(); active && static_cast<long>(active->GetNumber()) == number)
        return 0;
    ZVCPlane* plane = FindCPlane(*database_, number);
    if (!plane) return kZVInvalid;
    SetCPlane(plane);
    return 0;
}

long ZVPartDoc::GetCPlaneNumber() const {
    const ZVCPlane* plane = GetActiveCPlane();
    return plane ? static_cast<long>(plane->GetNumber()) : -1;
}

void ZVPartDoc::RestoreCPlaneFromRecord() {
    const long number = record_.activeCPlaneNumber;
    ZVCPlane* plane = number < 0 ? nullptr : FindCPlane(*database_, number == 0 ? 1 : number);
    SetActiveCPlane(plane);
}

void ZVPartDoc::SetDepth(double depth) {
    record_.depth = depth;
    UpdateToCPlane();
}

int ZVPartDoc::GetActiveCPlaneDisplayMatrix(ZVMatrix& m) const {
    if (InLayoutMode()) {
        m.SetStandardView(1);
        return 0;
    }
    ZVMatrix plane;
    if (const ZVCPlane* cplane = GetActiveCPlane(); cplane && cplane->GetPlane()) {
        cplane->GetPlane()->ToWorld(plane);
    } else {
        const ZVPartView* view = GetPartView(-1);
        if (!view) view = GetPartView(0);
        if (!view) return kZVInvalid;
        view->GetDisplayMatrix(plane);
    }
    DisplayToActive(plane);
    m = plane;
    return 0;
}

int ZVPartDoc::GetActiveCPlaneMatrix(ZVMatrix& m) const {
    ZVMatrix plane;
    if (GetActiveCPlaneDisplayMatrix(plane) != 0) return kZVInvalid;
    if (!InLayoutMode()) plane.TranslateLocal(0.0, 0.0, record_.depth);
    m = plane;
    return 0;
}

// Without a plane the axes are hidden and locked hidden, so that nothing below shows them; with
// one, the corner triad shows only the plane's orientation and the model triad sits on the plane.
void ZVPartDoc::UpdateToCPlane() {
    ++cplaneUpdates_;
    if (!displayModel_) return;
    ZVMatrix m;
    ZVMatrix d;
    (void)GetActiveCPlaneMatrix(m);
    (void)GetActiveCPlaneDisplayMatrix(d);
    ActiveToDisplay(m);
    ActiveToDisplay(d);

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long corner = displayModel_->GetCPlaneCornerKey();
    const long model = displayModel_->GetCPlaneModelKey();
    const bool shown = GetActiveCPlane() != nullptr;
    if (corner) {
        ZVOpenSegment open(corner);
        if (shown) {
            db.UnsetVisibility();
            db.UnsetRenderingOptions("attribute lock");
        } else {
            db.SetVisibility("off");
            db.SetRenderingOptions("attribute lock=visibility");
        }
    }
    if (model) {
        ZVOpenSegment open(model);
        if (shown) {
            for (const char* kind : {"faces", "text", "edges", "lights"}) db.UnsetVisibility(kind);
            db.UnsetRenderingOptions("attribute lock");
        } else {
            db.SetVisibility("off");
            db.SetRenderingOptions("attribute lock=visibility");
        }
    }
    if (const long key = displayModel_->GetCPlaneKey()) AddToHDB(m, key);
    if (model) AddToHDB(d, model);
    if (corner) {
        ZVMatrix orientation = m;
        orientation.TranslateTo(0.0, 0.0, 0.0);
        AddToHDB(orientation, corner);
    }
}
