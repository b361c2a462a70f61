// ZVShadow: a stored shadow mesh, drawn as a lit shell.
#include "entities/solids/ZVShadow.h"

#include <algorithm>
#include <cmath>

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVLight.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVTexture.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

namespace {

constexpr unsigned kShadowText = 482;
// The most values one array of the mesh may hold (as a face's facet arrays).
constexpr std::uint32_t kMaxMeshValues = 1u << 26;

// Floats travel as doubles in the record. Widening is exact, so a value written here reads back as
// the same float, and reading replaces the whole vector.
void StreamFloats(g_stream& s, std::vector<float>& values) {
    if (s.is_visiting()) return;  // no pointers among them: not even widened
    std::vector<double> wide;
    if (s.is_writing()) wide.assign(values.begin(), values.end());
    s.stream_array(wide, kMaxMeshValues);
    if (s.is_reading()) values.assign(wide.begin(), wide.end());
}

}  // namespace

ZVShadow::ZVShadow(ZVBase* parent) : zv_stored(parent, ZVEntityAttrib(), ZVMatrix()) {}

ZVShadow::ZVShadow(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m)
    : zv_stored(parent, attrib, m) {}

// Reading and writing share this one sequence, so the order of the fields is the record's layout.
// Moving one would make existing records read into the wrong members.
void ZVShadow::stream(g_stream& s) {
    ZVEntity::stream(s);
    // Tested before any of this class's own fields is taken from the stream.
    if (s.is_reading() && s.type_version(Type) > Type.version())
        return s.fail("ZVShadow: a record of a newer version than this program reads");
    StreamFloats(s, points_);
    s << faces_;
    StreamFloats(s, parameters_);
    s << renderOptions_ << light_ << first_ << second_;
    // Only a successful read goes on to the mesh check; writing and visiting leave the arrays
    // untouched.
    if (!s.is_reading() || !s.ok()) return;
    // A mesh that does not fit together would be drawn from beyond its points: the shadow loads
    // without it and keeps the rest.
    if (!MeshConsistent(points_, faces_, parameters_)) {
        points_.clear(), faces_.clear(), parameters_.clear();
    }
}

// The face list is a run of groups, each a corner count followed by that many point indices. With
// 9 floats (n = 3) and the list 3, 0, 1, 2, the count 3 fits the 3 entries left, each index is
// below 3, and i moves to 4, the end. An empty mesh passes.
bool ZVShadow::MeshConsistent(const std::vector<float>& points, const g_array<std::int32_t>& faces,
                              const std::vector<float>& parameters) {
    if (points.size() % 3 != 0) return false;
    const std::size_t n = points.size() / 3;
    if (!parameters.empty() && parameters.size() != points.size()) return false;
    for (std::size_t i = 0; i < faces.size();) {
        const std::int32_t count = faces[i];
        // The count is compared with the entries left after it. Since i is below the size, the
        // subtraction cannot wrap, and a count below 1 is refused before the cast to unsigned.
        if (count < 1 || static_cast<std::size_t>(count) > faces.size() - i - 1) return false;
        for (std::size_t k = i + 1; k <= i + static_cast<std::size_t>(count); ++k)
            if (faces[k] < 0 || static_cast<std::size_t>(faces[k]) >= n) return false;
        i += static_cast<std::size_t>(count) + 1;
    }
    const auto finite = [](float f) { return std::isfinite(f); };
    return std::all_of(points.begin(), points.end(), finite) &&
           std::all_of(parameters.begin(), parameters.end(), finite);
}

bool ZVShadow::SetData(int pointCount, const float* points, int faceCount, const std::int32_t* faces,
                       ZVLight* light, ZVSolid* first, ZVSolid* second) {
    // A null array is accepted only with a count of 0.
    if (pointCount < 0 || faceCount < 0 || (pointCount > 0 && !points) || (faceCount > 0 && !faces))
        return false;
    // pointCount counts floats, not vertices: one triangle passes 9. Both arrays are copied before
    // any member changes.
    std::vector<float> newPoints(points, points + pointCount);
    g_array<std::int32_t> newFaces(faces, faces + faceCount);
    // Parameters that no longer fit the new points are dropped with the old mesh.
    const bool keepParameters = parameters_.size() == newPoints.size();
    // The check runs on the copies ahead of the undo record, so a refused mesh leaves neither a
    // change nor a record behind.
    if (!MeshConsistent(newPoints, newFaces, keepParameters ? parameters_ : std::vector<float>{}))
        return false;
    backup_geometry();
    points_ = std::move(newPoints);
    faces_ = std::move(newFaces);
    if (!keepParameters) parameters_.clear();
    light_ = light;
    first_ = first;
    second_ = second;
    return true;
}

// ---- render settings

ZVRenderOptions* ZVShadow::MakeRenderOptions() {
    if (ZVRenderOptions* options = renderOptions_.get()) return options;
    // Without a store no options can be made and the result is null, so callers test it and leave
    // out the setting.
    ZVStore* store = molecule();
    ZVRenderOptions* made = store ? store->create<ZVRenderOptions>() : nullptr;
    if (made) renderOptions_.set(made);
    return made;
}

void ZVShadow::SetColor(int r, int g, int b) {
    // Recorded here because the link to the options may change below; the options record their own
    // values in their setters.
    backup_geometry();
    // Only r is tested for -1; g and b are then ignored.
    if (r != -1) {
        if (ZVRenderOptions* options = MakeRenderOptions()) options->SetColor(r, g, b);
        return;
    }
    ZVRenderOptions* options = renderOptions_.get();
    if (!options) return;
    if (options->HasTexture()) {
        // The texture stays, under the shadow's own palette colour.
        const ZVDocumentContext* doc = GetDocumentContext();
        // The colour value holds red in its lowest byte, then green, then blue: 0x0080FF gives
        // 255, 128, 0. Without a document white is used.
        const unsigned long value = doc ? doc->GetColorValue(GetNetColor()) : 0xFFFFFFul;
        options->SetColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                          static_cast<int>((value >> 16) & 0xFF));
    } else {
        renderOptions_.set(nullptr);
    }
}

void ZVShadow::SetTexture(ZVTexture* texture) {
    backup_geometry();
    if (texture) {
        if (ZVRenderOptions* options = MakeRenderOptions()) options->SetTexture(texture);
    } else if (ZVRenderOptions* options = renderOptions_.get()) {
        // Clearing never makes options just to hold an empty texture.
        options->SetTexture(nullptr);
    }
}

void ZVShadow::SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                           const int* specular, int transmission, int gloss, const std::string& name) {
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions())
        options->SetMaterial(texture, color, ambient, diffuse, specular, transmission, gloss, name);
}

void ZVShadow::GetTexture(ZVTexture*& texture) const {
    const ZVRenderOptions* options = renderOptions_.get();
    texture = options ? options->GetTexture() : nullptr;
}

// ---- display, doctor, extent, transforms

int ZVShadow::AddToHDB(bool ref) {
    (void)ZVEntity::AddToHDB(ref);
    Segment segment(this, ref);
    if (!segment.IsOpen()) return 0;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    ZVGOpenSegment face(db, "face");
    // Everything is switched off first, then faces alone come back on; the reverse order would
    // hide the shell.
    db.SetVisibility("geometry=off");
    db.SetVisibility("faces=on,lights=(faces=on)");
    // A dark green that stands until the options, written last, put their own colour over it.
    db.SetColorByValue("faces", 0.f, 0.5f, 0.f);
    const std::size_t n = points_.size() / 3;
    if (n > 0) {
        std::vector<ZVGPoint> points(n);
        for (std::size_t v = 0; v < n; ++v)
            points[v] = {points_[3 * v], points_[3 * v + 1], points_[3 * v + 2]};
        const ZVGKey shell = db.InsertShell(points, std::vector<int>(faces_.begin(), faces_.end()));
        // Parameters are set only when there is one triple for each point.
        if (shell != kZVGFailed && parameters_.size() == points_.size()) {
            db.SetRenderingOptions(
                "no color interpolation,no color index interpolation,texture interpolation");
            (void)db.SetVertexParameters(shell, parameters_);
        }
    }
    // Must run while the "face" segment is still open, since the options write into whichever
    // segment is open. It also runs for a shadow without points.
    if (const ZVRenderOptions* options = renderOptions_.get()) options->AddToHDB();
    return 0;
}

std::string ZVShadow::GetTypeString() const {
    return ZVWinApp::LoadString(kShadowText);
}

int ZVShadow::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    node->InsertItem("Total Points", item, static_cast<unsigned long>(points_.size()));
    node->InsertItem("Total Face Val.", item, static_cast<unsigned long>(faces_.size()));
    return 0;
}

int ZVShadow::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    // Testing i + 2 against the size avoids an unsigned subtraction that would wrap on an empty
    // array.
    for (std::size_t i = 0; i + 2 < points_.size(); i += 3) {
        ZVCoord p(points_[i], points_[i + 1], points_[i + 2]);
        // The order matters: local to world, then the caller's extra matrix, then the view, and
        // only the projected point extends the box.
        ToWorld(p);
        if (extra) extra->Multiply(p);
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    }
    return 0;
}

int ZVShadow::XForm(const ZVMatrix& m, ZVS::XFormType /*type*/, std::vector<ZVCoord>* /*points*/,
                    std::vector<ZVCoord>* /*points2*/) {
    // An empty mesh returns before the undo record, as nothing would change.
    if (points_.empty()) return 0;
    backup_geometry();
    // Local to world, the transform, and back: the points move, the placement stays.
    ZVMatrix net;
    // Fetched once, since the placement is the same for each point. With a placement that shifts x
    // by 10 and a transform that doubles about the world origin, local x = 1 becomes 11, then 22,
    // and is stored as 12.
    GetNetMatrix(net);
    for (std::size_t i = 0; i + 2 < points_.size(); i += 3) {
        ZVCoord p(points_[i], points_[i + 1], points_[i + 2]);
        net.Multiply(p);
        m.Multiply(p);
        net.Divide(p);
        points_[i] = static_cast<float>(p.x());
        points_[i + 1] = static_cast<float>(p.y());
        points_[i + 2] = static_cast<float>(p.z());
    }
    return 0;
}
