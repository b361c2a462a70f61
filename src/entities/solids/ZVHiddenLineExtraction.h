#pragma once
// Solids turned into plain wireframe as seen along a plane's normal: their visible edges and outlines,
// optionally the hidden ones, each kind of line its own group with a level and attributes of its own.
// The curves made are ordinary model geometry that stays when the solids change.
#include <array>
#include <functional>
#include <vector>

#include "display/ZVBasicAttrib.h"
#include "modeller/ZVModellerOutcome.h"
#include "core/ZVMatrix.h"

class ZVEntity;
class ZVLevel;
class ZVStore;

class ZVHiddenLineExtraction {
public:
    // The groups, in the order their curves are made.
    enum Group : int { kVisible = 0, kExterior, kVisibleTangent, kHidden, kHiddenTangent, kGroupCount };

    struct Options {
        bool hidden = false;       // the hidden groups too
        bool tangent = false;      // lines of smooth edges as groups of their own; off, none is made
        bool flatten = true;       // the curves lie in the plane
        bool precise = false;      // exactly on the surfaces; else on the triangulation
        int curveResolution = 24;  // of the triangulation, 10-80
    };
    // Where a group's curves go: a level (null: the group makes nothing) and attributes over those of the
    // edge each curve comes from (255 leaves the edge's).
    struct Target {
        ZVLevel* level = nullptr;
        ZVBasicAttrib attrib;
    };
    // What an extraction made and what it left out.
    struct Outcome {
        std::vector<ZVEntity*> made;                 // on their groups' levels, in group order
        std::vector<const ZVEntity*> failed;         // solids the modeller could not take, left out
        std::vector<ZVModellerOutcome> failures;     // why, one per failed solid
        bool stopped = false;                        // `keepGoing` said no: nothing was made
    };

    // The selected solids (other entities are passed over) seen along the normal of `plane` (the plane's
    // placement in model space), their lines made as curves in `store` and put back into model space on
    // their groups' levels. A solid the modeller fails on is left out and named in the outcome; the others
    // are extracted together, so that they still hide one another. An empty group touches no level.
    // `keepGoing`, asked at each step of the run (one per solid as its lines are read), before each
    // solid's own run (only when one fails) and before the curves are made, ends the extraction early by
    // answering false: nothing is made then. `progress` hears the run's percentage.
    static Outcome Extract(ZVStore& store, const std::vector<const ZVEntity*>& selection, const ZVMatrix& plane,
                           const Options& options, const std::array<Target, kGroupCount>& targets,
                           const std::function<bool()>& keepGoing = {},
                           const std::function<void(int)>& progress = {});
};
