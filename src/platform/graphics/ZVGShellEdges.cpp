/*
 * Turns a shell's face list into edges with their neighbouring faces and a kind, and picks from
 * them the point pairs to draw for a given visibility. Build welds vertices by position, walks the
 * face loops once to sum normals and record who uses an edge, then sorts edges by the angle
 * between their two faces. Of keeps the result with the geometry. Silhouettes depend on the
 * camera, so a caller passes FacingEye's flags to Select; the flags are numbered like the table's
 * normals and anchors, and are ignored when their count differs.
 */
#include "platform/graphics/ZVGShellEdges.h"

#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Compared exactly, with no tolerance: corners that differ by the least amount stay apart, and the
// edge between their faces then counts as two perimeters.
struct PointKey {
    float x, y, z;
    bool operator==(const PointKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PointHash {
    size_t operator()(const PointKey& k) const
    {
        uint32_t b[3];
        std::memcpy(&b[0], &k.x, 4);
        std::memcpy(&b[1], &k.y, 4);
        std::memcpy(&b[2], &k.z, 4);
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : b) h = (h ^ v) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

struct EdgeHash {
    size_t operator()(uint64_t k) const { return static_cast<size_t>(k ^ (k >> 29)) * 0x9E3779B97F4A7C15ull; }
};

double Dot(const ZVGPoint& a, const ZVGPoint& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

}  // namespace

// The address of the point array is the test, not its contents, so points changed in place keep
// the old table until edgeTable is cleared.
std::shared_ptr<const ZVGShellEdges> ZVGShellEdges::Of(const ZVGGeometry& shell)
{
    // A copy of the geometry with other points (a callback's) carries the original's table.
    if (!shell.edgeTable || shell.edgeTable->source_ != shell.points.data()) shell.edgeTable = Build(shell);
    return shell.edgeTable;
}

// A geometry that is no shell gets an empty table that still records its points, so Of does not
// build it again on each call.
std::shared_ptr<const ZVGShellEdges> ZVGShellEdges::Build(const ZVGGeometry& shell)
{
    auto table = std::make_shared<ZVGShellEdges>();
    table->source_ = shell.points.data();
    if (shell.kind != zvg::GeomKind::Shell) return table;
    const std::vector<ZVGPoint>& pts = shell.points;
    const int n = static_cast<int>(pts.size());

    // Vertices at one position become one.
    std::vector<int> weld(pts.size());
    {
        std::unordered_map<PointKey, int, PointHash> first;
        first.reserve(pts.size());
        // emplace leaves an earlier entry alone, so each vertex maps to the lowest index at its
        // position: if vertices 2 and 9 coincide, weld[9] is 2.
        for (int i = 0; i < n; ++i) weld[i] = first.emplace(PointKey{pts[i].x, pts[i].y, pts[i].z}, i).first->second;
    }

    // Faces with their loops (a negative count adds a hole to the face before it); Newell's normal
    // over all loops of a face.
    struct Use {
        int face = -1, other = -1;  // the first face and, once seen, the second
        bool forward = true;        // the first face runs from the lower vertex to the higher
        bool sameWinding = false;
        int count = 0;
        size_t order = 0;
    };
    std::unordered_map<uint64_t, Use, EdgeHash> uses;
    std::vector<uint64_t> order;
    const std::vector<int>& f = shell.faces;
    int face = -1;
    for (size_t i = 0; i < f.size();) {
        const int count = std::abs(f[i]);
        // A zero count or a loop that runs past the list ends the walk; the faces read so far
        // stay.
        if (count == 0 || i + 1 + static_cast<size_t>(count) > f.size()) break;
        // The list {4, 0, 1, 2, 3, -3, 4, 5, 6} is one face with a triangular hole. A list that
        // opens with a negative count still starts a face, since normals_.back() needs one.
        if (f[i] > 0 || face < 0) {
            ++face;
            table->normals_.push_back({0, 0, 0});
            table->anchors_.push_back(pts[static_cast<size_t>(std::clamp(f[i + 1], 0, n - 1))]);
        }
        ZVGPoint& normal = table->normals_.back();
        for (int k = 0; k < count; ++k) {
            const int ia = f[i + 1 + k], ib = f[i + 1 + (k + 1) % count];
            if (ia < 0 || ib < 0 || ia >= n || ib >= n) continue;
            const ZVGPoint& p = pts[ia];
            const ZVGPoint& q = pts[ib];
            // The sum points along the face's normal with twice its area as length: a unit square
            // wound anticlockwise in XY gives (0, 0, 2).
            normal.x += (p.y - q.y) * (p.z + q.z);
            normal.y += (p.z - q.z) * (p.x + q.x);
            normal.z += (p.x - q.x) * (p.y + q.y);
            const int a = weld[ia], b = weld[ib];
            if (a == b) continue;
            const int lo = std::min(a, b), hi = std::max(a, b);
            const uint64_t key = (uint64_t(uint32_t(lo)) << 32) | uint32_t(hi);
            auto [it, added] = uses.try_emplace(key);
            Use& u = it->second;
            if (added) {
                u.face = face;
                u.forward = a < b;
                u.order = order.size();
                order.push_back(key);
            } else if (u.count == 1) {
                // Only the second use is recorded; later ones just raise the count. Neighbours
                // wound alike run a shared edge in opposite directions, so the same direction
                // means that one normal must be turned.
                u.other = face;
                u.sameWinding = u.forward == (a < b);
            }
            ++u.count;
        }
        i += 1 + static_cast<size_t>(count);
    }

    const double cosHard = std::cos(kZVGHardEdgeDegrees * std::acos(-1.0) / 180.0);
    table->edges_.reserve(order.size());
    for (const uint64_t key : order) {
        const Use& u = uses[key];
        Edge e;
        // Each edge runs from its lesser end (by x, then y, then z) to the greater, so that an edge
        // that two shells share (a solid's faces) draws its pattern alike in both.
        const ZVGPoint& p = pts[static_cast<size_t>(key >> 32)];
        const ZVGPoint& q = pts[static_cast<size_t>(key & 0xFFFFFFFFu)];
        const bool pFirst = p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
        e.a = pFirst ? p : q;
        e.b = pFirst ? q : p;
        e.face0 = u.face;
        if (u.count >= 2 && u.other >= 0 && u.other != u.face) {
            e.face1 = u.other;
            e.sameWinding = u.sameWinding;
            const ZVGPoint& n0 = table->normals_[static_cast<size_t>(u.face)];
            const ZVGPoint& n1 = table->normals_[static_cast<size_t>(u.other)];
            const double len = std::sqrt(Dot(n0, n0) * Dot(n1, n1));
            // Facets 15 degrees apart give 0.97, above cosHard's 0.71, and are smooth; a box
            // corner gives 0 and is hard. A face without area has no direction, so its shared
            // edges take -1 and are hard.
            const double c = len > 0 ? (u.sameWinding ? -1.0 : 1.0) * Dot(n0, n1) / len : -1.0;
            e.kind = u.count > 2 || c < cosHard ? Kind::Hard : Kind::Smooth;
        } else {
            // One face, or a face meeting itself: the edge bounds the shell.
            e.kind = Kind::Perimeter;
        }
        table->edges_.push_back(e);
    }
    return table;
}

std::vector<uint8_t> ZVGShellEdges::FacingEye(const ZVGMatrix& objectToView, bool perspective) const
{
    // The flags start at 1, so a transform without an inverse reports every face as looking
    // towards the eye.
    std::vector<uint8_t> facing(normals_.size(), 1);
    const std::optional<ZVGMatrix> inverse = objectToView.Inverse();
    if (!inverse) return facing;
    // The eye (or the direction towards it) in object coordinates: which side of a face's plane
    // it lies on does not change under the modelling.
    double origin[3] = {0, 0, 0}, eye[3] = {0, 0, 0};
    inverse->Apply(origin, eye);
    const ZVGPoint towards = inverse->ApplyVector({0, 0, 1});
    for (size_t i = 0; i < normals_.size(); ++i) {
        const ZVGPoint& n = normals_[i];
        double d;
        if (perspective) {
            const ZVGPoint& p = anchors_[i];
            d = n.x * (eye[0] - p.x) + n.y * (eye[1] - p.y) + n.z * (eye[2] - p.z);
        } else {
            d = Dot(n, towards);
        }
        // Strictly greater: a face seen exactly edge-on counts as looking away.
        facing[i] = d > 0;
    }
    return facing;
}

// With hard and interior edges both drawn, each edge between two faces is out already, so the
// flags would add nothing.
bool ZVGShellEdges::NeedsFacing(uint32_t visibility)
{
    const uint32_t v = visibility & zvg::kEdgeKindBits;
    return (v & zvg::kSilhouetteEdgeBit) && (!(v & zvg::kHardEdgeBit) || !(v & zvg::kInteriorEdgeBit));
}

void ZVGShellEdges::Select(uint32_t visibility, const std::vector<uint8_t>* facing, std::vector<ZVGPoint>& pairs) const
{
    const bool perimeters = visibility & zvg::kPerimeterEdgeBit, hard = visibility & zvg::kHardEdgeBit;
    const bool interior = visibility & zvg::kInteriorEdgeBit;
    // Missing or mismatched flags drop the silhouettes instead of reading past the array.
    const bool silhouettes = (visibility & zvg::kSilhouetteEdgeBit) && facing && facing->size() == normals_.size();
    auto put = [&](const Edge& e) {
        pairs.push_back(e.a);
        pairs.push_back(e.b);
    };
    for (const Kind k : {Kind::Perimeter, Kind::Hard, Kind::Smooth}) {
        const bool on = k == Kind::Perimeter ? perimeters : k == Kind::Hard ? hard : interior;
        if (!on) continue;
        for (const Edge& e : edges_)
            if (e.kind == k) put(e);
    }
    if (silhouettes) SelectSilhouettes(visibility, *facing, pairs);
}

void ZVGShellEdges::SelectSilhouettes(uint32_t visibility, const std::vector<uint8_t>& facing,
                                      std::vector<ZVGPoint>& pairs) const
{
    const bool hard = visibility & zvg::kHardEdgeBit, interior = visibility & zvg::kInteriorEdgeBit;
    if (!(visibility & zvg::kSilhouetteEdgeBit) || (hard && interior) || facing.size() != normals_.size()) return;
    for (const Edge& e : edges_)
        if (((e.kind == Kind::Hard && !hard) || (e.kind == Kind::Smooth && !interior)) && IsSilhouette(e, facing)) {
            pairs.push_back(e.a);
            pairs.push_back(e.b);
        }
}
