// CalculateShadows: shadow volumes of occluder triangles, tested at the receivers' facet vertices.
#include "entities/solids/ZVShadowCalculation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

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

// The volumes of one light, with the squared longest edge of the last occluder triangle examined:
// the spacing of the sample points that look for a shadow edge inside a receiving triangle.
struct VolumeList {
    std::vector<Volume> volumes;
    double samplingSq = 0;
};

bool InShadow(const std::vector<Volume>& volumes, const ZVCoord& x) {
    for (const Volume& v : volumes)
        if (v.Contains(x)) return true;
    return false;
}

// Past this many vertices a face is refined no further.
constexpr std::size_t kMaxRefinedVertices = 1000000;
// Sample points along each side of one triangle, at most.
constexpr double kMaxSamples = 1000;

// Splits the face's triangles where a shadow edge crosses them, down to the split length: the
// longest edge at its middle, and the triangle across that edge with it, so that no crack opens.
// Polygons that are not triangles are left as they are.
class Refiner {
public:
    Refiner(const ZVSolidFace* face, ZVRenderOptions& options, std::vector<ZVCoord>& world,
            const LightRay& light, const VolumeList& list, int slot, int lightNumber, double splitLength)
        : face_(face),
          points_(options.GetShadowPoints()),
          normals_(options.GetShadowNormals()),
          params_(options.GetShadowParameters()),
          faces_(options.GetShadowFaces()),
          flags_(options.GetShadows()),
          world_(world),
          light_(light),
          list_(list),
          slot_(static_cast<std::size_t>(slot)),
          lights_(static_cast<std::size_t>(lightNumber)),
          tolerance_(std::isfinite(splitLength) ? std::max(splitLength, 0.01) : 0.01) {}

    void Run() {
        for (std::size_t d = 0; d < faces_.size(); d += static_cast<std::size_t>(faces_[d]) + 1)
            if (faces_[d] < 1 || static_cast<std::size_t>(faces_[d]) > faces_.size() - d - 1) return;
        for (std::size_t d = 0; d < faces_.size(); d += static_cast<std::size_t>(faces_[d]) + 1) AddEdges(d);
        for (std::size_t d = 0; d < faces_.size();) {
            if (faces_[d] != 3 || world_.size() >= kMaxRefinedVertices || !Split(d))
                d += static_cast<std::size_t>(faces_[d]) + 1;
        }
    }

private:
    using Edge = std::pair<std::int32_t, std::int32_t>;
    static Edge Key(std::int32_t a, std::int32_t b) { return a < b ? Edge{a, b} : Edge{b, a}; }

    void AddEdges(std::size_t d) {
        const std::size_t count = static_cast<std::size_t>(faces_[d]);
        for (std::size_t i = 0; i < count; ++i)
            edges_[Key(faces_[d + 1 + i], faces_[d + 1 + (i + 1) % count])].push_back(d);
    }
    void RemoveEdges(std::size_t d) {
        const std::size_t count = static_cast<std::size_t>(faces_[d]);
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<std::size_t>& at = edges_[Key(faces_[d + 1 + i], faces_[d + 1 + (i + 1) % count])];
            at.erase(std::find(at.begin(), at.end(), d));
        }
    }
    void SetTriangle(std::size_t d, std::int32_t a, std::int32_t b, std::int32_t c) {
        faces_[d + 1] = a, faces_[d + 2] = b, faces_[d + 3] = c;
    }
    std::size_t AppendTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        const std::size_t d = faces_.size();
        faces_.insert(faces_.end(), {3, a, b, c});
        return d;
    }
    bool Shadowed(const ZVCoord& x) const { return InShadow(list_.volumes, x); }

    // Whether the triangle at d needs splitting; m: its longest edge's first corner.
    bool WantsSplit(std::size_t d, int& m) const {
        const ZVCoord q[3] = {world_[faces_[d + 1]], world_[faces_[d + 2]], world_[faces_[d + 3]]};
        double length[3], longest = -1, shortest = 0;
        for (int j = 0; j < 3; ++j) {
            length[j] = (q[(j + 1) % 3] - q[j]).Magnitude();
            if (!std::isfinite(length[j])) return false;
            if (length[j] > longest) longest = length[j], m = j;
            shortest = j == 0 ? length[j] : std::min(shortest, length[j]);
        }
        if (longest < tolerance_ || shortest < 0.01) return false;
        std::uint8_t flag[3];
        for (int j = 0; j < 3; ++j)
            flag[j] = flags_[static_cast<std::size_t>(faces_[d + 1 + j]) * lights_ + slot_];
        if (flag[0] != flag[1] || flag[1] != flag[2]) return true;
        const double step = std::max(std::sqrt(list_.samplingSq), 0.1);
        const double c0 = std::min(std::floor(length[0] / step), kMaxSamples);
        const double c1 = std::min(std::floor(length[1] / step), kMaxSamples);
        const ZVCoord a = (q[1] - q[0]) / (c0 + 1), b = (q[2] - q[1]) / (c1 + 1);
        for (double i = 1; i <= c0; ++i)
            for (double j = 1; j <= std::min(i, c1); ++j)
                if (Shadowed(q[0] + a * i + b * j) == (flag[0] == 1)) return true;
        return false;
    }

    std::int32_t Midpoint(std::int32_t a, std::int32_t b) {
        const std::size_t ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
        for (int c = 0; c < 3; ++c) points_.push_back(0.5f * (points_[3 * ia + c] + points_[3 * ib + c]));
        ZVCoord normal;
        if (normals_.size() == points_.size() - 3) {
            normal = ZVCoord(normals_[3 * ia] + normals_[3 * ib], normals_[3 * ia + 1] + normals_[3 * ib + 1],
                             normals_[3 * ia + 2] + normals_[3 * ib + 2]) *
                     0.5;
            if (normal.Magnitude() > 0) normal /= normal.Magnitude();
            normals_.insert(normals_.end(), {float(normal.x()), float(normal.y()), float(normal.z())});
        }
        if (params_.size() == points_.size() - 3)
            params_.insert(params_.end(), {0.5f * (params_[3 * ia] + params_[3 * ib]),
                                           0.5f * (params_[3 * ia + 1] + params_[3 * ib + 1]), 1.0f});
        const ZVCoord x = (world_[ia] + world_[ib]) * 0.5;
        world_.push_back(x);
        for (std::size_t k = 0; k < lights_; ++k) flags_.push_back(flags_[ia * lights_ + k]);
        face_->VectorToWorld(normal);
        flags_[(world_.size() - 1) * lights_ + slot_] = light_.Faces(x, normal) && Shadowed(x) ? 0 : 1;
        return static_cast<std::int32_t>(world_.size() - 1);
    }

    // False when the triangle stays as it is.
    bool Split(std::size_t d) {
        int m = 0;
        if (!WantsSplit(d, m)) return false;
        const std::int32_t vm = faces_[d + 1 + m], vm1 = faces_[d + 1 + (m + 1) % 3],
                           vo = faces_[d + 1 + (m + 2) % 3];
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t across = kNone;
        for (std::size_t other : edges_[Key(vm, vm1)])
            if (other != d && faces_[other] == 3) {
                across = other;
                break;
            }
        const std::int32_t g = Midpoint(vm, vm1);
        RemoveEdges(d);
        SetTriangle(d, g, vo, vm);
        AddEdges(d);
        AddEdges(AppendTriangle(g, vm1, vo));
        if (across != kNone) {
            // The neighbour (w, x, y), turned so that w is its corner off the split edge.
            int w = 0;
            while (w < 3 && (faces_[across + 1 + w] == vm || faces_[across + 1 + w] == vm1)) ++w;
            const std::int32_t cw = faces_[across + 1 + w], x = faces_[across + 1 + (w + 1) % 3],
                               y = faces_[across + 1 + (w + 2) % 3];
            RemoveEdges(across);
            SetTriangle(across, g, y, cw);
            AddEdges(across);
            AddEdges(AppendTriangle(g, cw, x));
        }
        return true;
    }

    const ZVSolidFace* face_;
    std::vector<float>& points_;
    std::vector<float>& normals_;
    std::vector<float>& params_;
    g_array<std::int32_t>& faces_;
    g_array<std::uint8_t>& flags_;
    std::vector<ZVCoord>& world_;
    const LightRay& light_;
    const VolumeList& list_;
    std::size_t slot_, lights_;
    double tolerance_;
    std::map<Edge, std::vector<std::size_t>> edges_;
};

void ShadowFace(ZVSolidFace* face, const LightRay& light, const VolumeList& list, int slot, int lightNumber,
                double splitLength) {
    const std::vector<Volume>& volumes = list.volumes;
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
    std::vector<ZVCoord> world(n);
    bool finite = true;
    for (std::size_t v = 0; v < n; ++v) {
        ZVCoord& x = world[v];
        x = ZVCoord(points[3 * v], points[3 * v + 1], points[3 * v + 2]);
        ZVCoord normal(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
        face->ToWorld(x);
        face->VectorToWorld(normal);
        if (!Finite(x) || !Finite(normal)) {
            finite = false;
            continue;
        }
        if (light.Faces(x, normal) && InShadow(volumes, x))
            flags[v * lights + static_cast<std::size_t>(slot)] = 0;
    }
    // A mesh with a point at no finite place is not refined: its splits would never end.
    if (finite) Refiner(face, *options, world, light, list, slot, lightNumber, splitLength).Run();
}

}  // namespace

void CalculateShadows(const ZVAtomSet<ZVEntity>& lights, const std::vector<int>& slots, int lightNumber,
                      const ZVAtomSet<ZVEntity>& occluders, const ZVAtomSet<ZVEntity>& receivers,
                      double /*unused*/, double splitLength) {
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
        VolumeList list;
        for (const Triangle& t : triangles) {
            list.samplingSq = std::max(
                {(t[1] - t[0]).MagnitudeSq(), (t[2] - t[1]).MagnitudeSq(), (t[0] - t[2]).MagnitudeSq()});
            Volume v;
            if (ray.MakeVolume(t[0], t[1], t[2], v)) list.volumes.push_back(v);
        }
        for (ZVSolid* solid : receiving) {
            (void)solid->FacetUnfacettedFaces();
            solid->backup();
            for (ZVSolidFace* face : solid->GetFaces())
                ShadowFace(face, ray, list, slot, lightNumber, splitLength);
        }
    }
}
