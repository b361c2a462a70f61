#pragma once
// Colours as the segment tree stores them: an RGB value, or an index into the net colour map that
// is looked up only when drawing (so a changed map recolours everything that refers to it).
#include <optional>
#include <string>
#include <string_view>

struct ZVGRgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    bool operator==(const ZVGRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct ZVGColorValue {
    bool byIndex = false;
    float index = 0.0f;  // colour-map position, when byIndex
    ZVGRgb rgb;          // when not byIndex
    // The name of an image defined in the database (InsertImage with "name=..."): faces that
    // carry vertex parameters show the image; everything else draws in `rgb` (white).
    std::string texture;
    bool operator==(const ZVGColorValue& o) const
    {
        return byIndex == o.byIndex && texture == o.texture && (byIndex ? index == o.index : rgb == o.rgb);
    }
    static ZVGColorValue Rgb(float r, float g, float b) { return {false, 0.0f, {r, g, b}, {}}; }
    static ZVGColorValue Index(float i) { return {true, i, {}, {}}; }
    static ZVGColorValue Texture(std::string name) { return {false, 0.0f, {1, 1, 1}, std::move(name)}; }
};

// The built-in colour names ("black", "red", "pink", "grey", ...), case-insensitive.
std::optional<ZVGRgb> ZVGBuiltInColor(std::string_view name);

// "R=%f G=%f B=%f" (any order, blanks optional, components 0..1); nothing when the text is not
// of that form or a component lies outside 0..1.
std::optional<ZVGRgb> ZVGParseRgbText(std::string_view text);
