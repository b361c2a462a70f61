// Scene files: the segment tree written as bytes of our own format and read back.
//
// Layout (little-endian): the magic "ZVGSCENE", a 32-bit version, the aliases (count, then name
// and expansion), then the segments depth first from "/": a named flag and the name, the
// attributes, the geometry, the styles and includes as the positions of their targets in the
// file's segment order, and the subsegments. Strings are a 32-bit length and the bytes.
//
// Reading parses the whole file first and then builds it twice: into a scratch database, whose
// refusals (a bad point count, a cycle of includes) refuse the file, and only then into this one.
#include "platform/graphics/ZVGraphicsDB.h"

#include "platform/graphics/detail/ZVGSegment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The array has no terminating zero, so sizeof kMagic is exactly the eight bytes that are written,
// compared and skipped. Adding a string-style terminator would change the format.
constexpr char kMagic[8] = {'Z', 'V', 'G', 'S', 'C', 'E', 'N', 'E'};
// Version 2 added a colour's texture name, the faces' material and a shell's vertex parameters;
// version 1 files read without them. Version 3 added a shell's vertex colours.
constexpr uint32_t kVersion = 3;
// Bounds the recursion of ReadSegment and of the passes in Build that walk the parsed tree
// afterwards. The root is depth 0, so a segment at depth 512 still loads and one at 513 refuses
// the file.
constexpr int kMaxDepth = 512;
// Holds only while SpotLight is the last enumerator and the values run from 0 without gaps. The
// value itself goes into the file as a byte, so reordering the kinds would change the meaning of
// files already saved; a new kind belongs at the end, and this line must then name it.
constexpr int kKindCount = static_cast<int>(zvg::GeomKind::SpotLight) + 1;

class Writer {
public:
    void Bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U32(uint32_t v)
    {
        // Shifting instead of copying memory makes the byte order independent of the machine:
        // 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        // The bit pattern is copied, not converted, so the reader gets back exactly the same
        // number. memcpy is the well-defined way to do this; a pointer cast would break the
        // aliasing rules.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void F64(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        U64(u);
    }
    void Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        out += s;
    }
    void Point(const ZVGPoint& p)
    {
        F32(p.x);
        F32(p.y);
        F32(p.z);
    }
    void Points(const std::vector<ZVGPoint>& pts)
    {
        U32(static_cast<uint32_t>(pts.size()));
        for (const ZVGPoint& p : pts) Point(p);
    }
    // std::map iterates in key order, so equal maps give equal bytes whatever order their entries
    // were added in.
    void Map(const std::map<std::string, std::string>& m)
    {
        U32(static_cast<uint32_t>(m.size()));
        for (const auto& [k, v] : m) {
            Str(k);
            Str(v);
        }
    }
    std::string out;
};

// Every read checks the bytes left; the first failure sticks and names where it happened.
class Reader {
public:
    // The reader keeps a view, not a copy: the bytes must outlive it.
    explicit Reader(std::string_view in) : in_(in) {}
    uint32_t version = kVersion;  // the file's
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    bool Fail(const std::string& why)
    {
        // Later failures usually follow from the first, so the first message is kept. Returning
        // false lets a caller fail and return in one statement.
        if (error_.empty()) error_ = why + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }
    bool Take(void* p, size_t n)
    {
        if (!Ok()) return false;
        // pos_ is never larger than the size, so the subtraction cannot wrap, while pos_ + n
        // could. On failure neither pos_ nor the target memory changes, which is why the callers
        // initialise their buffers.
        if (in_.size() - pos_ < n) return Fail("the file ends early");
        std::memcpy(p, in_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint32_t U32()
    {
        // The zeros are what a failed read returns, so parsing code can run on after an error and
        // test Ok() later. The casts in the return keep a high top byte from being shifted into
        // the sign bit of an int.
        uint8_t b[4] = {};
        Take(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    uint64_t U64()
    {
        // The low half is read in its own statement because the operands of | have no fixed order
        // of evaluation; in a single expression the halves could be swapped.
        const uint64_t lo = U32();
        return lo | uint64_t(U32()) << 32;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t u = U32();
        float v;
        std::memcpy(&v, &u, 4);
        // NaN and infinities are refused here for each float in the file, so the checks and
        // inserts that come later can compare numbers without thinking of them.
        if (!std::isfinite(v)) Fail("a number is not finite");
        return v;
    }
    double F64()
    {
        const uint64_t u = U64();
        double v;
        std::memcpy(&v, &u, 8);
        if (!std::isfinite(v)) Fail("a number is not finite");
        return v;
    }
    // A count of items each at least `itemBytes` long: refused when the bytes left cannot hold them.
    uint32_t Count(size_t itemBytes)
    {
        const uint32_t n = U32();
        // Dividing avoids the overflow that n * itemBytes could have. With 100 bytes left and
        // items of 12, a count of 8 passes and 9 is refused. Failure gives 0, so a caller can size
        // a vector from the result at once, before testing Ok(), and a corrupt count cannot cause
        // a huge allocation.
        if (Ok() && n > (in_.size() - pos_) / itemBytes) {
            Fail("a count is larger than the file");
            return 0;
        }
        return Ok() ? n : 0;
    }
    std::string Str()
    {
        const uint32_t n = Count(1);
        std::string s(n, '\0');
        if (n) Take(s.data(), n);
        return Ok() ? s : std::string();
    }
    ZVGPoint Point()
    {
        // The declarators are evaluated from left to right, which keeps the reads in file order.
        const float x = F32(), y = F32(), z = F32();
        return {x, y, z};
    }
    std::vector<ZVGPoint> Points()
    {
        std::vector<ZVGPoint> pts(Count(12));
        for (ZVGPoint& p : pts) p = Point();
        return pts;
    }
    std::map<std::string, std::string> Map()
    {
        std::map<std::string, std::string> m;
        // The smallest entry is two empty strings, each a 4-byte length, hence 8. The key is read
        // into a variable before its value, and if a key occurs twice the later value wins.
        const uint32_t n = Count(8);
        for (uint32_t i = 0; i < n && Ok(); ++i) {
            std::string k = Str();
            m[k] = Str();
        }
        return m;
    }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    std::string_view in_;
    size_t pos_ = 0;
    std::string error_;
};

void WriteOptionalString(Writer& w, const std::optional<std::string>& s)
{
    // The presence byte keeps an unset value apart from one set to the empty string.
    w.U8(s ? 1 : 0);
    if (s) w.Str(*s);
}

void WriteOptionalFloat(Writer& w, const std::optional<float>& f)
{
    w.U8(f ? 1 : 0);
    if (f) w.F32(*f);
}

void WriteFlags(Writer& w, const ZVGFlags& f)
{
    w.U32(f.mask);
    w.U32(f.value);
}

// 0 is unset, 1 is off and 2 is on; ReadTriState refuses other values.
void WriteTriState(Writer& w, const std::optional<bool>& b) { w.U8(!b ? 0 : *b ? 2 : 1); }

// The fields carry no tags or lengths, so ReadAttributes must read exactly this sequence. A field
// added, removed or moved here needs a new kVersion and a version test in the reader, or older
// files will be read out of step from that point on.
void WriteAttributes(Writer& w, const ZVGAttributes& a)
{
    // No count is written: the reader loops over its own array, so the number of colour slots is
    // part of the format. An unset slot takes one zero byte.
    for (const auto& c : a.color) {
        w.U8(c ? 1 : 0);
        if (!c) continue;
        w.U8(c->byIndex ? 1 : 0);
        w.F32(c->index);
        w.F32(c->rgb.r);
        w.F32(c->rgb.g);
        w.F32(c->rgb.b);
        w.Str(c->texture);
    }
    const auto optionalRgb = [&w](const std::optional<ZVGRgb>& c) {
        w.U8(c ? 1 : 0);
        if (!c) return;
        w.F32(c->r);
        w.F32(c->g);
        w.F32(c->b);
    };
    optionalRgb(a.material.ambient);
    optionalRgb(a.material.diffuse);
    optionalRgb(a.material.specular);
    optionalRgb(a.material.transmission);
    WriteOptionalFloat(w, a.material.gloss);
    w.U8(a.colorMap ? 1 : 0);
    if (a.colorMap) {
        w.U32(static_cast<uint32_t>(a.colorMap->size()));
        for (const ZVGRgb& c : *a.colorMap) {
            w.F32(c.r);
            w.F32(c.g);
            w.F32(c.b);
        }
    }
    WriteOptionalString(w, a.linePattern);
    WriteOptionalString(w, a.edgePattern);
    WriteOptionalFloat(w, a.lineWeight);
    WriteOptionalFloat(w, a.edgeWeight);
    WriteOptionalString(w, a.markerSymbol);
    WriteOptionalFloat(w, a.markerSize);
    WriteFlags(w, a.visibility);
    WriteFlags(w, a.selectability);
    WriteFlags(w, a.locks);
    WriteTriState(w, a.leftHanded);
    w.Map(a.heuristics);
    w.Map(a.renderingOptions);
    w.Map(a.textFont);
    w.U32(static_cast<uint32_t>(a.userIndices.size()));
    // The integer and the real are both written whatever isFloat says, so the entries have one
    // fixed size and neither value is lost.
    for (const auto& [k, v] : a.userIndices) {
        w.I32(k);
        w.U8(v.isFloat ? 1 : 0);
        w.U64(static_cast<uint64_t>(v.integer));
        w.F64(v.real);
    }
    w.Map(a.userOptions);
    w.Map(a.callbacks);
    w.U8(a.modelling ? 1 : 0);
    if (a.modelling)
        for (double v : a.modelling->RowMajor()) w.F64(v);
    w.U8(a.camera ? 1 : 0);
    if (a.camera) {
        w.Point(a.camera->position);
        w.Point(a.camera->target);
        w.Point(a.camera->up);
        w.F32(a.camera->fieldWidth);
        w.F32(a.camera->fieldHeight);
        w.U8(a.camera->perspective ? 1 : 0);
    }
    w.Map(a.driverOptions);
    w.U8(a.window ? 1 : 0);
    if (a.window)
        for (float v : *a.window) w.F32(v);
    WriteTriState(w, a.windowFrame);
    WriteOptionalString(w, a.windowPattern);
}

std::optional<std::string> ReadOptionalString(Reader& r)
{
    // Any nonzero byte counts as present. After an earlier failure U8 gives 0, so the result is
    // simply unset.
    if (r.U8() == 0) return std::nullopt;
    return r.Str();
}

std::optional<float> ReadOptionalFloat(Reader& r)
{
    if (r.U8() == 0) return std::nullopt;
    return r.F32();
}

ZVGFlags ReadFlags(Reader& r)
{
    ZVGFlags f;
    f.mask = r.U32();
    f.value = r.U32();
    return f;
}

std::optional<bool> ReadTriState(Reader& r)
{
    const uint8_t v = r.U8();
    if (v > 2) r.Fail("a switch is neither on, off nor unset");
    if (v == 0) return std::nullopt;
    return v == 2;
}

// Nothing here stops at an error: once the reader has failed, further reads yield zeros and counts
// of 0, so the function runs through quickly. The contents of `a` mean something only if r.Ok()
// holds afterwards, which ReadSegment's result tells its caller.
void ReadAttributes(Reader& r, ZVGAttributes& a)
{
    for (auto& c : a.color) {
        if (r.U8() == 0) continue;
        ZVGColorValue v;
        v.byIndex = r.U8() != 0;
        v.index = r.F32();
        v.rgb.r = r.F32();
        v.rgb.g = r.F32();
        v.rgb.b = r.F32();
        // In a version 1 file the next byte already belongs to the next slot, so reading a string
        // here would lose the place. The texture then keeps its default.
        if (r.version >= 2) v.texture = r.Str();
        c = v;
    }
    if (r.version >= 2) {
        const auto optionalRgb = [&r]() -> std::optional<ZVGRgb> {
            if (r.U8() == 0) return std::nullopt;
            ZVGRgb c;
            c.r = r.F32();
            c.g = r.F32();
            c.b = r.F32();
            if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b))
                r.Fail("a material colour is no number");
            return c;
        };
        a.material.ambient = optionalRgb();
        a.material.diffuse = optionalRgb();
        a.material.specular = optionalRgb();
        a.material.transmission = optionalRgb();
        a.material.gloss = ReadOptionalFloat(r);
        if (a.material.gloss && !std::isfinite(*a.material.gloss)) r.Fail("a gloss is no number");
    }
    if (r.U8() != 0) {
        std::vector<ZVGRgb> map(r.Count(12));
        for (ZVGRgb& c : map) {
            c.r = r.F32();
            c.g = r.F32();
            c.b = r.F32();
        }
        a.colorMap = std::move(map);
    }
    a.linePattern = ReadOptionalString(r);
    a.edgePattern = ReadOptionalString(r);
    a.lineWeight = ReadOptionalFloat(r);
    a.edgeWeight = ReadOptionalFloat(r);
    a.markerSymbol = ReadOptionalString(r);
    a.markerSize = ReadOptionalFloat(r);
    a.visibility = ReadFlags(r);
    a.selectability = ReadFlags(r);
    a.locks = ReadFlags(r);
    a.leftHanded = ReadTriState(r);
    a.heuristics = r.Map();
    a.renderingOptions = r.Map();
    a.textFont = r.Map();
    const uint32_t indices = r.Count(17);
    for (uint32_t i = 0; i < indices && r.Ok(); ++i) {
        const int32_t k = r.I32();
        ZVGUserValue v;
        v.isFloat = r.U8() != 0;
        v.integer = static_cast<long long>(r.U64());
        v.real = r.F64();
        a.userIndices[k] = v;
    }
    a.userOptions = r.Map();
    a.callbacks = r.Map();
    if (r.U8() != 0) {
        std::array<double, 16> m{};
        for (double& v : m) v = r.F64();
        a.modelling = ZVGMatrix::FromRowMajor(m);
    }
    if (r.U8() != 0) {
        ZVGCamera c;
        c.position = r.Point();
        c.target = r.Point();
        c.up = r.Point();
        c.fieldWidth = r.F32();
        c.fieldHeight = r.F32();
        c.perspective = r.U8() != 0;
        a.camera = c;
    }
    a.driverOptions = r.Map();
    if (r.U8() != 0) {
        // The numbers form two low-high pairs, each of which must rise and stay within -1 to 1.
        // {-1, 0, -1, 1} is accepted; {0, 0, -1, 1} is refused because its first pair has no
        // extent.
        std::array<float, 4> w{};
        for (float& v : w) v = r.F32();
        // What SetWindow accepts: a subwindow inside the owner's window.
        if (!(w[0] >= -1 && w[0] < w[1] && w[1] <= 1 && w[2] >= -1 && w[2] < w[3] && w[3] <= 1))
            r.Fail("a window lies outside its owner's");
        a.window = w;
    }
    a.windowFrame = ReadTriState(r);
    a.windowPattern = ReadOptionalString(r);
}

// The fields are written for each kind, used or not, so the layout does not depend on the kind and
// ReadGeometry needs no switch. The order must match there, as with the attributes.
void WriteGeometry(Writer& w, const ZVGGeometry& g)
{
    w.U8(static_cast<uint8_t>(g.kind));
    w.Points(g.points);
    w.U32(static_cast<uint32_t>(g.faces.size()));
    for (int f : g.faces) w.I32(f);
    w.Points(g.normals);
    w.U32(static_cast<uint32_t>(g.params.size()));
    for (float v : g.params) w.F32(v);
    w.U32(static_cast<uint32_t>(g.colors.size()));
    for (float v : g.colors) w.F32(v);
    w.F32(g.start);
    w.F32(g.end);
    w.I32(g.count1);
    w.I32(g.count2);
    w.F32(g.outerCone);
    w.F32(g.innerCone);
    w.Str(g.text);
    w.Str(g.alignment);
    w.I32(g.width);
    w.I32(g.height);
    w.U32(static_cast<uint32_t>(g.pixels.size()));
    w.Bytes(g.pixels.data(), g.pixels.size());
    w.Str(g.format);
}

std::unique_ptr<ZVGGeometry> ReadGeometry(Reader& r)
{
    auto g = std::make_unique<ZVGGeometry>();
    const uint8_t kind = r.U8();
    if (kind >= kKindCount) r.Fail("unknown geometry kind " + std::to_string(kind));
    // After an unknown kind the reader has failed and the piece will not be built; 0 merely keeps
    // the cast within the enumeration until the caller notices.
    g->kind = static_cast<zvg::GeomKind>(kind < kKindCount ? kind : 0);
    g->points = r.Points();
    g->faces.resize(r.Count(4));
    for (int& f : g->faces) f = r.I32();
    g->normals = r.Points();
    // Files too old for these arrays leave them empty, which Insert takes as nothing to set on the
    // shell.
    if (r.version >= 2) {
        g->params.resize(r.Count(4));
        for (float& v : g->params) v = r.F32();
    }
    if (r.version >= 3) {
        g->colors.resize(r.Count(4));
        for (float& v : g->colors) v = r.F32();
    }
    g->start = r.F32();
    g->end = r.F32();
    g->count1 = r.I32();
    g->count2 = r.I32();
    g->outerCone = r.F32();
    g->innerCone = r.F32();
    g->text = r.Str();
    g->alignment = r.Str();
    g->width = r.I32();
    g->height = r.I32();
    g->pixels.resize(r.Count(1));
    if (!g->pixels.empty()) r.Take(g->pixels.data(), g->pixels.size());
    g->format = r.Str();
    return g;
}

// A segment as the file holds it.
struct SceneSegment {
    bool named = false;
    std::string name;
    ZVGAttributes attrs;
    std::vector<std::unique_ptr<ZVGGeometry>> geometry;
    std::vector<uint32_t> styles, includes;  // positions in the file's segment order
    // The struct holds a vector of itself while still incomplete, which std::vector allows since
    // C++17.
    std::vector<SceneSegment> children;
};

// The targets cannot be checked yet, since a reference may point forward and the number of
// segments is known only after the whole file is parsed. Build checks them.
std::vector<uint32_t> ReadTargets(Reader& r)
{
    std::vector<uint32_t> t(r.Count(4));
    for (uint32_t& v : t) v = r.U32();
    return t;
}

// Reads one segment and, by recursion, its subtree in the order SaveScene writes them. `count` is
// shared by the whole recursion and ends as the number of segments. False means that the reader
// holds an error.
bool ReadSegment(Reader& r, SceneSegment& s, int depth, uint32_t& count)
{
    if (depth > kMaxDepth) return r.Fail("the segments nest too deep");
    ++count;
    s.named = r.U8() != 0;
    s.name = r.Str();
    if (s.named) {
        // Names as OpenSegment makes them: no path characters, no alias, not "." or "..".
        if (s.name.empty() || s.name.find('/') != std::string::npos || s.name.front() == '?' || s.name == "." ||
            s.name == "..")
            return r.Fail("a segment name that is no name: \"" + s.name + "\"");
    }
    ReadAttributes(r, s.attrs);
    // One byte per piece is a loose lower bound that only stops absurd counts. A count that is
    // still too high fails in the first piece that runs out of bytes, and the Ok() test then ends
    // the loop.
    const uint32_t geometry = r.Count(1);
    for (uint32_t i = 0; i < geometry && r.Ok(); ++i) s.geometry.push_back(ReadGeometry(r));
    s.styles = ReadTargets(r);
    s.includes = ReadTargets(r);
    const uint32_t children = r.Count(1);
    s.children.resize(children);
    for (SceneSegment& c : s.children)
        if (!ReadSegment(r, c, depth + 1, count)) return false;
    return r.Ok();
}

}  // namespace

// Builds a parsed scene into a database through its own checked inserts; the attributes and the
// names go in directly (they were checked when read).
class ZVGSceneLoader {
public:
    // Works in three steps that must keep their order: the aliases, the segments with their
    // contents, then the references between them. The file's root is laid onto the database's own
    // root, whose attributes are replaced. A failure returns at once and does not undo what was
    // already built, which is why LoadScene tries a scratch database first.
    static bool Build(ZVGraphicsDB& db, const std::vector<std::pair<std::string, std::string>>& aliases,
                      const SceneSegment& root, uint32_t count, std::string& error)
    {
        for (const auto& [alias, expansion] : aliases) {
            if (alias.empty() || alias.front() != '?') {
                error = "an alias that does not begin with '?': " + alias;
                return false;
            }
            db.DefineAlias(alias, expansion);
        }
        // Maps a position in the file to the segment made for it. Segments are entered when
        // visited, not when created: for a root with children A and B, where A holds A1, A and B
        // are created first, yet the order is root, A, A1, B, as SaveScene numbers them.
        std::vector<ZVGSegment*> order;
        order.reserve(count);
        std::function<bool(const SceneSegment&, ZVGSegment*)> segments = [&](const SceneSegment& s, ZVGSegment* seg) {
            order.push_back(seg);
            // A copy, because the callbacks are filtered below and the same parsed scene is built
            // twice.
            ZVGAttributes attrs = s.attrs;
            // A callback runs code of this program by its name: only names it defines are kept.
            for (auto it = attrs.callbacks.begin(); it != attrs.callbacks.end();)
                it = db.HasCallbackName(it->second) ? std::next(it) : attrs.callbacks.erase(it);
            seg->attrs = std::move(attrs);
            // Makes seg the open segment, so that the inserts and OpenSegment below work inside
            // it. The push must be matched by the pop further down; for that reason errors up to
            // there clear `ok` and break out instead of returning.
            db.openStack_.push_back(seg);
            bool ok = true;
            for (const auto& g : s.geometry)
                if (!Insert(db, *g)) {
                    error = std::string("a piece of geometry the database refuses (") + zvg::GeomKindName(g->kind) + ")";
                    ok = false;
                    break;
                }
            std::vector<ZVGSegment*> made;
            for (const SceneSegment& c : s.children) {
                if (!ok) break;
                // Opened without a name, which is set directly afterwards. The code counts on a
                // fresh segment from each call, since made[i] is later paired with s.children[i].
                // Closing it again leaves seg open for the next sibling.
                const ZVGKey key = db.OpenSegment("");
                ZVGSegment* child = db.SegmentOf(key, "LoadScene");
                db.CloseSegment();
                if (!child) {
                    ok = false;
                    break;
                }
                if (c.named) child->name = c.name;
                made.push_back(child);
            }
            // The attributes and the children's names were assigned directly, past the database's
            // own setters, so the invalidation is asked for by hand.
            db.Invalidate(seg, true);
            db.openStack_.pop_back();
            if (!ok) return false;
            // The descent starts only after the pop, so the open stack does not grow with the
            // depth of the scene.
            for (size_t i = 0; i < made.size(); ++i)
                if (!segments(s.children[i], made[i])) return false;
            return true;
        };
        if (!segments(root, db.root_.get())) return false;
        // References once every segment exists: a target may come later in the file.
        size_t at = 0;
        std::function<bool(const SceneSegment&)> references = [&](const SceneSegment& s) {
            // This walk must visit the segments in the same sequence as the one that filled
            // `order`; `at` then steps through both together. Skipping a segment here would attach
            // the references that follow to the wrong owners.
            ZVGSegment* seg = order[at++];
            for (int pass = 0; pass < 2; ++pass) {
                for (uint32_t target : pass == 0 ? s.styles : s.includes) {
                    // `order` is complete by now, so its size is the true limit: with 4 segments,
                    // targets 0 to 3 are valid.
                    if (target >= order.size()) {
                        error = "a reference to segment " + std::to_string(target) + " of " + std::to_string(order.size());
                        return false;
                    }
                    // AddReference is given no owner and works on the open segment, so the owner
                    // is pushed for the call and popped before the result is looked at, on success
                    // and failure alike.
                    db.openStack_.push_back(seg);
                    const ZVGKey key = db.AddReference(order[target], pass == 0, "LoadScene");
                    db.openStack_.pop_back();
                    if (key == kZVGFailed) {
                        error = "an include that makes a cycle";
                        return false;
                    }
                }
            }
            for (const SceneSegment& c : s.children)
                if (!references(c)) return false;
            return true;
        };
        return references(root);
    }

private:
    // Adds one piece to the open segment. The key starts as failed, so a wrong point count or a
    // kind without a case refuses the file without a branch of its own.
    static bool Insert(ZVGraphicsDB& db, const ZVGGeometry& g)
    {
        using zvg::GeomKind;
        const std::vector<ZVGPoint>& p = g.points;
        // Guards the indexing in the cases below: a line with three points, or with none, never
        // reaches p[0]. The cases that pass the whole vector leave the count to the insert they
        // call.
        const auto need = [&p](size_t n) { return p.size() == n; };
        ZVGKey key = kZVGFailed;
        switch (g.kind) {
            case GeomKind::Line:
                if (need(2)) key = db.InsertLine(p[0], p[1]);
                break;
            case GeomKind::Polyline:
                key = g.faces.empty() ? db.InsertPolyline(p) : db.InsertBrokenPolyline(p, g.faces);
                break;
            case GeomKind::Marker:
                if (need(1)) key = db.InsertMarker(p[0]);
                break;
            case GeomKind::Circle:
                if (need(3)) key = db.InsertCircle(p[0], p[1], p[2]);
                break;
            case GeomKind::CircularArc:
                if (need(3)) key = db.InsertCircularArc(p[0], p[1], p[2]);
                break;
            case GeomKind::Ellipse:
                if (need(3)) key = db.InsertEllipse(p[0], p[1], p[2]);
                break;
            case GeomKind::EllipticalArc:
                if (need(3)) key = db.InsertEllipticalArc(p[0], p[1], p[2], g.start, g.end);
                break;
            case GeomKind::Polygon:
                key = db.InsertPolygon(p);
                break;
            case GeomKind::Shell:
                // The shell has to exist before its parameters and colours can be set, since both
                // go by its key. If one of them is refused, the key is turned into a failure
                // although the shell is already in; in the dry run that happens in the scratch
                // database.
                key = db.InsertShell(p, g.faces, g.normals);
                // Parameters the database would not take refuse the file.
                if (key != kZVGFailed && !g.params.empty() && !db.SetVertexParameters(key, g.params))
                    key = kZVGFailed;
                if (key != kZVGFailed && !g.colors.empty() && !db.SetVertexColors(key, g.colors)) key = kZVGFailed;
                break;
            case GeomKind::Grid:
                if (need(3)) key = db.InsertGrid(p[0], p[1], p[2], g.count1, g.count2);
                break;
            case GeomKind::Text:
                if (need(1)) key = db.InsertText(p[0], g.text, g.alignment);
                break;
            case GeomKind::Image:
                if (need(1)) key = db.InsertImage(p[0], g.width, g.height, g.pixels, g.format);
                break;
            case GeomKind::DistantLight:
                if (need(1)) key = db.InsertDistantLight(p[0]);
                break;
            case GeomKind::LocalLight:
                if (need(1)) key = db.InsertLocalLight(p[0]);
                break;
            case GeomKind::SpotLight:
                if (need(2)) key = db.InsertSpotLight(p[0], p[1], g.outerCone, g.innerCone);
                break;
        }
        return key != kZVGFailed;
    }
};

std::string ZVGraphicsDB::SaveScene() const
{
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(aliases_.size()));
    for (const auto& [alias, expansion] : aliases_) {
        w.Str(alias);
        w.Str(expansion);
    }
    // Positions in depth-first order, as the reader numbers the segments it makes.
    std::unordered_map<const ZVGSegment*, uint32_t> position;
    std::function<void(const ZVGSegment*)> number = [&](const ZVGSegment* s) {
        // The argument is evaluated before the insertion, so the root gets 0, the next segment 1,
        // and so on. Numbering is a pass of its own because a reference may point to a segment
        // written later.
        position.emplace(s, static_cast<uint32_t>(position.size()));
        for (const auto& c : s->children) number(c.get());
    };
    number(root_.get());
    std::function<void(const ZVGSegment*)> write = [&](const ZVGSegment* s) {
        // The root has no owner and is written as unnamed, whatever its name field holds.
        w.U8(s->owner && !s->name.empty() ? 1 : 0);
        w.Str(s->owner ? s->name : std::string());
        WriteAttributes(w, s->attrs);
        w.U32(static_cast<uint32_t>(s->geometry.size()));
        for (const auto& g : s->geometry) WriteGeometry(w, *g);
        for (const auto* list : {&s->styles, &s->includes}) {
            w.U32(static_cast<uint32_t>(list->size()));
            // Relies on each target being in the tree under root_; at() throws for one that is
            // not.
            for (const auto& r : *list) w.U32(position.at(r->target));
        }
        w.U32(static_cast<uint32_t>(s->children.size()));
        for (const auto& c : s->children) write(c.get());
    };
    write(root_.get());
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // file would be copied.
    return std::move(w.out);
}

// Saves one subtree as a scene of its own, with that segment as the file's root. Segments outside
// it that its styles and includes need are added as further children of the root. A key that is
// not a segment's gives an empty string.
std::string ZVGraphicsDB::SaveScene(ZVGKey rootKey) const
{
    const Item* item = Lookup(rootKey);
    if (!item || item->kind != ZVGKeyKind::Segment) return {};
    const ZVGSegment* root = item->segment;
    // Follows the owner links upward; a segment counts as within itself.
    const auto within = [](const ZVGSegment* s, const ZVGSegment* top) {
        for (; s; s = s->owner)
            if (s == top) return true;
        return false;
    };
    // The segments written with their subtrees: the root, then those its references reach.
    std::vector<const ZVGSegment*> tops{root};
    const auto written = [&](const ZVGSegment* s) {
        for (const ZVGSegment* t : tops)
            if (within(s, t)) return true;
        return false;
    };
    // Repeats until a round adds nothing, because an added segment may have references of its own.
    // It ends because each addition enlarges the finite set of segments covered.
    for (bool grew = true; grew;) {
        grew = false;
        std::vector<const ZVGSegment*> reached;
        // Gathers the targets not yet covered, leaving `tops` alone until the walk is over. A
        // target that contains the root is skipped, as writing it would write the root inside
        // itself: when /a/b is saved, a style pointing to /a is dropped.
        std::function<void(const ZVGSegment*)> collect = [&](const ZVGSegment* s) {
            for (const auto* list : {&s->styles, &s->includes})
                for (const auto& r : *list)
                    if (!written(r->target) && !within(root, r->target)) reached.push_back(r->target);
            for (const auto& c : s->children) collect(c.get());
        };
        for (size_t i = 0; i < tops.size(); ++i) collect(tops[i]);
        for (const ZVGSegment* t : reached) {
            // Tested again because an earlier target of this round may be the same segment or
            // contain it. If /lib/a and then /lib are reached, /lib replaces /lib/a; in the
            // reverse order /lib/a is skipped here.
            if (written(t)) continue;
            // A segment above earlier extra ones takes their place: they are written inside it.
            std::erase_if(tops, [&](const ZVGSegment* o) { return o != root && within(o, t); });
            tops.push_back(t);
            grew = true;
        }
    }
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(aliases_.size()));
    for (const auto& [alias, expansion] : aliases_) {
        w.Str(alias);
        w.Str(expansion);
    }
    std::unordered_map<const ZVGSegment*, uint32_t> position;
    std::function<void(const ZVGSegment*)> number = [&](const ZVGSegment* s) {
        position.emplace(s, static_cast<uint32_t>(position.size()));
        for (const auto& c : s->children) number(c.get());
    };
    number(root);
    // The extras are numbered after the root's whole subtree because they are written as its last
    // children. If that subtree has 3 segments, numbers 0 to 2, the first extra gets 3. Changing
    // either order alone would make references point to the wrong segments.
    for (size_t i = 1; i < tops.size(); ++i) number(tops[i]);
    std::function<void(const ZVGSegment*)> write = [&](const ZVGSegment* s) {
        // The extras lose their names as they become direct children of the root; segments below
        // them keep theirs. `tops` holds at least the root, so begin() + 1 is valid.
        const bool named = s != root && std::find(tops.begin() + 1, tops.end(), s) == tops.end() && !s->name.empty();
        w.U8(named ? 1 : 0);
        w.Str(named ? s->name : std::string());
        WriteAttributes(w, s->attrs);
        w.U32(static_cast<uint32_t>(s->geometry.size()));
        for (const auto& g : s->geometry) WriteGeometry(w, *g);
        for (const auto* list : {&s->styles, &s->includes}) {
            // The count precedes the positions, so the dropped references must be filtered out
            // before it is written.
            std::vector<uint32_t> kept;
            for (const auto& r : *list)
                if (const auto it = position.find(r->target); it != position.end()) kept.push_back(it->second);
            w.U32(static_cast<uint32_t>(kept.size()));
            for (uint32_t p : kept) w.U32(p);
        }
        // The reader sees the extras as ordinary children, so the root's count must include them.
        const size_t extra = s == root ? tops.size() - 1 : 0;
        w.U32(static_cast<uint32_t>(s->children.size() + extra));
        for (const auto& c : s->children) write(c.get());
        if (s == root)
            for (size_t i = 1; i < tops.size(); ++i) write(tops[i]);
    };
    write(root);
    return std::move(w.out);
}

bool ZVGraphicsDB::LoadScene(std::string_view bytes, std::string* error)
{
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a scene file");
    Reader r(bytes.substr(sizeof kMagic));
    const uint32_t version = r.U32();
    // If the file ends within the version, the reader has already failed and this test is passed
    // over, so that the later return reports the read error instead of an unknown version 0.
    if (r.Ok() && (version < 1 || version > kVersion))
        return fail("scene file version " + std::to_string(version) + " is not known");
    // Must be set before the segments are read, because ReadAttributes and ReadGeometry choose
    // their fields by it.
    r.version = version;
    std::vector<std::pair<std::string, std::string>> aliases(r.Count(8));
    for (auto& [alias, expansion] : aliases) {
        alias = r.Str();
        expansion = r.Str();
    }
    SceneSegment root;
    uint32_t count = 0;
    if (r.Ok()) (void)ReadSegment(r, root, 0, count);
    // Leftover bytes mean that the counts and the contents disagree, so the file is refused even
    // though the tree was parsed.
    if (r.Ok() && !r.AtEnd()) r.Fail("bytes follow the scene");
    if (!r.Ok()) return fail(r.Error());
    // A dry run first, so that a refusal leaves this database as it was.
    std::string why;
    {
        ZVGraphicsDB scratch;
        scratch.SetErrorLevel(1000);
        // Build drops callbacks whose names the database does not define. Giving the scratch
        // database the same names makes the dry run keep the same ones as the real build.
        for (const auto& [name, function] : callbacks_) scratch.DefineCallbackName(name, function);
        if (!ZVGSceneLoader::Build(scratch, aliases, root, count, why)) return fail(why);
    }
    if (!ZVGSceneLoader::Build(*this, aliases, root, count, why)) return fail(why);
    return true;
}
