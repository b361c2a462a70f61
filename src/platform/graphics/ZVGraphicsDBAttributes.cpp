/*
 * Sets and removes drawing attributes on the open segment, and works out the attributes a segment
 * ends up with once its owners and styles are counted. Setters check their input first: a text or
 * number that fails is reported, and the stored attributes stay as they were. Changes to fonts,
 * callbacks, matrices, cameras and windows also call Invalidate. The net queries follow owner
 * links, with styles counting before a segment's own attributes. Separate searches for camera,
 * user index and modelling repeat the order that ApplyOwnAndStyles uses for a whole rendition, so
 * a change to that order has to be made in all of them.
 */
#include "platform/graphics/ZVGraphicsDB.h"

#include "base/ZVNumText.h"
#include "platform/graphics/detail/ZVGSegment.h"

#include <cmath>

// Gives a pointer into the open segment, or null when Open finds none, so callers test it before
// use. Touch runs before the caller has checked its input: a call that is then rejected has still
// touched the segment.
ZVGAttributes* ZVGraphicsDB::OpenAttributes(std::string_view function)
{
    ZVGSegment* s = Open(function);
    if (s) Touch(s);  // every attribute may change what is drawn, or what a callback reads
    return s ? &s->attrs : nullptr;
}

// The text is tried as one colour, then as the name of a defined image, then as a list of options.
// The first reading that fits wins, so an image that shares its name with a colour can't be
// reached by that name alone.
void ZVGraphicsDB::SetColor(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetColor");
    if (!a) return;
    // The order decides which meaning a name has: RGB text, then built-in names, then names from
    // DefineColorName. A defined name therefore can't replace a built-in one. The result is a
    // plain RGB value, so redefining a name later leaves colours that were already set unchanged.
    auto colourOf = [&](std::string_view t) -> std::optional<ZVGRgb> {
        if (auto rgb = ZVGParseRgbText(t)) return rgb;
        if (auto named = ZVGBuiltInColor(ZVGNormaliseName(t))) return named;
        if (const auto it = colorNames_.find(ZVGNormaliseName(t)); it != colorNames_.end()) return it->second;
        return std::nullopt;
    };
    // Bit c of the mask stands for a->color[c]: mask 5 (binary 101) sets entries 0 and 2 and
    // leaves entry 1 as it was.
    auto setChannels = [&](uint32_t mask, ZVGRgb rgb) {
        for (int c = 0; c < zvg::kChannelCount; ++c)
            if (mask & (1u << c)) a->color[c] = ZVGColorValue::Rgb(rgb.r, rgb.g, rgb.b);
    };
    if (const std::optional<ZVGRgb> whole = colourOf(text)) {
        // The result is dereferenced without a test, so ZVGParseChannels has to go on knowing the
        // word "geometry".
        setChannels(*ZVGParseChannels("geometry"), *whole);
        return;
    }
    // The name of a defined image alone gives faces that texture; edges and lines keep the
    // colour they inherit, so that a textured face keeps a visible outline.
    if (FindNamedImage(text)) {
        // A texture is kept by its normalised name, not as a resolved image, unlike colours, which
        // are stored as numbers.
        a->color[zvg::kFaces] = ZVGColorValue::Texture(ZVGNormaliseName(text));
        return;
    }
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    bool ok = items && !items->empty();
    // The list is gathered in these locals and written to the segment only after its last item has
    // passed. An error in the third item thus leaves nothing behind from the first two.
    std::vector<std::pair<uint32_t, ZVGRgb>> settings;
    std::optional<std::string> faceTexture;
    ZVGMaterial material;
    // "faces = (gloss = 8, transmission = (r=0.5 g=0.5 b=0.5))": the faces' material numbers.
    const auto faceMaterial = [&](std::string_view value) {
        const std::optional<std::vector<ZVGOptionItem>> inner = ZVGParseOptions(value);
        if (!inner || inner->empty()) return false;
        // Values go straight into the outer `material`, even if a later entry fails. That does no
        // harm, because a false result makes the caller give up the whole text before the material
        // is merged.
        for (const ZVGOptionItem& m : *inner) {
            if (m.name == "gloss") {
                const std::optional<double> g = zv::ParseDouble(m.value);
                // Zero is accepted; negative, infinite and NaN values are not.
                if (!g || !std::isfinite(*g) || *g < 0) return false;
                material.gloss = static_cast<float>(*g);
            } else if (m.name == "transmission") {
                const std::optional<ZVGRgb> t = colourOf(m.value);
                if (!t) return false;
                material.transmission = *t;
            } else {
                return false;
            }
        }
        return true;
    };
    if (ok) {
        for (const ZVGOptionItem& i : *items) {
            if (i.name == "ambient" || i.name == "diffuse" || i.name == "specular") {
                const std::optional<ZVGRgb> rgb = colourOf(i.value);
                if (!rgb) {
                    ok = false;
                    break;
                }
                (i.name == "ambient" ? material.ambient : i.name == "diffuse" ? material.diffuse : material.specular) = *rgb;
                continue;
            }
            // A colour value skips this block and is handled as an ordinary channel below.
            // Otherwise an image name is tried before the bracketed material list, so the list is
            // parsed only when the value is neither a colour nor an image.
            if (i.name == "faces" && !colourOf(i.value)) {
                if (FindNamedImage(i.value)) {
                    faceTexture = ZVGNormaliseName(i.value);
                    continue;
                }
                if (faceMaterial(i.value)) continue;
                ok = false;
                break;
            }
            // Names that reach this point must be channel names with a colour value; an unknown
            // name or an unreadable colour rejects the whole text.
            const std::optional<uint32_t> mask = ZVGParseChannels(i.name);
            const std::optional<ZVGRgb> rgb = colourOf(i.value);
            if (!mask || !rgb) {
                ok = false;
                break;
            }
            settings.emplace_back(*mask, *rgb);
        }
    }
    if (!ok) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetColor", "Unknown colour: " + std::string(text));
        return;
    }
    // Settings are applied in the order of the text, so where two items cover the same channel the
    // later one wins. The face texture is written after them and replaces a face colour from the
    // same text, wherever that item stood.
    for (const auto& [mask, rgb] : settings) setChannels(mask, rgb);
    if (faceTexture) a->color[zvg::kFaces] = ZVGColorValue::Texture(*faceTexture);
    a->material.Merge(material);
}

void ZVGraphicsDB::SetColorByIndex(std::string_view kinds, float index)
{
    ZVGAttributes* a = OpenAttributes("SetColorByIndex");
    if (!a) return;
    const std::optional<uint32_t> mask = ZVGParseChannels(kinds);
    // Zero and fractions such as 1.5 pass. The index is not compared with the colour map, which is
    // a separate attribute.
    if (!mask || !std::isfinite(index) || index < 0) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetColorByIndex", "Bad kinds or index: " + std::string(kinds));
        return;
    }
    for (int c = 0; c < zvg::kChannelCount; ++c)
        if (*mask & (1u << c)) a->color[c] = ZVGColorValue::Index(index);
}

void ZVGraphicsDB::SetColorByValue(std::string_view kinds, float r, float g, float b)
{
    ZVGAttributes* a = OpenAttributes("SetColorByValue");
    if (!a) return;
    const std::optional<uint32_t> mask = ZVGParseChannels(kinds);
    // Both ends are allowed: 0 and 1 pass, 1.01 does not. One component out of range rejects the
    // call, with no clamping.
    auto inRange = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; };
    if (!mask || !inRange(r) || !inRange(g) || !inRange(b)) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetColorByValue", "Bad kinds or value: " + std::string(kinds));
        return;
    }
    for (int c = 0; c < zvg::kChannelCount; ++c)
        if (*mask & (1u << c)) a->color[c] = ZVGColorValue::Rgb(r, g, b);
}

void ZVGraphicsDB::UnsetColor()
{
    if (ZVGAttributes* a = OpenAttributes("UnsetColor")) {
        for (auto& c : a->color) c.reset();
        a->material = ZVGMaterial();  // set by colour texts too
    }
}

// The map is copied into the segment. An empty vector still counts as a map that has been set;
// only UnsetColorMap takes the attribute away.
void ZVGraphicsDB::SetColorMap(const std::vector<ZVGRgb>& map)
{
    if (ZVGAttributes* a = OpenAttributes("SetColorMap")) a->colorMap = map;
}

void ZVGraphicsDB::UnsetColorMap()
{
    if (ZVGAttributes* a = OpenAttributes("UnsetColorMap")) a->colorMap.reset();
}

// The definition must be RGB text or a built-in colour; names defined earlier are not looked up,
// so definitions can't form chains or loops. Defining a name again replaces its value. The table
// belongs to the database, not to the open segment, so no segment has to be open.
void ZVGraphicsDB::DefineColorName(std::string_view name, std::string_view definition)
{
    std::optional<ZVGRgb> rgb = ZVGParseRgbText(definition);
    if (!rgb) rgb = ZVGBuiltInColor(definition);
    const std::string n = ZVGNormaliseName(name);
    if (!rgb || n.empty()) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "DefineColorName",
               "Cannot define colour " + std::string(name) + " as " + std::string(definition));
        return;
    }
    colorNames_[n] = *rgb;
}

void ZVGraphicsDB::SetLinePattern(std::string_view pattern)
{
    // The pattern text is stored as given, neither checked nor normalised. It is copied because a
    // string_view does not own its characters.
    if (ZVGAttributes* a = OpenAttributes("SetLinePattern")) a->linePattern = std::string(pattern);
}

void ZVGraphicsDB::SetEdgePattern(std::string_view pattern)
{
    if (ZVGAttributes* a = OpenAttributes("SetEdgePattern")) a->edgePattern = std::string(pattern);
}

void ZVGraphicsDB::SetLineWeight(float weight)
{
    ZVGAttributes* a = OpenAttributes("SetLineWeight");
    if (!a) return;
    // Zero is refused here and for edge weights, whereas SetMarkerSize accepts it.
    if (!std::isfinite(weight) || weight <= 0) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetLineWeight", "Line weight must be positive");
        return;
    }
    a->lineWeight = weight;
}

void ZVGraphicsDB::SetEdgeWeight(float weight)
{
    ZVGAttributes* a = OpenAttributes("SetEdgeWeight");
    if (!a) return;
    if (!std::isfinite(weight) || weight <= 0) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetEdgeWeight", "Edge weight must be positive");
        return;
    }
    a->edgeWeight = weight;
}

void ZVGraphicsDB::SetMarkerSymbol(std::string_view symbol)
{
    if (ZVGAttributes* a = OpenAttributes("SetMarkerSymbol")) a->markerSymbol = std::string(symbol);
}

void ZVGraphicsDB::SetMarkerSize(float size)
{
    ZVGAttributes* a = OpenAttributes("SetMarkerSize");
    if (!a) return;
    if (!std::isfinite(size) || size < 0) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetMarkerSize", "Marker size must be finite and >= 0");
        return;
    }
    a->markerSize = size;
}

void ZVGraphicsDB::SetVisibility(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetVisibility");
    if (!a) return;
    const std::optional<ZVGFlags> f = ZVGParseFlags(text);
    if (!f) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetVisibility", "Bad visibility: " + std::string(text));
        return;
    }
    a->visibility.Merge(*f);
}

void ZVGraphicsDB::UnsetVisibility(std::string_view kinds)
{
    ZVGAttributes* a = OpenAttributes("UnsetVisibility");
    if (!a) return;
    // The kinds go through the same parser as SetVisibility, but only the mask of the result is
    // used, so an on or off in the text makes no difference.
    const std::optional<ZVGFlags> f = ZVGParseFlags(kinds);
    if (!f) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "UnsetVisibility", "Bad kinds: " + std::string(kinds));
        return;
    }
    // The mask tells which kinds have a setting here, and value holds the settings. Both are
    // cleared, so no stale value bit outlives its mask bit: mask 0110 and value 0010, with kind
    // 0010 removed, become 0100 and 0000.
    a->visibility.mask &= ~f->mask;
    a->visibility.value &= ~f->mask;
}

void ZVGraphicsDB::SetSelectability(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetSelectability");
    if (!a) return;
    const std::optional<ZVGFlags> f = ZVGParseFlags(text);
    if (!f) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetSelectability", "Bad selectability: " + std::string(text));
        return;
    }
    a->selectability.Merge(*f);
}

void ZVGraphicsDB::UnsetSelectability(std::string_view kinds)
{
    ZVGAttributes* a = OpenAttributes("UnsetSelectability");
    if (!a) return;
    const std::optional<ZVGFlags> f = ZVGParseFlags(kinds);
    if (!f) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "UnsetSelectability", "Bad kinds: " + std::string(kinds));
        return;
    }
    // Same two steps as for visibility: the kinds lose their setting here, which differs from
    // setting them to off.
    a->selectability.mask &= ~f->mask;
    a->selectability.value &= ~f->mask;
}

void ZVGraphicsDB::SetHandedness(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetHandedness");
    if (!a) return;
    const std::string t = ZVGNormaliseName(text);
    if (t != "left" && t != "right") {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetHandedness", "Handedness is left or right: " + std::string(text));
        return;
    }
    a->leftHanded = (t == "left");
}

namespace {

// Adds the options to those already present: an equal name is overwritten, other names stay.
// Parsing finishes before the first write, so a false result means the map is unchanged.
bool MergeOptions(ZVGOptionMap& into, std::string_view text)
{
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    if (!items) return false;
    for (const ZVGOptionItem& i : *items) into[i.name] = i.value;
    return true;
}

}  // namespace

void ZVGraphicsDB::SetHeuristics(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetHeuristics");
    if (a && !MergeOptions(a->heuristics, text))
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetHeuristics", "Bad heuristics: " + std::string(text));
}

void ZVGraphicsDB::UnsetHeuristics(std::string_view name)
{
    ZVGAttributes* a = OpenAttributes("UnsetHeuristics");
    if (!a) return;
    // An empty name removes every heuristic. A given name is normalised first, and one that isn't
    // present is ignored.
    if (name.empty()) a->heuristics.clear();
    else a->heuristics.erase(ZVGNormaliseName(name));
}

void ZVGraphicsDB::SetRenderingOptions(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetRenderingOptions");
    if (!a) return;
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    bool ok = items.has_value();
    // Options and locks are edited as copies and stored together at the end. A bad lock name late
    // in the text therefore can't leave half of the options applied.
    ZVGOptionMap options = a->renderingOptions;
    ZVGFlags locks = a->locks;
    if (ok) {
        for (const ZVGOptionItem& i : *items) {
            if (i.name == "attribute lock") {
                if (i.value == "off") {
                    // Drops the segment's existing locks as well as those gathered so far from
                    // this text. Lock items that come later in the same text still take effect.
                    locks = {};
                    continue;
                }
                const std::optional<uint32_t> l = ZVGParseLocks(i.value);
                if (!l) {
                    ok = false;
                    break;
                }
                // Mask and value get the same bits, so each lock named is both marked as set and
                // switched on. Locks from earlier calls are merged with, not replaced.
                locks.Merge({*l, *l});
                continue;
            }
            options[i.name] = i.value;
        }
    }
    if (!ok) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetRenderingOptions", "Bad rendering options: " + std::string(text));
        return;
    }
    a->renderingOptions = std::move(options);
    a->locks = locks;
}

void ZVGraphicsDB::UnsetRenderingOptions(std::string_view name)
{
    ZVGAttributes* a = OpenAttributes("UnsetRenderingOptions");
    if (!a) return;
    // The locks are kept apart from the option map, so clearing everything has to reset both, and
    // "attribute lock" needs its own branch: erasing that name from the map would find nothing.
    const std::string n = ZVGNormaliseName(name);
    if (n.empty()) {
        a->renderingOptions.clear();
        a->locks = {};
    } else if (n == "attribute lock") {
        a->locks = {};
    } else {
        a->renderingOptions.erase(n);
    }
}

namespace {

// Text boxes below depend on the net text size: their cached bounds go stale with it.
template <typename Fn>
void ForSubtree(ZVGSegment* s, Fn&& fn)
{
    // The segment itself comes first, then its children, recursively. Only child links are
    // followed; segments reached through styles or includes are not visited.
    fn(s);
    for (auto& c : s->children) ForSubtree(c.get(), fn);
}

}  // namespace

void ZVGraphicsDB::SetTextFont(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetTextFont");
    if (!a) return;
    if (!MergeOptions(a->textFont, text)) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetTextFont", "Bad text font: " + std::string(text));
        return;
    }
    // The font also affects text in descendants, so the whole subtree is invalidated and not just
    // the open segment. This has to come after the null test above, since back() on an empty stack
    // is undefined.
    ForSubtree(openStack_.back(), [&](ZVGSegment* s) { Invalidate(s, true); });
}

void ZVGraphicsDB::UnsetTextFont()
{
    ZVGAttributes* a = OpenAttributes("UnsetTextFont");
    if (!a) return;
    a->textFont.clear();
    ForSubtree(openStack_.back(), [&](ZVGSegment* s) { Invalidate(s, true); });
}

void ZVGraphicsDB::SetUserIndex(int index, ZVGUserValue value)
{
    ZVGAttributes* a = OpenAttributes("SetUserIndex");
    if (!a) return;
    // Only float values can be infinite or NaN, so the real member is tested only when isFloat
    // says that it is in use.
    if (value.isFloat && !std::isfinite(value.real)) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetUserIndex", "User index value is not finite");
        return;
    }
    a->userIndices[index] = value;
}

void ZVGraphicsDB::UnsetUserIndex(int index)
{
    if (ZVGAttributes* a = OpenAttributes("UnsetUserIndex")) a->userIndices.erase(index);
}

// Reads only what the open segment sets itself. Values from styles or owners are found by
// NetUserIndex.
std::optional<ZVGUserValue> ZVGraphicsDB::ShowUserIndex(int index) const
{
    const ZVGSegment* s = Open("ShowUserIndex");
    if (!s) return std::nullopt;
    const auto it = s->attrs.userIndices.find(index);
    if (it == s->attrs.userIndices.end()) return std::nullopt;
    return it->second;
}

void ZVGraphicsDB::SetUserOptions(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetUserOptions");
    if (!a) return;
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    if (!items) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetUserOptions", "Bad user options: " + std::string(text));
        return;
    }
    for (const ZVGOptionItem& i : *items) a->userOptions[i.name] = i.value;
}

void ZVGraphicsDB::UnsetUserOption(std::string_view key)
{
    if (ZVGAttributes* a = OpenAttributes("UnsetUserOption")) a->userOptions.erase(ZVGNormaliseName(key));
}

void ZVGraphicsDB::SetCallback(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetCallback");
    if (!a) return;
    const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
    if (!items || items->empty()) {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetCallback", "Bad callback text: " + std::string(text));
        return;
    }
    // Every callback name is checked before the first one is stored, so one undefined name leaves
    // the segment's callbacks as they were. Names have to be defined before they are used here.
    for (const ZVGOptionItem& i : *items) {
        if (!HasCallbackName(i.value)) {
            Report(zvg::kCatOptions, zvg::kUnknownCallback, zvg::kError, "SetCallback",
                   "Callback name not defined: " + i.value);
            return;
        }
    }
    for (const ZVGOptionItem& i : *items) a->callbacks[i.name] = i.value;
    Invalidate(openStack_.back(), false);
}

void ZVGraphicsDB::UnsetCallback(std::string_view stage)
{
    ZVGAttributes* a = OpenAttributes("UnsetCallback");
    if (!a) return;
    // The key is the stage, not the callback's name; an empty stage removes the callbacks of all
    // stages.
    if (stage.empty()) a->callbacks.clear();
    else a->callbacks.erase(ZVGNormaliseName(stage));
    Invalidate(openStack_.back(), false);
}

void ZVGraphicsDB::SetModellingMatrix(const ZVGMatrix& m)
{
    // Goes through Open and not OpenAttributes, so Touch isn't called here; Invalidate alone
    // announces the change once the matrix has passed.
    ZVGSegment* s = Open("SetModellingMatrix");
    if (!s) return;
    for (double v : m.RowMajor())
        if (!std::isfinite(v)) {
            Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetModellingMatrix", "Matrix is not finite");
            return;
        }
    s->attrs.modelling = m;
    Invalidate(s, false);
}

// Puts the new matrix to the left of the segment's own: after TranslateObject gives T,
// RotateObject gives R * T. Without a matrix, m is stored alone. Storing through
// SetModellingMatrix means the product is checked too, so one that overflows to infinity is
// reported and the old matrix stays.
void ZVGraphicsDB::AppendModellingMatrix(const ZVGMatrix& m)
{
    ZVGSegment* s = Open("AppendModellingMatrix");
    if (!s) return;
    SetModellingMatrix(s->attrs.modelling ? m * *s->attrs.modelling : m);
}

void ZVGraphicsDB::RotateObject(double degX, double degY, double degZ)
{
    AppendModellingMatrix(ZVGMatrix::Rotation(degX, degY, degZ));
}

void ZVGraphicsDB::TranslateObject(double dx, double dy, double dz)
{
    AppendModellingMatrix(ZVGMatrix::Translation(dx, dy, dz));
}

void ZVGraphicsDB::ScaleObject(double sx, double sy, double sz) { AppendModellingMatrix(ZVGMatrix::Scaling(sx, sy, sz)); }

void ZVGraphicsDB::UnsetModellingMatrix()
{
    ZVGSegment* s = Open("UnsetModellingMatrix");
    if (!s) return;
    s->attrs.modelling.reset();
    Invalidate(s, false);
}

void ZVGraphicsDB::SetCamera(const ZVGCamera& camera)
{
    ZVGSegment* s = Open("SetCamera");
    if (!s) return;
    // Only the success of ViewMatrix matters here: it fails for a camera that gives no view, even
    // if its numbers are finite. The matrix itself is dropped.
    ZVGMatrix check;
    if (!camera.position.IsFinite() || !camera.target.IsFinite() || !camera.up.IsFinite() || !camera.ViewMatrix(check)) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetCamera", "Camera is degenerate or not finite");
        return;
    }
    // A camera that only moves leaves what the subtree draws as it was: the drawing generations
    // stay, and sinks that keep the subtree find its new view at this segment. A camera set
    // where there was none, or taken away, changes which view the subtree draws in.
    const bool moved = s->attrs.camera.has_value();
    // `moved` has to be read before this assignment, after which has_value() is always true. The
    // first camera on a segment passes true as the last argument below; replacing it passes false.
    s->attrs.camera = camera;
    Invalidate(s, false, false, !moved);
}

void ZVGraphicsDB::UnsetCamera()
{
    // Unlike a camera that moves, removal touches the segment and leaves the last argument of
    // Invalidate at its default, because the subtree now draws in another view.
    if (ZVGAttributes* a = OpenAttributes("UnsetCamera")) {
        a->camera.reset();
        Invalidate(openStack_.back(), false);
    }
}

void ZVGraphicsDB::SetDriverOptions(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetDriverOptions");
    if (a && !MergeOptions(a->driverOptions, text))
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetDriverOptions", "Bad driver options: " + std::string(text));
}

void ZVGraphicsDB::UnsetDriverOptions(std::string_view name)
{
    ZVGAttributes* a = OpenAttributes("UnsetDriverOptions");
    if (!a) return;
    if (name.empty()) a->driverOptions.clear();
    else a->driverOptions.erase(ZVGNormaliseName(name));
}

void ZVGraphicsDB::SetWindow(float left, float right, float bottom, float top)
{
    ZVGAttributes* a = OpenAttributes("SetWindow");
    if (!a) return;
    auto in = [](float v) { return std::isfinite(v) && v >= -1.0f && v <= 1.0f; };
    // Left must be strictly less than right, and bottom than top: -1, 1, -1, 1 passes, while 0, 0,
    // -1, 1 has no width and is refused. The range test comes first and has already ruled out NaN.
    if (!in(left) || !in(right) || !in(bottom) || !in(top) || !(left < right) || !(bottom < top)) {
        Report(zvg::kCatGeometry, zvg::kNotFinite, zvg::kError, "SetWindow", "A window lies within -1..1 and has a size");
        return;
    }
    a->window = std::array<float, 4>{left, right, bottom, top};
    Invalidate(openStack_.back(), false);
}

void ZVGraphicsDB::UnsetWindow()
{
    if (ZVGAttributes* a = OpenAttributes("UnsetWindow")) {
        a->window.reset();
        Invalidate(openStack_.back(), false);
    }
}

void ZVGraphicsDB::SetWindowFrame(std::string_view text)
{
    ZVGAttributes* a = OpenAttributes("SetWindowFrame");
    if (!a) return;
    const std::string t = ZVGNormaliseName(text);
    if (t != "on" && t != "off") {
        Report(zvg::kCatOptions, zvg::kBadOptions, zvg::kError, "SetWindowFrame", "Window frame is on or off: " + std::string(text));
        return;
    }
    a->windowFrame = (t == "on");
}

void ZVGraphicsDB::SetWindowPattern(std::string_view text)
{
    // Normalised before it is stored, unlike line and edge patterns, but not checked against known
    // patterns.
    if (ZVGAttributes* a = OpenAttributes("SetWindowPattern")) a->windowPattern = ZVGNormaliseName(text);
}

// Gives the segment's own attributes, without styles or owners. The pointer leads into the
// segment, so it must not be used after the segment is gone.
const ZVGAttributes* ZVGraphicsDB::Attributes(ZVGKey segment) const
{
    const ZVGSegment* s = SegmentOf(segment, "Attributes");
    return s ? &s->attrs : nullptr;
}

// Styles are applied recursively, in list order. The depth limit ends a chain of styles that leads
// back to itself: at depth 32 a segment's own attributes still count, but its styles are no longer
// followed.
void ZVGraphicsDB::ApplyOwnAndStyles(ZVGRendition& r, const ZVGSegment* s, int depth) const
{
    // Styles act as if their attributes were set on the styled segment, before its own.
    if (depth < 32)
        for (const auto& st : s->styles) ApplyOwnAndStyles(r, st->target, depth + 1);
    r.Apply(s->attrs);
}

std::optional<ZVGRendition> ZVGraphicsDB::NetRendition(ZVGKey segment) const
{
    const ZVGSegment* s = SegmentOf(segment, "NetRendition");
    if (!s) return std::nullopt;
    std::vector<const ZVGSegment*> chain;
    // Owners are collected from the segment up to the root, then applied in reverse, so the root
    // comes first and the segment itself last. With root, A and B nested, asking for B applies
    // root, A, B.
    for (const ZVGSegment* p = s; p; p = p->owner) chain.push_back(p);
    ZVGRendition r;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ApplyOwnAndStyles(r, *it);
    return r;
}

namespace {

// The camera a segment sets itself, or through its styles (the last style's wins; its own beats
// its styles'), as ApplyOwnAndStyles applies them.
const std::optional<ZVGCamera>* OwnCamera(const ZVGSegment* s, int depth)
{
    // Searches backwards through the order in which a rendition applies things, so the first hit
    // is the value that would have been written last. With styles X and Y both holding a camera,
    // and none on the segment, Y's is returned. The result is null or points to an optional that
    // holds a camera.
    if (s->attrs.camera) return &s->attrs.camera;
    if (depth < 32)
        for (auto it = s->styles.rbegin(); it != s->styles.rend(); ++it)
            if (const std::optional<ZVGCamera>* c = OwnCamera((*it)->target, depth + 1)) return c;
    return nullptr;
}

// The value a segment gives a user index itself, or through its styles, in the same order.
const ZVGUserValue* OwnUserIndex(const ZVGSegment* s, int index, int depth)
{
    // The pointer leads into the segment's map and is valid only while that entry exists;
    // NetUserIndex copies the value at once.
    if (const auto it = s->attrs.userIndices.find(index); it != s->attrs.userIndices.end()) return &it->second;
    if (depth < 32)
        for (auto it = s->styles.rbegin(); it != s->styles.rend(); ++it)
            if (const ZVGUserValue* v = OwnUserIndex((*it)->target, index, depth + 1)) return v;
    return nullptr;
}

// A segment's own modelling and its styles', applied to `m` in the order a rendition applies them.
void ApplyOwnModelling(ZVGMatrix& m, const ZVGSegment* s, int depth)
{
    // Matrices add up rather than replace one another, so this can't stop at the first hit as the
    // two searches above do. Styles X and Y and an own matrix M turn m into m * X * Y * M.
    if (depth < 32)
        for (const auto& st : s->styles) ApplyOwnModelling(m, st->target, depth + 1);
    if (s->attrs.modelling) m = m * *s->attrs.modelling;
}

}  // namespace

std::optional<ZVGMatrix> ZVGraphicsDB::NetModelling(ZVGKey segment) const
{
    const ZVGSegment* s = SegmentOf(segment, "NetModelling");
    if (!s) return std::nullopt;
    std::vector<const ZVGSegment*> chain;
    for (const ZVGSegment* p = s; p; p = p->owner) chain.push_back(p);
    // The product starts from a default-constructed matrix, which therefore has to be the
    // identity. Going from the root down gives root * A * B for B inside A.
    ZVGMatrix m;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ApplyOwnModelling(m, *it, 0);
    return m;
}

std::optional<ZVGCamera> ZVGraphicsDB::NetCamera(ZVGKey segment) const
{
    // Walks outwards and stops at the nearest segment with a camera, its own or from a style, so
    // inner cameras hide outer ones. A null from SegmentOf ends the loop at once and gives
    // nullopt.
    for (const ZVGSegment* s = SegmentOf(segment, "NetCamera"); s; s = s->owner)
        if (const std::optional<ZVGCamera>* c = OwnCamera(s, 0)) return *c;
    return std::nullopt;
}

std::optional<ZVGUserValue> ZVGraphicsDB::NetUserIndex(ZVGKey segment, int index) const
{
    // Same outward walk as NetCamera: the nearest segment that gives the index a value decides,
    // without building a full rendition.
    for (const ZVGSegment* s = SegmentOf(segment, "NetUserIndex"); s; s = s->owner)
        if (const ZVGUserValue* v = OwnUserIndex(s, index, 0)) return *v;
    return std::nullopt;
}

std::optional<ZVGRendition> ZVGraphicsDB::NetRenditionAlongPath(const std::vector<ZVGKey>& path) const
{
    if (path.empty()) return std::nullopt;
    const ZVGSegment* first = SegmentOf(path.front(), "NetRenditionAlongPath");
    if (!first) return std::nullopt;
    ZVGRendition r;
    std::vector<const ZVGSegment*> chain;
    // Starts at the owner of the first segment, not at the segment itself, which the loop over the
    // path applies; otherwise it would count twice.
    for (const ZVGSegment* p = first->owner; p; p = p->owner) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) ApplyOwnAndStyles(r, *it);
    const ZVGSegment* current = nullptr;
    for (ZVGKey k : path) {
        // A key that is unknown or of another kind ends the query with nullopt; what was gathered
        // up to there is dropped.
        const Item* i = Lookup(k);
        if (!i || (i->kind != ZVGKeyKind::Segment && i->kind != ZVGKeyKind::Include)) {
            Report(zvg::kCatSegment, zvg::kUnknownKey, zvg::kError, "NetRenditionAlongPath",
                   "Key " + std::to_string(k) + " is not a segment or include on the path");
            return std::nullopt;
        }
        if (i->kind == ZVGKeyKind::Include) continue;  // the next key is the included segment
        // A path may skip levels: the segments between the previous one and this one count too.
        // After an include key the segment is entered from outside: only its own attributes.
        std::vector<const ZVGSegment*> between{i->segment};
        if (current) {
            // Climbs from this segment towards the previous one on the path. For A > B > C and the
            // path A, C, `between` becomes C, B; it is applied in reverse, so B counts before C,
            // and A isn't repeated.
            const ZVGSegment* p = i->segment->owner;
            while (p && p != current) between.push_back(p), p = p->owner;
            // Reaching the root without meeting `current` means that the segment doesn't lie below
            // it, as with one included from elsewhere. The owners collected on the way are
            // dropped, since they are not part of this path.
            if (!p) between = {i->segment};
        }
        for (auto it = between.rbegin(); it != between.rend(); ++it) ApplyOwnAndStyles(r, *it);
        current = i->segment;
    }
    return r;
}
