/*
 * Writes a segment and all that lies under it as indented text, for reading or comparing. Dump
 * looks the segment up and walks down recursively: a heading, the attributes set there, styles,
 * includes, geometry, then the subsegments one step of two spaces deeper. The helpers add to one
 * shared string or return a piece of it, and the database itself is left as it was. Attributes are
 * those the segment sets itself, not what it inherits, so an attribute without a line is one left
 * unset there.
 */
#include "platform/graphics/ZVGraphicsDB.h"

#include "base/ZVNumText.h"
#include "platform/graphics/detail/ZVGSegment.h"

#include <functional>

namespace {

// Indexed by channel number in DumpAttributes, so the order must be that of the channels, and
// there must be a name for each number below zvg::kChannelCount.
const char* const kChannelNames[] = {"faces", "edges", "lines", "markers", "text", "window"};

std::string Num(double v) { return zv::FormatShortest(v); }

std::string Pt(const ZVGPoint& p) { return "(" + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + ")"; }

std::string Rgb(const ZVGRgb& c) { return "R=" + Num(c.r) + " G=" + Num(c.g) + " B=" + Num(c.b); }

// The mask tells which bits are set here at all, the value whether each is on. With faces and
// edges in the mask and faces alone in the value, the result is "faces=on, edges=off"; lines, not
// in the mask, are left out.
std::string Flags(const ZVGFlags& f)
{
    static const struct {
        uint32_t bit;
        const char* name;
    } kBits[] = {{zvg::kFaceBit, "faces"},       {zvg::kEdgeBit, "edges"},   {zvg::kLineBit, "lines"},
                 {zvg::kMarkerBit, "markers"},   {zvg::kTextBit, "text"},    {zvg::kImageBit, "images"},
                 {zvg::kLightingBit, "lights"},  {zvg::kVertexBit, "vertices"}};
    std::string out;
    for (const auto& b : kBits) {
        if (!(f.mask & b.bit)) continue;
        if (!out.empty()) out += ", ";
        out += std::string(b.name) + ((f.value & b.bit) ? "=on" : "=off");
    }
    // Edge kinds only where they differ from what the edge bit says of them all.
    static const struct {
        uint32_t bit;
        const char* name;
    } kKinds[] = {{zvg::kPerimeterEdgeBit, "perimeters"},
                  {zvg::kSilhouetteEdgeBit, "silhouettes"},
                  {zvg::kHardEdgeBit, "hard edges"},
                  {zvg::kInteriorEdgeBit, "interior edges"}};
    // Without the edge bit in the mask there is nothing for the kinds to agree with, and each kind
    // that is set gets printed.
    const bool edgeSet = f.mask & zvg::kEdgeBit;
    for (const auto& k : kKinds) {
        if (!(f.mask & k.bit)) continue;
        const bool on = f.value & k.bit;
        // Both sides are reduced to true or false first, as the two bits sit in different places
        // and would not compare equal as numbers. With edges on, perimeters on adds nothing, while
        // hard edges off adds "hard edges=off".
        if (edgeSet && on == bool(f.value & zvg::kEdgeBit)) continue;
        if (!out.empty()) out += ", ";
        out += std::string(k.name) + (on ? "=on" : "=off");
    }
    return out;
}

// Names the bits that are on. Unlike Flags it has no "=off" form, so a lock that is explicitly off
// does not show.
std::string Locks(uint32_t l)
{
    static const struct {
        uint32_t bit;
        const char* name;
    } kLocks[] = {{zvg::kLockColor, "color"},           {zvg::kLockLinePattern, "line pattern"},
                  {zvg::kLockLineWeight, "line weight"}, {zvg::kLockEdgePattern, "edge pattern"},
                  {zvg::kLockEdgeWeight, "edge weight"}, {zvg::kLockMarker, "marker"},
                  {zvg::kLockVisibility, "visibility"},  {zvg::kLockSelectability, "selectability"}};
    std::string out;
    for (const auto& k : kLocks)
        if (l & k.bit) out += (out.empty() ? "" : ", ") + std::string(k.name);
    return out;
}

// Adds one line for each attribute that is set, each begun with the pad and ended with a newline.
// Optional values are tested for presence before they are read; the maps need no test, since an
// empty one prints nothing.
void DumpAttributes(const ZVGAttributes& a, const std::string& pad, std::string& out)
{
    for (int c = 0; c < zvg::kChannelCount; ++c) {
        if (!a.color[c]) continue;
        const ZVGColorValue& v = *a.color[c];
        // A colour has one source, taken in this order: index, texture, RGB. A value by index
        // prints as "index" even if it also carries a texture name.
        out += pad + "color " + kChannelNames[c] + "=" + (v.byIndex ? "index " + Num(v.index) : !v.texture.empty() ? "texture " + v.texture : Rgb(v.rgb)) + "\n";
    }
    const ZVGMaterial& m = a.material;
    if (m.ambient) out += pad + "color ambient=" + Rgb(*m.ambient) + "\n";
    if (m.diffuse) out += pad + "color diffuse=" + Rgb(*m.diffuse) + "\n";
    if (m.specular) out += pad + "color specular=" + Rgb(*m.specular) + "\n";
    if (m.gloss) out += pad + "color faces gloss=" + Num(*m.gloss) + "\n";
    if (m.transmission) out += pad + "color faces transmission=" + Rgb(*m.transmission) + "\n";
    // A colour map that is set but holds no colours still gets its line, with a count of 0, which
    // tells it from one that is not set.
    if (a.colorMap) {
        out += pad + "color map " + std::to_string(a.colorMap->size()) + ":";
        for (const ZVGRgb& c : *a.colorMap) out += " (" + Num(c.r) + " " + Num(c.g) + " " + Num(c.b) + ")";
        out += "\n";
    }
    if (a.linePattern) out += pad + "line pattern \"" + *a.linePattern + "\"\n";
    if (a.edgePattern) out += pad + "edge pattern \"" + *a.edgePattern + "\"\n";
    if (a.lineWeight) out += pad + "line weight " + Num(*a.lineWeight) + "\n";
    if (a.edgeWeight) out += pad + "edge weight " + Num(*a.edgeWeight) + "\n";
    if (a.markerSymbol) out += pad + "marker symbol \"" + *a.markerSymbol + "\"\n";
    if (a.markerSize) out += pad + "marker size " + Num(*a.markerSize) + "\n";
    // The mask is tested and not the value: visibility that only turns things off has a value of 0
    // and must still be shown.
    if (a.visibility.mask) out += pad + "visibility " + Flags(a.visibility) + "\n";
    if (a.selectability.mask) out += pad + "selectability " + Flags(a.selectability) + "\n";
    if (a.locks.value) out += pad + "attribute lock " + Locks(a.locks.value) + "\n";
    if (a.leftHanded) out += pad + "handedness " + (*a.leftHanded ? "left" : "right") + "\n";
    for (const auto& [k, v] : a.heuristics) out += pad + "heuristic " + k + "=" + v + "\n";
    for (const auto& [k, v] : a.renderingOptions) out += pad + "rendering option " + k + "=" + v + "\n";
    for (const auto& [k, v] : a.textFont) out += pad + "text font " + k + "=" + v + "\n";
    // The trailing f tells a real value from an integer one that would print with the same digits.
    for (const auto& [k, v] : a.userIndices)
        out += pad + "user index " + std::to_string(k) + "=" + (v.isFloat ? Num(v.real) + "f" : zv::FormatInt(v.integer)) + "\n";
    for (const auto& [k, v] : a.userOptions) out += pad + "user option " + k + "=" + v + "\n";
    for (const auto& [k, v] : a.callbacks) out += pad + "callback " + k + "=" + v + "\n";
    if (a.modelling) {
        out += pad + "modelling";
        for (double v : a.modelling->RowMajor()) out += " " + Num(v);
        out += "\n";
    }
    for (const auto& [k, v] : a.driverOptions) out += pad + "driver option " + k + "=" + v + "\n";
    // The two limits across come first, then the two limits up, in the order Walk reads them.
    if (a.window)
        out += pad + "window " + Num((*a.window)[0]) + " " + Num((*a.window)[1]) + " " + Num((*a.window)[2]) + " " +
               Num((*a.window)[3]) + "\n";
    if (a.windowFrame) out += pad + "window frame " + (*a.windowFrame ? "on" : "off") + "\n";
    if (a.windowPattern) out += pad + "window pattern " + *a.windowPattern + "\n";
    if (a.camera) {
        const ZVGCamera& c = *a.camera;
        out += pad + "camera " + Pt(c.position) + " " + Pt(c.target) + " " + Pt(c.up) + " " + Num(c.fieldWidth) + "x" +
               Num(c.fieldHeight) + (c.perspective ? " perspective" : " orthographic") + "\n";
    }
}

// Writes one item on one line: kind, points, then what is particular to the kind. A kind without a
// branch of its own here shows its points alone.
void DumpGeometry(const ZVGGeometry& g, const std::string& pad, bool withKeys, std::string& out)
{
    out += pad + zvg::GeomKindName(g.kind);
    if (g.kind == zvg::GeomKind::Text) out += " \"" + g.text + "\"";
    for (const ZVGPoint& p : g.points) out += " " + Pt(p);
    // The face list is printed as stored: a vertex count, then that many vertex indices, face
    // after face. Normals can be as many as the points, so their number stands for them.
    if (g.kind == zvg::GeomKind::Shell) {
        out += " faces";
        for (int f : g.faces) out += " " + std::to_string(f);
        if (!g.normals.empty()) out += " normals " + std::to_string(g.normals.size());
    }
    // Here the same list holds piece lengths instead of faces: five points cut as "pieces 2 3" are
    // a piece of two points and one of three.
    if (g.Broken()) {
        out += " pieces";
        for (int n : g.faces) out += " " + std::to_string(n);
    }
    if (g.kind == zvg::GeomKind::EllipticalArc) out += " from " + Num(g.start) + " to " + Num(g.end);
    if (g.kind == zvg::GeomKind::Grid) out += " counts " + std::to_string(g.count1) + " " + std::to_string(g.count2);
    if (g.kind == zvg::GeomKind::Text && !g.alignment.empty()) out += " align \"" + g.alignment + "\"";
    // The size alone is given; the pixels are left out of the text.
    if (g.kind == zvg::GeomKind::Image) out += " " + std::to_string(g.width) + "x" + std::to_string(g.height);
    if (g.kind == zvg::GeomKind::SpotLight) out += " cone " + Num(g.outerCone) + " " + Num(g.innerCone);
    if (withKeys) out += "  key=" + std::to_string(g.key);
    out += "\n";
}

}  // namespace

// An unknown segment gives an empty string, which cannot be mistaken for an empty segment, as that
// still prints its heading.
std::string ZVGraphicsDB::Dump(ZVGKey segment, bool withKeys) const
{
    const ZVGSegment* start = SegmentOf(segment, "Dump");
    if (!start) return {};
    std::string out;
    auto keyText = [&](ZVGKey k) { return withKeys ? "  key=" + std::to_string(k) : std::string(); };
    // A std::function and not a plain lambda, because it has to call itself by name.
    std::function<void(const ZVGSegment*, int)> visit = [&](const ZVGSegment* s, int depth) {
        const std::string pad(depth * 2, ' ');
        const std::string inner((depth + 1) * 2, ' ');
        // A segment without an owner is the root and prints as "/", whatever its name.
        out += pad + "segment " + (s->owner ? (s->name.empty() ? "(nameless)" : "\"" + s->name + "\"") : "\"/\"") +
               keyText(s->key) + "\n";
        DumpAttributes(s->attrs, inner, out);
        // Styles and includes are shown by the path of their target and not entered, so a shared
        // segment is written once, at its own place in the tree.
        for (const auto& r : s->styles) out += inner + "style \"" + ShowSegmentPath(r->target->key) + "\"" + keyText(r->key) + "\n";
        for (const auto& r : s->includes)
            out += inner + "include \"" + ShowSegmentPath(r->target->key) + "\"" + keyText(r->key) + "\n";
        for (const auto& g : s->geometry) DumpGeometry(*g, inner, withKeys, out);
        for (const auto& c : s->children) visit(c.get(), depth + 1);
    };
    visit(start, 0);
    return out;
}
