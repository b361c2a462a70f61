#pragma once
// The end-point tests of chain selection and the tolerances it walks with. A chain grows from
// curve to curve where an end point of the next curve lies strictly closer to the chain point
// than the chain tolerance; with a plane restriction only curves whose chord is parallel to the
// active construction plane take part.
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"

// 1 when `start` meets the chain point, 2 when `end` does, 0 when neither: the nearer end decides
// (the end on a tie), and it meets only when its distance is less than `tol`.
int MatchChainEnd(const ZVCoord& chainPoint, const ZVCoord& start, const ZVCoord& end, double tol);

// True when the chord from `end` to `start`, in the axes of `cplane`, has a Z component within
// plus or minus `tol` (inclusive).
bool IsParallelToCPlane(const ZVCoord& start, const ZVCoord& end, const ZVMatrix& cplane, double tol);

// The tolerances of one walk, read from section "Misc" of the settings each time they are needed.
struct ZVChainTolerances {
    static constexpr double kDefaultChainTol = 0.0002;
    static constexpr double kDefaultRestrictTol = 0.0002;

    // "ChainTol" while "UseChainTol" is on, else the modeller's absolute resolution.
    double chain = 0.0;
    // "RestrictTol"; 0 means no plane restriction.
    double restrict = kDefaultRestrictTol;

    // A stored tolerance that is not finite, or negative, reads as its default; so does a chain
    // tolerance of 0, with which no two curves could ever meet.
    static ZVChainTolerances Read();
};
