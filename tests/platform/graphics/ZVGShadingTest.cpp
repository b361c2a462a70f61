// Shading, shadows and back-face culling of the software back end, as rendering options,
// heuristics and the view's render mode ask for them.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGShading.h"
#include "platform/graphics/picture/ZVGShadowMap.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QDir>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace {

constexpr int kShadeSize = 200;

// Looks down -z; the 4 x 4 field fills the window: world (x, y) -> pixel.
ZVGCamera ShadeTopCamera() {
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.target = {0, 0, 0};
    c.fieldWidth = c.fieldHeight = 4;
    return c;
}
int ShadePx(double x) {
    return static_cast<int>((x + 2) / 4 * kShadeSize);
}
int ShadePy(double y) {
    return static_cast<int>((2 - y) / 4 * kShadeSize);
}
int Grey(const QImage& img, double x, double y) {
    return qGreen(img.pixel(ShadePx(x), ShadePy(y)));
}

QImage RenderShaded(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera = ShadeTopCamera()) {
    ZVGSoftwareRenderer r(kShadeSize, kShadeSize);
    EXPECT_TRUE(r.Render(db, root, camera));
    return r.Image();
}

void KeepShading(const QImage& img, const QString& name) {
    QDir().mkpath("pictures");
    img.save("pictures/" + name + ".png", "PNG");
}

// Six quads bent round the y axis (a sixth of a cylinder of radius 1.5, from -60 to 60 degrees),
// sharing their corners, white, lit from straight above.
constexpr double kDegrees = 3.14159265358979 / 180.0;
double ColumnX(int i) {
    return 1.5 * std::sin((-60 + 20 * i) * kDegrees);
}
ZVGKey BentStrip(ZVGraphicsDB& db, const char* options) {
    const ZVGKey root = db.CreateSegment("/strip");
    ZVGOpenSegment open(db, root);
    db.SetColor("window = black, faces = white");
    db.SetVisibility("edges = off");
    if (*options) db.SetRenderingOptions(options);
    db.InsertDistantLight({0, 0, 1});
    std::vector<ZVGPoint> p;
    for (int i = 0; i <= 6; ++i) {
        const double a = (-60 + 20 * i) * kDegrees;
        for (float y : {-1.0f, 1.0f})
            p.push_back(ZVGPoint::FromDoubles(1.5 * std::sin(a), y, 1.5 * std::cos(a) - 1.5));
    }
    std::vector<int> faces;
    for (int i = 0; i < 6; ++i) faces.insert(faces.end(), {4, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    db.InsertShell(p, faces);
    return root;
}

}  // namespace

// Unlit faces keep their colour, flat ones take one shade per face, smooth ones blend between
// the corners' normals; the picture's largest step between neighbouring pixels tells them apart.
TEST(ZVGShading, FlatAndSmoothShadingFollowTheOptions) {
    struct Case {
        const char* options;
        bool uniform;       // one colour across the strip
        bool steps;         // jumps where quads meet
        bool blendsInside;  // changes across one quad
    } const cases[] = {
        {"no lighting", true, false, false},                                    // flat shaded (mode 4)
        {"lighting = (faces)", false, false, true},                             // smooth shaded (modes 5-7)
        {"lighting = (faces), no lighting interpolation", false, true, false},  // one normal per triangle
        {"", false, false, true},                                               // lighting by default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ZVGraphicsDB db;
        const QImage img = RenderShaded(db, BentStrip(db, c.options));
        KeepShading(img, QStringLiteral("shading-%1").arg(&c - cases));
        std::set<int> greys;
        int largestStep = 0;
        for (int x = ShadePx(ColumnX(0)) + 2; x < ShadePx(ColumnX(6)) - 2; ++x) {
            const int g = qGreen(img.pixel(x, kShadeSize / 2));
            greys.insert(g);
            largestStep = std::max(largestStep, std::abs(g - qGreen(img.pixel(x + 1, kShadeSize / 2))));
        }
        EXPECT_EQ(greys.size() == 1, c.uniform);
        EXPECT_EQ(largestStep > 20, c.steps) << largestStep;
        // The outer quad from -60 to -40 degrees, a quarter and three quarters across.
        const double a = ColumnX(0), b = ColumnX(1);
        const int left = Grey(img, a + (b - a) * 0.25, 0), right = Grey(img, a + (b - a) * 0.75, 0);
        EXPECT_EQ(std::abs(left - right) > 5, c.blendsInside) << left << " " << right;
    }
}

// A shell without normals of its own is smooth across the corners its faces share, and keeps the
// crease where faces only meet at equal positions of separate shells.
TEST(ZVGShading, SmoothNormalsAverageSharedCorners) {
    ZVGGeometry g;
    g.kind = zvg::GeomKind::Shell;
    g.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    g.faces = {4, 0, 1, 2, 3, 4, 1, 4, 5, 2};
    std::vector<ZVGPoint> tris, normals;
    ZVGShadeTriangles(g, true, tris, normals);
    ASSERT_EQ(tris.size(), normals.size());
    for (size_t i = 0; i < tris.size(); ++i) {
        const ZVGPoint& n = normals[i];
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        if (tris[i].x == 1) {  // shared: between (0,0,1) and (-1,0,1)/sqrt2
            EXPECT_LT(n.x / len, -0.3);
            EXPECT_GT(n.z / len, 0.8);
        } else if (tris[i].x == 0) {
            EXPECT_NEAR(n.z / len, 1.0, 1e-6);
        }
    }
    ZVGShadeTriangles(g, false, tris, normals);
    for (size_t i = 0; i < tris.size(); i += 3)
        EXPECT_TRUE(normals[i] == normals[i + 1] && normals[i] == normals[i + 2]);
}

// RenderShaded mode 9 (user index 2) casts the shadow of a cube onto the plane below it, away from the
// light; other modes cast none, and the lit plane shows no speckles of self-shadowing.
TEST(ZVGShading, ShadowsFallOnThePlaneInModeNineOnly) {
    for (int mode : {9, 7}) {
        SCOPED_TRACE(mode);
        ZVGraphicsDB db;
        const ZVGKey root = db.CreateSegment("/scene");
        {
            ZVGOpenSegment open(db, root);
            db.SetColor("window = black, faces = white");
            db.SetVisibility("edges = off");
            db.SetRenderingOptions("lighting = (faces), no face displacement");
            db.SetUserIndex(2, ZVGUserValue::Int(mode));
            {
                ZVGOpenSegment lights(db, "lights");
                db.InsertDistantLight({1, 0, 2});  // from +x, above
            }
            db.InsertShell({{-1.9f, -1.9f, 0}, {1.9f, -1.9f, 0}, {1.9f, 1.9f, 0}, {-1.9f, 1.9f, 0}},
                           {4, 0, 1, 2, 3});
            ZVGOpenSegment cube(db, "cube");
            db.SetColor("faces = red");
            std::vector<ZVGPoint> p;
            for (int i = 0; i < 8; ++i)
                p.push_back({(i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 1.25f : 0.75f});
            db.InsertShell(p, {4, 0, 1, 3, 2, 4, 4, 6, 7, 5, 4, 0, 4, 5, 1,
                               4, 2, 3, 7, 6, 4, 0, 2, 6, 4, 4, 1, 5, 7, 3});
        }
        const QImage img = RenderShaded(db, root);
        KeepShading(img, QStringLiteral("shadow-mode-%1").arg(mode));
        // Lit: 0.25 ambient + 0.75 x cos(light, up) = 0.92; in shadow the ambient alone.
        const int lit = static_cast<int>(std::lround(255 * (0.25 + 0.75 * 2 / std::sqrt(5.0))));
        const int shadow = static_cast<int>(std::lround(255 * 0.25));
        // The shadow lies from x = -0.875 to 0.25 on the plane; the cube's top hides x >= -0.25.
        EXPECT_NEAR(Grey(img, -0.6, 0), mode == 9 ? shadow : lit, 2);
        EXPECT_NEAR(Grey(img, -0.6, 0.2), mode == 9 ? shadow : lit, 2);
        int speckles = 0;
        for (double x = -1.8; x < 1.8; x += 0.05)
            for (double y = -1.8; y < 1.8; y += 0.05) {
                const bool shadowed = x > -0.95 && x < 0.3 && std::fabs(y) < 0.32;
                if (!shadowed && std::abs(Grey(img, x, y) - lit) > 2) ++speckles;
            }
        EXPECT_EQ(speckles, 0);
    }
}

TEST(ZVGShading, ShadowMapRefusesNothingToShadowAndLightsWhatItDoesNotCover) {
    ZVGShadowMap map;
    const double light[3] = {0, 0, 1}, none[3] = {0, 0, 0};
    EXPECT_FALSE(map.Build(light, {}));
    EXPECT_FALSE(map.Build(none, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(map.Build(light, {0, 0, std::nan(""), 1, 0, 0, 0, 1, 0}));
    ASSERT_TRUE(map.Build(light, {0, 0, 1, 1, 0, 1, 0, 1, 1, -5, -5, 0, 5, -5, 0, 0, 5, 0}, 64));
    const double under[3] = {0.2, 0.2, 0}, beside[3] = {-2, -4, 0}, outside[3] = {50, 50, 0},
                 top[3] = {0.2, 0.2, 1};
    EXPECT_EQ(map.Lit(under, 1), 0.0);
    EXPECT_EQ(map.Lit(beside, 1), 1.0);
    EXPECT_EQ(map.Lit(outside, 1), 1.0);
    EXPECT_EQ(map.Lit(top, 1), 1.0);
}

// "backplane cull" leaves out faces whose back is seen, by the "polygon handedness" that says
// which side is the front; without a handedness nothing is culled.
TEST(ZVGShading, BackFacesAreCulledByHandedness) {
    struct Case {
        const char* heuristics;
        bool anticlockwise;  // the corners as seen from the camera
        bool fivePoints;     // a pentagon, triangulated in general
        bool drawn;
    } const cases[] = {
        {"", true, false, true},
        {"backplane cull", true, false, true},
        {"backplane cull, polygon handedness = right", true, false, true},
        {"backplane cull, polygon handedness = right", false, false, false},
        {"backplane cull, polygon handedness = left", true, false, false},
        {"backplane cull, polygon handedness = left", false, false, true},
        {"no backplane cull, polygon handedness = left", true, false, true},
        {"backplane cull, polygon handedness = right", true, true, true},
        {"backplane cull, polygon handedness = right", false, true, false},
        {"backplane cull, no polygon handedness", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.heuristics << " " << c.anticlockwise << " " << c.fivePoints);
        for (bool shell : {true, false}) {
            ZVGraphicsDB db;
            const ZVGKey root = db.CreateSegment("/scene");
            ZVGOpenSegment open(db, root);
            db.SetColor("window = white, faces = blue");
            db.SetVisibility("edges = off");
            if (*c.heuristics) db.SetHeuristics(c.heuristics);
            std::vector<ZVGPoint> p =
                c.fivePoints
                    ? std::vector<ZVGPoint>{{-1, -1, 0}, {1, -1, 0}, {1, 0.5f, 0}, {0, 1, 0}, {-1, 0.5f, 0}}
                    : std::vector<ZVGPoint>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
            if (!c.anticlockwise) std::reverse(p.begin(), p.end());
            if (shell) {
                std::vector<int> faces{static_cast<int>(p.size())};
                for (size_t i = 0; i < p.size(); ++i) faces.push_back(static_cast<int>(i));
                db.InsertShell(p, faces);
            } else {
                db.InsertPolygon(p);
            }
            const QImage img = RenderShaded(db, root);
            EXPECT_EQ((img.pixel(ShadePx(0.3), ShadePy(-0.2)) & 0xFFFFFF) == 0x0000FFu, c.drawn)
                << "shell " << shell;
        }
    }
}

// A closed shell whose faces front outwards looks the same culled or not; culled by the wrong
// handedness, its insides show.
TEST(ZVGShading, CullingAClosedShellKeepsItsLook) {
    ZVGCamera camera;
    camera.position = {4, -3, 5};
    camera.target = {0, 0, 0};
    camera.up = {0, 0, 1};
    camera.fieldWidth = camera.fieldHeight = 3;
    auto picture = [&](const char* heuristics) {
        ZVGraphicsDB db;
        const ZVGKey root = db.CreateSegment("/scene");
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, faces = R=0.8 G=0.5 B=0.2, edges = black");
        db.InsertDistantLight({1, -1, 2});
        if (*heuristics) db.SetHeuristics(heuristics);
        std::vector<ZVGPoint> p;
        for (int i = 0; i < 8; ++i)
            p.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        // Clockwise seen from outside: the front under the left-hand rule.
        db.InsertShell(
            p, {4, 0, 1, 3, 2, 4, 4, 6, 7, 5, 4, 0, 4, 5, 1, 4, 2, 3, 7, 6, 4, 0, 2, 6, 4, 4, 1, 5, 7, 3});
        return RenderShaded(db, root, camera);
    };
    const QImage all = picture(""), outward = picture("backplane cull, polygon handedness = left"),
                 inward = picture("backplane cull, polygon handedness = right");
    KeepShading(all, "cull-none");
    KeepShading(outward, "cull-outward");
    KeepShading(inward, "cull-inward");
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    // Where front faces meet, a pixel their edges leave open may show a back face when not culled.
    EXPECT_LE(differing(all, outward), 4);
    EXPECT_GT(differing(all, inward), 1000);
}

TEST(ZVGShading, StyleReadsTheRenderModesOptions) {
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/view");
    ZVGKey scene;
    {
        ZVGOpenSegment open(db, root);
        db.SetHeuristics("polygon handedness = left");
        ZVGOpenSegment s(db, "scene");
        scene = s.Key();
    }
    struct Case {
        const char* rendering;
        const char* heuristics;
        int mode;
        bool lit, cull, shadows;
        double displacement;
    } const cases[] = {
        {"hsra = hardware z-buffer, no lighting, face displacement = 8", "backplane cull", 4, false, true,
         false, 8},
        {"hsra = szb, lighting = (faces), face displacement = 16384", "backplane cull", 6, true, true, false,
         16384},
        {"hsra = szb, lighting = (faces), no face displacement", "backplane cull", 7, true, true, false, 0},
        {"hsra = szb, lighting = (faces), no face displacement", "no backplane cull", 9, true, false, true,
         0},
        {"hsra = szb, no lighting, no face displacement", "no backplane cull", 9, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rendering);
        {
            ZVGOpenSegment open(db, scene);
            db.UnsetRenderingOptions("lighting");
            db.UnsetRenderingOptions("face displacement");
            db.SetRenderingOptions(c.rendering);
            db.SetHeuristics(c.heuristics);
            db.SetUserIndex(2, ZVGUserValue::Int(c.mode));
        }
        const std::optional<ZVGRendition> r = db.NetRendition(scene);
        ASSERT_TRUE(r);
        const ZVGShadeStyle s = ZVGReadShadeStyle(*r);
        EXPECT_EQ(s.lit, c.lit);
        EXPECT_EQ(s.cullBack, c.cull);
        EXPECT_FALSE(s.frontIsRight);
        EXPECT_EQ(s.shadows, c.shadows);
        EXPECT_NEAR(s.faceDepthOffset, c.displacement * 1e-6, 1e-12);
        EXPECT_TRUE(s.smooth);
    }
}

// A light lights the window it lies in: a corner window's light leaves the picture's own faces
// unlit, and the picture's light leaves the corner window's faces unlit.
TEST(ZVGShading, LightsLightOnlyTheirOwnWindow) {
    // A white square facing the eye in the picture and in its lower-left corner window; one light
    // from the side, in the window the case names.
    auto scene = [](ZVGraphicsDB& db, bool lightInCorner) {
        const ZVGKey root = db.CreateSegment("/windows");
        ZVGOpenSegment open(db, root);
        db.SetColor("window = black, faces = white");
        db.SetVisibility("edges = off");
        const std::vector<ZVGPoint> square{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        db.InsertShell(square, {4, 0, 1, 2, 3});
        if (!lightInCorner) db.InsertDistantLight({1, 0, 1});
        ZVGOpenSegment corner(db, "corner");
        db.SetWindow(-1, -0.5f, -1, -0.5f);
        db.SetCamera(ShadeTopCamera());
        db.InsertShell(square, {4, 0, 1, 2, 3});
        if (lightInCorner) db.InsertDistantLight({1, 0, 1});
        return root;
    };
    // 0.25 ambient and 0.75 of the cosine to a light at 45 degrees: about 0.78 of white.
    const int lit = static_cast<int>(255 * (0.25 + 0.75 * std::sqrt(0.5)));
    for (const bool lightInCorner : {true, false}) {
        SCOPED_TRACE(lightInCorner ? "light in the corner window" : "light in the picture");
        ZVGraphicsDB db;
        const QImage img = RenderShaded(db, scene(db, lightInCorner));
        KeepShading(img, lightInCorner ? "lights-corner" : "lights-picture");
        // The picture's square, away from the corner window; the corner window's square at its middle.
        const int picture = Grey(img, 0.5, 0.5);
        const int corner = qGreen(img.pixel(kShadeSize / 8, kShadeSize - kShadeSize / 8));
        EXPECT_NEAR(lightInCorner ? corner : picture, lit, 2);
        EXPECT_EQ(lightInCorner ? picture : corner, 255);
    }
}
