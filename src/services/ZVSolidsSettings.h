#pragma once
// The settings of the solid model, section "Solids": one record that every reader (and extension
// modules) reads, loaded at start-up and edited in place by the solids options page, which saves it
// back. Code that needs another value for one operation sets the member and restores it
// (ZVSolidsSettingsOverride).
//
// Junk in the settings store is tamed on loading: the flowline counts keep their low byte and a
// negative beep time counts as 0.
#include <cstdint>

struct ZVSolidsCfgVars {
    std::int32_t bAlwaysFacet = 1;  // facet faces at once; else only when a shaded view needs them
    std::int32_t bLateLoading = 0;  // read bodies from the part file when first needed
    std::int32_t bSaveFacets = 0;   // write the facets of faces with the part's objects
    std::int32_t bGeodesic = 0;     // facet with the document's deviations and edge length
    std::int32_t bBeep = 1;         // beep after a modeller state that lasted nBeepSeconds
    std::int32_t nBeepSeconds = 60;
    std::int32_t PlaneNumU = 0, PlaneNumV = 0;  // flowlines per face type
    std::int32_t SphereNumU = 4, SphereNumV = 1;
    std::int32_t CylinderNumU = 4, CylinderNumV = 0;
    std::int32_t TorusNumU = 4, TorusNumV = 4;
    std::int32_t SplineNumU = 0, SplineNumV = 0;
    std::int32_t DrawFlowlines = 1;
    std::int32_t SplineSpacing = 0;
    std::int32_t RenderPromptToSelect = 0;  // shaded modes ask which solids to facet
    std::int32_t RenderBothSides = 1;
    std::int32_t DrawTangentLines = 1;  // in the hidden-line modes
    std::int32_t DrawEdgeBlack = 0;
    std::int32_t DeleteExtrudeOrigGeom = 1;  // an extrusion deletes the curves it was made from
    std::int32_t UseSysColor = 0;
    std::int32_t SpinPrompt = 0;  // a spinner in the prompt during long modeller calls (read at start-up)

    bool operator==(const ZVSolidsCfgVars&) const = default;
};

class ZVSolidsSettings {
public:
    // The program's record.
    static ZVSolidsCfgVars& CfgVars();
    // Reads every member from the settings, with its default where the store has none: 0.
    static int LoadCfgVars();
    // Writes every member; a value equal to its default is not stored: 0.
    static int SaveCfgVars();
};

// Sets a member of the record for the length of a scope and puts the old value back.
class ZVSolidsSettingsOverride {
public:
    ZVSolidsSettingsOverride(std::int32_t ZVSolidsCfgVars::*member, std::int32_t value)
        : member_(member), saved_(ZVSolidsSettings::CfgVars().*member) {
        ZVSolidsSettings::CfgVars().*member_ = value;
    }
    ~ZVSolidsSettingsOverride() { ZVSolidsSettings::CfgVars().*member_ = saved_; }
    ZVSolidsSettingsOverride(const ZVSolidsSettingsOverride&) = delete;
    ZVSolidsSettingsOverride& operator=(const ZVSolidsSettingsOverride&) = delete;

private:
    std::int32_t ZVSolidsCfgVars::*member_;
    std::int32_t saved_;
};
