#pragma once
// The Solids page of Tools-Options without its controls: a copy of the solid model's settings
// record (ZVSolidsCfgVars) edited in place: faceting, saved facets and late loading, rendering and
// drawing switches, the beep, and the flowline counts per face type. While a transaction is open
// the faceting choice cannot change. Applying saves the record and says what the open parts must
// do for the change: load postponed solids, facet unfaceted ones, redraw both sides, clear the
// rendering of selected solids.
#include "app/frame/ZVPageModel.h"
#include "services/ZVSolidsSettings.h"

class ZVDFDocTemplate;

class ZVSolidsOptions : public ZVPageModel {
public:
    enum Control {
        kFacetOnDemand = 2231,
        kFacetAlways = 2230,
        kGeodesic = 1900,
        kSaveFacets = 2223,
        kLateLoading = 1983,
        kPromptToSelect = 2229,
        kBothSides = 2188,
        kTangentLines = 1886,
        kEdgeBlack = 2597,
        kOwnColours = 1644,
        kDeleteExtruded = 1805,
        kSpinPrompt = 2284,
        kFlowlines = 1770,
        kBeep = 1647,
        kBeepSeconds = 1648,
        kPlaneU = 1766,
        kPlaneV = 1329,
        kCylinderU = 1330,
        kCylinderV = 1331,
        kTorusU = 1342,
        kTorusV = 1343,
        kSphereU = 1332,
        kSphereV = 1333,
        kSplineU = 2288,
        kSplineV = 2289,
        kSplineByCount = 1767,
        kSplineBySpacing = 1768,
        kCoarse = 1638,
        kDefaults = 1639,
    };
    static constexpr int kMaxBeepSeconds = 1000000000;

    // One flowline count: its member of the record and its range.
    struct Count {
        int control;
        std::int32_t ZVSolidsCfgVars::*member;
        int min, max;
    };
    static const Count kCounts[10];

    ZVSolidsCfgVars cfg;    // the page's copy
    bool dbLocked = false;  // a transaction was open when the page loaded

    // What the last Apply asks of the open parts.
    struct Refresh {
        bool reload = false;            // load postponed solids
        bool refacet = false;           // facet every unfaceted solid
        bool bothSidesChanged = false;  // redraw with the new both-sides rendering
        bool promptChanged = false;     // with the prompt off, clear the rendering of selected solids
    } refresh;

    // The faceting radios and the save-facets check, as the page's handlers apply them: turning
    // faceting off clears saved facets and late loading; turning saved facets off clears late
    // loading.
    void SetAlwaysFacet(bool on);
    void SetSaveFacets(bool on);
    // Buttons 1638 and 1639: the coarse counts, or the record's defaults.
    void SetCoarseCounts();
    void SetDefaultCounts();

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, storing nothing, for a count or beep time out of range. Once stored, the parts open in
    // the main frame are brought up to date (RefreshOpenParts).
    bool Apply() override;

    // What the last Apply asks, done to every part of every open design file in turn, each made
    // active for it (the part active before is active again at the end): postponed solids loaded
    // (a part that had none is left as it was); every solid of a part with bodies faceted again in
    // one modeller state "Facetting" and one undo step, or the state aborted when the part faceted
    // nothing or the modeller failed, and the loop goes on; the both-sides rendering set again.
    static constexpr const char* kReloadState = "PostponeACISLoad";
    static constexpr const char* kFacetState = "Facetting";
    void RefreshOpenParts(const ZVDFDocTemplate* docs) const;
};
