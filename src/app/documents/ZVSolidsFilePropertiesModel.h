#pragma once
// What the solids page of a part's file properties edits, without its controls: the part's units,
// the modeller's spline tolerance and coincident distance, the faceting refinement (surface and
// normal deviation, and an edge-length limit that 0 switches off), and the display sizes of new
// planes and vectors. Applying records nothing.
//
// Choosing other units converts the four lengths at once by the rounded unit table (25 from inch
// to mm); the two modeller tolerances and the angle stay. A changed refinement re-facets every
// faceted face of the part's solids in one modeller state; a change of units alone is one undo
// step.
#include "app/frame/ZVPageModel.h"

#include <functional>

class ZVPartDoc;

class ZVSolidsFilePropertiesModel : public ZVPageModel {
public:
    static constexpr int kUnitsChanged = 10706;  // told when the units combo moves
    static constexpr int kEdgeLimit = 1636;      // the limit field, enabled while the check is set
    static constexpr const char* kRefineState = "RefineChanged";

    explicit ZVSolidsFilePropertiesModel(ZVPartDoc& doc);

    void Load() override;
    bool IsEnabled(int controlId) const override;
    // False, with nothing written, for units outside 0-5 and 9, a tolerance, deviation or size that
    // is not a positive finite number, or a set limit that is not.
    bool Apply() override;

    // The units combo moved to `code`: converts surface deviation, edge limit and both display sizes
    // from the current units. False (nothing changes) when the code is the current one or unknown.
    bool ChangeUnits(int code);

    int units = 1;
    double splineTolerance = 0.0;
    double coincident = 0.0;
    double surfaceDev = 0.0;
    double normalDev = 0.0;
    bool limitEdge = false;
    double maxEdge = 0.0;
    double planeSize = 0.0;   // setting 117
    double vectorSize = 0.0;  // setting 151

    // Re-facets the part's solids after the refinement changed; false when the modeller failed.
    // Replaceable so that the decision can be seen without a modeller.
    std::function<bool(ZVPartDoc&)> refine;

private:
    ZVPartDoc& doc_;
};
