#pragma once
// The face faceter's fixed retry schedule: which flag words a face is tried with again after a
// try fails, by the result of the failure. The schedule runs over a callback that makes one try,
// so that it can be driven by a table of results as well as by the stages themselves.
#include <functional>

#include "modeller/facet/FacetOptions.h"

// Results of one try.
enum FacetResult : int {
    FacetOk = 0,
    FacetBoundaryCheckFailed = 1,  // too many records or points, or a point that cannot be inserted
    FacetTriangulationFailed = 2,
    FacetBoundaryMissing = 3,  // a boundary edge is still missing after recovery
    FacetInsideUnfilled = 4,
    FacetTooLarge = 5,  // refinement stopped at the vertex limit
    FacetNoOutput = 6,
    FacetFolded = 7,  // the output folds over itself somewhere: not retried
};

// What one try reports besides its result: what the face turned out to be.
struct FacetTryReport {
    int result = FacetOk;
    bool planar = false;  // the face is planar: a plane re-rooted at the point nearest the origin may help
    bool seamed = false;  // the surface is periodic (the try made the box-side records)
};

// One try: options.flags holds the flag word; with rerootedPlane the try runs on a copy of the
// face's plane whose root is the plane's point nearest the world origin.
using FacetTryFunction = std::function<FacetTryReport(FacetOptions& options, bool rerootedPlane)>;

// Hears each try and the end of a face; costs nothing when absent.
class FacetTrace {
public:
    virtual ~FacetTrace() = default;
    virtual void OnTry(int flags, bool rerootedPlane, int result) = 0;
    // The face goes to the modeller's own faceter with this result of ours.
    virtual void OnFallback(int /*result*/) {}
};

// Runs the schedule and returns the last result. The options' tolerances, gridMode and flag word
// are put back afterwards whatever the tries changed.
int RunFacetSchedule(FacetOptions& options, const FacetTryFunction& tryOnce, FacetTrace* trace);
