#pragma once
// The attributes one segment sets on itself. Every field may be unset; what a piece of geometry
// is drawn with is the net value (ZVGRendition): its own segment's setting, else the nearest
// owner's, unless an owner locked that attribute, in which case the owner's value wins.
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGColor.h"
#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGOptions.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvg {

// Colour channels: which kind of geometry a colour applies to.
enum Channel { kFaces = 0, kEdges, kLines, kMarkers, kText, kWindow, kChannelCount };

// Visibility and selectability bits.
inline constexpr uint32_t kFaceBit = 1u << 0;
inline constexpr uint32_t kEdgeBit = 1u << 1;
inline constexpr uint32_t kLineBit = 1u << 2;
inline constexpr uint32_t kMarkerBit = 1u << 3;
inline constexpr uint32_t kTextBit = 1u << 4;
inline constexpr uint32_t kImageBit = 1u << 5;
inline constexpr uint32_t kLightingBit = 1u << 6;  // lights illuminate faces
inline constexpr uint32_t kVertexBit = 1u << 7;    // shell vertices drawn as markers
// Kinds of edges that "edges = (everything=off, perimeters=on, ...)" shows one by one. An edge is
// drawn when the edge bit is on and so is one of its kinds: perimeters (on one face only, and the
// outlines of polygons, circles, ellipses and grids), silhouettes (between a face turned to the
// eye and one turned away, found anew for every camera), hard edges (between faces meeting at a
// sharp angle, see ZVGShellEdges.h) and the other, interior edges of shells.
inline constexpr uint32_t kPerimeterEdgeBit = 1u << 8;
inline constexpr uint32_t kSilhouetteEdgeBit = 1u << 9;
inline constexpr uint32_t kHardEdgeBit = 1u << 10;
inline constexpr uint32_t kInteriorEdgeBit = 1u << 11;
inline constexpr uint32_t kEdgeKindBits = kPerimeterEdgeBit | kSilhouetteEdgeBit | kHardEdgeBit | kInteriorEdgeBit;
inline constexpr uint32_t kGeometryBits = kFaceBit | kEdgeBit | kLineBit | kMarkerBit | kTextBit | kImageBit;
inline constexpr uint32_t kAllBits = kGeometryBits | kLightingBit | kVertexBit | kEdgeKindBits;

// Attribute locks.
inline constexpr uint32_t kLockColor = 1u << 0;
inline constexpr uint32_t kLockLinePattern = 1u << 1;
inline constexpr uint32_t kLockLineWeight = 1u << 2;
inline constexpr uint32_t kLockEdgePattern = 1u << 3;
inline constexpr uint32_t kLockEdgeWeight = 1u << 4;
inline constexpr uint32_t kLockMarker = 1u << 5;
inline constexpr uint32_t kLockVisibility = 1u << 6;
inline constexpr uint32_t kLockSelectability = 1u << 7;
inline constexpr uint32_t kLockAll = 0xFF;

}  // namespace zvg

// Bits a segment sets (mask) and the values it sets them to.
struct ZVGFlags {
    uint32_t mask = 0;
    uint32_t value = 0;
    bool operator==(const ZVGFlags& o) const { return mask == o.mask && value == o.value; }
    uint32_t AppliedTo(uint32_t net) const { return (net & ~mask) | (value & mask); }
    void Merge(const ZVGFlags& later)
    {
        value = (value & ~later.mask) | (later.value & later.mask);
        mask |= later.mask;
    }
};

// A user index value: an integer, or a float (the grid spacing, clip sizes, the plane depth).
struct ZVGUserValue {
    bool isFloat = false;
    long long integer = 0;
    double real = 0.0;
    static ZVGUserValue Int(long long v) { return {false, v, 0.0}; }
    static ZVGUserValue Float(double v) { return {true, 0, v}; }
    long long AsInt() const { return isFloat ? static_cast<long long>(real) : integer; }
    double AsDouble() const { return isFloat ? real : static_cast<double>(integer); }
    bool operator==(const ZVGUserValue& o) const
    {
        return isFloat == o.isFloat && integer == o.integer && real == o.real;
    }
};

// What faces show beyond their colour: the share of ambient, diffuse and specular light they give
// back, the sharpness of their highlights (gloss) and the light that passes through them (0 opaque
// .. 1 clear, a channel each). A field not set is inherited.
struct ZVGMaterial {
    std::optional<ZVGRgb> ambient;
    std::optional<ZVGRgb> diffuse;
    std::optional<ZVGRgb> specular;
    std::optional<ZVGRgb> transmission;
    std::optional<float> gloss;
    bool Empty() const { return !ambient && !diffuse && !specular && !transmission && !gloss; }
    void Merge(const ZVGMaterial& later);
};

struct ZVGAttributes {
    std::array<std::optional<ZVGColorValue>, zvg::kChannelCount> color;
    ZVGMaterial material;  // set with the colour ("ambient=(r=.. g=.. b=..)", "faces=(gloss=4)")
    std::optional<std::vector<ZVGRgb>> colorMap;
    std::optional<std::string> linePattern;
    std::optional<std::string> edgePattern;
    std::optional<float> lineWeight;
    std::optional<float> edgeWeight;
    std::optional<std::string> markerSymbol;
    std::optional<float> markerSize;
    ZVGFlags visibility;
    ZVGFlags selectability;
    ZVGFlags locks;
    std::optional<bool> leftHanded;
    ZVGOptionMap heuristics;
    ZVGOptionMap renderingOptions;  // "attribute lock" lives in `locks`, not here
    ZVGOptionMap textFont;
    std::map<int, ZVGUserValue> userIndices;
    std::map<std::string, std::string> userOptions;
    std::map<std::string, std::string> callbacks;  // normalised stage -> callback name
    std::optional<ZVGMatrix> modelling;
    std::optional<ZVGCamera> camera;
    // Window and driver settings of view and output segments, kept for their drivers.
    ZVGOptionMap driverOptions;
    std::optional<std::array<float, 4>> window;  // left, right, bottom, top in the owner's window, -1..1
    std::optional<bool> windowFrame;
    std::optional<std::string> windowPattern;

    bool Empty() const;
};

// Channel mask of a geometry-kind list ("geometry", "lines, faces", "everything"); nothing when a
// name is not a kind.
std::optional<uint32_t> ZVGParseChannels(std::string_view kinds);
// Visibility or selectability text ("everything = off, lines = on", "faces = on, lights = (faces=off)",
// "off"); nothing when malformed.
std::optional<ZVGFlags> ZVGParseFlags(std::string_view text);
// Lock list ("color", "(line pattern, edge pattern)", "visibility").
std::optional<uint32_t> ZVGParseLocks(std::string_view text);
// The named user indices text "index = value" is not used: indices are numbers, set one by one.
