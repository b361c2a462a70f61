#pragma once
// The chord test shared by every faceting of curves and surfaces: whether a straight piece p0-p1
// stands close enough to the curve whose point p lies between its ends. The entity layer's
// spline refinement, the face faceter's edge subdivision and the cover-body sampling all ask it.

// Non-zero when the chord p0-p1 must be split at p (each three doubles x, y, z):
//  - the squared distance of p from the line through p0 and p1 exceeds tolSq (0 switches this
//    test off), or
//  - that squared distance times `factor` exceeds the chord's squared length (the sagitta is too
//    large against the chord: 1024 allows 1/32 of the chord).
// A chord whose squared length is 1e-11 or less (shorter than about 3e-6) is never split, so that
// refinement ends on a curve that turns back onto itself.
int SplitFacetSegment(const double* p0, const double* p1, const double* p, double tolSq, double factor);
