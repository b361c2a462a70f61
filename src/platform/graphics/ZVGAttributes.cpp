/*
 * Turns option text into bit masks and merges or tests the attributes set on a segment. Each
 * public parser splits its text with ZVGParseOptions, maps the names to bits through the local
 * helpers and returns nothing for empty or malformed text. Visibility and selectability text
 * becomes a mask and value pair, so that a setting left unmentioned stays distinct from one turned
 * off; channels and locks become a plain mask. Items are merged from left to right, so a later
 * item overrides an earlier one on the bits they share.
 */
#include "platform/graphics/ZVGAttributes.h"

#include <cstddef>

namespace {

// An unknown name is reported through `known` as well as by 0, so that the caller can reject the
// whole list instead of dropping one name.
uint32_t ChannelBitsOf(const std::string& name, bool& known)
{
    using namespace zvg;
    known = true;
    // Channels are ordinals, unlike the visibility constants, which are already masks: kLines is 2
    // and becomes 4.
    auto bit = [](Channel c) { return 1u << c; };
    // All six channels, the window included; "geometry" below leaves the window out.
    if (name == "everything") return 0x3F;
    if (name == "geometry") return bit(kFaces) | bit(kEdges) | bit(kLines) | bit(kMarkers) | bit(kText);
    if (name == "faces" || name == "face" || name == "polygons") return bit(kFaces);
    if (name == "edges" || name == "edge") return bit(kEdges);
    if (name == "lines" || name == "line" || name == "polylines") return bit(kLines);
    if (name == "markers" || name == "marker") return bit(kMarkers);
    if (name == "text") return bit(kText);
    if (name == "window" || name == "windows") return bit(kWindow);
    known = false;
    return 0;
}

uint32_t FlagBitsOf(const std::string& name, bool& known)
{
    using namespace zvg;
    known = true;
    if (name == "everything") return kAllBits;
    // Holds the edge bit but none of the edge kind bits, so "geometry=off" hides edges and keeps
    // the choice of kinds for when they are turned on again.
    if (name == "geometry") return kGeometryBits;
    if (name == "faces" || name == "polygons") return kFaceBit;
    if (name == "edges") return kEdgeBit | kEdgeKindBits;
    if (name == "lines" || name == "polylines") return kLineBit;
    if (name == "markers" || name == "markers only") return kMarkerBit;
    if (name == "text") return kTextBit;
    if (name == "images") return kImageBit;
    if (name == "vertices") return kVertexBit;
    if (name == "lights") return kLightingBit;
    known = false;
    return 0;
}

// "(everything=off, perimeters=on, ...)" or "(faces=off)": on when any listed part is on.
bool SubListIsOn(const std::string& value)
{
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(value);
    if (!items || items->empty()) return ZVGOptionIsOn(value);
    // A bare word parses as a name with the value "on", so for a plain "off" the name has to be
    // tested; its value would read as on.
    if (items->size() == 1 && items->front().value == "on" && value.find('=') == std::string::npos)
        return ZVGOptionIsOn(items->front().name);
    for (const ZVGOptionItem& i : *items)
        if (i.name != "everything" && ZVGOptionIsOn(i.value)) return true;
    return false;
}

// The kind bits an edge kind names; 0 for a name that is none.
uint32_t EdgeKindBitsOf(const std::string& name)
{
    using namespace zvg;
    if (name == "everything") return kEdgeKindBits;
    if (name == "perimeters" || name == "perimeter") return kPerimeterEdgeBit;
    if (name == "silhouettes" || name == "silhouette" || name == "interior silhouettes" ||
        name == "interior silhouette")
        return kSilhouetteEdgeBit;
    if (name == "hard" || name == "hard edges") return kHardEdgeBit;
    if (name == "interior" || name == "interiors" || name == "mesh") return kInteriorEdgeBit;
    return 0;
}

// "edges = on", "edges = off" or "edges = (everything=off, perimeters=on, ...)": the kinds listed
// take their values in order; the edge bit itself is on when a listed kind is, off when the list
// leaves every kind off, else untouched.
std::optional<ZVGFlags> EdgeFlags(const std::string& value)
{
    using namespace zvg;
    // With "(everything=off, perimeters=on)" the first item gives mask 0xF00 and value 0, the
    // second sets 0x100, and the edge bit 0x2 is then added: mask 0xF02, value 0x102.
    // "(perimeters=off)" alone gives mask 0x100 and value 0, and leaves the edge bit to the owner.
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(value);
    const bool list = items && !items->empty() && value.find('=') != std::string::npos;
    if (!list) {
        const bool on = SubListIsOn(value);
        return ZVGFlags{kEdgeBit | kEdgeKindBits, on ? kEdgeBit | kEdgeKindBits : 0u};
    }
    ZVGFlags kinds;
    for (const ZVGOptionItem& i : *items) {
        const uint32_t bits = EdgeKindBitsOf(i.name);
        if (!bits) continue;  // kinds this layer does not tell apart
        kinds.Merge({bits, ZVGOptionIsOn(i.value) ? bits : 0u});
    }
    ZVGFlags out = kinds;
    // The edge bit is cleared only when the list has settled all four kinds as off; with fewer
    // named, an inherited kind may still need it.
    if (kinds.value & kEdgeKindBits) out.Merge({kEdgeBit, kEdgeBit});
    else if ((kinds.mask & kEdgeKindBits) == kEdgeKindBits) out.Merge({kEdgeBit, 0u});
    return out;
}

}  // namespace

// Works field by field: a field unset in `later` keeps its present value, so setting the gloss
// alone does not lose the colours.
void ZVGMaterial::Merge(const ZVGMaterial& later)
{
    if (later.ambient) ambient = later.ambient;
    if (later.diffuse) diffuse = later.diffuse;
    if (later.specular) specular = later.specular;
    if (later.transmission) transmission = later.transmission;
    if (later.gloss) gloss = later.gloss;
}

// Tests what is set, not what is on: flags count by their mask, so an explicit "off" makes the
// attributes non-empty, as does a window frame set to false. A field added to the struct must be
// added here too.
bool ZVGAttributes::Empty() const
{
    for (const auto& c : color)
        if (c) return false;
    return material.Empty() && !colorMap && !linePattern && !edgePattern && !lineWeight && !edgeWeight && !markerSymbol &&
           !markerSize && visibility.mask == 0 && selectability.mask == 0 && locks.mask == 0 && !leftHanded &&
           heuristics.empty() && renderingOptions.empty() && textFont.empty() && userIndices.empty() &&
           userOptions.empty() && callbacks.empty() && !modelling && !camera && driverOptions.empty() && !window &&
           !windowFrame && !windowPattern;
}

// Only the names count, and one unknown name voids the list. "lines, faces" gives 4 | 1 = 5.
std::optional<uint32_t> ZVGParseChannels(std::string_view kinds)
{
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(kinds);
    if (!items || items->empty()) return std::nullopt;
    uint32_t mask = 0;
    for (const ZVGOptionItem& i : *items) {
        bool known = false;
        mask |= ChannelBitsOf(i.name, known);
        if (!known) return std::nullopt;
    }
    return mask;
}

namespace {

// "everything = off, lines = on" first yields mask 0xFFF with value 0, then sets the line bit:
// mask 0xFFF, value 0x004. In the opposite order the lines would end up off.
std::optional<ZVGFlags> ParseFlags(std::string_view text)
{
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    if (!items || items->empty()) return std::nullopt;
    ZVGFlags out;
    for (const ZVGOptionItem& i : *items) {
        // A bare "on" or "off" is the whole set.
        if (i.value == "on" && (i.name == "on" || i.name == "off")) {
            out.Merge({zvg::kAllBits, i.name == "on" ? zvg::kAllBits : 0u});
            continue;
        }
        // Edges are taken before the general lookup because their value may be a list of kinds
        // rather than a plain on or off.
        if (i.name == "edges") {
            const std::optional<ZVGFlags> edges = EdgeFlags(i.value);
            if (!edges) return std::nullopt;
            out.Merge(*edges);
            continue;
        }
        bool known = false;
        uint32_t bits = FlagBitsOf(i.name, known);
        if (!known) return std::nullopt;
        // "lights = (faces=on)": only the faces part of lights is kept by this layer.
        const bool on = i.name == "lights" ? SubListIsOn(i.value) : ZVGOptionIsOn(i.value);
        if (i.name == "markers only") bits = zvg::kMarkerBit;
        out.Merge({bits, on ? bits : 0u});
        // Turning this on also turns vertex markers off; turning it off clears the marker bit and
        // leaves the vertex bit untouched.
        if (i.name == "markers only" && on) out.Merge({zvg::kVertexBit, 0u});
    }
    return out;
}

}  // namespace

std::optional<ZVGFlags> ZVGParseFlags(std::string_view text)
{
    // The few visibility strings a drawing sets over and over (every text sets the same one) are
    // parsed once each.
    struct Parsed {
        std::string text;
        std::optional<ZVGFlags> flags;
    };
    constexpr std::size_t kKept = 8;
    // One cache for each thread, so no lock is needed. Failed parses are kept as well, and a
    // repeated malformed text is not parsed again.
    thread_local std::vector<Parsed> kept;
    thread_local std::size_t next = 0;
    for (const Parsed& p : kept)
        if (p.text == text) return p.flags;
    std::optional<ZVGFlags> flags = ParseFlags(text);
    if (kept.size() < kKept) {
        kept.push_back({std::string(text), flags});
    } else {
        // Once eight texts are held, slots are overwritten in turn, oldest first: the ninth
        // distinct text takes slot 0, the tenth slot 1.
        kept[next] = {std::string(text), flags};
        next = (next + 1) % kKept;
    }
    return flags;
}

std::optional<uint32_t> ZVGParseLocks(std::string_view text)
{
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    if (!items || items->empty()) return std::nullopt;
    uint32_t locks = 0;
    for (const ZVGOptionItem& i : *items) {
        // An item that is off adds nothing and is skipped before its name is checked, so an
        // unknown name fails the parse only when it is on. A list with every item off gives 0,
        // which differs from the empty result for malformed text.
        if (!ZVGOptionIsOn(i.value)) continue;
        const std::string& n = i.name;
        if (n == "color" || n == "colour") locks |= zvg::kLockColor;
        else if (n == "line pattern") locks |= zvg::kLockLinePattern;
        else if (n == "line weight") locks |= zvg::kLockLineWeight;
        else if (n == "edge pattern") locks |= zvg::kLockEdgePattern;
        else if (n == "edge weight") locks |= zvg::kLockEdgeWeight;
        else if (n == "marker symbol" || n == "marker size") locks |= zvg::kLockMarker;
        else if (n == "visibility") locks |= zvg::kLockVisibility;
        else if (n == "selectability") locks |= zvg::kLockSelectability;
        else if (n == "everything") locks |= zvg::kLockAll;
        else return std::nullopt;
    }
    return locks;
}
