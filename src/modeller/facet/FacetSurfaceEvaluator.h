#pragma once
// The surface of a face seen from the faceter's mesh: the position and unit normal at a mesh
// parameter point, through the inverse parameter maps. The normal faces the side the mesh's
// orientation gives (0: Su x Sv, 1: Sv x Su); where one derivative vanishes (a pole, an apex) the
// surface's own normal is taken, turned the same way.
#include <memory>

#include "modeller/ZVModellerShape.h"
#include "modeller/facet/FacetSurfaceAnalysis.h"

class FacetSurfaceEvaluator {
public:
    // planeNormal: the normal every point of a planar face gets (null for other faces).
    FacetSurfaceEvaluator(const ZVModellerShape& face, const FacetSurfaceMaps& maps, int orientation,
                          bool leftHanded = false, const double* planeNormal = nullptr);
    ~FacetSurfaceEvaluator();

    // False when the shape is no face, the evaluation fails or gives no finite point or normal
    // (the try then fails).
    [[nodiscard]] bool Evaluate(double meshU, double meshV, double* position, double* normal) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
