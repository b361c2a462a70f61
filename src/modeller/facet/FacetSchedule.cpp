// RunFacetSchedule: the retry schedule of the face faceter.
#include "modeller/facet/FacetSchedule.h"

int RunFacetSchedule(FacetOptions& options, const FacetTryFunction& tryOnce, FacetTrace* trace) {
    const FacetOptions saved = options;
    FacetTryReport last;
    const auto attempt = [&](int flags, bool rerooted) {
        options.flags = flags;
        last = tryOnce(options, rerooted);
        if (trace) trace->OnTry(flags, rerooted, last.result);
        return last.result;
    };
    // The fields a try may change, and the flag word.
    const auto restore = [&] {
        options.cosFacetTol = saved.cosFacetTol;
        options.surfaceTolSq = saved.surfaceTolSq;
        options.maxEdgeSq = saved.maxEdgeSq;
        options.reservedSq = saved.reservedSq;
        options.sagittaFactor = saved.sagittaFactor;
        options.gridMode = saved.gridMode;
        options.callerTolSq = saved.callerTolSq;
        options.flags = 0;
    };
    int r = attempt(0, false);
    const bool planar = last.planar;
    // Every retry starts from the caller's options, not from what the plain try left in them.
    restore();
    if (r == FacetBoundaryMissing) {
        if (planar) {
            r = attempt(0, true);
            restore();
        }
        if (r == FacetBoundaryMissing && last.seamed) {
            r = attempt(FacetFlagNoPeriodic, false);
            restore();
        }
        for (const int flags : {2, 6, 14, 64}) {
            if (r != FacetBoundaryMissing) break;
            r = attempt(flags, false);
            restore();
        }
    }
    if (r == FacetInsideUnfilled) {
        r = attempt(FacetFlagFlipSense, false);
        restore();
        if (r != FacetOk) {
            r = attempt(FacetFlagCoarseMesh, false);
            restore();
            if (r == FacetInsideUnfilled) {
                r = attempt(FacetFlagSplitAtVertex, false);
                restore();
            }
        }
    }
    if (r == FacetNoOutput) {
        r = attempt(FacetFlagRefineLines, false);
        restore();
    }
    // These four keep what the previous one changed: only the flag word is cleared between them.
    for (const int flags : {512, 1024, 2048, 4096}) {
        if (r != FacetBoundaryMissing) break;
        r = attempt(flags, false);
        options.flags = 0;
    }
    if (r == FacetBoundaryMissing || r == FacetInsideUnfilled) r = attempt(FacetFlagNoArcSplit, false);
    restore();
    if (r != FacetOk && trace) trace->OnFallback(r);
    return r;
}
