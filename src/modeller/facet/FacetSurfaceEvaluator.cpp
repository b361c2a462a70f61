// FacetSurfaceEvaluator: positions and normals at mesh parameters.
#include "modeller/facet/FacetSurfaceEvaluator.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <optional>

#include "core/ZVModellerTolerance.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

// Carries a mesh point back through the inverse maps to surface parameters, evaluates position and
// first derivatives there, and derives a normal from them. A planar face uses its stored normal;
// elsewhere the cross product of the derivatives serves, with the surface's own normal standing in
// where they degenerate. The constructor prepares the state that Evaluate then only reads, and an
// empty surface marks a failed setup.
struct FacetSurfaceEvaluator::Impl {
    std::optional<BRepAdaptor_Surface> surface;
    FacetSurfaceMaps maps;
    int orientation = 0;
    bool leftHanded = false;
    bool planar = false;
    double planeNormal[3] = {0, 0, 0};
    double uMid = 0, vMid = 0;  // the middle of the face's parameter box
};

FacetSurfaceEvaluator::FacetSurfaceEvaluator(const ZVModellerShape& face, const FacetSurfaceMaps& maps,
                                             int orientation, bool leftHanded, const double* planeNormal)
    : impl_(std::make_unique<Impl>()) {
    impl_->maps = maps;
    impl_->orientation = orientation;
    impl_->leftHanded = leftHanded;
    if (planeNormal) {
        impl_->planar = true;
        for (int k = 0; k < 3; ++k) impl_->planeNormal[k] = planeNormal[k];
    }
    // The surface stays empty here, so Evaluate answers false.
    if (face.GetKind() != ZVModellerShape::Kind::kFace) return;
    try {
        const TopoDS_Face& f = TopoDS::Face(ZVModellerShapeAccess::Shape(face));
        // With false the adaptor is not restricted to the face's bounds, so the box is measured
        // separately below.
        impl_->surface.emplace(f, false);
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        impl_->uMid = (u0 + u1) / 2, impl_->vMid = (v0 + v1) / 2;
    } catch (const Standard_Failure&) {
        // UVBounds can throw after the surface was built; dropping it keeps a half-prepared
        // evaluator from answering.
        impl_->surface.reset();
    }
}

FacetSurfaceEvaluator::~FacetSurfaceEvaluator() = default;

bool FacetSurfaceEvaluator::Evaluate(double meshU, double meshV, double* position, double* normal) const {
    if (!impl_->surface) return false;
    const BRepAdaptor_Surface& s = *impl_->surface;
    // With a v scale of 0.03, mesh v 0.3 gives surface v 10.
    const double u = impl_->maps.uInverse(meshU), v = impl_->maps.vInverse(meshV);
    gp_Vec n;
    gp_Pnt p;
    try {
        gp_Vec su, sv;
        s.D1(u, v, p, su, sv);
        if (impl_->planar) {
            // Neither orientation nor length is adjusted on this path, so the caller passes a unit
            // normal already turned to the right side.
            n = gp_Vec(impl_->planeNormal[0], impl_->planeNormal[1], impl_->planeNormal[2]);
        } else {
            const auto ownNormal = [&]() -> std::optional<gp_Vec> {
                // Where the surface has no normal (a cone's apex) the normal is taken a short
                // step into the face, first along v, then along u: the limit of the normals
                // approaching that place from inside.
                const double steps[3][2] = {{0, 0},
                                            {0, 1e-6 * (impl_->vMid > v ? 1 : -1) * (1 + std::fabs(v))},
                                            {1e-6 * (impl_->uMid > u ? 1 : -1) * (1 + std::fabs(u)), 0}};
                // At v = 99 with vMid = 50 the second step is -1e-4: it grows with the parameter,
                // so rounding does not swallow it.
                for (const auto& step : steps) {
                    BRepLProp_SLProps props(s, u + step[0], v + step[1], 1, ZVModellerTolerance::SPAresabs());
                    if (!props.IsNormalDefined()) continue;
                    gp_Vec own(props.Normal());
                    return impl_->orientation == 1 ? -own : own;
                }
                return std::nullopt;
            };
            if (sv.Magnitude() <= ZVModellerTolerance::SPAresabs()) {
                const std::optional<gp_Vec> own = ownNormal();
                if (!own) return false;
                // Turned back to the surface's own sense: the replacement keeps Su x Sv along it.
                const gp_Vec natural = impl_->orientation == 1 ? -*own : *own;
                // As natural has unit length, su x (natural x su) is natural times |su| squared;
                // the left-handed order gives the opposite sign.
                sv = impl_->leftHanded ? su.Crossed(natural) : natural.Crossed(su);
            }
            // A vanished su gets no replacement and is caught here; if both are zero, 0 <= 0 holds
            // and the own normal is used too.
            const double fit = ZVModellerTolerance::SPAresfit();
            if (su.SquareMagnitude() <= fit * sv.SquareMagnitude() ||
                sv.SquareMagnitude() <= fit * su.SquareMagnitude()) {
                const std::optional<gp_Vec> own = ownNormal();
                if (!own) return false;
                n = *own;
            } else {
                n = impl_->orientation == 0 ? su.Crossed(sv) : sv.Crossed(su);
            }
            const double len = n.Magnitude();
            // Written as a negation so that a NaN length fails as well.
            if (!(len > 0)) return false;
            n /= len;
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    // Checked in full before copying, so a failed call leaves the caller's arrays untouched.
    const double out[6] = {p.X(), p.Y(), p.Z(), n.X(), n.Y(), n.Z()};
    for (double x : out)
        if (!std::isfinite(x)) return false;
    for (int k = 0; k < 3; ++k) position[k] = out[k], normal[k] = out[3 + k];
    return true;
}
