#pragma once
// How the faceter scales a face's parameter plane so that Delaunay triangles there are well
// shaped on the surface: per kind of surface a scale for u and for v (seven pieces each for a
// surface curved both ways, chosen from samples of its derivatives), whether the face needs no
// interior points, and whether it is refined on a parameter grid.
#include "modeller/ZVModellerShape.h"
#include "modeller/facet/FacetOptions.h"
#include "modeller/facet/FacetParameterMap.h"

struct FacetSurfaceMaps {
    FacetParameterMap u, v;                // surface to mesh
    FacetParameterMap uInverse, vInverse;  // mesh to surface
    int isLinear = 0;  // no interior points are needed unless an edge-length limit is given
};

// The maps of the face's surface under the options' flags. Sets options.gridMode for surfaces
// refined on a grid and clears options.surfaceTolSq for cones (the driver restores both after
// the try). False for a shape that is no face.
[[nodiscard]] bool AnalyseFacetSurface(const ZVModellerShape& face, FacetOptions& options,
                                       FacetSurfaceMaps& maps);
