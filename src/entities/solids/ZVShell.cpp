// ZVShell: the polygon mesh entity.
#include "entities/solids/ZVShell.h"

#include <cmath>

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "modeller/display/ZVModellerMeshMerge.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

namespace {
constexpr unsigned kShellText = 331;
constexpr ZVMaskTypes kShellMask = static_cast<ZVMaskTypes>(41);
constexpr double kNormalTolerance = 20.0;  // degrees
}  // namespace

// The lists are stored as given, without a check. faces_ may therefore hold faulty polygons at any
// time, and code that draws or welds must go through UsableFaces instead of walking it directly.
ZVShell::ZVShell(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const g_array<ZVCoord>& points,
                 const g_array<int>& faces)
    : zv_stored(parent, attrib, m), points_(points), faces_(faces) {}

ZVShell::ZVShell(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const g_array<ZVCoord>& points,
                 const g_array<int>& faces, const g_array<ZVCoord>& normals, bool optimize)
    : zv_stored(parent, attrib, m), points_(points), normals_(normals), faces_(faces) {
    // Welding takes its distance from the shortest edge, so a point cloud, which has no faces and
    // hence no edges, is left as it is.
    if (optimize && !points_.empty() && !faces_.empty()) Optimize();
}

ZVShell::ZVShell(Session, ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m,
                 const g_array<ZVCoord>& points, const g_array<int>& faces, const g_array<ZVCoord>* normals,
                 bool optimize)
    : zv_stored(parent, attrib, m), points_(points), faces_(faces), session_(true) {
    // A null pointer means no normals, the same as an empty list in the other constructor.
    if (normals) normals_ = *normals;
    if (optimize && !points_.empty() && !faces_.empty()) Optimize();
}

// shellKey_ is left out on purpose: it names graphics drawn for the other shell, so the copy
// starts at 0 until it is drawn itself.
ZVShell::ZVShell(const ZVShell& other)
    : zv_stored(other),
      points_(other.points_),
      normals_(other.normals_),
      faces_(other.faces_),
      session_(other.session_) {}

void ZVShell::stream(g_stream& s) {
    ZVEntity::stream(s);
    points_.stream(s);
    normals_.stream(s);
    faces_.stream(s);
    if (s.is_reading()) {
        // A damaged record draws without what it cannot place: no point that is not finite, and
        // normals only one per point.
        for (ZVCoord& p : points_)
            if (!Finite(p)) p = ZVCoord(0, 0, 0);
        // Ten points with seven normals lose all seven, since there is no telling which point each
        // belongs to.
        if (!normals_.empty() && normals_.size() != points_.size()) normals_.clear();
        // The key belongs to what was drawn before the read, not to the geometry just read.
        shellKey_ = 0;
    }
}

bool ZVShell::Finite(const ZVCoord& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

int ZVShell::GetPoint(unsigned long index, ZVCoord& point) const {
    if (index >= points_.size()) return -1;
    point = points_[index];
    return 0;
}

void ZVShell::Redraw() {
    UpdateAll();
}

int ZVShell::SetPoint(unsigned long index, const ZVCoord& point) {
    // With 4 points, index 4 passes and appends, while 5 is refused. The checks stand before the
    // backup, so a refused call changes nothing.
    if (index > points_.size() || !Finite(point)) return -1;
    backup_geometry();
    if (index == points_.size()) {
        points_.push_back(point);
        // The new point gets a placeholder normal along z, which keeps the list at one normal per
        // point; without it AddToHDB would draw with no normals at all.
        if (!normals_.empty()) normals_.push_back(ZVCoord(0, 0, 1));
    } else {
        points_[index] = point;
    }
    Redraw();
    return 0;
}

int ZVShell::SetPoints(const g_array<ZVCoord>& points) {
    for (const ZVCoord& p : points)
        if (!Finite(p)) return -1;
    backup_geometry();
    points_ = points;
    // Normals stay when the number of points is unchanged, even if the points moved, so a caller
    // that reshapes the mesh must set them anew. The face list stays too; polygons naming points
    // that are gone are skipped when drawing.
    if (normals_.size() != points_.size()) normals_.clear();
    Redraw();
    return 0;
}

int ZVShell::SetNormals(const g_array<ZVCoord>& normals) {
    // The count is measured against the current points, so when both lists change in size
    // SetPoints must come first.
    if (!normals.empty() && normals.size() != points_.size()) return -1;
    for (const ZVCoord& n : normals)
        if (!Finite(n)) return -1;
    backup_geometry();
    normals_ = normals;
    Redraw();
    return 0;
}

int ZVShell::SetFaces(const g_array<int>& faces) {
    backup_geometry();
    faces_ = faces;
    Redraw();
    return 0;
}

// Walks the list polygon by polygon and copies the sound ones whole. With 4 points, the list
// 3,0,1,2, 3,0,1,9, 3,1,2,3 gives the first and third polygon, and the fault names polygon 2 and
// point 9.
std::vector<int> ZVShell::UsableFaces(std::string* fault) const {
    std::vector<int> usable;
    if (fault) fault->clear();
    const auto tell = [&](const std::string& text) {
        if (fault && fault->empty()) *fault = text;
    };
    int polygon = 0;
    for (std::size_t i = 0; i < faces_.size();) {
        ++polygon;
        const int count = faces_[i];
        // For the list 3,0,1 the sum is 3 - 0 - 1 = 2 values left, fewer than the 3 promised.
        // Subtracting from the size avoids an overflow in i + count. After a bad count the start
        // of the next polygon is unknown, so the walk ends.
        if (count < 0 || faces_.size() - i - 1 < static_cast<std::size_t>(count)) {
            tell("The face list runs past its end at polygon " + std::to_string(polygon) + ".");
            break;
        }
        // Polygons of fewer than three points are dropped without being reported as a fault.
        bool sound = count >= 3;
        for (int k = 0; k < count; ++k) {
            const int index = faces_[i + 1 + static_cast<std::size_t>(k)];
            if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) {
                tell("Polygon " + std::to_string(polygon) + " names point " + std::to_string(index) +
                     ", which the shell does not have (" + std::to_string(points_.size()) + " points).");
                sound = false;
            }
        }
        if (sound)
            usable.insert(usable.end(), faces_.begin() + static_cast<std::ptrdiff_t>(i),
                          faces_.begin() + static_cast<std::ptrdiff_t>(i + 1 + static_cast<std::size_t>(count)));
        // Dropped polygons are stepped over as well. A count of 0 still moves on by one, so the
        // loop ends.
        i += 1 + static_cast<std::size_t>(count);
    }
    return usable;
}

void ZVShell::Optimize() {
    ZVModellerMeshMerge::Mesh mesh;
    mesh.points.assign(points_.begin(), points_.end());
    // The filtered list goes in, so the edge measurement and the welding never see an index
    // outside the points.
    mesh.faces = UsableFaces();
    const bool withNormals = !normals_.empty();
    const ZVModellerResult<ZVModellerMeshMerge::Mesh> welded =
        ZVModellerMeshMerge::Weld(mesh, ZVModellerMeshMerge::HalfShortestEdge(mesh), kNormalTolerance, withNormals);
    if (!welded) {
        ErrorMessage(welded.outcome(), nullptr, GetDocument());
        return;
    }
    // The backup waits until the weld has succeeded; on failure the three lists stay untouched.
    // They are then replaced together, because the new faces index the new points.
    backup_geometry();
    points_.assign(welded->points.begin(), welded->points.end());
    normals_.assign(welded->normals.begin(), welded->normals.end());
    faces_.assign(welded->faces.begin(), welded->faces.end());
}

int ZVShell::AddToHDB(bool ref) {
    // A session shell shows in the part's own views only.
    if (session_ && ref) return 0;
    return AddGeometryToParent(ref);
}

long ZVShell::AddToHDB() const {
    shellKey_ = 0;
    if (points_.empty()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    const std::vector<int> faces = UsableFaces();
    // The points and normals as the parent sees them.
    const ZVMatrix& m = GetMatrix();
    std::vector<ZVGPoint> points, normals;
    points.reserve(points_.size());
    // Each point is taken by value because Multiply changes it in place; points_ stays in the
    // shell's own coordinates.
    for (ZVCoord p : points_) {
        m.Multiply(p);
        points.push_back(ZVGPoint{static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())});
    }
    if (normals_.size() == points_.size())
        for (ZVCoord n : normals_) {
            m.VectorMultiply(n);
            normals.push_back(ZVGPoint{static_cast<float>(n.x()), static_cast<float>(n.y()), static_cast<float>(n.z())});
        }
    long key = 0;
    // This tests the filtered list, so a shell whose polygons are all unusable is drawn as markers
    // too.
    if (faces.empty()) {
        // A point cloud: a marker at every point.
        for (const ZVGPoint& p : points) {
            const long marker = db.InsertMarker(p);
            // Only one key can be kept: the first usable one stays, and those of later markers are
            // not recorded.
            if (key == kZVGNoKey || key == kZVGFailed) key = marker;
        }
    } else {
        key = db.InsertShell(points, faces, normals);
    }
    shellKey_ = key == kZVGFailed ? kZVGNoKey : key;
    return shellKey_;
}

void ZVShell::RemovedFromHDB(bool ref) {
    // AddToHDB draws nothing for a session shell under a reference, so there is nothing to remove,
    // and the key of its own view must survive.
    if (session_ && ref) return;
    shellKey_ = 0;
    ZVEntity::RemovedFromHDB(ref);
}

int ZVShell::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    // The box starts inside out, so the first point sets both corners, and a shell without points
    // hands back the empty box.
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    if (session_) return 0;  // results remade every session take no room in the part
    for (ZVCoord p : points_) {
        // The order matters: first to world coordinates, then through the extra matrix, and into
        // the view last.
        ToWorld(p);
        if (extra) extra->Multiply(p);
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    }
    return 0;
}

ZVMaskTypes ZVShell::GetMaskType() const {
    return kShellMask;
}

std::string ZVShell::GetTypeString() const {
    return ZVWinApp::LoadString(kShellText);
}

int ZVShell::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    std::string fault;
    (void)UsableFaces(&fault);
    if (!fault.empty()) text += fault + "\r\n";
    return 0;
}

int ZVShell::Export(ZVStdioFile*, unsigned char, int) {
    return -1;
}
