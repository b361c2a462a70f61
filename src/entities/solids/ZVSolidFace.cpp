// ZVSolidFace: the face record, its facets and the mesh output that fills them, and its display.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/ZVModellerTolerance.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerFaces.h"
#include "modeller/ZVModellerFlowlines.h"
#include "modeller/ZVModellerSolidOps.h"
#include "services/ZVSolidsSettings.h"

int ZVSolidFace::s_currentIndex = 0;

namespace {

// The most values a facet array of one face may hold (a million nodes of three values, and more).
constexpr std::uint32_t kMaxFacetValues = 1u << 26;

ZVModellerFlowlines::Counts CountsFromSettings() {
    const ZVSolidsCfgVars& vars = ZVSolidsSettings::CfgVars();
    ZVModellerFlowlines::Counts c;
    const auto low = [](std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    c.draw = vars.DrawFlowlines != 0;
    c.planeU = low(vars.PlaneNumU), c.planeV = low(vars.PlaneNumV);
    c.cylinderU = low(vars.CylinderNumU), c.cylinderV = low(vars.CylinderNumV);
    c.torusU = low(vars.TorusNumU), c.torusV = low(vars.TorusNumV);
    c.sphereU = low(vars.SphereNumU), c.sphereV = low(vars.SphereNumV);
    c.splineU = low(vars.SplineNumU), c.splineV = low(vars.SplineNumV);
    return c;
}

// The float arrays go through the stream as counted arrays of doubles.
void StreamFloats(g_stream& s, std::vector<float>& values) {
    std::vector<double> wide;
    if (s.is_writing()) wide.assign(values.begin(), values.end());
    s.stream_array(wide, kMaxFacetValues);
    if (s.is_reading()) values.assign(wide.begin(), wide.end());
}

void StreamInts(g_stream& s, std::vector<std::int32_t>& values) {
    std::vector<double> wide;
    if (s.is_writing()) wide.assign(values.begin(), values.end());
    s.stream_array(wide, kMaxFacetValues);
    if (!s.is_reading()) return;
    values.clear();
    values.reserve(wide.size());
    for (double d : wide) {
        if (!(d >= 0 && d <= std::numeric_limits<std::int32_t>::max()) || d != std::floor(d)) {
            s.fail("ZVSolidFace: a face list entry that is no index");
            values.clear();
            return;
        }
        values.push_back(static_cast<std::int32_t>(d));
    }
}

// Collects a mesh for a face that keeps no facets of its own.
struct Collected final : ZVModellerMeshOutput {
    std::vector<ZVCoord> points;
    std::vector<int> triangles;
    int polygonLeft = 0;
    void BeginMeshOutput() override {}
    void AnnounceCounts(int, int nodes, int) override { points.assign(static_cast<std::size_t>(nodes), {}); }
    int AnnounceIndexedNode(int index, double, double, const ZVCoord& p, const ZVCoord&) override {
        if (index >= 0 && static_cast<std::size_t>(index) < points.size())
            points[static_cast<std::size_t>(index)] = p;
        return index;
    }
    void StartIndexedPolygon(int) override {}
    void AnnounceIndexedPolynode(int node) override { triangles.push_back(node); }
    void EndMeshOutput() override {}
};

}  // namespace

ZVSolidFace::ZVSolidFace(ZVBase* parent, int key) : zv_stored(parent), key_(key) {
    const ZVModellerShape face = GetFace();
    faceType_ = ZVModellerFlowlines::TypeOf(face);
    ZVModellerFlowlines::GetNumberFlowlinesToDraw(face, static_cast<ZVModellerFlowlines::FaceType>(faceType_),
                                                  CountsFromSettings(), uCount_, vCount_);
    splineSpacing_ = ZVSolidsSettings::CfgVars().SplineSpacing == 1;
}

void ZVSolidFace::stream(g_stream& s) {
    ZVEntity::stream(s);
    const std::uint16_t version = s.type_version(Type);
    if (s.is_reading() && version > Type.version()) {
        s.fail("ZVSolidFace: a record of a newer version");
        return;
    }
    // A part file holds no facets of a face whose body is loaded: they are made again when needed.
    const bool dropFacets = s.is_writing() && s.kind() == g_stream::file &&
                            ZVSolidsSettings::CfgVars().bSaveFacets == 0 && !GetFace().IsNull();
    if (dropFacets) {
        std::vector<float> none;
        std::vector<std::int32_t> noFaces;
        StreamFloats(s, none);
        StreamInts(s, noFaces);
        StreamFloats(s, none);
        StreamFloats(s, none);
    } else {
        StreamFloats(s, points_);
        StreamInts(s, faceList_);
        StreamFloats(s, normals_);
        StreamFloats(s, parameters_);
    }
    if (s.is_reading() && version <= 1) {
        std::vector<float> obsolete;
        StreamFloats(s, obsolete);
    }
    // The face's own render options: none until the renderer brings them.
    g_ptr<ZVEntity> renderOptions;
    s << renderOptions;
    s << textureParams_ << splineSpacing_ << uCount_ << vCount_ << faceType_;
    s << ulines_ << vlines_ << boundingEdges_;
    s << boundingCount_;
    if (!s.is_reading() || version >= 3) {
        s << createInParent_ << facettingFailed_;
    } else {
        createInParent_ = true, facettingFailed_ = false;
    }
    if (!s.is_reading() || version >= 4)
        s << velmora_;
    else
        velmora_ = false;
    if (s.kind() == g_stream::undo) {
        std::int32_t key = key_;
        s << key;
        key_ = key;
    }
    if (s.is_reading() && (faceType_ > 4 || key_ < 0)) s.fail("ZVSolidFace: a face type or key out of range");
    if (s.is_reading() && !faceList_.empty() && points_.size() % 3 != 0)
        s.fail("ZVSolidFace: a broken point array");
}

int ZVSolidFace::GetKey() const {
    if (const ZVSolid* solid = GetSolid())
        if (const int key = solid->GetFaceKey(this); key != 0) return key;
    return key_;
}

void ZVSolidFace::SetKey(int key) {
    if (key == key_) return;
    backup_geometry();
    key_ = key;
}

ZVModellerShape ZVSolidFace::GetFace() const {
    const ZVSolid* solid = GetSolid();
    return solid ? ZVModellerBodyKeys::Get(solid->GetBody(), ZVSubShapeKind::kFace, GetKey())
                 : ZVModellerShape();
}

ZVModellerShape ZVSolidFace::GetOwnFace() const {
    const ZVSolid* solid = GetSolid();
    return solid ? ZVModellerBodyKeys::Get(ZVModellerSolidOps::Unplaced(solid->GetBody()), ZVSubShapeKind::kFace,
                                           GetKey())
                 : ZVModellerShape();
}

void ZVSolidFace::SetBoundingEdges(const std::vector<ZVEntity*>& edges) {
    const std::vector<ZVEntity*> now = GetBoundingEdges();
    if (now == edges && boundingCount_ == static_cast<std::int32_t>(edges.size())) return;
    backup_geometry();
    boundingEdges_.clear();
    for (ZVEntity* e : edges) boundingEdges_.insert(e);
    boundingCount_ = static_cast<std::int32_t>(edges.size());
}

std::vector<ZVEntity*> ZVSolidFace::GetBoundingEdges() const {
    std::vector<ZVEntity*> out;
    for (std::size_t i = 0; i < boundingEdges_.size(); ++i)
        if (ZVEntity* e = boundingEdges_.at(i)) out.push_back(e);
    return out;
}

void ZVSolidFace::SetCreateSegmentsInParent(bool on) {
    if (on == createInParent_) return;
    backup_geometry();
    createInParent_ = on;
}

void ZVSolidFace::SetFacettingFailed(bool failed) {
    if (failed == facettingFailed_) return;
    backup_geometry();
    facettingFailed_ = failed;
}

void ZVSolidFace::SetVelmoraEntity(bool on) {
    if (on == velmora_) return;
    backup_geometry();
    velmora_ = on;
}

void ZVSolidFace::SetTextureParameters(bool on) {
    if (on == textureParams_) return;
    backup_geometry();
    textureParams_ = on;
}

// ---- facets

void ZVSolidFace::ClearFacetData() {
    backup_geometry();
    points_.clear(), normals_.clear(), parameters_.clear(), faceList_.clear();
    s_currentIndex = 0;
    highestNode_ = 0;
    facettingFailed_ = false;
}

int ZVSolidFace::Facet(const ZVModellerMeshParams& params) {
    const ZVModellerShape face = GetOwnFace();
    if (face.IsNull()) return -1;
    backup_geometry();
    const ZVModellerResult<int> made = ZVModellerMesh::Facet(face, params, *this);
    if (!made) {
        facettingFailed_ = true;
        if (!failureTold_) ErrorMessage(made.outcome(), nullptr, nullptr);
        failureTold_ = true;
    }
    return 0;
}

bool ZVSolidFace::FacetIfUnfacetted(const ZVModellerMeshParams& params) {
    if (!NeedsToBeFacetted() || facettingFailed_) return false;
    return Facet(params) == 0 && !points_.empty();
}

void ZVSolidFace::BeginMeshOutput() {
    ClearFacetData();
}

void ZVSolidFace::AnnounceCounts(int polygons, int nodes, int polygonNodes) {
    const std::size_t n = static_cast<std::size_t>(std::max(nodes, 0));
    points_.assign(3 * n, 0.0f);
    normals_.assign(3 * n, 0.0f);
    if (textureParams_) parameters_.assign(3 * n, 0.0f);
    faceList_.assign(static_cast<std::size_t>(std::max(polygons, 0) + std::max(polygonNodes, 0)), 0);
    s_currentIndex = 0;
}

void ZVSolidFace::PutFacet(std::size_t at, std::vector<float>& values, const ZVCoord& c) {
    if (3 * at + 2 >= values.size()) return;
    values[3 * at] = static_cast<float>(c.x());
    values[3 * at + 1] = static_cast<float>(c.y());
    values[3 * at + 2] = static_cast<float>(c.z());
}

int ZVSolidFace::AnnounceIndexedNode(int index, double u, double v, const ZVCoord& position,
                                     const ZVCoord& normal) {
    if (index < 0) return index;
    highestNode_ = std::max(highestNode_, index);
    const auto at = static_cast<std::size_t>(index);
    PutFacet(at, points_, position);
    PutFacet(at, normals_, normal);
    if (textureParams_) PutFacet(at, parameters_, ZVCoord(u, v, 1.0));
    return index;
}

void ZVSolidFace::StartIndexedPolygon(int nodes) {
    if (s_currentIndex >= 0 && static_cast<std::size_t>(s_currentIndex) < faceList_.size())
        faceList_[static_cast<std::size_t>(s_currentIndex)] = nodes;
    ++s_currentIndex;
}

void ZVSolidFace::AnnounceIndexedPolynode(int node) {
    if (s_currentIndex >= 0 && static_cast<std::size_t>(s_currentIndex) < faceList_.size())
        faceList_[static_cast<std::size_t>(s_currentIndex)] = node;
    ++s_currentIndex;
}

void ZVSolidFace::EndMeshOutput() {
    // Nodes the mesher announced no value for take node 0's place, so that no stray point shows.
    if (highestNode_ > 0 && points_.size() >= 3) {
        for (std::size_t i = 3 * (static_cast<std::size_t>(highestNode_) + 1); i + 2 < points_.size(); i += 3)
            std::copy_n(points_.begin(), 3, points_.begin() + static_cast<std::ptrdiff_t>(i));
        highestNode_ = 0;
    }
    if (faceList_.empty() || (faceList_.size() > 0 && faceList_.front() == 0)) {
        // No polygon: one polygon through the face's vertices, facing up.
        const std::vector<ZVCoord> vertices = ZVModellerMesh::Vertices(GetOwnFace());
        points_.clear(), normals_.clear(), faceList_.clear();
        faceList_.push_back(static_cast<std::int32_t>(vertices.size()));
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            points_.insert(points_.end(),
                           {static_cast<float>(vertices[i].x()), static_cast<float>(vertices[i].y()),
                            static_cast<float>(vertices[i].z())});
            normals_.insert(normals_.end(), {0.0f, 0.0f, 1.0f});
            faceList_.push_back(static_cast<std::int32_t>(i));
        }
        if (vertices.empty()) faceList_.clear();
    }
    FixPoles();
    s_currentIndex = 0;
}

void ZVSolidFace::FixPoles() {
    for (const ZVModellerFaces::Pole& pole : ZVModellerFaces::Poles(GetOwnFace()))
        FixPole(pole.parameter, pole.value, pole.point);
}

void ZVSolidFace::FixSeams() {
    const std::optional<ZVModellerFaces::ParameterRange> range = ZVModellerFaces::Parameters(GetFace());
    if (!range) return;
    for (int parameter = 0; parameter < 2; ++parameter)
        if (range->periodic[parameter]) FixSeam(parameter, range->low[parameter], range->high[parameter]);
}

void ZVSolidFace::FixSeam(int parameter, double low, double high) {
    const std::size_t nodes = points_.size() / 3;
    if (nodes == 0 || parameters_.size() != 3 * nodes || normals_.size() != 3 * nodes) return;
    const std::size_t a = parameter == 0 ? 0 : 1;
    const double tolerance = ZVModellerTolerance::SPAresabs();
    // Seam nodes, each with the index of its copy at the upper end.
    std::vector<std::int32_t> copyOf(nodes, -1);
    std::size_t copies = 0;
    for (std::size_t i = 0; i < nodes; ++i) {
        const double at = parameters_[3 * i + a];
        if (std::abs(at - low) <= tolerance || std::abs(at - high) <= tolerance)
            copyOf[i] = static_cast<std::int32_t>(nodes + copies++);
    }
    if (copies == 0) return;
    for (std::size_t i = 0; i < nodes; ++i) {
        if (copyOf[i] < 0) continue;
        for (int c = 0; c < 3; ++c) {
            points_.push_back(points_[3 * i + c]);
            normals_.push_back(normals_[3 * i + c]);
        }
        float values[3] = {parameters_[3 * i], parameters_[3 * i + 1], 1.0f};
        values[a] = static_cast<float>(high);
        parameters_.insert(parameters_.end(), values, values + 3);
        parameters_[3 * i + a] = static_cast<float>(low);
    }
    // A polygon whose nodes off the seam lie in the upper half of the range takes the upper copies.
    const double half = (high - low) / 2;
    for (std::size_t at = 0; at < faceList_.size();) {
        const std::int32_t count = faceList_[at];
        if (count < 0 || at + 1 + static_cast<std::size_t>(count) > faceList_.size()) break;
        double last = 0;
        for (std::int32_t k = 1; k <= count; ++k) {
            const std::int32_t node = faceList_[at + static_cast<std::size_t>(k)];
            if (node >= 0 && static_cast<std::size_t>(node) < nodes && copyOf[node] < 0)
                last = parameters_[3 * static_cast<std::size_t>(node) + a];
        }
        if (half > high - last)
            for (std::int32_t k = 1; k <= count; ++k) {
                std::int32_t& node = faceList_[at + static_cast<std::size_t>(k)];
                if (node >= 0 && static_cast<std::size_t>(node) < nodes && copyOf[node] >= 0) node = copyOf[node];
            }
        at += 1 + static_cast<std::size_t>(count);
    }
}

void ZVSolidFace::FixPole(int parameter, double value, const ZVCoord& pole) {
    constexpr double kFar = 1.0e6;
    if (std::abs(pole.x()) > kFar || std::abs(pole.y()) > kFar || std::abs(pole.z()) > kFar) return;
    if (faceList_.empty() || points_.empty()) return;
    const std::size_t a = parameter == 0 ? 0 : 1, b = 1 - a;
    const std::size_t nodes = points_.size() / 3;
    const float p = static_cast<float>(value);
    const double tolerance = ZVModellerTolerance::SPAresabs();
    // Without parameters kept, the nodes at the point stand in for those at the end, for this run only.
    const bool provisional = parameters_.size() != 3 * nodes;
    if (provisional) {
        parameters_.assign(3 * nodes, 1.0f);
        for (std::size_t i = 0; i < nodes; ++i) {
            const ZVCoord at(points_[3 * i], points_[3 * i + 1], points_[3 * i + 2]);
            parameters_[3 * i + a] = (at - pole).Magnitude() <= tolerance ? p : p + 1.0f;
            parameters_[3 * i + b] = 0.0f;
        }
    } else {
        for (std::size_t i = 0; i < nodes; ++i)
            if (std::abs(parameters_[3 * i + a] - p) <= tolerance) parameters_[3 * i + a] = p;
    }
    const auto atPole = [&](std::int32_t node) {
        return node >= 0 && static_cast<std::size_t>(node) < nodes && parameters_[3 * node + a] == p;
    };
    // Each polygon position at the pole becomes two nodes: one with the previous node's other
    // parameter, one with the next node's.
    const std::vector<std::int32_t> old = faceList_;
    std::vector<std::int32_t> rebuilt;
    rebuilt.reserve(old.size() * 2);
    bool any = false;
    for (std::size_t at = 0; at < old.size();) {
        const std::int32_t count = old[at];
        if (count < 0 || at + 1 + static_cast<std::size_t>(count) > old.size()) {
            rebuilt.insert(rebuilt.end(), old.begin() + static_cast<std::ptrdiff_t>(at), old.end());
            break;
        }
        const std::int32_t* polygon = old.data() + at + 1;
        const std::size_t countAt = rebuilt.size();
        rebuilt.push_back(count);
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t node = polygon[k];
            if (!atPole(node)) {
                rebuilt.push_back(node);
                continue;
            }
            any = true;
            const std::int32_t previous = polygon[(k + count - 1) % count], next = polygon[(k + 1) % count];
            for (const std::int32_t neighbour : {previous, next}) {
                const std::size_t made = points_.size() / 3;
                for (int c = 0; c < 3; ++c) {
                    points_.push_back(points_[3 * static_cast<std::size_t>(node) + c]);
                    normals_.push_back(normals_[3 * static_cast<std::size_t>(node) + c]);
                }
                float values[3] = {0, 0, 1.0f};
                values[a] = p;
                values[b] = neighbour >= 0 && 3 * static_cast<std::size_t>(neighbour) + 2 < parameters_.size()
                                ? parameters_[3 * static_cast<std::size_t>(neighbour) + b]
                                : 0.0f;
                parameters_.insert(parameters_.end(), values, values + 3);
                rebuilt.push_back(static_cast<std::int32_t>(made));
            }
            ++rebuilt[countAt];
        }
        at += 1 + static_cast<std::size_t>(count);
    }
    if (any) {
        faceList_ = std::move(rebuilt);
        // Nodes at the pole with the same other parameter are one node: the last of them.
        const std::size_t all = points_.size() / 3;
        std::vector<std::int32_t> same(all, -1);
        for (std::size_t i = 0; i < all; ++i) {
            if (parameters_[3 * i + a] != p) continue;
            for (std::size_t j = all; j-- > i + 1;)
                if (parameters_[3 * j + a] == p &&
                    std::abs(parameters_[3 * j + b] - parameters_[3 * i + b]) <= tolerance) {
                    same[i] = static_cast<std::int32_t>(j);
                    break;
                }
        }
        for (std::size_t at = 0; at < faceList_.size();) {
            const std::int32_t count = faceList_[at];
            if (count < 0 || at + 1 + static_cast<std::size_t>(count) > faceList_.size()) break;
            for (std::int32_t k = 1; k <= count; ++k) {
                std::int32_t& node = faceList_[at + static_cast<std::size_t>(k)];
                if (node >= 0 && static_cast<std::size_t>(node) < all && same[node] >= 0) node = same[node];
            }
            at += 1 + static_cast<std::size_t>(count);
        }
    }
    if (provisional) parameters_.clear();
}

// ---- picking and display

ZVMaskTypes ZVSolidFace::GetMaskType() const {
    if (g_bSelectingPlanarFaces && faceType_ != ZVModellerFlowlines::kPlanarOrOther) return ZVMask_None;
    return static_cast<ZVMaskTypes>(43);
}

bool ZVSolidFace::IsVelmoraEntity() const {
    if (velmora_) return true;
    const ZVBase* parent = Parent();
    return parent && parent->IsVelmoraEntity();
}

int ZVSolidFace::AddToHDB(bool ref) {
    return AddGeometryToParent(ref);
}

long ZVSolidFace::AddToHDB() const {
    if (facettingFailed_) return 0;  // drawn without facets
    std::vector<ZVCoord> points;
    std::vector<int> triangles;
    if (!points_.empty()) {
        for (std::size_t i = 0; i + 2 < points_.size(); i += 3)
            points.emplace_back(points_[i], points_[i + 1], points_[i + 2]);
        // The counted polygons as fans of triangles.
        for (std::size_t i = 0; i < faceList_.size();) {
            const int n = faceList_[i];
            if (n < 0 || i + 1 + static_cast<std::size_t>(n) > faceList_.size()) break;
            for (int k = 1; k + 1 < n; ++k)
                triangles.insert(triangles.end(),
                                 {faceList_[i + 1], faceList_[i + 1 + static_cast<std::size_t>(k)],
                                  faceList_[i + 2 + static_cast<std::size_t>(k)]});
            i += 1 + static_cast<std::size_t>(n);
        }
        for (int t : triangles)
            if (t < 0 || static_cast<std::size_t>(t) >= points.size()) return 0;
    } else {
        // Not faceted yet: a mesh for this drawing only.
        Collected mesh;
        const ZVDocumentContext* doc = GetDocumentContext();
        if (!ZVModellerMesh::Facet(GetOwnFace(), doc ? doc->GetFacetParams() : ZVModellerMeshParams{}, mesh))
            return 0;
        points = std::move(mesh.points);
        triangles = std::move(mesh.triangles);
    }
    return zv_entity_graphics::InsertTriangles(points, triangles);
}
