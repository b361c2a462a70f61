// ZVRenderOptions: colours, material, texture and shadow mesh of a solid, face or shadow.
#include "entities/solids/ZVRenderOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/solids/ZVSolid.h"
#include "platform/objstore/g_stream.h"

namespace {

// The most values one shadow array may hold (as a face's facet arrays).
constexpr std::uint32_t kMaxShadowValues = 1u << 26;

// Passes the floats through a temporary array of doubles, the form they have in the record; each
// float survives the trip there and back exactly. The cap goes along so that stream_array can hold
// the element count to it.
void StreamFloats(g_stream& s, std::vector<float>& values) {
    if (s.is_visiting()) return;  // no pointers among them: not even widened
    std::vector<double> wide;
    if (s.is_writing()) wide.assign(values.begin(), values.end());
    s.stream_array(wide, kMaxShadowValues);
    if (s.is_reading()) values.assign(wide.begin(), wide.end());
}

void StreamTriple(g_stream& s, std::uint8_t (&rgb)[3]) {
    s << rgb[0] << rgb[1] << rgb[2];
}

// Keeps the low eight bits of each value without clamping: 300 is stored as 44.
void LowBytes(std::uint8_t (&to)[3], const int* from) {
    for (int i = 0; i < 3; ++i) to[i] = static_cast<std::uint8_t>(from[i] & 0xFF);
}

void Ints(int* to, const std::uint8_t (&from)[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

bool SameTriple(const std::uint8_t (&a)[3], const std::uint8_t (&b)[3]) {
    return std::equal(a, a + 3, b);
}

}  // namespace

// One routine reads, writes and visits, so the field order is the record layout. A version 1
// record ends after the texture, version 2 adds the material values and the shadow mesh, and
// version 3 the material name. A new field belongs at the end, behind a version test of its own.
void ZVRenderOptions::stream(g_stream& s) {
    GAtom::stream(s);
    const std::uint16_t version = s.type_version(Type);
    if (s.is_reading() && version > Type.version())
        return s.fail("ZVRenderOptions: a record of a newer version");
    s << colorSet_;
    StreamTriple(s, color_);
    s << texture_;
    // Only reading depends on the version; writing puts out every field. Fields an older record
    // lacks keep the values the object already had.
    if (!s.is_reading() || version >= 2) {
        StreamTriple(s, ambient_);
        StreamTriple(s, diffuse_);
        StreamTriple(s, specular_);
        s << transmission_ << gloss_;
        StreamFloats(s, vertexColors_);
        StreamFloats(s, shadowPoints_);
        s << shadowFaces_;
        StreamFloats(s, shadowNormals_);
        StreamFloats(s, shadowParameters_);
        s << shadowFlags_ << lightNumber_;
    }
    if (!s.is_reading() || version >= 3) s << materialName_;
    // Only a completed read goes on to the mesh check; after a failure the arrays may be partly
    // filled.
    if (!s.is_reading() || !s.ok()) return;
    // A shadow mesh whose arrays do not fit together would be drawn from beyond its points: it is
    // dropped, the rest of the settings load.
    if (!ShadowsConsistent()) {
        shadowPoints_.clear(), shadowFaces_.clear(), shadowNormals_.clear(), shadowParameters_.clear();
        shadowFlags_.clear();
        lightNumber_ = 0;
    }
}

// Checks that the arrays agree on one vertex count n, taken from the points. Normals and
// parameters are empty or hold three values per vertex, and flags are empty or hold one per vertex
// and light. The face list is a run of counts, each followed by that many vertex indices.
bool ZVRenderOptions::ShadowsConsistent() const {
    if (shadowPoints_.size() % 3 != 0 || lightNumber_ < 0) return false;
    const std::size_t n = shadowPoints_.size() / 3;
    const auto fits = [&](std::size_t size, std::size_t per) { return size == 0 || size == n * per; };
    if (!fits(shadowNormals_.size(), 3) || !fits(shadowParameters_.size(), 3)) return false;
    // The cast relies on the negative light number having been refused above.
    if (!shadowFlags_.empty() && shadowFlags_.size() != n * static_cast<std::size_t>(lightNumber_))
        return false;
    // With 4 vertices and the list 3,0,1,2,3,0,2,3, the first count at 0 leaves 7 entries, enough
    // for 3; the next at 4 leaves exactly 3, and i then reaches 8, the end.
    for (std::size_t i = 0; i < shadowFaces_.size();) {
        const std::int32_t count = shadowFaces_[i];
        // The count is tested for less than 1 first, because a negative one would turn into a huge
        // unsigned number in the cast.
        if (count < 1 || static_cast<std::size_t>(count) > shadowFaces_.size() - i - 1) return false;
        for (std::size_t k = i + 1; k <= i + static_cast<std::size_t>(count); ++k)
            if (shadowFaces_[k] < 0 || static_cast<std::size_t>(shadowFaces_[k]) >= n) return false;
        i += static_cast<std::size_t>(count) + 1;
    }
    return std::all_of(shadowPoints_.begin(), shadowPoints_.end(), [](float f) { return std::isfinite(f); });
}

// A red of -1 clears the colour whatever green and blue are, and stores zeros. Otherwise the low
// byte of each value is kept.
void ZVRenderOptions::SetColor(int r, int g, int b) {
    const bool clear = r == -1;
    const std::uint8_t want[3] = {static_cast<std::uint8_t>(clear ? 0 : r & 0xFF),
                                  static_cast<std::uint8_t>(clear ? 0 : g & 0xFF),
                                  static_cast<std::uint8_t>(clear ? 0 : b & 0xFF)};
    // An unchanged colour returns before the backup, so it records nothing for undo.
    if (colorSet_ == !clear && SameTriple(color_, want)) return;
    backup();
    colorSet_ = !clear;
    std::copy(want, want + 3, color_);
}

// Gives the stored bytes whether or not a colour is set; after a clear they are 0,0,0, the same as
// a set black.
void ZVRenderOptions::GetColor(int& r, int& g, int& b) const {
    r = color_[0], g = color_[1], b = color_[2];
}

void ZVRenderOptions::SetTexture(ZVTexture* texture) {
    // Compares the pointers only; an equal texture in another object still counts as a change.
    if (texture_.get() == texture) return;
    backup();
    texture_.set(texture);
}

// Each colour pointer must lead to three ints, as none is tested for null. Unlike SetColor, this
// backs up even when nothing differs and takes -1 as an ordinary value, with low byte 255.
void ZVRenderOptions::SetMaterial(ZVTexture* texture, const int* color, const int* ambient,
                                  const int* diffuse, const int* specular, int transmission, int gloss,
                                  const std::string& name) {
    backup();
    texture_.set(texture);
    LowBytes(color_, color);
    colorSet_ = true;
    LowBytes(ambient_, ambient);
    LowBytes(diffuse_, diffuse);
    LowBytes(specular_, specular);
    transmission_ = transmission;
    gloss_ = gloss;
    materialName_ = name;
}

// The four colour arrays are the caller's and need room for three ints each.
void ZVRenderOptions::GetMaterial(ZVTexture*& texture, int* color, int* ambient, int* diffuse, int* specular,
                                  int& transmission, int& gloss, std::string& name) const {
    texture = texture_.get();
    Ints(color, color_);
    Ints(ambient, ambient_);
    Ints(diffuse, diffuse_);
    Ints(specular, specular_);
    transmission = transmission_;
    gloss = gloss_;
    name = materialName_;
}

// The percentage is stored as given; OnUpdate limits it when drawing.
void ZVRenderOptions::SetTransparency(int percent) {
    if (transmission_ == percent) return;
    backup();
    transmission_ = percent;
}

// Recorded for undo like every other setter: undo brings the material back.
void ZVRenderOptions::RemoveMaterial() {
    backup();
    colorSet_ = false;
    std::fill(ambient_, ambient_ + 3, 0);
    std::fill(diffuse_, diffuse_ + 3, 0);
    std::fill(specular_, specular_ + 3, 0);
    transmission_ = 0;
    gloss_ = 0;
    texture_.set(nullptr);
}

void ZVRenderOptions::ClearShadows() {
    // With all arrays already empty there is nothing to undo, so no backup is made.
    if (shadowPoints_.empty() && shadowFaces_.empty() && shadowNormals_.empty() &&
        shadowParameters_.empty() && shadowFlags_.empty())
        return;
    backup();
    shadowPoints_.clear();
    shadowFaces_.clear();
    shadowNormals_.clear();
    shadowParameters_.clear();
    shadowFlags_.clear();
}

// Starts the shadow mesh from the face's own facets. The arrays become this object's own, so later
// changes to the face do not reach them.
void ZVRenderOptions::InitShadows(const ZVSolidFace* face) {
    if (!face) return;
    backup();
    shadowPoints_ = face->GetFacetPoints();
    // Copied by range so that the indices convert to this array's element type.
    shadowFaces_.assign(face->GetFacetFaces().begin(), face->GetFacetFaces().end());
    shadowNormals_ = face->GetFacetNormals();
    shadowParameters_ = face->GetFacetParameters();
}

bool ZVRenderOptions::SameAs(const ZVRenderOptions& o) const {
    const ZVTexture* t = texture_.get();
    const ZVTexture* ot = o.texture_.get();
    // Two separate texture objects with equal content count as the same, as do two missing ones;
    // one present and one missing do not.
    const bool sameTexture = t == ot || (t && ot && t->SameAs(*ot));
    return colorSet_ == o.colorSet_ && SameTriple(color_, o.color_) && SameTriple(ambient_, o.ambient_) &&
           SameTriple(diffuse_, o.diffuse_) && SameTriple(specular_, o.specular_) &&
           transmission_ == o.transmission_ && gloss_ == o.gloss_ && materialName_ == o.materialName_ &&
           sameTexture && vertexColors_ == o.vertexColors_ && shadowPoints_ == o.shadowPoints_ &&
           shadowFaces_ == o.shadowFaces_ && shadowNormals_ == o.shadowNormals_ &&
           shadowParameters_ == o.shadowParameters_ && shadowFlags_ == o.shadowFlags_ &&
           lightNumber_ == o.lightNumber_;
}

// Turns the stored mesh into a shell in the graphics database and returns its key, or 0 when there
// are no points or the insertion fails.
long ZVRenderOptions::InsertShell() const {
    const std::size_t n = shadowPoints_.size() / 3;
    if (n == 0) return 0;
    std::vector<ZVGPoint> points(n), normals;
    for (std::size_t v = 0; v < n; ++v)
        points[v] = {shadowPoints_[3 * v], shadowPoints_[3 * v + 1], shadowPoints_[3 * v + 2]};
    // Without a full set of normals the shell is inserted with an empty normal array.
    if (shadowNormals_.size() == 3 * n) {
        normals.resize(n);
        const std::size_t lights = lightNumber_ > 0 ? static_cast<std::size_t>(lightNumber_) : 0;
        for (std::size_t v = 0; v < n; ++v) {
            bool shadowed = false;
            // Flags lie vertex by vertex, one per light: with 2 lights, vertex 3 reads entries 6
            // and 7. A single 0 among them marks the vertex as shadowed. With no flags the loop
            // does not run, and the vertex keeps its normal.
            for (std::size_t k = 0; k < lights && v * lights + k < shadowFlags_.size(); ++k)
                shadowed = shadowed || shadowFlags_[v * lights + k] == 0;
            // A shadowed vertex keeps the value-initialized normal from the resize instead of its
            // stored one.
            if (!shadowed)
                normals[v] = {shadowNormals_[3 * v], shadowNormals_[3 * v + 1], shadowNormals_[3 * v + 2]};
        }
    }
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    const ZVGKey key =
        db.InsertShell(points, std::vector<int>(shadowFaces_.begin(), shadowFaces_.end()), normals);
    if (key == kZVGFailed) return 0;
    // Has to follow the insertion, since the parameters are attached by the shell's key.
    if (shadowParameters_.size() == 3 * n) {
        db.SetRenderingOptions("no color interpolation,no color index interpolation,texture interpolation");
        (void)db.SetVertexParameters(key, shadowParameters_);
    }
    return static_cast<long>(key);
}

namespace {

std::string ColourText(const char* what, const std::uint8_t (&rgb)[3]) {
    char text[96];
    // Scales bytes to the range 0 to 1: 128 is written as 0.501961.
    std::snprintf(text, sizeof text, "%s=(r=%f g=%f b=%f)", what, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
    return text;
}

// Black counts as not set, so OnUpdate sends no ambient, diffuse or specular colour of 0,0,0.
bool AnySet(const std::uint8_t (&rgb)[3]) { return rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0; }

}  // namespace

// Sends the settings that are present to the graphics database; unset ones are passed over, not
// reset.
void ZVRenderOptions::OnUpdate() const {
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    if (colorSet_) db.SetColorByValue("faces", color_[0] / 255.0f, color_[1] / 255.0f, color_[2] / 255.0f);
    if (AnySet(ambient_)) db.SetColor(ColourText("ambient", ambient_));
    if (AnySet(diffuse_)) db.SetColor(ColourText("diffuse", diffuse_));
    if (AnySet(specular_)) db.SetColor(ColourText("specular", specular_));
    if (gloss_ > 0) db.SetColor("faces=(gloss=" + std::to_string(gloss_) + ")");
    // Done on every update, so that a callback from an earlier transparent state goes away once
    // the transmission is back to 0.
    db.UnsetCallback("draw segment");
    if (transmission_ > 0) {
        // A percentage past 100 lets all the light through; the graphics layer takes 0 to 1.
        const double t = std::min(transmission_, 100) * 0.01;
        char text[128];
        std::snprintf(text, sizeof text, "faces=(transmission=(r=%f g=%f b=%f))", t, t, t);
        db.SetColor(text);
        // Set after the unset above; the other order would remove it again.
        db.SetCallback("draw segment = SolTrans");
    }
    if (const ZVTexture* texture = texture_.get()) texture->SetColor();
}
