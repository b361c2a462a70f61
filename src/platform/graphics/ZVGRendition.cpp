#include "platform/graphics/ZVGRendition.h"

#include "base/ZVNumText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

size_t Mix(size_t seed, size_t v) { return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

size_t HashOf(const std::string& s) { return std::hash<std::string>{}(s); }
size_t HashOf(int v) { return std::hash<int>{}(v); }
size_t HashOf(const ZVGUserValue& v)
{
    return Mix(Mix(std::hash<bool>{}(v.isFloat), std::hash<long long>{}(v.integer)), std::hash<double>{}(v.real));
}

// Settings the same to the bit: a user index of -0.0 is not the one of 0.0 it compares equal to.
bool Same(const std::string& a, const std::string& b) { return a == b; }
bool Same(int a, int b) { return a == b; }
bool Same(const ZVGUserValue& a, const ZVGUserValue& b)
{
    return a.isFloat == b.isFloat && a.integer == b.integer && std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
}

template <typename Map>
bool Same(const Map& a, const Map& b)
{
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (!Same(i->first, j->first) || !Same(i->second, j->second)) return false;
    return true;
}

template <typename Map>
size_t HashOf(const Map* net, const Map& own)
{
    size_t h = std::hash<const void*>{}(net);
    for (const auto& [k, v] : own) h = Mix(Mix(h, HashOf(k)), HashOf(v));
    return h;
}

// The merges made lately, by what they merged: the owners' map (held, so that its address names
// the same contents while the entry lives) and the segment's own settings. Segments drawn again
// with the same settings under the same owners (every walk of an unchanged tree, the fit's walk
// and the picture's of the same model, a symbol rebuilt with the same texts) take the map made
// before instead of copying the owners' map again. Per thread: walks may run on several.
template <typename Map>
struct MergeMemo {
    struct Entry {
        size_t hash = 0;
        std::shared_ptr<const Map> net;
        Map own;
        std::shared_ptr<const Map> merged;
    };
    static constexpr size_t kSlots = 256;
    std::array<Entry, kSlots> slots;
};

template <typename Map>
MergeMemo<Map>& Memo()
{
    thread_local MergeMemo<Map> memo;
    return memo;
}

template <typename Map>
void MergeInto(std::shared_ptr<const Map>& net, const Map& own)
{
    if (own.empty()) return;
    // Settings the owners already made the same way leave the owners' map shared as it is.
    if (net) {
        bool changes = false;
        for (const auto& [k, v] : own) {
            const auto it = net->find(k);
            if (it == net->end() || !(it->second == v)) {
                changes = true;
                break;
            }
        }
        if (!changes) return;
    }
    const size_t hash = HashOf(net.get(), own);
    typename MergeMemo<Map>::Entry& slot = Memo<Map>().slots[hash % MergeMemo<Map>::kSlots];
    if (slot.merged && slot.hash == hash && slot.net == net && Same(slot.own, own)) {
        net = slot.merged;
        return;
    }
    auto merged = net ? std::make_shared<Map>(*net) : std::make_shared<Map>();
    for (const auto& [k, v] : own) (*merged)[k] = v;
    slot.hash = hash;
    slot.net = net;
    slot.own = own;
    slot.merged = merged;
    net = std::move(merged);
}

template <typename Map, typename Key>
auto Find(const std::shared_ptr<const Map>& map, const Key& key) -> std::optional<typename Map::mapped_type>
{
    if (!map) return std::nullopt;
    const auto it = map->find(key);
    if (it == map->end()) return std::nullopt;
    return it->second;
}

// "(0.0, 0.1)" -> the two numbers.
bool ParsePair(const std::string& text, float& a, float& b)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    std::string s = text;
    for (char& c : s)
        if (c == '(' || c == ')') c = ' ';
    const std::optional<double> x = zv::ParseDouble(s.substr(0, comma));
    const std::optional<double> y = zv::ParseDouble(s.substr(comma + 1));
    if (!x || !y) return false;
    a = static_cast<float>(*x);
    b = static_cast<float>(*y);
    return true;
}

}  // namespace

ZVGRendition::ZVGRendition()
{
    color.fill(ZVGColorValue::Rgb(0, 0, 0));
    color[zvg::kWindow] = ZVGColorValue::Rgb(1, 1, 1);
}

void ZVGRendition::Apply(const ZVGAttributes& a)
{
    using namespace zvg;
    const uint32_t held = locks;
    if (!(held & kLockColor)) {
        for (int c = 0; c < kChannelCount; ++c)
            if (a.color[c]) color[c] = *a.color[c];
    }
    if (a.color[kWindow] && (a.window || !backgroundSet)) {
        background = *a.color[kWindow];
        backgroundSet = true;
    }
    if (!(held & kLockColor)) material.Merge(a.material);
    if (a.colorMap && !(held & kLockColor)) colorMap = std::make_shared<const std::vector<ZVGRgb>>(*a.colorMap);
    if (a.linePattern && !(held & kLockLinePattern)) linePattern = *a.linePattern;
    if (a.edgePattern && !(held & kLockEdgePattern)) edgePattern = *a.edgePattern;
    if (a.lineWeight && !(held & kLockLineWeight)) lineWeight = *a.lineWeight;
    if (a.edgeWeight && !(held & kLockEdgeWeight)) edgeWeight = *a.edgeWeight;
    if (!(held & kLockMarker)) {
        if (a.markerSymbol) markerSymbol = *a.markerSymbol;
        if (a.markerSize) markerSize = *a.markerSize;
    }
    if (!(held & kLockVisibility)) visibility = a.visibility.AppliedTo(visibility);
    if (!(held & kLockSelectability)) selectability = a.selectability.AppliedTo(selectability);
    locks = a.locks.AppliedTo(locks) | held;  // a lower segment cannot release an owner's lock
    if (a.leftHanded) leftHanded = *a.leftHanded;
    MergeInto(heuristics, a.heuristics);
    MergeInto(renderingOptions, a.renderingOptions);
    MergeInto(textFont, a.textFont);
    MergeInto(userIndices, a.userIndices);
    MergeInto(userOptions, a.userOptions);
    MergeInto(callbacks, a.callbacks);
    if (a.modelling) modelling = modelling * *a.modelling;
    if (a.camera) camera = a.camera;
    if (const auto it = a.renderingOptions.empty() ? a.renderingOptions.end() : a.renderingOptions.find("depth range");
        it != a.renderingOptions.end()) {
        float lo = 0, hi = 1;
        if (ParsePair(it->second, lo, hi)) {
            // Nested ranges narrow within the owner's range.
            const float span = depthHigh - depthLow;
            depthHigh = depthLow + span * hi;
            depthLow = depthLow + span * lo;
        }
    }
}

ZVGRgb ZVGRendition::Rgb(zvg::Channel c) const
{
    const ZVGRgb ink = SetRgb(c);
    // Faces are areas: a white face on white paper is meant (its edges are the ink).
    if (c == zvg::kWindow || c == zvg::kFaces) return ink;
    const ZVGRgb window = Resolve(background);
    // Within half a step of the 8-bit palette on every channel: the same colour.
    constexpr float kSame = 0.5f / 255.0f;
    if (std::fabs(ink.r - window.r) > kSame || std::fabs(ink.g - window.g) > kSame ||
        std::fabs(ink.b - window.b) > kSame)
        return ink;
    const float luma = 0.299f * window.r + 0.587f * window.g + 0.114f * window.b;
    return luma < 0.5f ? ZVGRgb{1, 1, 1} : ZVGRgb{0, 0, 0};
}

ZVGRgb ZVGRendition::SetRgb(zvg::Channel c) const { return Resolve(color[c]); }

ZVGRgb ZVGRendition::Resolve(const ZVGColorValue& v) const
{
    if (!v.byIndex) return v.rgb;
    const int i = static_cast<int>(v.index);
    if (colorMap && i >= 0 && i < static_cast<int>(colorMap->size())) return (*colorMap)[i];
    return {0, 0, 0};
}

std::optional<ZVGUserValue> ZVGRendition::UserIndex(int index) const { return Find(userIndices, index); }
std::optional<std::string> ZVGRendition::UserOption(const std::string& key) const { return Find(userOptions, key); }
std::optional<std::string> ZVGRendition::Heuristic(const std::string& name) const
{
    return Find(heuristics, ZVGNormaliseName(name));
}
std::optional<std::string> ZVGRendition::RenderingOption(const std::string& name) const
{
    return Find(renderingOptions, ZVGNormaliseName(name));
}
std::optional<std::string> ZVGRendition::Callback(const std::string& stage) const
{
    return Find(callbacks, ZVGNormaliseName(stage));
}

double ZVGTextSize(const ZVGRendition& r, bool& inObjectUnits)
{
    inObjectUnits = true;
    if (!r.textFont) return 1.0;
    const auto it = r.textFont->find("size");
    if (it == r.textFont->end()) return 1.0;
    std::string text = it->second;
    size_t n = 0;
    while (n < text.size() && (std::isdigit(static_cast<unsigned char>(text[n])) || text[n] == '.' || text[n] == '-' ||
                               text[n] == '+' || text[n] == 'e' || text[n] == 'E'))
        ++n;
    const std::optional<double> v = zv::ParseDouble(text.substr(0, n));
    if (!v || !(*v > 0)) return 1.0;
    const std::string unit = ZVGNormaliseName(text.substr(n));
    if (unit == "px" || unit == "pixels" || unit == "pt" || unit == "points") {
        inObjectUnits = false;
        return unit[0] == 'p' && unit[1] == 't' ? *v * 96.0 / 72.0 : *v;
    }
    return *v;
}

double ZVGRendition::FaceTransmission() const
{
    if (!material.transmission) return 0.0;
    const ZVGRgb& t = *material.transmission;
    const double mean = (double(t.r) + t.g + t.b) / 3.0;
    return std::clamp(mean, 0.0, 1.0);
}
