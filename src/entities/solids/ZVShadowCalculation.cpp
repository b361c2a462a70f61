// CalculateShadows: shadow volumes of occluder triangles, tested at the receivers' facet vertices.
#include "entities/solids/ZVShadowCalculation.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/ZVCoord.h"
#include "entities/object/ZVEntity.h"
#include "entities/planes/ZVLight.h"
#include "entities/solids/ZVRenderOptions.h"
#include "entities/solids/ZVSolid.h"

namespace {

bool Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// The space behind one occluder triangle, away from the light: a point is inside when it lies on
// the inner side of (or on) all four planes.
struct Volume {
    ZVCoord p[4];
    ZVCoord n[4];
    bool Contains(const ZVCoord& x) const {
        for (int i = 0; i < 4; ++i)
            if ((x - p[i]).Dot(n[i]) < 0) return false;
        return true;
    }
};

// One light as the computation sees it, in world coordinates.
struct LightRay {
    enum Kind { kPoint, kSpot, kDistant } kind = kPoint;
    ZVCoord position;  // point and spot
    ZVCoord axis;      // spot: unit, from the light towards its target
    double outerCos = -1;
    ZVCoord direction;  // distant: unit, towards the light

    // False for a light of an unknown type or one without a usable position or direction.
    bool Set(const ZVLight& light) {
        const ZVCoord at = light.GetWorldCoord(), target = light.GetWorldTarget();
        if (!Finite(at) || !Finite(target)) return false;
        switch (light.GetType()) {
            case ZVLight::kPoint:
                kind = kPoint, position = at;
                return true;
            case ZVLight::kSpot: {
                kind = kSpot, position = at;
                axis = target - at;
                if (axis.Magnitude() <= 0) return false;
                axis /= axis.Magnitude();
                double inner = 0, concentration = 0;
                light.GetSpotData(outerCos, inner, concentration);
                return std::isfinite(outerCos);
            }
            case ZVLight::kDistant:
                kind = kDistant, direction = at - target;
                if (direction.Magnitude() <= 0) return false;
                direction /= direction.Magnitude();
                return true;
            default:
                return false;
        }
    }

    bool Faces(const ZVCoord& x, const ZVCoord& normal) const {
        if (kind == kDistant) return direction.Dot(normal) > 0.01;
        ZVCoord towards = position - x;
        const double length = towards.Magnitude();
        if (!(length > 0)) return false;
        towards /= length;
        if (kind == kPoint) return towards.Dot(normal) > 0.01;
        return towards.Dot(normal) > 0.01 && -towards.Dot(axis) >= outerCos;
    }

    // The triangle's volume when its counter-clockwise side faces the light.
    bool MakeVolume(const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& p2, Volume& v) const {
        const ZVCoord e[3] = {p1 - p0, p2 - p1, p0 - p2};
        const ZVCoord corners[3] = {p0, p1, p2};
        const ZVCoord n3 = e[0].Cross(e[2]);
        const bool facing = kind == kDistant ? n3.Dot(direction) < 0 : n3.Dot(position - p0) < 0;
        if (!facing) return false;
        for (int i = 0; i < 3; ++i) {
            v.p[i] = corners[i];
            v.n[i] = (kind == kDistant ? direction : position - corners[i]).Cross(e[i]);
        }
        v.p[3] = p0;
        v.n[3] = n3;
        return true;
    }
};

using Triangle = std::array<ZVCoord, 3>;

std::vector<ZVSolid*> Solids(const ZVAtomSet<ZVEntity>& set) {
    std::vector<ZVSolid*> solids;
    for (ZVEntity* e : set.elements())
        if (ZVSolid* solid = ZVSolid::downcast(e)) solids.push_back(solid);
    return solids;
}

// The occluders' facets as world triangles; polygons of more than three corners are split into
// fans, smaller ones and those with a corner that is not finite are left out.
std::vector<Triangle> OccluderTriangles(const std::vector<ZVSolid*>& occluders) {
    std::vector<Triangle> triangles;
    for (ZVSolid* solid : occluders) {
        for (const ZVSolidFace* face : solid->GetFaces()) {
            const std::vector<float>& points = face->GetFacetPoints();
            const std::vector<std::int32_t>& list = face->GetFacetFaces();
            const std::size_t n = points.size() / 3;
            const auto corner = [&](std::int32_t index, ZVCoord& p) {
                if (index < 0 || static_cast<std::size_t>(index) >= n) return false;
                const std::size_t i = 3 * static_cast<std::size_t>(index);
                p = ZVCoord(points[i], points[i + 1], points[i + 2]);
                face->ToWorld(p);
                return Finite(p);
            };
            for (std::size_t i = 0; i < list.size();) {
                const std::int32_t count = list[i];
                if (count < 1 || static_cast<std::size_t>(count) > list.size() - i - 1) break;
                Triangle t;
                bool ok = count >= 3 && corner(list[i + 1], t[0]);
                for (std::int32_t k = 1; ok && k + 1 < count; ++k) {
                    ok = corner(list[i + 1 + k], t[1]) && corner(list[i + 2 + k], t[2]);
                    if (ok) triangles.push_back(t);
                }
                i += static_cast<std::size_t>(count) + 1;
            }
        }
    }
    return triangles;
}

bool InShadow(const std::vector<Volume>& volumes, const ZVCoord& x) {
    for (const Volume& v : volumes)
        if (v.Contains(x)) return true;
    return false;
}

void ShadowFace(ZVSolidFace* face, const LightRay& light, const std::vector<Volume>& volumes, int slot,
                int lightNumber) {
    ZVRenderOptions* options = face->GetRenderOptions();
    if (!options || !options->Shadows()) {
        face->InitShadows();
        options = face->GetRenderOptions();
    }
    if (!options || !options->Shadows()) return;
    options->backup();
    const std::vector<float>& points = options->GetShadowPoints();
    const std::vector<float>& normals = options->GetShadowNormals();
    const std::size_t n = points.size() / 3;
    const std::size_t lights = static_cast<std::size_t>(lightNumber);
    // One flag a vertex and slot: flags of another shape (another light number, a mesh made
    // afresh) start again all lit, so that the record stays consistent.
    g_array<std::uint8_t>& flags = options->GetShadows();
    if (options->GetLightNumber() != lightNumber || flags.size() != n * lights) flags.assign(n * lights, 1);
    options->SetLightNumber(lightNumber);
    if (normals.size() != points.size()) return;
    for (std::size_t v = 0; v < n; ++v) {
        ZVCoord x(points[3 * v], points[3 * v + 1], points[3 * v + 2]);
        ZVCoord normal(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
        face->ToWorld(x);
        face->VectorToWorld(normal);
        if (!Finite(x) || !Finite(normal)) continue;
        if (light.Faces(x, normal) && InShadow(volumes, x))
            flags[v * lights + static_cast<std::size_t>(slot)] = 0;
    }
}

}  // namespace

void CalculateShadows(const ZVAtomSet<ZVEntity>& lights, const std::vector<int>& slots, int lightNumber,
                      const ZVAtomSet<ZVEntity>& occluders, const ZVAtomSet<ZVEntity>& receivers,
                      double /*unused*/, double /*splitLength*/) {
    if (lightNumber < 1) return;
    const std::vector<ZVSolid*> occluding = Solids(occluders);
    for (ZVSolid* solid : occluding) solid->backup();
    const std::vector<Triangle> triangles = OccluderTriangles(occluding);
    const std::vector<ZVSolid*> receiving = Solids(receivers);

    const std::vector<ZVEntity*> members = lights.elements();
    for (std::size_t i = 0; i < members.size() && i < slots.size(); ++i) {
        const ZVLight* light = ZVLight::downcast(members[i]);
        const int slot = slots[i];
        LightRay ray;
        if (!light || slot < 0 || slot >= lightNumber || !ray.Set(*light)) continue;
        std::vector<Volume> volumes;
        for (const Triangle& t : triangles) {
            Volume v;
            if (ray.MakeVolume(t[0], t[1], t[2], v)) volumes.push_back(v);
        }
        for (ZVSolid* solid : receiving) {
            (void)solid->FacetUnfacettedFaces();
            solid->backup();
            for (ZVSolidFace* face : solid->GetFaces()) ShadowFace(face, ray, volumes, slot, lightNumber);
        }
    }
}
