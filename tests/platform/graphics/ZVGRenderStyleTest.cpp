/*
 * Checks how rendering option text becomes the style used for hidden surfaces and hidden lines.
 * Each option string is set on an outer segment of a fresh database and the style is taken from
 * the net rendition of a segment inside it, so parsing and inheritance are exercised together.
 * Dimming and the pattern lookup are then checked against worked values.
 */
#include "platform/graphics/ZVGRenderStyle.h"

#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <gtest/gtest.h>

namespace {

// The net style of a segment below one that sets the given rendering options.
ZVGRenderStyle StyleOf(const std::string& options)
{
    ZVGraphicsDB db;
    // Declared outside the block because the key is needed after both segments have closed.
    ZVGKey leaf;
    {
        ZVGOpenSegment view(db, "/view");
        // An empty string sets nothing at all, so that case shows the style's defaults.
        if (!options.empty()) db.SetRenderingOptions(options);
        ZVGOpenSegment scene(db, "scene");
        leaf = scene.Key();
    }
    return ZVGRenderStyle::Of(*db.NetRendition(leaf));
}

}  // namespace

TEST(ZVGRenderStyle, ReadsTheRenderModesOptions)
{
    // Carries a displacement of 0.1 into the z-buffer cases, which still expect 0, 8e-6 or
    // 16384e-6: the hidden-line value must not leak into other algorithms.
    const std::string hlro = "hlro = (face displacement=0.100000, pattern=2, dim factor=0.6), technology = standard, ";
    struct Case {
        std::string options;
        ZVGHiddenSurface algorithm;
        bool hides, drawsHidden;
        // The option's number times 1e-6, so a face displacement of 8 gives 8e-6.
        double faceOffset;
    } const cases[] = {
        {"", ZVGHiddenSurface::ZBuffer, false, false, 0.0},
        {hlro + "hsra = hardware z-buffer, no lighting, no face displacement", ZVGHiddenSurface::ZBuffer, false, false, 0.0},
        {hlro + "hsra = szb, lighting = (faces), face displacement = 8", ZVGHiddenSurface::ZBuffer, false, false, 8e-6},
        {hlro + "hsra = szb, face displacement = 16384", ZVGHiddenSurface::ZBuffer, false, false, 16384e-6},
        // Hidden line takes the hidden-line options' own displacement.
        {"hlro = (face displacement=0.1, pattern=2, dim factor=0.6, visibility=off), hsra = hidden line, debug=256, "
         "no lighting, no face displacement",
         ZVGHiddenSurface::HiddenLine, true, false, 0.1e-6},
        {"hsr algorithm = hidden line, hlro = (visibility=on, pattern=2, dim factor=0.6)", ZVGHiddenSurface::HiddenLine,
         true, true, 0.0},
        // Fast hidden line never draws hidden lines, whatever "hlro" says.
        {"hsra = fast hidden line, hlro = (visibility=on), face displacement = 64", ZVGHiddenSurface::FastHiddenLine,
         true, false, 64e-6},
        {"hsra = painters", ZVGHiddenSurface::Painters, false, false, 0.0},
        // Bad numbers keep the defaults.
        {"face displacement = lots, hlro = (dim factor = x)", ZVGHiddenSurface::ZBuffer, false, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ZVGRenderStyle s = StyleOf(c.options);
        EXPECT_EQ(s.algorithm, c.algorithm);
        EXPECT_EQ(s.HidesLines(), c.hides);
        EXPECT_EQ(s.DrawsHiddenLines(), c.drawsHidden);
        // The tolerance is far below the smallest nonzero offset expected, 1e-7, so a lost
        // displacement cannot pass as zero.
        EXPECT_NEAR(s.FaceDepthOffset(), c.faceOffset, 1e-12);
    }
}

TEST(ZVGRenderStyle, HiddenLinesAreDimmedAndPatterned)
{
    const ZVGRenderStyle s = StyleOf("hsra = hidden line, hlro = (visibility=on, pattern=2, dim factor=0.6)");
    EXPECT_EQ(s.hiddenPattern, "- -");
    EXPECT_DOUBLE_EQ(s.dimFactor, 0.6);
    // Black on white keeps 60 % of its difference from the window: grey 0.4.
    const ZVGRgb grey = s.Dimmed({0, 0, 0}, {1, 1, 1});
    EXPECT_NEAR(grey.r, 0.4, 1e-6);
    EXPECT_NEAR(grey.b, 0.4, 1e-6);
    // Red on black: 0 + 0.6 x (1 - 0) = 0.6, while green is 0 in both colours and stays 0.
    const ZVGRgb red = s.Dimmed({1, 0, 0}, {0, 0, 0});
    EXPECT_NEAR(red.r, 0.6, 1e-6);
    EXPECT_NEAR(red.g, 0.0, 1e-6);
    // Dim factors beyond 0..1 are held to it.
    EXPECT_DOUBLE_EQ(StyleOf("hlro = (dim factor = 3)").dimFactor, 1.0);

    // Digits, names and literal patterns are all accepted; the unlisted number 9 gives the same
    // pattern as 2, and "-..-" comes back unchanged.
    struct {
        const char* value;
        const char* pattern;
    } const patterns[] = {{"0", "---"}, {"1", "...."}, {"2", "- -"}, {"3", "-.-."}, {"4", "-..-.."}, {"9", "- -"},
                          {"dotted", "...."}, {"Dash Dot", "-.-."}, {"-..-", "-..-"}};
    for (const auto& p : patterns) EXPECT_EQ(ZVGHiddenLinePattern(p.value), p.pattern) << p.value;
}
