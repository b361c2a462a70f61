#pragma once
// How finely the faceter divides a face's boundary edges: the equal parameter steps of circles
// and ellipses, and the test that splits one chord of any other curve. Both keep every chord
// within the caller's surface tolerance besides the fixed rules of the boundary stage.
#include "modeller/facet/FacetOptions.h"

// The most points one boundary record may get.
inline constexpr int kFacetMaxRecordPoints = 1000;

// The number of inner points of an arc from parameter ts to te (radians) in equal steps: about
// 3.82 a radian and at least 2, or more when a chord of that step would stand farther than
// `tolerance` from an arc of radius maxRadius (an ellipse's largest radius of curvature, a²/b).
// A tolerance of 0 or less, or a radius of 0, leaves the fixed count. At most
// kFacetMaxRecordPoints.
int FacetArcStepCount(double ts, double te, double maxRadius, double tolerance);

// Whether the chord a-b of a curve must be split at its middle. probes holds the curve's points
// at fractions 0.5, 0.34056391 and 0.65943609 of the chord's parameter span. The chord test runs
// with the boundary tolerance (0.001, 0.01 under FacetFlagCoarseChord) and the sagitta factor;
// the chord is also split when its midpoint lies farther than the caller's tolerance from the
// curve's middle point.
bool FacetChordNeedsSplit(const double* a, const double* b, const double* const probes[3],
                          const FacetOptions& options);
