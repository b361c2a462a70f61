#pragma once
// How a net rendition asks to be drawn, read once from its rendering options so that every back
// end draws a render mode alike: the hidden-surface algorithm ("hsra"), what the hidden-line
// options ("hlro") say of hidden lines, and how far faces sit behind their own edges ("face
// displacement").
//
// Hidden-line algorithms work by depth in every back end: faces are drawn in the window colour
// (they only hide), lines and edges are tested against them; "hidden line" draws the hidden parts
// too when its "hlro" visibility is on, dimmed and in the hidden-line pattern, "fast hidden line"
// never draws them.
#include "platform/graphics/ZVGColor.h"

#include <string>
#include <vector>

struct ZVGRendition;

enum class ZVGHiddenSurface {
    ZBuffer,         // "hardware z-buffer", "szb", "z-buffer", or nothing said
    Painters,        // "painters": drawn in order; the back ends still resolve by depth
    HiddenLine,      // "hidden line"
    FastHiddenLine,  // "fast hidden line"
};

struct ZVGRenderStyle {
    ZVGHiddenSurface algorithm = ZVGHiddenSurface::ZBuffer;
    // "hlro = (visibility = on)": hidden lines and edges are drawn (hidden line only).
    bool hiddenVisible = false;
    // The hidden lines' pattern as a line pattern text ("hlro = (pattern = N)"; see
    // ZVGHiddenLinePattern), dashed unless said otherwise.
    std::string hiddenPattern = "- -";
    // How much of its colour a hidden line keeps against the window colour: 1 draws it as a
    // visible one, 0 in the window colour.
    double dimFactor = 0.5;
    // "face displacement = N" and the hidden-line options' own "face displacement": how far faces
    // are pushed away from the eye, in millionths of the view's depth range (0 when "no face
    // displacement").
    double faceDisplacement = 0.0;
    double hiddenLineFaceDisplacement = 0.0;

    // Reads a net rendition's rendering options; anything malformed or unknown keeps the default.
    static ZVGRenderStyle Of(const ZVGRendition& r);

    // Hidden lines removed by depth: faces only hide, in the window colour.
    bool HidesLines() const
    {
        return algorithm == ZVGHiddenSurface::HiddenLine || algorithm == ZVGHiddenSurface::FastHiddenLine;
    }
    // Hidden parts of lines and edges are drawn, dimmed and patterned.
    bool DrawsHiddenLines() const { return algorithm == ZVGHiddenSurface::HiddenLine && hiddenVisible; }
    // How far faces sit behind what lies on them, as a fraction of the view's depth range (on
    // top of the back ends' own rounding margin). Hidden-line drawing takes the hidden-line
    // options' displacement, the others the rendering option.
    double FaceDepthOffset() const;
    // The colour of a hidden line of colour `c` in a window of colour `window`.
    ZVGRgb Dimmed(ZVGRgb c, ZVGRgb window) const;
};

// The line pattern text of a hidden-line pattern value: a number picks one of 0 continuous
// "---", 1 dotted "....", 2 dashed "- -", 3 dash-dot "-.-.", 4 dash-dot-dot "-..-..";
// "solid", "dashed", "dotted", "dash dot" and "dash dot dot" name the same; any other text is
// taken as a line pattern itself.
std::string ZVGHiddenLinePattern(const std::string& value);

// One millionth of the view's depth range per unit of "face displacement".
inline constexpr double kZVGDepthPerDisplacement = 1e-6;
