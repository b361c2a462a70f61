/*
 * Edits a private copy of the solid settings and, when applied, brings the open parts in line with
 * it. Applying checks the ranges, notes which differences matter by comparing the copy with the
 * live record, overwrites and saves that record, and then walks the open parts. The walk acts on
 * the noted differences, so the comparison has to come before the overwrite.
 */
#include "app/frame/ZVSolidsOptions.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerInterrupt.h"
#include "services/ZVWinApp.h"

#include <exception>

using C = ZVSolidsCfgVars;

// The member pointers let the range check and the reset to defaults run as one loop over the rows.
// The limits are inclusive: a kSphereU count of 3 is refused, 4 passes.
const ZVSolidsOptions::Count ZVSolidsOptions::kCounts[10] = {
    {kPlaneU, &C::PlaneNumU, 0, 255},       {kPlaneV, &C::PlaneNumV, 0, 255},
    {kCylinderU, &C::CylinderNumU, 1, 255}, {kCylinderV, &C::CylinderNumV, 0, 255},
    {kTorusU, &C::TorusNumU, 1, 255},       {kTorusV, &C::TorusNumV, 1, 255},
    {kSphereU, &C::SphereNumU, 4, 255},     {kSphereV, &C::SphereNumV, 1, 255},
    {kSplineU, &C::SplineNumU, 0, 255},     {kSplineV, &C::SplineNumV, 0, 255},
};

// The switches form a chain: late loading depends on saved facets, and these on faceting.
// Switching one off clears those behind it; switching one on sets none of them.
void ZVSolidsOptions::SetAlwaysFacet(bool on) {
    cfg.bAlwaysFacet = on ? 1 : 0;
    if (!on) cfg.bLateLoading = cfg.bSaveFacets = 0;
}

void ZVSolidsOptions::SetSaveFacets(bool on) {
    cfg.bSaveFacets = on ? 1 : 0;
    if (!on) cfg.bLateLoading = 0;
}

// Each value is the minimum of its row in kCounts. If a minimum is raised there, it has to be
// raised here too, or Apply refuses the coarse counts.
void ZVSolidsOptions::SetCoarseCounts() {
    cfg.PlaneNumU = cfg.PlaneNumV = cfg.CylinderNumV = cfg.SplineNumU = cfg.SplineNumV = 0;
    cfg.CylinderNumU = cfg.TorusNumU = cfg.TorusNumV = 1;
    cfg.SphereNumU = 4;
    cfg.SphereNumV = 1;
}

void ZVSolidsOptions::SetDefaultCounts() {
    // A freshly constructed record supplies the defaults. Only the counts are taken from it; the
    // other settings stay as edited.
    const C defaults;
    for (const Count& c : kCounts) cfg.*c.member = defaults.*c.member;
}

void ZVSolidsOptions::Load() {
    (void)ZVSolidsSettings::LoadCfgVars();
    cfg = ZVSolidsSettings::CfgVars();
    dbLocked = ZVWinApp::DBLocked();
}

bool ZVSolidsOptions::IsEnabled(int id) const {
    switch (id) {
        case kFacetOnDemand:
        case kFacetAlways:
        case kGeodesic:
            return !dbLocked;
        case kSaveFacets:
            return cfg.bAlwaysFacet != 0;
        case kLateLoading:
            return cfg.bSaveFacets != 0;
        case kBeepSeconds:
            return cfg.bBeep != 0;
        case kSplineU:
        case kSplineV:
            return cfg.SplineSpacing == 0;
        default:
            return true;
    }
}

bool ZVSolidsOptions::Apply() {
    for (const Count& c : kCounts)
        if (cfg.*c.member < c.min || cfg.*c.member > c.max) return false;
    if (cfg.nBeepSeconds < 0 || cfg.nBeepSeconds > kMaxBeepSeconds) return false;
    C& live = ZVSolidsSettings::CfgVars();
    refresh = Refresh{};
    // Only a switch from off to on asks for facets: live 0 and copy 1 gives true, live 1 and copy
    // 0 gives false, and in that second case a geodesic change adds nothing.
    if (cfg.bAlwaysFacet != live.bAlwaysFacet) refresh.refacet = cfg.bAlwaysFacet == 1;
    if (cfg.bGeodesic != live.bGeodesic && cfg.bAlwaysFacet == 1) refresh.refacet = true;
    refresh.bothSidesChanged = cfg.RenderBothSides != live.RenderBothSides;
    refresh.promptChanged = cfg.RenderPromptToSelect != live.RenderPromptToSelect;
    // Only switching late loading off needs work, because solids still postponed must then be
    // loaded.
    refresh.reload = cfg.bLateLoading != live.bLateLoading && cfg.bLateLoading == 0;
    live = cfg;
    if (ZVSolidsSettings::SaveCfgVars() != 0) return false;
    const ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    RefreshOpenParts(frame ? frame->DesignFiles() : nullptr);
    return true;
}

namespace {

std::size_t LoadedSolids(const ZVDatabase& db) {
    std::size_t loaded = 0;
    for (GAtom* atom : db.solid_list().elements())
        if (const ZVSolid* solid = ZVSolid::downcast(atom); solid && solid->WasLoaded()) ++loaded;
    return loaded;
}

}  // namespace

void ZVSolidsOptions::RefreshOpenParts(const ZVDFDocTemplate* docs) const {
    // Picking the solids to render turned off: the solids picked so far go back to the edges
    // (turned on, nothing is picked yet).
    const bool unpick = refresh.promptChanged && ZVSolidsSettings::CfgVars().RenderPromptToSelect == 0;
    if (!docs || !(refresh.reload || refresh.refacet || refresh.bothSidesChanged || unpick)) return;
    // Remembered because the loop activates each part it works on.
    ZVPartDoc* active = GetActivePartDoc();
    for (const auto& file : docs->GetDesignFiles()) {
        for (ZVPartDoc* part : file->GetOpenParts()) {
            ZVDatabase* db = part ? part->GetDatabase() : nullptr;
            if (!db) continue;
            part->OnMDIActivate();
            ZVPartSolids& solids = part->GetSolids(false);
            // A part whose solids are all loaded has nothing postponed: it is left as it was (a
            // state would make it a modeller part of its own).
            const std::size_t solidCount = db->solid_list().size();
            // BeginState comes last in the condition, so a part with nothing left to load never
            // has a state begun. Its result 0 is taken as success.
            if (refresh.reload && LoadedSolids(*db) < solidCount && solids.BeginState() == 0) {
                const std::size_t before = LoadedSolids(*db);
                db->LoadAllSolids();
                // With 5 solids of which 3 were loaded, a count still at 3 aborts the state, while
                // 4 or 5 ends it as a real change.
                if (LoadedSolids(*db) == before)
                    (void)solids.AbortState();  // nothing was postponed: nothing remains of the state
                else
                    (void)solids.EndState(kReloadState, false, true);
            }
            // Asked after the reload, so that the answer reflects the solids just loaded.
            if (part->GetAllBodies().empty()) continue;
            bool faceted = false, begun = false;
            if (refresh.refacet && solids.BeginState() == 0) {
                begun = true;
                try {
                    ZVBlockAcisUserInterrupt block;
                    faceted = db->FacetAllUnfacettedSolids(true, false);
                } catch (const std::exception&) {
                    faceted = false;  // the modeller failed: this part's state goes, the next part is done
                }
            }
            if (refresh.bothSidesChanged) db->OnRenderBothSidesChanged();
            if (unpick) db->ClearSelectSolidRendering();
            // Past this point a state is open, and each path below closes it with one call,
            // AbortState or EndState.
            if (!begun) continue;
            if (!faceted) {
                (void)solids.AbortState();
                continue;
            }
            (void)solids.EndState(kFacetState, false, true);
            if (ZVLayout* layout = part->GetActiveLayout()) layout->UpdateDrawingInstances();
            part->NoteState(true);
        }
    }
    if (active) active->OnMDIActivate();
}
