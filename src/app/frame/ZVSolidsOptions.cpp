#include "app/frame/ZVSolidsOptions.h"

#include "services/ZVWinApp.h"

using C = ZVSolidsCfgVars;

const ZVSolidsOptions::Count ZVSolidsOptions::kCounts[10] = {
    {kPlaneU, &C::PlaneNumU, 0, 255},       {kPlaneV, &C::PlaneNumV, 0, 255},
    {kCylinderU, &C::CylinderNumU, 1, 255}, {kCylinderV, &C::CylinderNumV, 0, 255},
    {kTorusU, &C::TorusNumU, 1, 255},       {kTorusV, &C::TorusNumV, 1, 255},
    {kSphereU, &C::SphereNumU, 4, 255},     {kSphereV, &C::SphereNumV, 1, 255},
    {kSplineU, &C::SplineNumU, 0, 255},     {kSplineV, &C::SplineNumV, 0, 255},
};

void ZVSolidsOptions::SetAlwaysFacet(bool on) {
    cfg.bAlwaysFacet = on ? 1 : 0;
    if (!on) cfg.bLateLoading = cfg.bSaveFacets = 0;
}

void ZVSolidsOptions::SetSaveFacets(bool on) {
    cfg.bSaveFacets = on ? 1 : 0;
    if (!on) cfg.bLateLoading = 0;
}

void ZVSolidsOptions::SetCoarseCounts() {
    cfg.PlaneNumU = cfg.PlaneNumV = cfg.CylinderNumV = cfg.SplineNumU = cfg.SplineNumV = 0;
    cfg.CylinderNumU = cfg.TorusNumU = cfg.TorusNumV = 1;
    cfg.SphereNumU = 4;
    cfg.SphereNumV = 1;
}

void ZVSolidsOptions::SetDefaultCounts() {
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
    if (cfg.bAlwaysFacet != live.bAlwaysFacet) refresh.refacet = cfg.bAlwaysFacet == 1;
    if (cfg.bGeodesic != live.bGeodesic && cfg.bAlwaysFacet == 1) refresh.refacet = true;
    refresh.bothSidesChanged = cfg.RenderBothSides != live.RenderBothSides;
    refresh.promptChanged = cfg.RenderPromptToSelect != live.RenderPromptToSelect;
    refresh.reload = cfg.bLateLoading != live.bLateLoading && cfg.bLateLoading == 0;
    live = cfg;
    return ZVSolidsSettings::SaveCfgVars() == 0;
}
