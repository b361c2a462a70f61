// FacetOptions: defaults, setters and the flag word.
#include "modeller/facet/FacetOptions.h"

// Squares lengths and turns an angle in degrees into its cosine for storage, and tests a flag by
// taking powers of two off the word.
bool FacetFlagPresent(int word, int flag) {
    for (int value = 8192; value >= 1; value /= 2) {
        // Word 6 takes 4, then 2, so 1 is absent; zero or a negative word holds no flag.
        if (word < value) continue;
        word -= value;
        if (value == flag) return true;
    }
    return false;
}

void InitFacetOptions(FacetOptions& options) {
    options = FacetOptions{};
}

void SetFacetNormalTolerance(FacetOptions& options, double degrees) {
    options.cosNormalTol = std::cos(degrees * 0.017453292519943295);
}

void SetFacetSurfaceTolerance(FacetOptions& options, double tolerance) {
    options.surfaceTolSq = tolerance * tolerance;
    options.callerTolSq = tolerance * tolerance;
}

void SetFacetMaxEdgeLength(FacetOptions& options, double length) {
    options.maxEdgeSq = length * length;
}
