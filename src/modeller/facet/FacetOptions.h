#pragma once
// What a caller of the face faceter asks for (tolerances, edge-length limit) and the flag word
// with which the retry schedule re-runs a failed face. Filled with InitFacetOptions and the three
// setters; the stages read it, and the surface analysis may change some fields for one try (the
// driver puts them back).
#include <cmath>

// The retry flags. A flag word is read greedily from 8192 down (FacetFlagPresent).
enum FacetFlag : int {
    FacetFlagFlipSense = 1,
    FacetFlagResnapEnds = 2,
    FacetFlagAltScale = 4,
    FacetFlagProjectParams = 8,
    FacetFlagRefineLines = 16,
    FacetFlagCoarseMesh = 32,
    FacetFlagSnapPoints = 64,
    FacetFlagSplitAtVertex = 128,
    FacetFlagNoPeriodic = 256,
    FacetFlagCoarseChord = 512,
    FacetFlagConeScale = 1024,
    FacetFlagNoVarianceTest = 2048,
    FacetFlagWideBounds = 4096,
    FacetFlagNoArcSplit = 8192,
};

// Whether `flag` (a single bit) is present in the word when it is decomposed from 8192 down by
// halving, each value that fits being taken and subtracted.
bool FacetFlagPresent(int word, int flag);

struct FacetOptions {
    double cosNormalTol =
        0.9659258263;            // cosine of the largest angle between the normals at a facet edge's ends
    double cosFacetTol = 1.0;    // vertex normal against facet normal; 1.0 switches it off
    double surfaceTolSq = 1e-4;  // square of the surface (chord) tolerance
    double maxEdgeSq = 0;        // square of the longest facet edge; 0: no limit
    double reservedSq = 1e-4;
    double sagittaFactor = 1024.0;  // inverse square of the largest sagitta to chord ratio
    int gridMode = 0;               // refine on a parameter grid instead of by splitting triangles
    int flags = 0;                  // the retry flag word
    // The caller's surface tolerance (squared), kept apart from surfaceTolSq, which the analysis
    // may clear for a try: every finished triangle lies within it.
    double callerTolSq = 1e-4;

    bool Has(int flag) const { return FacetFlagPresent(flags, flag); }
};

void InitFacetOptions(FacetOptions& options);
// Degrees; stores the cosine.
void SetFacetNormalTolerance(FacetOptions& options, double degrees);
void SetFacetSurfaceTolerance(FacetOptions& options, double tolerance);
void SetFacetMaxEdgeLength(FacetOptions& options, double length);
