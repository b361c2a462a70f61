/*
 * Moves the solid-model record between memory and the settings store by walking one table that
 * pairs each stored name with a pointer to the member it fills. Loading and saving run the same
 * table and take defaults from a freshly constructed record, so names and defaults cannot drift
 * apart between them. Both work on the single record that CfgVars hands out.
 */
#include "services/ZVSolidsSettings.h"

#include <algorithm>

#include "services/ZVWinApp.h"

namespace {

constexpr const char* kSection = "Solids";

// A new member of the record needs a row of this kind in the table, or it is neither loaded nor
// saved.
struct Key {
    const char* name;
    std::int32_t ZVSolidsCfgVars::*member;
    bool count;  // a flowline count: its low byte
};

// In the order the settings are read and written.
constexpr Key kKeys[] = {
    {"bAlwaysFacet", &ZVSolidsCfgVars::bAlwaysFacet, false},
    {"bLateLoading", &ZVSolidsCfgVars::bLateLoading, false},
    {"bSaveFacets", &ZVSolidsCfgVars::bSaveFacets, false},
    {"bGeodesic", &ZVSolidsCfgVars::bGeodesic, false},
    {"bBeep", &ZVSolidsCfgVars::bBeep, false},
    {"nBeepSeconds", &ZVSolidsCfgVars::nBeepSeconds, false},
    {"PlaneNumU", &ZVSolidsCfgVars::PlaneNumU, true},
    {"PlaneNumV", &ZVSolidsCfgVars::PlaneNumV, true},
    {"CylinderNumU", &ZVSolidsCfgVars::CylinderNumU, true},
    {"CylinderNumV", &ZVSolidsCfgVars::CylinderNumV, true},
    {"SphereNumU", &ZVSolidsCfgVars::SphereNumU, true},
    {"SphereNumV", &ZVSolidsCfgVars::SphereNumV, true},
    {"TorusNumU", &ZVSolidsCfgVars::TorusNumU, true},
    {"TorusNumV", &ZVSolidsCfgVars::TorusNumV, true},
    {"SplineNumU", &ZVSolidsCfgVars::SplineNumU, true},
    {"SplineNumV", &ZVSolidsCfgVars::SplineNumV, true},
    {"DrawFlowlines", &ZVSolidsCfgVars::DrawFlowlines, false},
    {"SplineSpacing", &ZVSolidsCfgVars::SplineSpacing, false},
    {"RenderPromptToSelect", &ZVSolidsCfgVars::RenderPromptToSelect, false},
    {"RenderBothSides", &ZVSolidsCfgVars::RenderBothSides, false},
    {"DrawTangentLines", &ZVSolidsCfgVars::DrawTangentLines, false},
    {"DrawEdgeBlack", &ZVSolidsCfgVars::DrawEdgeBlack, false},
    {"DeleteExtrudeOrigGeom", &ZVSolidsCfgVars::DeleteExtrudeOrigGeom, false},
    {"UseSysColor", &ZVSolidsCfgVars::UseSysColor, false},
    {"SpinPrompt", &ZVSolidsCfgVars::SpinPrompt, false},
};

}  // namespace

ZVSolidsCfgVars& ZVSolidsSettings::CfgVars() {
    // Built on the first call with the header's defaults, so a reader that comes before
    // LoadCfgVars sees those.
    static ZVSolidsCfgVars vars;
    return vars;
}

int ZVSolidsSettings::LoadCfgVars() {
    static const ZVSolidsCfgVars kDefaults;
    ZVSolidsCfgVars& vars = CfgVars();
    const CKeyData key = ZVWinApp::GetSettingSectionKey(kSection, false);
    for (const Key& k : kKeys) {
        // The cast to int settles which GetSetting overload runs, as there are also bool, double
        // and text ones.
        std::int32_t value = ZVWinApp::GetSetting(key, k.name, static_cast<int>(kDefaults.*k.member));
        // A stored 260 (0x104) becomes 4, and -1 becomes 255.
        if (k.count) value &= 0xFF;
        vars.*k.member = value;
    }
    vars.nBeepSeconds = std::max(vars.nBeepSeconds, 0);
    return 0;
}

int ZVSolidsSettings::SaveCfgVars() {
    static const ZVSolidsCfgVars kDefaults;
    const ZVSolidsCfgVars& vars = CfgVars();
    const CKeyData key = ZVWinApp::GetSettingSectionKey(kSection, true);
    // The default goes along so that the store can leave out an unchanged value. Results are
    // dropped: a failed write does not stop the later ones, and the return is still 0.
    for (const Key& k : kKeys)
        (void)ZVWinApp::PutSetting(key, k.name, static_cast<int>(vars.*k.member),
                                   static_cast<int>(kDefaults.*k.member));
    return 0;
}
