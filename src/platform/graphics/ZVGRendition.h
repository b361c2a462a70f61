#pragma once
// The net attributes in force for one segment while the tree is drawn or picked: the owners'
// settings inherited downwards, locks honoured, styles applied before the segment's own
// attributes. Callbacks receive it and may change their copy.
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGKey.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A window of its own inside the drawn picture, or a camera of its own: what a segment below the
// drawn root starts by setting a window or a camera (the corner axis windows set both). Its
// subtree is drawn through this camera into this part of the picture.
struct ZVGSubwindow {
    // Left, right, bottom, top in the picture's window (-1..1 across it), nested windows composed.
    std::array<double, 4> window{-1.0, 1.0, -1.0, 1.0};
    std::optional<ZVGCamera> camera;  // the nearest camera set on the way down; none: the picture's
    // A window of its own hides what its owners drew where its own drawing (or its background,
    // unless its pattern is "clear") lies; a camera alone draws in with its owner's hidden surfaces.
    bool ownWindow = false;
    bool clear = false;  // window pattern "clear": no background of its own
    ZVGRgb background{1, 1, 1};
    std::shared_ptr<const ZVGSubwindow> owner;  // the enclosing one, or null for the picture's window
    ZVGKey segment = kZVGNoKey;           // the segment that set it, and the modelling above it,
    ZVGMatrix above;                      // which place its subtree's extent for depth
};

struct ZVGRendition {
    ZVGMatrix modelling;  // object -> world
    std::array<ZVGColorValue, zvg::kChannelCount> color;
    // The colour of the window drawn behind: set by the first segment that sets a window colour
    // (the view's) and again only by one with a window of its own. A segment that sets every
    // channel, the window's among them, draws over the same background.
    ZVGColorValue background = ZVGColorValue::Rgb(1, 1, 1);
    bool backgroundSet = false;
    std::shared_ptr<const std::vector<ZVGRgb>> colorMap;
    ZVGMaterial material;  // the owners' settings merged; unset fields take the renderer's defaults
    std::string linePattern = "---";
    std::string edgePattern = "---";
    float lineWeight = 1.0f;
    float edgeWeight = 1.0f;
    std::string markerSymbol = "+";
    float markerSize = 1.0f;
    // Set by callbacks that size a marker on the screen (a cursor): width and height in pixels;
    // 0 uses markerSize.
    float markerPixelsWide = 0.0f;
    float markerPixelsHigh = 0.0f;
    // Set by the "draw dc" callbacks of printing: the on and off lengths of the line's dashes in
    // pixels of the picture, whatever its weight; null draws the line pattern.
    std::shared_ptr<const std::vector<double>> pixelDashes;
    uint32_t visibility = zvg::kAllBits & ~zvg::kVertexBit;
    uint32_t selectability = zvg::kGeometryBits;
    uint32_t locks = 0;
    bool leftHanded = false;
    std::shared_ptr<const ZVGOptionMap> heuristics;
    std::shared_ptr<const ZVGOptionMap> renderingOptions;
    std::shared_ptr<const ZVGOptionMap> textFont;
    std::shared_ptr<const std::map<int, ZVGUserValue>> userIndices;
    std::shared_ptr<const std::map<std::string, std::string>> userOptions;
    std::shared_ptr<const std::map<std::string, std::string>> callbacks;  // stages inherited by items
    std::optional<ZVGCamera> camera;
    // Where in the depth buffer this draws (0 near .. 1 far): "depth range" narrows it.
    float depthLow = 0.0f;
    float depthHigh = 1.0f;
    // Window region (window coordinates, -1..1 across the field) outside which nothing draws or
    // picks; callbacks set it to clip a subtree, e.g. a drawing instance to its frame.
    std::shared_ptr<const std::vector<std::pair<double, double>>> clip;
    // Set below a segment that starts a window or a camera of its own (see ZVGSubwindow); null in
    // the drawn root's own window. Only walks set it.
    std::shared_ptr<const ZVGSubwindow> subwindow;

    ZVGRendition();

    // Applies one segment's own attributes on top of this net state (owners' locks honoured).
    void Apply(const ZVGAttributes& a);

    // Index colours through the net colour map. Lines, edges, markers and text that would be the
    // window's own colour (black on the black view, white on a white picture) come back in the
    // contrasting colour, white or black, so that they do not vanish into the background; faces
    // and the window keep the colour set.
    ZVGRgb Rgb(zvg::Channel c) const;
    // The colour as set, without the contrast.
    ZVGRgb SetRgb(zvg::Channel c) const;
    ZVGRgb Resolve(const ZVGColorValue& v) const;
    // How much light passes through faces: the mean of the transmission channels, 0 when none set.
    double FaceTransmission() const;
    std::optional<ZVGUserValue> UserIndex(int index) const;
    std::optional<std::string> UserOption(const std::string& key) const;
    std::optional<std::string> Heuristic(const std::string& name) const;
    std::optional<std::string> RenderingOption(const std::string& name) const;
    std::optional<std::string> Callback(const std::string& stage) const;
};

// The text height of a rendition's net text font ("size = 1.0 oru" in object units, "size = 12 px"
// or "pt" on the screen); `inObjectUnits` tells which. 1 object unit when no size is set.
double ZVGTextSize(const ZVGRendition& r, bool& inObjectUnits);
