#include "platform/graphics/ZVGFontOutline.h"
#include "platform/graphics/ZVGGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kAreaTol = 1e-9;

std::vector<int> Loop(int first, int count)
{
    std::vector<int> loop(count);
    for (int i = 0; i < count; ++i) loop[i] = first + i;
    return loop;
}

// The area the triangles cover, counted once per triangle (they must not overlap).
double Area(const std::vector<ZVGPoint>& pts, const std::vector<ZVGBlend>& corners)
{
    auto at = [&](const ZVGBlend& c) {
        const ZVGPoint& a = pts[c.a];
        const ZVGPoint& b = pts[c.b];
        return std::pair<double, double>{a.x + c.t * (b.x - a.x), a.y + c.t * (b.y - a.y)};
    };
    double sum = 0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const auto [ax, ay] = at(corners[i]);
        const auto [bx, by] = at(corners[i + 1]);
        const auto [cx, cy] = at(corners[i + 2]);
        sum += std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2;
    }
    return sum;
}

}  // namespace

// The even-odd inside, whatever the loops' directions and crossings: its area is what the
// triangles cover, with nothing counted twice.
TEST(ZVGTriangulateLoops, CoversTheEvenOddInsideOnce)
{
    const std::vector<ZVGPoint> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const std::vector<ZVGPoint> hole = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};          // turning the other way
    const std::vector<ZVGPoint> sameWay = {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};       // turning the same way
    const std::vector<ZVGPoint> island = {{1.5f, 1.5f, 0}, {2.5f, 1.5f, 0}, {2.5f, 2.5f, 0}, {1.5f, 2.5f, 0}};
    auto join = [](std::vector<std::vector<ZVGPoint>> parts) {
        std::vector<ZVGPoint> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* what;
        std::vector<ZVGPoint> pts;
        std::vector<std::vector<int>> loops;
        double area;
    };
    const Case cases[] = {
        {"square", square, {Loop(0, 4)}, 16},
        {"hole turning the other way", join({square, hole}), {Loop(0, 4), Loop(4, 4)}, 12},
        {"hole turning the same way", join({square, sameWay}), {Loop(0, 4), Loop(4, 4)}, 12},
        {"island in a hole", join({square, hole, island}), {Loop(0, 4), Loop(4, 4), Loop(8, 4)}, 13},
        {"bow-tie", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {Loop(0, 4)}, 2},
        {"lopsided bow-tie", {{0, 0, 0}, {3, 3, 0}, {3, 0, 0}, {0, 1, 0}}, {Loop(0, 4)}, 3.75},
        {"triangle folded back on itself", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {Loop(0, 4)}, 0.5},
        {"keyhole", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}, {2, 1, 0},
                     {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
         {Loop(0, 12)}, 12},
        {"overlapping squares", join({square, {{2, 2, 0}, {6, 2, 0}, {6, 6, 0}, {2, 6, 0}}}), {Loop(0, 4), Loop(4, 4)}, 24},
        {"concave L", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 4, 0}, {0, 4, 0}}, {Loop(0, 6)}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ZVGBlend> corners = ZVGTriangulateLoops(c.pts, c.loops);
        EXPECT_EQ(corners.size() % 3, 0u);
        EXPECT_NEAR(Area(c.pts, corners), c.area, kAreaTol);
    }
}

// A plain polygon keeps its vertices as the corners, and a loop in a tilted plane fills too.
TEST(ZVGTriangulateLoops, SimpleLoopsUseTheirVertices)
{
    const std::vector<ZVGPoint> tilted = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}, {-0.5f, 0.5f, -0.5f}};
    const std::vector<ZVGBlend> corners = ZVGTriangulateLoops(tilted, {Loop(0, 5)});
    EXPECT_EQ(corners.size(), 9u);
    for (const ZVGBlend& c : corners) {
        EXPECT_EQ(c.a, c.b);
        EXPECT_EQ(c.t, 0.0);
    }
    EXPECT_TRUE(ZVGTriangulateLoops(tilted, {{0, 1}, {7, 8, 9}}).empty());  // too short, not there
}

// An item's own bounds are those through the identity, kind by kind: all its points, the
// anchor only of anchored items, the extremes of conics, the vertices that shell faces use.
TEST(ZVGGeometry, BoundsAreTheBoundsThroughTheIdentity)
{
    using zvg::GeomKind;
    const struct {
        GeomKind kind;
        std::vector<ZVGPoint> points;
        std::vector<int> faces;
        double minX, maxX;  // what the box must span along x
    } cases[] = {
        {GeomKind::Line, {{-1, 2, 0}, {3, -4, 5}}, {}, -1, 3},
        {GeomKind::Polyline, {{0, 0, 0}, {-2, 1, 0}, {4, 1, -1}}, {}, -2, 4},
        {GeomKind::Polygon, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {}, 0, 2},
        {GeomKind::Marker, {{7, 8, 9}}, {}, 7, 7},
        {GeomKind::Text, {{1, 1, 0}, {50, 50, 0}}, {}, 1, 1},
        {GeomKind::Circle, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {}, -1, 1},
        {GeomKind::CircularArc, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {}, -1, 1},
        {GeomKind::Shell, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}}, {3, 0, 1, 2}, 0, 1},
        {GeomKind::Grid, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, 0, 0},
        {GeomKind::DistantLight, {{1, 1, 1}}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zvg::GeomKindName(c.kind));
        ZVGGeometry g;
        g.kind = c.kind;
        g.points = c.points;
        g.faces = c.faces;
        const ZVGBox own = g.Bounds(), through = g.BoundsIn(ZVGMatrix());
        EXPECT_EQ(own.Empty(), through.Empty());
        if (own.Empty() || through.Empty()) continue;
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(own.min[a], through.min[a], 1e-6);
            EXPECT_NEAR(own.max[a], through.max[a], 1e-6);
        }
        if (c.kind != GeomKind::Grid) {
            EXPECT_NEAR(own.min[0], c.minX, 1e-6);
            EXPECT_NEAR(own.max[0], c.maxX, 1e-6);
        }
    }
}

// A line of a million characters (a file note may hold one) outlines only its first glyphs; its
// box is still the whole line's, so its alignment does not move. The work is counted in outline
// points, each glyph's few dozen.
namespace {

using Runs = std::vector<std::vector<ZVGPoint>>;

// The outline as a thread that has outlined nothing before works it out.
Runs FreshOutline(const ZVGGeometry& g, int segments)
{
    Runs out;
    std::thread([&] { out = g.Outline(segments); }).join();
    return out;
}

bool BitForBit(const Runs& a, const Runs& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() ||
            (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(ZVGPoint)) != 0))
            return false;
    return true;
}

ZVGGeometry Conic(zvg::GeomKind kind, std::vector<ZVGPoint> points, float start = 0.0f, float end = 1.0f)
{
    ZVGGeometry g;
    g.kind = kind;
    g.points = std::move(points);
    g.start = start;
    g.end = end;
    return g;
}

}  // namespace

// A conic outlined again and again gives what it gave the first time, and an edit of what defines
// it (a point, an end of the arc, even a zero turned negative) gives the edited conic's outline.
TEST(ZVGGeometry, AConicOutlinedAgainFollowsEveryEditOfItsDefinition)
{
    using zvg::GeomKind;
    struct Case {
        const char* name;
        ZVGGeometry conic;
        std::function<void(ZVGGeometry&)> edit;
    } cases[] = {
        {"circle, a point moved", Conic(GeomKind::Circle, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}),
         [](ZVGGeometry& g) { g.points[1].y = 1.5f; }},
        {"circular arc, its middle moved", Conic(GeomKind::CircularArc, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}),
         [](ZVGGeometry& g) { g.points[1] = {0.6f, 0.8f, 0}; }},
        {"ellipse, its minor point moved", Conic(GeomKind::Ellipse, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}),
         [](ZVGGeometry& g) { g.points[2].y = 0.5f; }},
        {"elliptical arc, its end moved", Conic(GeomKind::EllipticalArc, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 0.0f, 0.25f),
         [](ZVGGeometry& g) { g.end = 0.5f; }},
        {"circle, a zero made negative", Conic(GeomKind::Circle, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}),
         [](ZVGGeometry& g) { g.points[0].z = -0.0f; }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Runs first = c.conic.Outline(96);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(BitForBit(c.conic.Outline(96), first));
        EXPECT_TRUE(BitForBit(first, FreshOutline(c.conic, 96)));
        EXPECT_FALSE(BitForBit(c.conic.Outline(64), first)) << "another number of segments";
        c.edit(c.conic);
        EXPECT_TRUE(BitForBit(c.conic.Outline(96), FreshOutline(c.conic, 96)));
    }
    // More conics than are kept, each outlined twice in turn: still each its own.
    std::vector<ZVGGeometry> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Conic(GeomKind::Circle, {{float(i + 1), 0, 0}, {0, float(i + 1), 0}, {-float(i + 1), 0, 0}}));
    for (int pass = 0; pass < 2; ++pass)
        for (const ZVGGeometry& g : many) {
            const Runs runs = g.Outline(96);
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_TRUE(BitForBit(runs, FreshOutline(g, 96)));
        }
}

TEST(ZVGFontOutlines, AVeryLongLineOutlinesOnlyItsFirstGlyphsAndMeasuresWhole)
{
    const std::string file = ZVGFontOutlines::ResolveFont("DejaVu Sans");
    ASSERT_FALSE(file.empty()) << "the tests need DejaVu Sans";
    ZVGTextOutline one;
    ASSERT_TRUE(ZVGFontOutlines::LayoutText(file, "H", nullptr, "", one));
    ASSERT_GT(one.advance, 0);
    std::size_t perGlyph = 0;
    for (const auto& c : one.contours) perGlyph += c.size();

    const std::string line(1'000'000, 'H');
    struct Case {
        const char* alignment;
        double firstX;  // where the first glyph's box starts, in glyph advances
    };
    const Case cases[] = {{"<", 0.0}, {">", -1'000'000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        ZVGTextOutline out;
        ASSERT_TRUE(ZVGFontOutlines::LayoutText(file, line, nullptr, c.alignment, out));
        std::size_t points = 0;
        double minX = 1e300;
        for (const auto& contour : out.contours) {
            points += contour.size();
            for (const ZVGPoint& p : contour) minX = std::min(minX, double(p.x));
        }
        EXPECT_LE(points, ZVGFontOutlines::kMostGlyphs * perGlyph);
        EXPECT_GT(points, 0u);
        EXPECT_NEAR(out.advance, one.advance * 1e6, one.advance * 1e6 * 1e-6);
        EXPECT_NEAR(minX / one.advance, c.firstX, 1.0) << "the box is the whole line's";
    }
}
