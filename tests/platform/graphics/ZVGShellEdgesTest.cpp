#include "platform/graphics/ZVGShellEdges.h"

#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using Kind = ZVGShellEdges::Kind;

ZVGGeometry Shell(std::vector<ZVGPoint> points, std::vector<int> faces)
{
    ZVGGeometry g;
    g.kind = zvg::GeomKind::Shell;
    g.points = std::move(points);
    g.faces = std::move(faces);
    return g;
}

// A unit cube centred on the origin, its faces wound outwards.
ZVGGeometry Cube()
{
    std::vector<ZVGPoint> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    return Shell(p, {4, 0, 2, 3, 1, 4, 4, 5, 7, 6, 4, 0, 1, 5, 4, 4, 2, 6, 7, 3, 4, 0, 4, 6, 2, 4, 1, 3, 7, 5});
}

// The side of an open cylinder about z: n quadrilaterals, radius 1, from z = 0 to 1.
ZVGGeometry Tube(int n)
{
    std::vector<ZVGPoint> p;
    std::vector<int> f;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::acos(-1.0) * i / n;
        p.push_back(ZVGPoint::FromDoubles(std::cos(a), std::sin(a), 0));
        p.push_back(ZVGPoint::FromDoubles(std::cos(a), std::sin(a), 1));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        f.insert(f.end(), {4, 2 * i, 2 * j, 2 * j + 1, 2 * i + 1});
    }
    return Shell(p, f);
}

std::map<Kind, int> Count(const ZVGShellEdges& t)
{
    std::map<Kind, int> n;
    for (const auto& e : t.Edges()) ++n[e.kind];
    return n;
}

// Looking down -y from far away: the tube's silhouettes lie at x = -1 and x = 1.
ZVGMatrix LookAlongY()
{
    // World -> view: x stays, z becomes view y, -y becomes view z (towards the eye at -y).
    return ZVGMatrix::FromRowMajor({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, -10, 0, 0, 0, 1});
}

}  // namespace

TEST(ZVGShellEdges, TellsPerimetersHardAndSmoothEdgesApart)
{
    struct Case {
        const char* name;
        ZVGGeometry shell;
        int perimeter, hard, smooth;
    } const cases[] = {
        {"closed cube: twelve hard edges", Cube(), 0, 12, 0},
        // Each side bends by 15 degrees: smooth; the rims are perimeters.
        {"tube of 24 sides", Tube(24), 48, 0, 24},
        // 60 degrees between the sides of a hexagonal prism: hard.
        {"tube of 6 sides", Tube(6), 12, 6, 0},
        // 51 and 40 degrees: either side of the threshold.
        {"tube of 7 sides", Tube(7), 14, 7, 0},
        {"tube of 9 sides", Tube(9), 18, 0, 9},
        {"one quadrilateral", Shell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4, 0, 1, 2, 3}), 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = ZVGShellEdges::Build(c.shell);
        std::map<Kind, int> n = Count(*t);
        EXPECT_EQ(n[Kind::Perimeter], c.perimeter);
        EXPECT_EQ(n[Kind::Hard], c.hard);
        EXPECT_EQ(n[Kind::Smooth], c.smooth);
    }
}

TEST(ZVGShellEdges, FindsNeighboursAcrossCopiedCornersAndOtherWindings)
{
    // Two coplanar triangles with their own copies of the shared corners, the second wound the
    // other way round: still one smooth edge between them, no silhouette.
    const ZVGGeometry g = Shell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {3, 0, 1, 2, 3, 3, 4, 5});
    const auto t = ZVGShellEdges::Build(g);
    std::map<Kind, int> n = Count(*t);
    EXPECT_EQ(n[Kind::Smooth], 1);
    EXPECT_EQ(n[Kind::Perimeter], 4);
    const std::vector<uint8_t> facing = t->FacingEye(ZVGMatrix::Translation(0, 0, -5), false);
    for (const auto& e : t->Edges()) EXPECT_FALSE(t->IsSilhouette(e, facing));
    // Three faces on one edge: hard, whatever their angles.
    const ZVGGeometry fan = Shell({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {-1, 0.1f, 0}, {-1, -0.1f, 0}}, {3, 0, 1, 2, 3, 0, 1, 3, 3, 0, 1, 4});
    EXPECT_EQ(Count(*ZVGShellEdges::Build(fan))[Kind::Hard], 1);
}

TEST(ZVGShellEdges, SilhouettesFollowTheCamera)
{
    const ZVGGeometry tube = Tube(24);
    const auto t = ZVGShellEdges::Of(tube);
    EXPECT_EQ(ZVGShellEdges::Of(tube), t);  // kept with the geometry
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective);
        const std::vector<uint8_t> facing = t->FacingEye(LookAlongY(), perspective);
        std::vector<ZVGPoint> pairs;
        t->Select(zvg::kEdgeBit | zvg::kSilhouetteEdgeBit, &facing, pairs);
        // Seen from afar along y, the sides at x = -1 and x = 1 (or, in perspective, the two
        // sides nearest them that the eye's tangents touch) separate the near half from the far.
        ASSERT_EQ(pairs.size(), 4u);
        for (const ZVGPoint& p : pairs) EXPECT_GT(std::fabs(p.x), 0.9);
        EXPECT_LT(pairs[0].x * pairs[2].x, 0);
    }
    // Turned a quarter, the silhouettes move to y = -1 and y = 1.
    const std::vector<uint8_t> turned = t->FacingEye(LookAlongY() * ZVGMatrix::Rotation(0, 0, 90), false);
    std::vector<ZVGPoint> pairs;
    t->Select(zvg::kEdgeBit | zvg::kSilhouetteEdgeBit, &turned, pairs);
    ASSERT_EQ(pairs.size(), 4u);
    for (const ZVGPoint& p : pairs) EXPECT_GT(std::fabs(p.y), 0.9);
    // Every kind on draws each edge once, without needing the camera.
    EXPECT_FALSE(ZVGShellEdges::NeedsFacing(zvg::kEdgeBit | zvg::kEdgeKindBits));
    pairs.clear();
    t->Select(zvg::kEdgeBit | zvg::kEdgeKindBits, nullptr, pairs);
    EXPECT_EQ(pairs.size(), 2u * 72u);
    // Perimeters only: the rims.
    pairs.clear();
    t->Select(zvg::kEdgeBit | zvg::kPerimeterEdgeBit, nullptr, pairs);
    EXPECT_EQ(pairs.size(), 2u * 48u);
}

TEST(ZVGShellEdges, VisibilityNamesTheEdgeKinds)
{
    using namespace zvg;
    const uint32_t all = kEdgeBit | kEdgeKindBits;
    struct Case {
        const char* text;
        uint32_t mask, value;
    } const cases[] = {
        {"edges = on", all, all},
        {"edges = off", all, 0},
        {"everything = off", kAllBits, 0},
        {"edges = (everything=off, perimeters=on)", all, kEdgeBit | kPerimeterEdgeBit},
        {"edges = (everything=off, perimeters=on,          interior silhouettes=on, hard=on)", all,
         kEdgeBit | kPerimeterEdgeBit | kSilhouetteEdgeBit | kHardEdgeBit},
        // A kind alone leaves the others, and the edge bit when it turns one off.
        {"edges = (hard=off)", kHardEdgeBit, 0},
        {"edges = (silhouettes=on)", kEdgeBit | kSilhouetteEdgeBit, kEdgeBit | kSilhouetteEdgeBit},
        {"faces = on, edges = (everything = off)", kFaceBit | all, kFaceBit},
        {"lines = on", kLineBit, kLineBit},
    };
    // More texts than are kept parsed, twice over, a refused one among them: each gives its own
    // answer every time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const Case& c : cases) {
            const std::optional<ZVGFlags> f = ZVGParseFlags(c.text);
            ASSERT_TRUE(f) << c.text;
            EXPECT_EQ(f->mask, c.mask) << c.text;
            EXPECT_EQ(f->value, c.value) << c.text;
            EXPECT_FALSE(ZVGParseFlags("sideways = on"));
        }
    }
}
