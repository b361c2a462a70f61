// ZVSolidFace: the face record, its facets and the mesh output that fills them, and its display.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/ZVModellerTolerance.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/curves/ZVLine.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/detail/ZVSolidEdgeMaker.h"
#include "platform/objstore/ZVStore.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/geometry/ZVModellerFlowlines.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "services/ZVSolidsSettings.h"

// The write cursor into faceList_, one for the whole class rather than one a face. BeginMeshOutput
// and AnnounceCounts set it to zero, StartIndexedPolygon and AnnounceIndexedPolynode move it on,
// and EndMeshOutput sets it back. The output for one face must therefore end before that for
// another begins, or their lists would be written at the wrong places.
int ZVSolidFace::s_currentIndex = 0;

namespace {

// The most values a facet array of one face may hold (a million nodes of three values, and more).
constexpr std::uint32_t kMaxFacetValues = 1u << 26;

// Takes the flowline counts from the settings, keeping the low byte of each: 260 becomes 4 and -1
// becomes 255.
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
    if (s.is_visiting()) return;  // no pointers among them: not even widened
    std::vector<double> wide;
    if (s.is_writing()) wide.assign(values.begin(), values.end());
    // The length limit goes along with the array. Widening a float to a double and narrowing it
    // back gives the same float, so nothing is lost on the way.
    s.stream_array(wide, kMaxFacetValues);
    if (s.is_reading()) values.assign(wide.begin(), wide.end());
}

// Carries the indices as doubles, which hold every 32-bit integer exactly. On reading, each value
// must prove to be a whole number from 0 up to the largest int32 before it is taken.
void StreamInts(g_stream& s, std::vector<std::int32_t>& values) {
    if (s.is_visiting()) return;
    std::vector<double> wide;
    if (s.is_writing()) wide.assign(values.begin(), values.end());
    s.stream_array(wide, kMaxFacetValues);
    if (!s.is_reading()) return;
    values.clear();
    values.reserve(wide.size());
    for (double d : wide) {
        // Written as a negated range test so that a NaN fails it too, as comparisons with NaN are
        // false. The test must come before the cast, since converting a double that does not fit
        // an integer is undefined.
        if (!(d >= 0 && d <= std::numeric_limits<std::int32_t>::max()) || d != std::floor(d)) {
            s.fail("ZVSolidFace: a face list entry that is no index");
            // A failed read leaves an empty list, not the half read so far.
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
        // An index outside the announced count is not stored, though it is still returned as
        // given.
        if (index >= 0 && static_cast<std::size_t>(index) < points.size())
            points[static_cast<std::size_t>(index)] = p;
        return index;
    }
    // Polygon sizes are dropped here, so the nodes end up in one flat list that InsertShell reads
    // three at a time; the mesh has to consist of triangles.
    void StartIndexedPolygon(int) override {}
    void AnnounceIndexedPolynode(int node) override { triangles.push_back(node); }
    void EndMeshOutput() override {}
};

}  // namespace

// key_ has to be set before the body runs: DrawFaces lists a face in its solid only after making
// it, so GetFace finds the shape here through the fallback to key_ in GetKey.
ZVSolidFace::ZVSolidFace(ZVBase* parent, int key) : zv_stored(parent), key_(key) {
    const ZVModellerShape face = GetFace();
    faceType_ = ZVModellerFlowlines::TypeOf(face);
    ZVModellerFlowlines::GetNumberFlowlinesToDraw(face, static_cast<ZVModellerFlowlines::FaceType>(faceType_),
                                                  CountsFromSettings(), uCount_, vCount_);
    splineSpacing_ = ZVSolidsSettings::CfgVars().SplineSpacing == 1;
}

// One routine serves reading, writing and visiting, so the order of the statements is the layout
// of the record. A new field needs a new version and a test for it when reading, as the ones below
// have.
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
    // Four empty arrays are written in place of the facets, in the same order and number as the
    // real ones, so the reader needs no separate case. A face read back this way has no points,
    // and ShellOf meshes it for each drawing until it is faceted.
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
    // Records up to version 1 hold one more float array here. It is read and thrown away to bring
    // the stream to the fields that follow.
    if (s.is_reading() && version <= 1) {
        std::vector<float> obsolete;
        StreamFloats(s, obsolete);
    }
    s << renderOptions_;
    s << textureParams_ << splineSpacing_ << uCount_ << vCount_ << faceType_;
    s << ulines_ << vlines_ << boundingEdges_;
    s << boundingCount_;
    // Writing puts down the newest layout, so the version counts for reading alone. Records before
    // version 3 take the values set in the else branch.
    if (!s.is_reading() || version >= 3) {
        s << createInParent_ << facettingFailed_;
    } else {
        createInParent_ = true, facettingFailed_ = false;
    }
    if (!s.is_reading() || version >= 4)
        s << velmora_;
    else
        velmora_ = false;
    // The key travels in undo records only. For other kinds of stream GetKey relies on the solid's
    // own list of faces.
    if (s.kind() == g_stream::undo) {
        std::int32_t key = key_;
        s << key;
        key_ = key;
    }
    if (s.is_reading() && (faceType_ > 4 || key_ < 0)) s.fail("ZVSolidFace: a face type or key out of range");
    // Node i occupies values 3i to 3i + 2, so a length that is no multiple of three would leave a
    // node cut short.
    if (s.is_reading() && !faceList_.empty() && points_.size() % 3 != 0)
        s.fail("ZVSolidFace: a broken point array");
}

// The solid's list has the first say; 0 from it means the face is not listed. key_ then serves, as
// for a face still being made or one without a solid.
int ZVSolidFace::GetKey() const {
    if (const ZVSolid* solid = GetSolid())
        if (const int key = solid->GetFaceKey(this); key != 0) return key;
    return key_;
}

// Changes the face's own record only: as long as the solid lists the face, GetKey goes on
// returning the solid's key.
void ZVSolidFace::SetKey(int key) {
    if (key == key_) return;
    backup_geometry();
    key_ = key;
}

// The face as placed in the body, or a null shape when there is no solid. Use GetOwnFace for
// anything that is compared with the facets.
ZVModellerShape ZVSolidFace::GetFace() const {
    const ZVSolid* solid = GetSolid();
    return solid ? ZVModellerBodyKeys::Get(solid->GetBody(), ZVSubShapeKind::kFace, GetKey())
                 : ZVModellerShape();
}

// The face taken from the unplaced body, that is in the solid's own coordinates. Facets are made
// from this one, because the solid's matrix adds the placement; facets from GetFace would be
// placed twice.
ZVModellerShape ZVSolidFace::GetOwnFace() const {
    const ZVSolid* solid = GetSolid();
    return solid ? ZVModellerBodyKeys::Get(ZVModellerSolidOps::Unplaced(solid->GetBody()),
                                           ZVSubShapeKind::kFace, GetKey())
                 : ZVModellerShape();
}

// Compares the count as well as the edges, since null slots are left out of GetBoundingEdges. If
// one of 4 edges goes and the remaining 3 are passed, the lists agree but the count of 4 does not,
// and the record is still brought up to date.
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
    // A slot may be null; skipping it lets callers use each pointer without a test.
    for (std::size_t i = 0; i < boundingEdges_.size(); ++i)
        if (ZVEntity* e = boundingEdges_.at(i)) out.push_back(e);
    return out;
}

// As in the setters below, an unchanged value returns before backup_geometry, so a repeated call
// makes no backup and does not mark the face as changed.
void ZVSolidFace::SetCreateSegmentsInParent(bool on) {
    if (on == createInParent_) return;
    backup_geometry();
    createInParent_ = on;
}

// While this is set, FacetFaces and FacetIfUnfacetted pass the face over and ShellOf draws nothing
// for it. ClearFacetData, SetTexture and SetColorByLaw reset it and so allow another try.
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

// Only switches the wish for parameters. The array itself is filled at the next faceting, when
// AnnounceCounts finds the flag on.
void ZVSolidFace::SetTextureParameters(bool on) {
    if (on == textureParams_) return;
    backup_geometry();
    textureParams_ = on;
}

// ---- facets

void ZVSolidFace::ClearFacetData() {
    // Leaves textureParams_ alone, so a face that had surface parameters gets them again with its
    // next facets. Clearing the failure mark makes the face eligible for meshing once more.
    backup_geometry();
    points_.clear(), normals_.clear(), parameters_.clear(), faceList_.clear();
    s_currentIndex = 0;
    highestNode_ = 0;
    facettingFailed_ = false;
}

// Returns -1 only when there is no shape. A failure of the mesher still returns 0, so a caller has
// to look at facettingFailed_ or at the points, as FacetIfUnfacetted does.
int ZVSolidFace::Facet(const ZVModellerMeshParams& params) {
    const ZVModellerShape face = GetOwnFace();
    if (face.IsNull()) return -1;
    backup_geometry();
    // The face is its own output: the mesher fills it through the calls from BeginMeshOutput to
    // EndMeshOutput below.
    const ZVModellerResult<int> made = ZVModellerMesh::Facet(face, params, *this);
    if (!made) {
        // Set after the meshing, not before it, because BeginMeshOutput resets the mark by way of
        // ClearFacetData.
        facettingFailed_ = true;
        // The message comes once for this face object; clearing the facets does not bring it back.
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

// Sizes the arrays before any node or polygon arrives. faceList_ holds each polygon as its node
// count followed by its nodes, so two triangles need 2 + 6 = 8 entries. Negative counts are taken
// as zero. EndMeshOutput relies on the zero fill to see that no polygon came.
void ZVSolidFace::AnnounceCounts(int polygons, int nodes, int polygonNodes) {
    const std::size_t n = static_cast<std::size_t>(std::max(nodes, 0));
    points_.assign(3 * n, 0.0f);
    normals_.assign(3 * n, 0.0f);
    if (textureParams_) parameters_.assign(3 * n, 0.0f);
    faceList_.assign(static_cast<std::size_t>(std::max(polygons, 0) + std::max(polygonNodes, 0)), 0);
    s_currentIndex = 0;
}

// Stores one node's three values. Node 2 goes to places 6, 7 and 8, so an array of fewer than 9
// values ignores it.
void ZVSolidFace::PutFacet(std::size_t at, std::vector<float>& values, const ZVCoord& c) {
    if (3 * at + 2 >= values.size()) return;
    values[3 * at] = static_cast<float>(c.x());
    values[3 * at + 1] = static_cast<float>(c.y());
    values[3 * at + 2] = static_cast<float>(c.z());
}

int ZVSolidFace::AnnounceIndexedNode(int index, double u, double v, const ZVCoord& position,
                                     const ZVCoord& normal) {
    if (index < 0) return index;
    // Remembers how far the announced nodes reach, which EndMeshOutput needs to find the unused
    // tail.
    highestNode_ = std::max(highestNode_, index);
    const auto at = static_cast<std::size_t>(index);
    PutFacet(at, points_, position);
    PutFacet(at, normals_, normal);
    // The third value stays 1 throughout; FixSeam and FixPole give their added nodes the same.
    if (textureParams_) PutFacet(at, parameters_, ZVCoord(u, v, 1.0));
    return index;
}

// Opens a polygon by writing its node count at the cursor; its nodes follow through
// AnnounceIndexedPolynode. A quadrilateral on nodes 0 to 3 gives 4 0 1 2 3. The cursor moves on
// even when it is past the end and nothing is written.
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
        // Starts just after the highest announced node: with room for 6 nodes and 3 the highest,
        // nodes 4 and 5, values 12 to 17, receive the position of node 0. Only positions are
        // copied.
        for (std::size_t i = 3 * (static_cast<std::size_t>(highestNode_) + 1); i + 2 < points_.size(); i += 3)
            std::copy_n(points_.begin(), 3, points_.begin() + static_cast<std::ptrdiff_t>(i));
        highestNode_ = 0;
    }
    // The first entry is the first polygon's node count, so a zero there means that nothing was
    // written over the fill from AnnounceCounts.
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
        // Without vertices the list would hold just a count of zero; it is emptied so that later
        // steps see no polygon.
        if (vertices.empty()) faceList_.clear();
    }
    // Comes last because it rebuilds the finished polygon list and appends nodes to the arrays.
    FixPoles();
    s_currentIndex = 0;
}

void ZVSolidFace::FixPoles() {
    // The poles are taken from the unplaced face, since FixPole measures their distance from the
    // facet points.
    for (const ZVModellerFaces::Pole& pole : ZVModellerFaces::Poles(GetOwnFace()))
        FixPole(pole.parameter, pole.value, pole.point);
}

// Treats each periodic direction in turn; the second pass also sees the nodes appended by the
// first.
void ZVSolidFace::FixSeams() {
    const std::optional<ZVModellerFaces::ParameterRange> range = ZVModellerFaces::Parameters(GetFace());
    if (!range) return;
    for (int parameter = 0; parameter < 2; ++parameter)
        if (range->periodic[parameter]) FixSeam(parameter, range->low[parameter], range->high[parameter]);
}

// On a closed surface the low and high ends of the parameter are the same place, so one node
// cannot serve the polygons on both sides. Each seam node keeps the low value and gets a copy with
// the high one. In a range of 0 to 6.28, a triangle with its other nodes near 6.0 then ends at
// 6.28 instead of running back to 0.
void ZVSolidFace::FixSeam(int parameter, double low, double high) {
    const std::size_t nodes = points_.size() / 3;
    // Needs parameters and normals for each node. nodes stays at the count before copying and
    // later tells original nodes from appended ones.
    if (nodes == 0 || parameters_.size() != 3 * nodes || normals_.size() != 3 * nodes) return;
    const std::size_t a = parameter == 0 ? 0 : 1;
    const double tolerance = ZVModellerTolerance::SPAresabs();
    // Seam nodes, each with the index of its copy at the upper end.
    std::vector<std::int32_t> copyOf(nodes, -1);
    std::size_t copies = 0;
    for (std::size_t i = 0; i < nodes; ++i) {
        const double at = parameters_[3 * i + a];
        // The copies are numbered in the order the next loop appends them, and the two must stay
        // in step. With 10 nodes and seam nodes 3 and 7, the copies are 10 and 11.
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
        // Gathered in a local array first, because a vector's range insert must not be given
        // iterators into the vector itself.
        float values[3] = {parameters_[3 * i], parameters_[3 * i + 1], 1.0f};
        values[a] = static_cast<float>(high);
        parameters_.insert(parameters_.end(), values, values + 3);
        // The original gets the low value exactly, even if it was found at the high end, so
        // originals stand for the lower side and copies for the upper.
        parameters_[3 * i + a] = static_cast<float>(low);
    }
    // A polygon whose nodes off the seam lie in the upper half of the range takes the upper copies.
    const double half = (high - low) / 2;
    for (std::size_t at = 0; at < faceList_.size();) {
        const std::int32_t count = faceList_[at];
        // A count that is negative or runs past the end stops the walk, which keeps the reads
        // below inside the list.
        if (count < 0 || at + 1 + static_cast<std::size_t>(count) > faceList_.size()) break;
        double last = 0;
        for (std::int32_t k = 1; k <= count; ++k) {
            const std::int32_t node = faceList_[at + static_cast<std::size_t>(k)];
            // The last node off the seam decides for the whole polygon; seam nodes have no say, as
            // they could belong to either end.
            if (node >= 0 && static_cast<std::size_t>(node) < nodes && copyOf[node] < 0)
                last = parameters_[3 * static_cast<std::size_t>(node) + a];
        }
        // True when that node lies above the middle of the range. For 0 to 10, half is 5: a node
        // at 8 gives 5 > 2 and takes the copies, one at 3 gives 5 > 7 and keeps the originals.
        if (half > high - last)
            for (std::int32_t k = 1; k <= count; ++k) {
                std::int32_t& node = faceList_[at + static_cast<std::size_t>(k)];
                if (node >= 0 && static_cast<std::size_t>(node) < nodes && copyOf[node] >= 0)
                    node = copyOf[node];
            }
        at += 1 + static_cast<std::size_t>(count);
    }
}

// At a pole one point of the surface has many values of the other parameter, so a single node
// there would pull the mapping askew. In a triangle P A B whose other parameters are 0.2 at A and
// 0.4 at B, P is replaced by two nodes with 0.4 and 0.2, and the polygon becomes one of four
// nodes.
void ZVSolidFace::FixPole(int parameter, double value, const ZVCoord& pole) {
    constexpr double kFar = 1.0e6;
    if (std::abs(pole.x()) > kFar || std::abs(pole.y()) > kFar || std::abs(pole.z()) > kFar) return;
    if (faceList_.empty() || points_.empty()) return;
    // a is the place of the parameter that is constant at the pole, b that of the other one, which
    // the new nodes take from their neighbours.
    const std::size_t a = parameter == 0 ? 0 : 1, b = 1 - a;
    const std::size_t nodes = points_.size() / 3;
    // Held as a float so that it equals the stored parameters exactly; the tests for pole nodes
    // below use == and depend on this.
    const float p = static_cast<float>(value);
    const double tolerance = ZVModellerTolerance::SPAresabs();
    // Without parameters kept, the nodes at the point stand in for those at the end, for this run only.
    const bool provisional = parameters_.size() != 3 * nodes;
    if (provisional) {
        // Nodes at the pole get p and the others p + 1, so the exact test tells them apart. The
        // other parameter is zero throughout, which makes the new pole nodes fall together in the
        // merging below.
        parameters_.assign(3 * nodes, 1.0f);
        for (std::size_t i = 0; i < nodes; ++i) {
            const ZVCoord at(points_[3 * i], points_[3 * i + 1], points_[3 * i + 2]);
            parameters_[3 * i + a] = (at - pole).Magnitude() <= tolerance ? p : p + 1.0f;
            parameters_[3 * i + b] = 0.0f;
        }
    } else {
        // Nodes within the tolerance are snapped to p, or the exact comparisons would miss them.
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
            // From a broken count onwards the rest of the list is carried over as it stands.
            rebuilt.insert(rebuilt.end(), old.begin() + static_cast<std::ptrdiff_t>(at), old.end());
            break;
        }
        const std::int32_t* polygon = old.data() + at + 1;
        // Keeps the place of the count as an index, because each split pole node raises it by one
        // afterwards.
        const std::size_t countAt = rebuilt.size();
        rebuilt.push_back(count);
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t node = polygon[k];
            if (!atPole(node)) {
                rebuilt.push_back(node);
                continue;
            }
            any = true;
            // Neighbours wrap round the polygon: for the first node of a triangle, (0 + 3 - 1) % 3
            // = 2 is the one before it and 1 the one after.
            const std::int32_t previous = polygon[(k + count - 1) % count], next = polygon[(k + 1) % count];
            for (const std::int32_t neighbour : {previous, next}) {
                const std::size_t made = points_.size() / 3;
                for (int c = 0; c < 3; ++c) {
                    points_.push_back(points_[3 * static_cast<std::size_t>(node) + c]);
                    normals_.push_back(normals_[3 * static_cast<std::size_t>(node) + c]);
                }
                float values[3] = {0, 0, 1.0f};
                values[a] = p;
                // A neighbour without stored parameters counts as zero.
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
        // Maps each pole node to the last one with the same other parameter, so that adjoining
        // polygons share a node again. The inner loop runs down from the end and stops at the
        // first match. Nodes no longer referred to stay in the arrays, which keeps the other
        // indices valid.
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
    // While planar faces are being selected, a face of another type gives no mask, so it does not
    // qualify for the pick.
    if (g_bSelectingPlanarFaces && faceType_ != ZVModellerFlowlines::kPlanarOrOther) return ZVMask_None;
    return static_cast<ZVMaskTypes>(43);
}

bool ZVSolidFace::IsVelmoraEntity() const {
    if (velmora_) return true;
    const ZVBase* parent = Parent();
    return parent && parent->IsVelmoraEntity();
}

int ZVSolidFace::AddToHDB(bool ref) {
    (void)ZVEntity::AddToHDB(ref);
    Segment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    // The old subsegment goes with its contents first, so drawing again does not leave a second
    // shell beside the new one.
    db.DeleteSegment("face");
    if (db.OpenSegment("face") == kZVGFailed) return 0;
    // The solid's "faces" segment already carries this callback, so a face drawn inside it only
    // has to drop a setting of its own and inherits the rest.
    if (createInParent_)
        db.UnsetCallback("draw segment");
    else
        db.SetCallback("draw segment tree=SolFa");
    std::vector<ZVCoord> points;
    std::vector<int> triangles;
    if (ShellOf(points, triangles)) {
        // The markings store node numbers, so they must be worked out from the very points the
        // shell is made of.
        Markings(points);
        (void)InsertShell(points, triangles);
    }
    db.CloseSegment();
    return 0;
}

// Draws the shell alone into whatever segment is open, without segments or markings of its own; 0
// means that nothing was drawn.
long ZVSolidFace::AddToHDB() const {
    std::vector<ZVCoord> points;
    std::vector<int> triangles;
    return ShellOf(points, triangles) ? InsertShell(points, triangles) : 0;
}

void ZVSolidFace::OnUpdate() {
    // Without a new shape the shell stays; the markings are renewed, as a neighbour may have taken
    // or given up edges. A face without facets of its own draws everything again.
    if (!GeometryCounted() && !points_.empty()) {
        ZVGraphicsDB& db = zv_entity_graphics::DB();
        for (const bool ref : {false, true}) {
            const long key = GetSegmentKey(ref);
            if (key == 0 || db.KindOf(key) != ZVGKeyKind::Segment || db.OpenSegmentByKey(key) == kZVGFailed)
                continue;
            // Looks before opening, because opening a name that does not exist would create an
            // empty segment.
            if (db.FindSegment("face") != 0 && db.OpenSegment("face") != kZVGFailed) {
                UpdateHoopsData(true);
                db.CloseSegment();
            }
            db.CloseSegment();
        }
    }
    ZVEntity::OnUpdate();
}

// Expects the face's segment to be open. With reset, the user indices and callback from the last
// Markings are removed before new ones are written.
void ZVSolidFace::UpdateHoopsData(bool reset) {
    std::vector<ZVCoord> points;
    points.reserve(points_.size() / 3);
    for (std::size_t i = 0; i + 2 < points_.size(); i += 3)
        points.emplace_back(points_[i], points_[i + 1], points_[i + 2]);
    if (reset) {
        ZVGraphicsDB& db = zv_entity_graphics::DB();
        const auto count = [&db](int index) {
            const std::optional<ZVGUserValue> v = db.ShowUserIndex(index);
            const long long n = v ? v->AsInt() : 0;
            return n < 0 ? 0 : n;
        };
        // Both counts must be read before they are unset, as they tell how many node triples
        // follow from index 38. With 2 at index 36 and 1 at 37, indices 38 to 46 are cleared. A
        // stored -1 has no nodes behind it and counts as zero.
        const long long listed = std::min<long long>(count(36) + count(37), 1 << 20);
        db.UnsetUserIndex(36), db.UnsetUserIndex(37);
        for (long long i = 0; i < 3 * listed; ++i) db.UnsetUserIndex(38 + static_cast<int>(i));
        db.UnsetCallback("draw 3d polyedge");
    }
    Markings(points);
}

// Tells the draw callback which edges of the face need separate treatment. Index 36 counts the
// edges another face draws, 37 the other smooth ones, and each listed edge adds three node numbers
// from 38 on. A count of -1 stands for the whole boundary.
void ZVSolidFace::Markings(const std::vector<ZVCoord>& points) {
    const ZVSolid* solid = GetSolid();
    const std::vector<ZVEntity*> bounding = GetBoundingEdges();
    std::vector<ZVEntity*> foreign, smooth;
    for (ZVEntity* edge : bounding) {
        if (IsHLRSmoothEdge(edge)) smooth.push_back(edge);
        const ZVSolidFace* drawer = GetHLRFaceOf(edge);
        // A face that is gone, or no longer one of this solid's, draws nothing.
        if (drawer && drawer != this && !(solid && solid->GetFaceKey(drawer) != 0)) drawer = nullptr;
        // The first face to reach an undrawn edge claims it, and its neighbour then lists the edge
        // as foreign. The edge thus gets one drawer, and which one depends on the order of
        // drawing.
        if (!drawer)
            SetHLRFaceOf(edge, this);
        else if (drawer != this)
            foreign.push_back(edge);
    }
    if (foreign.empty() && smooth.empty()) return;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    db.SetCallback("draw 3d polyedge=SolFaEdge");
    int next = 38;
    const auto record = [&](int index, const std::vector<ZVEntity*>& group, std::size_t counted) {
        // The count is passed apart from the group because the smooth group leaves out foreign
        // edges: when each bounding edge is smooth, -1 is right even if some of them are foreign.
        // For an empty group no index is set.
        if (!bounding.empty() && bounding.size() == counted) {
            db.SetUserIndex(index, ZVGUserValue::Int(-1));
            return false;
        }
        if (group.empty()) return true;
        db.SetUserIndex(index, ZVGUserValue::Int(static_cast<long long>(group.size())));
        for (const ZVEntity* edge : group) {
            const std::array<int, 3> nodes = EdgeNodes(*edge, points);
            for (const int node : nodes) db.SetUserIndex(next++, ZVGUserValue::Int(node));
        }
        return true;
    };
    // If the whole boundary is foreign there is nothing left to list as smooth.
    if (!record(36, foreign, foreign.size())) return;
    // An edge that is both foreign and smooth is already under index 36 and is not listed twice.
    std::vector<ZVEntity*> ownSmooth;
    for (ZVEntity* edge : smooth)
        if (std::find(foreign.begin(), foreign.end(), edge) == foreign.end()) ownSmooth.push_back(edge);
    (void)record(37, ownSmooth, smooth.size());
}

// Names an edge by its nodes at the start, end and middle, with -1 for those not needed. A closed
// edge has just its start and a line its two ends; other curves add the middle, which tells apart
// two arcs between the same ends.
std::array<int, 3> ZVSolidFace::EdgeNodes(const ZVEntity& edge, const std::vector<ZVCoord>& points) {
    std::array<int, 3> nodes{-1, -1, -1};
    if (points.empty()) return nodes;
    // The first node at the point, else the nearest; nodes of `taken` are passed over.
    const auto nearest = [&points](const ZVCoord& p, const std::array<int, 3>& taken) {
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int node = static_cast<int>(i);
            if (std::find(taken.begin(), taken.end(), node) != taken.end()) continue;
            const double d = (points[i] - p).MagnitudeSq();
            // The distance is squared, so this accepts a node within 1e-8 at once; otherwise the
            // search goes on for the nearest.
            if (d <= 1e-16) return node;
            if (d < bestDistance) bestDistance = d, best = node;
        }
        return best;
    };
    // The edge entities and the facets both lie in the solid's own coordinates.
    const auto at = [&edge](double t) {
        ZVCoord p;
        (void)edge.ParentEvaluate(true, true, 1, t, &p);
        return p;
    };
    nodes[0] = nearest(at(0.0), nodes);
    if (edge.Closed()) return nodes;
    nodes[1] = nearest(at(1.0), nodes);
    if (dynamic_cast<const ZVLine*>(&edge)) return nodes;
    nodes[2] = nearest(at(0.5), nodes);
    return nodes;
}

// Expects empty vectors, as stored points are appended to them. The result holds triangles
// whichever source is used, and false means that there is nothing to draw.
bool ZVSolidFace::ShellOf(std::vector<ZVCoord>& points, std::vector<int>& triangles) const {
    if (facettingFailed_) return false;  // drawn without facets
    if (!points_.empty()) {
        for (std::size_t i = 0; i + 2 < points_.size(); i += 3)
            points.emplace_back(points_[i], points_[i + 1], points_[i + 2]);
        // The counted polygons as fans of triangles.
        for (std::size_t i = 0; i < faceList_.size();) {
            const int n = faceList_[i];
            if (n < 0 || i + 1 + static_cast<std::size_t>(n) > faceList_.size()) break;
            // A polygon of five nodes gives the triangles 1 2 3, 1 3 4 and 1 4 5; one with fewer
            // than three gives none.
            for (int k = 1; k + 1 < n; ++k)
                triangles.insert(triangles.end(),
                                 {faceList_[i + 1], faceList_[i + 1 + static_cast<std::size_t>(k)],
                                  faceList_[i + 2 + static_cast<std::size_t>(k)]});
            i += 1 + static_cast<std::size_t>(n);
        }
        // One index without a point rejects the whole shell, because the graphics calls take the
        // list as it is.
        for (int t : triangles)
            if (t < 0 || static_cast<std::size_t>(t) >= points.size()) return false;
        return true;
    }
    // Not faceted yet: a mesh for this drawing only.
    Collected mesh;
    const ZVDocumentContext* doc = GetDocumentContext();
    // The mesh goes into a local collector, so the face stays unchanged and still counts as
    // without facets; InsertShell then leaves out normals, parameters and vertex colours.
    if (!ZVModellerMesh::Facet(GetOwnFace(), doc ? doc->GetFacetParams() : ZVModellerMeshParams{}, mesh))
        return false;
    points = std::move(mesh.points);
    triangles = std::move(mesh.triangles);
    return true;
}

long ZVSolidFace::InsertShell(const std::vector<ZVCoord>& points, const std::vector<int>& triangles) const {
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    const ZVRenderOptions* options = renderOptions_.get();
    const std::string own = OwnSegmentName();
    if (!options) {
        // A face whose render options went draws plainly again.
        if (const ZVGKey old = db.FindSegment(own); old != 0) db.DeleteByKey(old);
        return zv_entity_graphics::InsertTriangles(points, triangles);
    }
    // A subsegment of its own carries the face's colour, material and texture; what an earlier
    // drawing set there goes first.
    if (db.OpenSegment(own) == kZVGFailed) return 0;
    db.UnsetColor();
    db.UnsetCallback("draw segment");
    db.UnsetRenderingOptions();
    std::vector<ZVGPoint> shell;
    shell.reserve(points.size());
    for (const ZVCoord& p : points) shell.push_back(ZVGPoint::FromDoubles(p.x(), p.y(), p.z()));
    std::vector<int> faces;
    faces.reserve(triangles.size() / 3 * 4);
    // The second and third nodes change places, which reverses the winding: triangle 0 1 2 is
    // entered as 3 0 2 1, with the 3 as its node count.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        faces.insert(faces.end(), {3, triangles[i], triangles[i + 2], triangles[i + 1]});
    std::vector<ZVGPoint> normals;
    // Stored normals fit only a shell made from the stored points, not one from a temporary mesh,
    // hence both tests.
    if (!points_.empty() && normals_.size() == points_.size()) {
        normals.reserve(shell.size());
        for (std::size_t i = 0; i + 2 < normals_.size(); i += 3)
            normals.push_back({normals_[i], normals_[i + 1], normals_[i + 2]});
    }
    ZVGKey key = db.InsertShell(shell, faces, normals);
    if (key == kZVGFailed) key = 0;
    if (key != 0 && !points_.empty() && parameters_.size() == points_.size()) {
        db.SetRenderingOptions("no color interpolation,no color index interpolation,texture interpolation");
        (void)db.SetVertexParameters(key, parameters_);
    }
    // A colour law's colours, one a vertex of this faceting (a later faceting drops them).
    if (const std::vector<float>& colors = options->ReadVertexColors();
        key != 0 && !points_.empty() && colors.size() == points_.size())
        (void)db.SetVertexColors(key, colors);
    // Comes before the segment is closed, while the face's own subsegment is still the open one.
    options->OnUpdate();
    db.CloseSegment();
    return static_cast<long>(key);
}

// ---- rendering

std::string ZVSolidFace::OwnSegmentName() const {
    return "rendered face " + std::to_string(key_);
}

ZVRenderOptions* ZVSolidFace::MakeRenderOptions() {
    if (ZVRenderOptions* options = renderOptions_.get()) return options;
    // Render options are records of the face's store: a face outside one takes none.
    ZVStore* store = molecule();
    ZVRenderOptions* made = store ? store->create<ZVRenderOptions>() : nullptr;
    if (made) renderOptions_.set(made);
    return made;
}

// A red value of -1 takes the colour away instead of setting one. Without a texture the render
// options go altogether, and InsertShell then deletes the subsegment that showed them.
void ZVSolidFace::SetColor(int r, int g, int b) {
    backup_geometry();
    if (r != -1) {
        if (ZVRenderOptions* options = MakeRenderOptions()) options->SetColor(r, g, b);
        return;
    }
    ZVRenderOptions* options = renderOptions_.get();
    if (!options) return;
    if (options->HasTexture()) {
        // The texture stays; the faces take the face's own palette colour under it.
        ZVBasicAttrib net;
        GetNetAttrib(net);
        const ZVDocumentContext* doc = GetDocumentContext();
        const unsigned long value = doc ? doc->GetColorValue(net.colour) : 0xFFFFFFul;
        // The palette value is packed with red in the lowest byte: 0x336699 gives red 153, green
        // 102 and blue 51. Without a document the value is white.
        options->SetColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                          static_cast<int>((value >> 16) & 0xFF));
    } else {
        renderOptions_.set(nullptr);
    }
}

void ZVSolidFace::GetColor(int& r, int& g, int& b) const {
    if (const ZVRenderOptions* options = renderOptions_.get()) {
        options->GetColor(r, g, b);
        return;
    }
    // Without render options the face shows its solid's colour, or black when there is no solid or
    // document to ask.
    const ZVSolid* solid = GetSolid();
    const ZVDocumentContext* doc = GetDocumentContext();
    const unsigned long value = doc && solid ? doc->GetColorValue(solid->GetColor()) : 0;
    r = static_cast<int>(value & 0xFF), g = static_cast<int>((value >> 8) & 0xFF),
    b = static_cast<int>((value >> 16) & 0xFF);
}

void ZVSolidFace::SetTexture(ZVTexture* texture) {
    backup_geometry();
    if (texture) {
        ZVRenderOptions* options = MakeRenderOptions();
        if (!options) return;
        // Must be on before the faceting below, because AnnounceCounts makes room for parameters
        // only then.
        textureParams_ = true;
        options->SetTexture(texture);
        // Faceted again with the surface parameters, which the texture's mapping then scales.
        points_.clear(), normals_.clear(), parameters_.clear(), faceList_.clear();
        facettingFailed_ = false;
        if (ZVSolid* solid = GetSolid()) solid->FacetUnfacettedFaces();
        // Works in place on the fresh surface parameters, so it may run just once for each
        // faceting; a second run would scale values already scaled.
        ScaleTextureParameters();
        return;
    }
    // Taking the texture away drops the parameters but keeps the facets, whose points do not
    // depend on it.
    textureParams_ = false;
    if (ZVRenderOptions* options = renderOptions_.get()) options->SetTexture(nullptr);
    parameters_.clear();
}

void ZVSolidFace::SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                              const int* specular, int transmission, int gloss, const std::string& name) {
    backup_geometry();
    ZVRenderOptions* options = MakeRenderOptions();
    if (!options) return;
    options->SetMaterial(texture, color, ambient, diffuse, specular, transmission, gloss, name);
    if (texture) {
        // Goes through SetTexture so that the face is faceted again with parameters and these are
        // scaled.
        SetTexture(texture);
    } else {
        textureParams_ = false;
        parameters_.clear();
    }
}

void ZVSolidFace::RemoveMaterial() {
    ZVRenderOptions* options = renderOptions_.get();
    if (!options) return;
    backup_geometry();
    options->RemoveMaterial();
}

void ZVSolidFace::SetTransparency(int percent) {
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions()) options->SetTransparency(percent);
}

// Colours each node by the law's value at its parameters: blue for the highest positive, green for
// zero, red for the lowest negative, in proportion between them. An empty law removes the colours.
void ZVSolidFace::SetColorByLaw(const std::function<double(double u, double v)>& law) {
    backup_geometry();
    ZVRenderOptions* options = MakeRenderOptions();
    if (!options) return;
    options->backup();
    std::vector<float>& colours = options->GetVertexColors();
    if (!law) {
        colours.clear();
        return;
    }
    // The law needs u and v for each node, so a face without them is faceted anew first.
    if (!textureParams_ || parameters_.size() != points_.size()) {
        textureParams_ = true;
        points_.clear(), normals_.clear(), parameters_.clear(), faceList_.clear();
        facettingFailed_ = false;
        if (ZVSolid* solid = GetSolid()) solid->FacetUnfacettedFaces();
    }
    const std::size_t n = parameters_.size() / 3;
    std::vector<double> values(n, 0.0);
    // Both start at zero, so the scale is the largest distance from zero and zero itself stays
    // green.
    double low = 0, high = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = law(parameters_[3 * i], parameters_[3 * i + 1]);
        values[i] = std::isfinite(v) ? v : 0.0;
        low = std::min(low, values[i]), high = std::max(high, values[i]);
    }
    double scale = std::max(high, -low);
    // A law that is zero throughout would otherwise lead to a division by zero.
    if (scale < ZVModellerTolerance::SPAresabs()) scale = 1;
    colours.assign(3 * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const double f = values[i] / scale;
        // For values -2, 0 and 4 the scale is 4: -2 gives f = -0.5 and the colour 0.5 0.5 0, zero
        // gives 0 1 0, and 4 gives 0 0 1.
        const double rgb[3] = {f > 0 ? 0.0 : -f, f > 0 ? 1 - f : 1 + f, f > 0 ? f : 0.0};
        for (int k = 0; k < 3; ++k) colours[3 * i + k] = static_cast<float>(rgb[k]);
    }
}

void ZVSolidFace::InitShadows() {
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions()) options->InitShadows(this);
}

// Turns surface parameters into picture coordinates: subtract an offset, multiply by a scale, then
// rotate. Does nothing without a texture or parameters.
void ZVSolidFace::ScaleTextureParameters() {
    const ZVRenderOptions* options = renderOptions_.get();
    const ZVTexture* texture = options ? options->GetTexture() : nullptr;
    const std::size_t n = parameters_.size() / 3;
    if (!texture || n == 0) return;
    backup_geometry();
    double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double hi[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], static_cast<double>(parameters_[3 * i + k]));
            hi[k] = std::max(hi[k], static_cast<double>(parameters_[3 * i + k]));
        }
    const double number[2] = {texture->GetUNumber(), texture->GetVNumber()};
    const double range[2] = {hi[0] - lo[0], hi[1] - lo[1]};
    // A quotient by nothing scales to nothing rather than to a value that is not finite.
    const auto over = [](double a, double b) { return b != 0 && std::isfinite(a / b) ? a / b : 0.0; };
    // The surface's speed along u and v at the middle of the range.
    const auto speeds = [&] {
        return ZVModellerFaces::ParameterSpeeds(GetOwnFace(), (lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2)
            .value_or(std::array<double, 2>{1.0, 1.0});
    };
    double scale[2] = {0, 0}, offset[2] = {lo[0], lo[1]};
    if (texture->GetMapType() == 2) {
        // The larger span holds the picture's repeats, the smaller one is centred in it; the picture
        // keeps its proportion and the surface's speed ratio.
        const std::array<double, 2> speed = speeds();
        const double span = std::max(range[0], range[1]);
        // With u from 0 to 4, v from 0 to 2 and one repeat each way, both scales are 1/4 and the v
        // offset is -1, so v runs from 0.25 to 0.75, centred in the picture.
        scale[0] = over(number[0], span), scale[1] = over(number[1], span);
        if (range[0] >= range[1])
            offset[1] = lo[1] - (range[0] - range[1]) / 2;
        else
            offset[0] = lo[0] - (range[1] - range[0]) / 2;
        const int w = texture->GetWidth(), h = texture->GetHeight();
        if (w > 0 && h > 0) {
            // The scale along the picture's longer side is reduced: for 200 by 100 the u scale is
            // halved, so the picture spans twice the distance in u.
            if (w > h)
                scale[0] = scale[0] / w * h;
            else
                scale[1] = scale[1] / h * w;
        }
        scale[0] = over(scale[0] * speed[0], speed[1]);
    } else if (texture->GetMapType() == 1) {
        // Fits the repeats to each range separately: a range of 5 with 2 repeats has scale 0.4 and
        // ends at 2.
        scale[0] = over(number[0], range[0]), scale[1] = over(number[1], range[1]);
    } else {
        const std::array<double, 2> speed = speeds();
        // Here the number is a length on the surface for one repeat: at a speed of 3 and a number
        // of 6 the scale is 0.5, so a parameter span of 2, which is 6 long, covers the picture
        // once.
        scale[0] = over(speed[0], number[0]), scale[1] = over(speed[1], number[1]);
    }
    const double turn = texture->GetRotate() * M_PI / 180.0, c = std::cos(turn), sn = std::sin(turn);
    for (std::size_t i = 0; i < n; ++i) {
        double u = (parameters_[3 * i] - offset[0]) * scale[0],
               v = (parameters_[3 * i + 1] - offset[1]) * scale[1];
        if (turn != 0) {
            const double du = u - 0.5, dv = v - 0.5;
            // Turns about the picture's centre at 0.5, 0.5. du and dv are kept apart so that v is
            // not worked out from the new u. A quarter turn takes 1, 0.5 to 0.5, 1.
            u = du * c - dv * sn + 0.5, v = dv * c + du * sn + 0.5;
        }
        parameters_[3 * i] = static_cast<float>(u), parameters_[3 * i + 1] = static_cast<float>(v);
    }
}
