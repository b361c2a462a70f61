/*
 * Turns the option texts of a net rendition into a ZVGRenderStyle and answers the numeric
 * questions drawing asks of it. Of starts from the defaults and overwrites only what a readable
 * option sets, using Displacement and ZVGHiddenLinePattern for the values. FaceDepthOffset and
 * Dimmed then work from the stored fields alone.
 */
#include "platform/graphics/ZVGRenderStyle.h"

#include "base/ZVNumText.h"
#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/ZVGRendition.h"

#include <algorithm>
#include <cmath>

namespace {

// A displacement value: a finite number of at least 0; "off" (from "no face displacement") is 0.
double Displacement(const std::string& text, double fallback)
{
    const std::string v = ZVGNormaliseName(text);
    if (v == "off") return 0.0;
    // A bare "face displacement" is parsed as "on" and names no amount, so the caller's fallback
    // stands.
    if (v == "on") return fallback;
    const std::optional<double> d = zv::ParseDouble(v);
    if (!d || !std::isfinite(*d)) return fallback;
    return std::max(0.0, *d);
}

}  // namespace

std::string ZVGHiddenLinePattern(const std::string& value)
{
    static const char* const kByNumber[] = {"---", "....", "- -", "-.-.", "-..-.."};
    const std::string v = ZVGNormaliseName(value);
    if (const std::optional<double> d = zv::ParseDouble(v)) {
        const double n = std::round(*d);
        // The range is tested before the cast, so the index stays inside the table. Only whole
        // numbers pick an entry: 3 gives "-.-.", while 2.5, 7 or NaN give the dashed pattern.
        if (n >= 0 && n < 5 && n == *d) return kByNumber[static_cast<int>(n)];
        return "- -";
    }
    if (v == "solid" || v == "continuous") return kByNumber[0];
    if (v == "dotted") return kByNumber[1];
    if (v == "dashed") return kByNumber[2];
    if (v == "dash dot" || v == "dashdot") return kByNumber[3];
    if (v == "dash dot dot" || v == "dashdotdot") return kByNumber[4];
    if (v.empty()) return "- -";
    // Returns the text as given, not the normalised copy, so its case and blanks survive.
    return value;
}

ZVGRenderStyle ZVGRenderStyle::Of(const ZVGRendition& r)
{
    ZVGRenderStyle s;
    if (!r.renderingOptions) return s;
    const ZVGOptionMap& o = *r.renderingOptions;
    // Both spellings name the hidden-surface algorithm; the short one is what views set.
    auto algorithm = o.find("hsra");
    if (algorithm == o.end()) algorithm = o.find("hsr algorithm");
    if (algorithm != o.end()) {
        const std::string v = ZVGNormaliseName(algorithm->second);
        if (v == "hidden line") s.algorithm = ZVGHiddenSurface::HiddenLine;
        else if (v == "fast hidden line") s.algorithm = ZVGHiddenSurface::FastHiddenLine;
        else if (v == "painters" || v == "painter's") s.algorithm = ZVGHiddenSurface::Painters;
    }
    if (const auto fd = o.find("face displacement"); fd != o.end()) s.faceDisplacement = Displacement(fd->second, 0.0);
    if (const auto hlro = o.find("hlro"); hlro != o.end()) {
        // The value is itself an option list and must come without its outer brackets: within them
        // the commas would not split and no name below would match. A malformed list leaves all
        // the hidden-line settings at their defaults.
        if (const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(hlro->second)) {
            for (const ZVGOptionItem& i : *items) {
                if (i.name == "visibility") {
                    s.hiddenVisible = ZVGOptionIsOn(i.value);
                } else if (i.name == "pattern") {
                    s.hiddenPattern = ZVGHiddenLinePattern(i.value);
                } else if (i.name == "dim factor") {
                    const std::optional<double> d = zv::ParseDouble(i.value);
                    // Out-of-range factors are clamped, so 1.5 counts as 1; the finite test comes
                    // first because clamp would pass NaN through.
                    if (d && std::isfinite(*d)) s.dimFactor = std::clamp(*d, 0.0, 1.0);
                } else if (i.name == "face displacement") {
                    s.hiddenLineFaceDisplacement = Displacement(i.value, 0.0);
                }
            }
        }
    }
    return s;
}

double ZVGRenderStyle::FaceDepthOffset() const
{
    // Only HiddenLine reads the "hlro" displacement; FastHiddenLine uses the general one like the
    // remaining algorithms. A displacement of 8 gives an offset of 8e-6.
    const double units = algorithm == ZVGHiddenSurface::HiddenLine ? hiddenLineFaceDisplacement : faceDisplacement;
    return units * kZVGDepthPerDisplacement;
}

ZVGRgb ZVGRenderStyle::Dimmed(ZVGRgb c, ZVGRgb window) const
{
    const float k = static_cast<float>(dimFactor);
    // Linear blend from the window colour towards `c`: black on white with factor 0.5 gives 1 + (0
    // - 1) * 0.5 = 0.5 on each channel, a mid grey.
    return {window.r + (c.r - window.r) * k, window.g + (c.g - window.g) * k, window.b + (c.b - window.b) * k};
}
