// ZVPartDoc: entering bodies as solids, and finding them again.
#include "entities/document/ZVPartDoc.h"

#include <algorithm>

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSolidWatcher.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/ZVModellerInterrupt.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSolidsSettings.h"

namespace {
constexpr const char* kCreateState = "Create";
constexpr const char* kFacetState = "Facetting";
// Message numbers for MessageBoxFormat. The text of kSolidsFailed is given two values, the failed
// count and then the number tried, so that order must hold.
constexpr unsigned kNonManifoldSolids = 10725;
constexpr unsigned kSolidsFailed = 10982;
constexpr unsigned char kHighlightColour = 66, kHighlightWidth = 3;
}  // namespace

// Body, solid and level entry are made inside one modeller state. A null result means no solid was
// entered, and any state opened by then has been aborted. On success the caller's noteState goes
// on to EndState.
ZVSolid* ZVPartDoc::InsertBody(const ZVModellerShape& body, const ZVModellerAttribTable& attributes,
                               bool noteState) {
    // A wire, a point or a body without faces makes no solid.
    if (!body.IsBody() || ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kFace) == 0) {
        ErrorMessage(ZVModellerOutcome::Failed(ZVModellerOutcome::kWrongShape, "api_part_add_entity",
                                               "the body is not a solid, a sheet or a shell"),
                     nullptr, this);
        return nullptr;
    }
    ZVDatabase* db = GetDatabase();
    // With true, GetActiveLevel creates and activates a default level when none is active, so a
    // part without levels can still take a body.
    ZVLevel* level = GetActiveLevel(true);
    if (!db || !level) return nullptr;
    ZVBlockAcisUserInterrupt block;
    ZVPartSolids& solids = GetSolids(false);
    // Once BeginState has returned 0, every way out has to end or abort the state. A refusal here
    // leaves nothing to abort.
    if (solids.BeginState() != 0) return nullptr;
    ZVModellerPart* part = solids.GetPart();
    // A serial other than 0 means the part already holds this body. Adding it again would give two
    // solids for one body.
    if (!part || part->SerialOf(body) != 0) {
        (void)solids.AbortState();
        return nullptr;
    }
    // The body goes in first because the solid is created from the serial this returns, not from
    // the shape.
    const std::uint64_t serial = part->AddBody(body, attributes);
    ZVEntityAttrib attrib;
    HandleAttrib(attrib, nullptr);
    ZVSolid* solid = GetGDoc(false).create<ZVSolid>(nullptr, attrib, serial);
    if (!solid || InsertSolid(solid, level) != 0) {
        (void)part->RemoveBody(serial);
        (void)solids.AbortState();
        return nullptr;
    }
    (void)solid->Draw(ZVSolid::kFacetIfRendered);
    (void)solids.EndState(kCreateState, noteState, false);
    return solid;
}

// Enters the solid in two places: the level that owns it in the drawing, and the database list
// that FindSolid searches. On -1 neither has been touched. A solid with serial 0 has no body to
// compare, so it skips the duplicate test.
int ZVPartDoc::InsertSolid(ZVSolid* solid, ZVLevel* level) {
    ZVDatabase* db = GetDatabase();
    if (!solid || !db || !level) return -1;
    if (solid->GetBodySerial() != 0 && FindSolid(solid->GetBodySerial()) != nullptr) return -1;
    level->add_entity(solid);
    db->add_solid(solid);
    return 0;
}

// Adds to the database list only. Unlike InsertSolid it neither places the solid on a level nor
// looks for a duplicate serial.
void ZVPartDoc::AddSolid(ZVSolid* solid) {
    if (ZVDatabase* db = GetDatabase(); db && solid) db->add_solid(solid);
}

bool ZVPartDoc::AreAnyViewportsRendered() const {
    for (const ZVPartView* view : views_) {
        // Mode 1 and negative modes count as not rendered, and a missing view is treated as mode
        // 1. Views with modes 1, -1 and 0 give true, because of the 0.
        const int mode = view ? view->GetRenderMode() : 1;
        if (mode >= 0 && mode != 1) return true;
    }
    return false;
}

// Linear search that returns the first match. Serial 0 stands for no body and finds nothing, so
// the result of SerialOf can be passed in unchecked.
ZVSolid* ZVPartDoc::FindSolid(std::uint64_t serial) const {
    const ZVDatabase* db = const_cast<ZVPartDoc*>(this)->GetDatabase();
    if (!db || serial == 0) return nullptr;
    for (GAtom* atom : db->solid_list().elements())
        if (ZVSolid* solid = ZVSolid::downcast(atom); solid && solid->GetBodySerial() == serial) return solid;
    return nullptr;
}

// Solids whose body is null are left out, so positions in the result need not match positions in
// the solid list.
std::vector<ZVModellerShape> ZVPartDoc::GetAllBodies() const {
    std::vector<ZVModellerShape> bodies;
    if (const ZVDatabase* db = const_cast<ZVPartDoc*>(this)->GetDatabase())
        for (GAtom* atom : db->solid_list().elements())
            if (const ZVSolid* solid = ZVSolid::downcast(atom))
                if (ZVModellerShape body = solid->GetBody(); !body.IsNull()) bodies.push_back(body);
    return bodies;
}

ZVModellerMeshParams ZVPartDoc::GetFacetParams() const {
    ZVModellerMeshParams params;
    params.surfaceDeviation = GetSurfaceDev();
    params.normalDeviation = solids_.GetTolerances().normalDev;
    params.maxEdgeLength = solids_.GetTolerances().maxEdgeLength;
    params.ownFaceter = ZVSolidsSettings::CfgVars().bGeodesic != 0;
    return params;
}

// Returns true only when at least one solid gained facets, and only then is a state kept.
bool ZVPartDoc::FacetShownSolids() {
    // Where solids are faceted whenever they are made, or the user picks those to render, a level
    // coming into sight needs nothing.
    const ZVSolidsCfgVars& settings = ZVSolidsSettings::CfgVars();
    if (settings.bAlwaysFacet != 0 || settings.RenderPromptToSelect != 0 || !AreAnyViewportsRendered())
        return false;
    ZVDatabase* db = GetDatabase();
    if (!db) return false;
    ZVPartSolids& solids = GetSolids(false);
    if (solids.BeginState() != 0) return false;
    bool faceted = false;
    {
        // The inner scope destroys the block before the state is ended or aborted below.
        ZVBlockAcisUserInterrupt block;
        // The call stands left of the || so that it runs for each displayed solid. The other way
        // round, the first success would short-circuit the rest and leave them unfaceted.
        for (GAtom* atom : db->solid_list().elements())
            if (ZVSolid* solid = ZVSolid::downcast(atom); solid && solid->IsDisplayed())
                faceted = solid->FacetUnfacettedFaces() || faceted;
    }
    if (faceted)
        (void)solids.EndState(kFacetState, true, true);
    else
        (void)solids.AbortState();
    return faceted;
}

void ZVPartDoc::LoadSolidBodies(const std::vector<ZVEntity*>& entities) {
    // Without late loading every body was read when the part opened.
    if (ZVSolidsSettings::CfgVars().bLateLoading == 0) return;
    LoadAllSolids(entities);
}

// Does not look at the late loading setting; callers that depend on it test it first. Solids still
// unread are restored together under one state, then the part references are followed.
void ZVPartDoc::LoadAllSolids(const std::vector<ZVEntity*>& entities) {
    std::vector<ZVSolid*> unread;
    std::vector<ZVPartRef*> references;
    for (ZVEntity* entity : entities) {
        if (auto* solid = ZVSolid::downcast(entity); solid && !solid->WasLoaded())
            unread.push_back(solid);
        else if (auto* reference = ZVPartRef::downcast(entity))
            references.push_back(reference);
    }
    if (!unread.empty()) {
        ZVPartSolids& solids = GetSolids(false);
        solids.SetAcisTolerances();
        // If the state is refused, the solids stay unread without a message, and the references
        // below are still followed.
        if (solids.BeginState() == 0) {
            int restored = 0, failed = 0;
            for (ZVSolid* solid : unread) {
                if (solids.Restore(*solid)) ++restored;
                else ++failed;
            }
            // One success is enough to keep the state. With 5 unread and 2 failing, the 3 restored
            // are kept and the message gets 2 and 5; if all 5 fail, the state is aborted and the
            // message gets 5 and 5.
            if (restored > 0)
                (void)solids.EndState("SolidRestored", true, false);
            else
                (void)solids.AbortState();
            if (failed > 0)
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kSolidsFailed,
                                                 {failed, static_cast<int>(unread.size())});
        }
    }
    // Runs after this part's own state has been closed, so loading through the references is not
    // nested in it.
    for (ZVPartRef* reference : references) reference->LoadAllReferencedSolids();
}

void ZVPartDoc::LoadAllSolids(const std::vector<ZVLevel*>& levels) {
    if (ZVSolidsSettings::CfgVars().bLateLoading == 0) return;
    for (ZVLevel* level : levels)
        if (level && level->IsDisplayed()) level->LoadAllSolids();
}

void ZVPartDoc::LoadAllReferencedSolids() {
    ZVDatabase* db = GetDatabase();
    if (ZVSolidsSettings::CfgVars().bLateLoading == 0 || !db) return;
    // Used as a stack that starts with the database's levels, so nested levels are walked without
    // recursion.
    std::vector<ZVLevel*> pending = db->level_list().elements();
    std::vector<ZVEntity*> shown;
    while (!pending.empty()) {
        ZVLevel* level = pending.back();
        pending.pop_back();
        // A level without the flag is dropped before its children are pushed, which hides
        // everything below it as well.
        if (!level || !level->IsRefDisplayedFlagSet()) continue;
        for (ZVLevel* child : level->level_list()) pending.push_back(child);
        for (ZVEntity* entity : level->entities()) shown.push_back(entity);
    }
    // Entities of all levels are gathered first so that one call restores them, with one state and
    // at most one failure message for this part.
    LoadAllSolids(shown);
}

// Reaches watchers on the levels of layouts only, not on the database's own level list. The result
// counts notifications sent.
int ZVPartDoc::TellSolidWatchers(ZVSolid* solid) {
    ZVDatabase* db = GetDatabase();
    if (!db || !solid) return 0;
    int told = 0;
    std::vector<ZVLevel*> pending;
    for (const ZVLayout* layout : db->GetLayouts()) {
        if (!layout) continue;
        pending = layout->GetLevels();
        while (!pending.empty()) {
            ZVLevel* level = pending.back();
            pending.pop_back();
            if (!level) continue;
            // No display test here: watchers on hidden levels are told too.
            for (ZVLevel* child : level->level_list()) pending.push_back(child);
            for (ZVEntity* entity : level->entities())
                if (auto* watcher = dynamic_cast<ZVSolidWatcher*>(entity)) {
                    watcher->OnSolidChanged(solid);
                    ++told;
                }
        }
    }
    return told;
}

int ZVPartDoc::HighlightAnyNonManifoldSolids(const std::vector<ZVModellerShape>& shapes) {
    const ZVModellerPart* part = GetSolids(false).GetPart();
    if (!part) return 0;
    std::vector<ZVSolid*> shown;
    for (const ZVModellerShape& shape : shapes) {
        // Shapes may be faces or edges, so each is traced to its body. Three faces of one body
        // lead to the same solid, which is listed once and counts as 1 in the result.
        const ZVModellerShape body = shape.OwnerBody();
        if (body.IsNull()) continue;
        bool closed = true, manifold = true;
        ZVModellerBodyKeys::ClosedAndManifold(body, closed, manifold);
        if (manifold) continue;
        // A body no solid of the part holds is passed over.
        ZVSolid* solid = FindSolid(part->SerialOf(body));
        if (solid && std::find(shown.begin(), shown.end(), solid) == shown.end()) shown.push_back(solid);
    }
    if (shown.empty()) return 0;
    // Held until the function returns, so it spans the message and the removal of the highlight.
    const ZVDBLock lock;
    for (const ZVSolid* solid : shown) solid->Highlight(kHighlightColour, false, kHighlightWidth);
    // The views must be redrawn before the message appears, or the user would read it without
    // seeing which solids are meant. The highlight is taken off once the message is answered.
    UpdateAllViews();
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNonManifoldSolids);
    for (const ZVSolid* solid : shown) solid->Unhighlight(false);
    UpdateAllViews();
    return static_cast<int>(shown.size());
}
