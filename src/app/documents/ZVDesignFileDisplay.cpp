// The display of the parts of a design file that are shown: each gets a display model, which its
// views include, with the part's entities drawn into it.
#include "app/documents/ZVDesignFileDoc.h"

#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"

namespace {

// A marker segment of the smart cursor: markers only, never picked, drawn in colour 68. Its key.
long MarkerSegment(const char* name, const char* symbol) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVOpenSegment open(name);
    if (open.Key() == kZVGFailed) return 0;
    db.SetColorByIndex("markers", 68);
    db.SetVisibility("everything = off, markers = on");
    db.SetSelectability("everything = off");
    db.SetHeuristics("quick moves");
    db.SetMarkerSymbol(symbol);
    return open.Key();
}

}  // namespace

bool ZVDesignFileDoc::PostNewOpenInit(ZVPartDoc& part) {
    if (part.IsReferenceOnly() || displays_.count(&part) != 0) return true;
    auto model = std::make_unique<HBaseModel>();
    if (model->GetModelKey() == 0) return false;
    part.SetDisplayModel(model.get());
    {
        ZVOpenSegment open(model->GetModelKey());
        if (ZVDatabase* db = part.GetDatabase()) db->AddToHDB(false);
        const long marker = MarkerSegment("marker", "X");
        part.SetSCMarkerKeys(marker, MarkerSegment("marker2d", "/\\"));
    }
    // The construction plane as the model shows it, whatever space the part shows.
    const bool layout = part.InLayoutMode();
    if (layout) part.SetLayoutMode(false);
    part.UpdateToCPlane();
    if (layout) part.SetLayoutMode(true);
    part.UpdateGridSnap(true, true);
    part.UpdateCameraLight();
    part.UpdateLightMarkers();
    part.UpdateLightIntensity();
    displays_[&part] = std::move(model);
    return true;
}

void ZVDesignFileDoc::ReleaseDisplay(ZVPartDoc& part) {
    auto it = displays_.find(&part);
    if (it == displays_.end()) return;
    if (ZVDatabase* db = part.GetDatabase(); db && db->GetSegmentKey(false) != 0) db->RemoveFromHDB(false);
    part.SetDisplayModel(nullptr);
    part.SetSCMarkerKeys(0, 0);
    displays_.erase(it);
}
