// The OpenGL back end against the software back end, and what it keeps between frames. Runs on an
// X display with OpenGL (a window test): scripts/test.sh starts Xvfb with Mesa's software OpenGL.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVImageCompare.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <memory>

namespace {

class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "zv_graphics_gl_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtApp);

constexpr int kWidth = 240, kHeight = 180;

// A context made current on an offscreen surface, drawing into a framebuffer with depth.
struct GLTarget {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    bool Make()
    {
        if (!context.create()) return false;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface)) return false;
        fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight, QOpenGLFramebufferObject::CombinedDepthStencil);
        return fbo->bind();
    }
    QImage Image() { return fbo->toImage().convertToFormat(QImage::Format_RGB32); }
};

ZVGCamera Oblique()
{
    ZVGCamera c;
    c.position = {6, -8, 7};
    c.target = {0, 0, 0};
    c.up = {0, 0, 1};
    c.fieldWidth = c.fieldHeight = 6;
    return c;
}

// A unit cube's shell around a centre.
void InsertCube(ZVGraphicsDB& db, float cx, float cy, float cz)
{
    std::vector<ZVGPoint> p;
    for (int i = 0; i < 8; ++i) p.push_back({cx + ((i & 1) ? 0.5f : -0.5f), cy + ((i & 2) ? 0.5f : -0.5f), cz + ((i & 4) ? 0.5f : -0.5f)});
    db.InsertShell(p, {4, 0, 1, 3, 2, 4, 4, 6, 7, 5, 4, 0, 4, 5, 1, 4, 2, 3, 7, 6, 4, 0, 2, 6, 4, 4, 1, 5, 7, 3});
}

// Lines, arcs, markers, a lit shell with its edges, a polygon, and a corner window of its own
// with a camera of its own (as the axis triads are drawn).
ZVGKey MakeScene(ZVGraphicsDB& db)
{
    db.DefineCallbackName("Lift", [](ZVGCallbackContext& c) {
        if (c.points)
            for (ZVGPoint& p : *c.points) p.z += 0.5f;
        return true;
    });
    const ZVGKey root = db.CreateSegment("/scene");
    ZVGOpenSegment open(db, root);
    db.SetColor("window = white, lines = black, edges = black, faces = R=0.8 G=0.5 B=0.2, markers = blue");
    {
        ZVGOpenSegment light(db, "light");
        db.InsertDistantLight({1, -1, 2});
    }
    {
        ZVGOpenSegment lines(db, "lines");
        db.SetColor("lines = red");
        db.SetLineWeight(2);
        for (int i = 0; i < 10; ++i) db.InsertLine(-2.5, -2.5 + i * 0.5, 0, 2.5, -2.5 + i * 0.5, 0);
        db.InsertCircularArc({-2, 2, 0}, {-1, 2.8f, 0}, {0, 2, 0});
        db.InsertMarker({2, 2, 0});
    }
    {
        ZVGOpenSegment cube(db, "cube");
        InsertCube(db, 0, 0, 0.5f);
    }
    {
        ZVGOpenSegment poly(db, "polygon");
        db.SetColor("faces = green");
        db.InsertPolygon({{1.5f, -2, 0.01f}, {2.5f, -2, 0.01f}, {2, -1, 0.01f}});
    }
    {
        // A callback that moves a polyline's points, and a grid with its markers: both made
        // again in every frame.
        ZVGOpenSegment moved(db, "moved");
        db.SetColor("lines = magenta, edges = R=0 G=0.5 B=0.5, markers = R=0 G=0.5 B=0.5");
        db.SetCallback("draw 3d polyline = Lift");
        db.InsertPolyline({{-2.5f, 2.5f, 0}, {-1.5f, 2.5f, 0}, {-1.5f, 1.5f, 0}});
        db.InsertGrid({1.5f, 1.5f, 0}, {1.8f, 1.5f, 0}, {1.5f, 1.8f, 0}, 3, 3);
    }
    {
        ZVGOpenSegment corner(db, "corner");
        db.SetWindow(-1, -0.5f, -1, -0.5f);
        db.SetColor("window = R=0.9 G=0.9 B=1, lines = blue");
        ZVGCamera c;
        c.position = {0, 0, 5};
        c.fieldWidth = c.fieldHeight = 2.4f;
        db.SetCamera(c);
        db.InsertLine(0, 0, 0, 1, 0, 0);
        db.InsertLine(0, 0, 0, 0, 1, 0);
    }
    return root;
}

QImage Software(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera)
{
    ZVGSoftwareRenderer r(kWidth, kHeight);
    EXPECT_TRUE(r.Render(db, root, camera));
    return r.Image().convertToFormat(QImage::Format_RGB32);
}

void Keep(const QImage& image, const QString& name)
{
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    EXPECT_TRUE(image.save(shots + "/" + name + ".png"));
}

}  // namespace

TEST(ZVGOpenGLRenderer, DrawsWhatTheSoftwareBackEndDraws)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    const ZVGKey root = MakeScene(db);
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective);
        ZVGCamera camera = Oblique();
        camera.perspective = perspective;
        ZVGOpenGLRenderer renderer(kWidth, kHeight);
        ASSERT_TRUE(renderer.Render(db, root, camera));
        const QImage mine = gl.Image(), reference = Software(db, root, camera);
        const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
        const QString name = perspective ? "gl-perspective" : "gl-orthographic";
        Keep(mine, name);
        Keep(reference, name + "-software");
        Keep(d.map, name + "-difference");
        // Lines fall on neighbouring pixels where the two rasterisers round differently.
        EXPECT_LT(d.fraction, 0.03);
        // The corner window paints its own background.
        EXPECT_LT(zv_test::CompareImages(mine.copy(0, kHeight - 10, 10, 10), reference.copy(0, kHeight - 10, 10, 10), 2).fraction, 0.01);
    }
}

TEST(ZVGOpenGLRenderer, KeepsUnchangedSegmentsAndRedoesOnlyChangedPaths)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/scene");
    ZVGKey first = kZVGNoKey;
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        for (int i = 0; i < 20; ++i) {
            ZVGOpenSegment s(db, "");
            if (i == 0) first = s.Key();
            db.InsertLine(-2, -2 + i * 0.2, 0, 2, -2 + i * 0.2, 0);
        }
    }
    ZVGCamera camera;
    camera.fieldWidth = camera.fieldHeight = 5;
    ZVGOpenGLRenderer r(kWidth, kHeight);
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(r.SegmentsUploaded(), 20u);
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(r.SegmentsUploaded(), 0u);  // nothing changed
    camera.position = {1, 1, 5};
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(r.SegmentsUploaded(), 0u);  // a camera change moves nothing that is kept
    camera.position = {0, 0, 5};
    {
        ZVGOpenSegment s(db, first);
        db.SetColor("lines = red");
    }
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(r.SegmentsUploaded(), 1u);  // one colour change: one segment again
    // The first line (y = -2) is red now, the second (y = -1.8) still black.
    const int x = kWidth / 2;
    auto rowOf = [&](double y) { return static_cast<int>(std::lround(kHeight / 2.0 - y / 2.5 * (kHeight / 2.0))); };
    auto colourNear = [&](double y) {
        const QImage after = gl.Image();
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb p = after.pixel(x, rowOf(y) + dy) & 0xFFFFFF;
            if (p != 0xFFFFFF) return p;
        }
        return QRgb(0xFFFFFF);
    };
    EXPECT_EQ(colourNear(-2), 0xFF0000u);
    EXPECT_EQ(colourNear(-1.8), 0x000000u);
    // An owner's change reaches what its segments inherit.
    {
        ZVGOpenSegment s(db, root);
        db.SetColor("lines = blue");
    }
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(colourNear(-1.8), 0x0000FFu);
    // Deleting a segment takes it out of the picture.
    db.DeleteByKey(first);
    EXPECT_EQ(db.KindOf(first), ZVGKeyKind::None);
    ASSERT_TRUE(r.Render(db, root, camera));
    Keep(gl.Image(), "gl-after-delete");
    EXPECT_EQ(colourNear(-2), 0xFFFFFFu);
    (void)colourNear;
}

TEST(ZVGOpenGLRenderer, IncludesShareOneBufferAndCallbacksRunEveryFrame)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    int calls = 0;
    db.DefineCallbackName("Count", [&](ZVGCallbackContext&) {
        ++calls;
        return true;
    });
    const ZVGKey part = db.CreateSegment("/library/part");
    {
        ZVGOpenSegment open(db, part);
        db.InsertLine(-0.5, 0, 0, 0.5, 0, 0);
    }
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        {
            ZVGOpenSegment left(db, "left");
            db.TranslateObject(-1, 0, 0);
            db.SetColor("lines = red");
            db.IncludeSegmentByKey(part);
        }
        {
            ZVGOpenSegment right(db, "right");
            db.TranslateObject(1, 0, 0);
            db.SetColor("lines = blue");
            db.IncludeSegmentByKey(part);
        }
        {
            ZVGOpenSegment counted(db, "counted");
            db.SetCallback("draw segment = Count");
            db.InsertLine(-2, 1, 0, 2, 1, 0);
        }
    }
    ZVGCamera camera;
    camera.fieldWidth = camera.fieldHeight = 5;
    ZVGOpenGLRenderer r(kWidth, kHeight);
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(r.SegmentsUploaded(), 2u);  // the part once, the callback's segment
    const QImage image = gl.Image();
    auto px = [](double x) { return static_cast<int>(kWidth / 2.0 + x / 2.5 * (kHeight / 2.0)); };
    EXPECT_EQ(image.pixel(px(-1), kHeight / 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(px(1), kHeight / 2) & 0xFFFFFF, 0x0000FFu);
    ASSERT_TRUE(r.Render(db, root, camera));
    EXPECT_EQ(r.SegmentsUploaded(), 1u);  // the callback decides again in every frame
    EXPECT_EQ(calls, 2);
}

TEST(ZVGOpenGLRenderer, RefusesWithoutAContextOrPixelsAndSurvivesANewContext)
{
    ZVGraphicsDB db;
    const ZVGKey root = MakeScene(db);
    {
        ZVGOpenGLRenderer r(kWidth, kHeight);
        EXPECT_FALSE(r.Render(db, root, Oblique()));  // no context is current
    }
    auto first = std::make_unique<GLTarget>();
    ASSERT_TRUE(first->Make());
    ZVGOpenGLRenderer r(0, kHeight);
    EXPECT_FALSE(r.Render(db, root, Oblique()));
    r.Resize(kWidth, kHeight);
    ZVGCamera flat = Oblique();
    flat.fieldWidth = 0;
    EXPECT_FALSE(r.Render(db, root, flat));
    EXPECT_FALSE(r.Render(db, 987654, Oblique()));
    ASSERT_TRUE(r.Render(db, root, Oblique()));
    const QImage before = first->Image();
    // The context goes (as a lost context does) and another takes its place.
    first->fbo.reset();
    first->context.doneCurrent();
    first.reset();
    GLTarget second;
    ASSERT_TRUE(second.Make());
    ASSERT_TRUE(r.Render(db, root, Oblique()));
    EXPECT_GT(r.SegmentsUploaded(), 0u);  // everything made again in the new context
    EXPECT_LT(zv_test::CompareImages(second.Image(), before, 0).fraction, 0.001);
}

namespace {

// A plane, a cube above it and a bent strip, lit by one distant light, as render modes set them:
// rendering options, heuristics and the mode in user index 2, under a root whose faces front by
// the left-hand rule (as the program's root says).
ZVGKey ShadedScene(ZVGraphicsDB& db, const char* rendering, const char* heuristics, int mode, const char* edges)
{
    const ZVGKey root = db.CreateSegment("/shaded");
    ZVGOpenSegment open(db, root);
    db.SetHeuristics("polygon handedness = left");
    db.SetColor("window = white, faces = R=0.8 G=0.5 B=0.2, edges = black");
    db.SetVisibility(edges);
    db.SetRenderingOptions(rendering);
    db.SetHeuristics(heuristics);
    db.SetUserIndex(2, ZVGUserValue::Int(mode));
    {
        ZVGOpenSegment light(db, "lights");
        db.InsertDistantLight({1, -0.5f, 2});
    }
    {
        // Clockwise seen from above: its front faces up.
        ZVGOpenSegment plane(db, "plane");
        db.SetColor("faces = R=0.9 G=0.9 B=0.9");
        db.InsertShell({{-2.5f, -2.5f, 0}, {-2.5f, 2.5f, 0}, {2.5f, 2.5f, 0}, {2.5f, -2.5f, 0}}, {4, 0, 1, 2, 3});
    }
    {
        ZVGOpenSegment cube(db, "cube");
        InsertCube(db, 0, 0, 1.2f);
    }
    {
        ZVGOpenSegment strip(db, "strip");
        db.SetColor("faces = R=0.3 G=0.5 B=0.9");
        std::vector<ZVGPoint> p;
        for (int i = 0; i <= 6; ++i) {
            const double a = (-60 + 20 * i) * 3.14159265358979 / 180;
            for (float y : {1.2f, 2.2f}) p.push_back(ZVGPoint::FromDoubles(-1.0 + std::sin(a), y, 0.2 + std::cos(a)));
        }
        std::vector<int> faces;
        for (int i = 0; i < 6; ++i) faces.insert(faces.end(), {4, 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
        db.InsertShell(p, faces);
    }
    return root;
}

size_t Differing(const QImage& a, const QImage& b)
{
    size_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

// A box of six faces of their own (as a solid's faces are), the side of a tube of 24 facets and a
// dashed line, under a view segment that takes a render mode's options.
ZVGKey MakeModeScene(ZVGraphicsDB& db, ZVGKey& view)
{
    const ZVGKey root = db.CreateSegment("/modes");
    ZVGOpenSegment open(db, root);
    view = root;
    db.SetColor("window = white, edges = black, lines = black, faces = R=0.2 G=0.4 B=0.9");
    db.SetRenderingOptions("hlro = (face displacement=0.1, pattern=2, dim factor=0.6)");
    ZVGOpenSegment scene(db, "scene");
    std::vector<ZVGPoint> p;
    for (int i = 0; i < 8; ++i) p.push_back({-1.2f + ((i & 1) ? 0.5f : -0.5f), (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) db.InsertShell(p, {4, f[0], f[1], f[2], f[3]});
    std::vector<ZVGPoint> t;
    std::vector<int> list;
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * std::acos(-1.0) * i / 24;
        t.push_back(ZVGPoint::FromDoubles(1.2 + 0.5 * std::cos(a), 0.5 * std::sin(a), -0.75));
        t.push_back(ZVGPoint::FromDoubles(1.2 + 0.5 * std::cos(a), 0.5 * std::sin(a), 0.75));
        list.insert(list.end(), {4, 2 * i, 2 * ((i + 1) % 24), 2 * ((i + 1) % 24) + 1, 2 * i + 1});
    }
    db.InsertShell(t, list);
    ZVGOpenSegment dashed(db, "dashed");
    db.SetLinePattern("- -");
    db.InsertPolyline({{-2.5f, -1.5f, -0.75f}, {2.5f, -1.5f, -0.75f}, {2.5f, 1.5f, -0.75f}});
    return root;
}

ZVGCamera ModeCamera(bool perspective)
{
    ZVGCamera c = Oblique();
    c.fieldWidth = c.fieldHeight = 4;
    c.perspective = perspective;
    return c;
}

}  // namespace

// Every shaded render mode (flat, smooth, with and without wires, shadows) and the shading and
// culling options draw in the window as in a picture.
TEST(ZVGOpenGLRenderer, ShadedModesDrawAsTheSoftwareBackEndDraws)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    struct Case {
        const char* name;
        const char* rendering;
        const char* heuristics;
        int mode;
        const char* edges;
    } const cases[] = {
        {"flat", "no lighting, face displacement = 8", "backplane cull", 4, "edges = (everything=off, perimeters=on)"},
        {"smooth", "lighting = (faces), face displacement = 8", "backplane cull", 5, "edges = (everything=off, perimeters=on)"},
        {"smooth-wires", "lighting = (faces), face displacement = 65536", "backplane cull", 6, "edges = on"},
        {"smooth-no-wires", "lighting = (faces), no face displacement", "backplane cull", 7, "edges = off"},
        {"shadows", "lighting = (faces), no face displacement", "no backplane cull", 9, "edges = off"},
        {"flat-lit", "lighting = (faces), no lighting interpolation", "no backplane cull", 7, "edges = off"},
        {"inside-out", "lighting = (faces)", "backplane cull, polygon handedness = right", 7, "edges = off"},
    };
    std::map<std::string, QImage> mine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVGraphicsDB db;
        const ZVGKey root = ShadedScene(db, c.rendering, c.heuristics, c.mode, c.edges);
        ZVGOpenGLRenderer renderer(kWidth, kHeight);
        ASSERT_TRUE(renderer.Render(db, root, Oblique()));
        const QImage image = gl.Image(), reference = Software(db, root, Oblique());
        const zv_test::ImageDifference d = zv_test::CompareImages(image, reference, 24);
        const QString name = QStringLiteral("gl-shaded-%1").arg(c.name);
        Keep(image, name);
        Keep(reference, name + "-software");
        Keep(d.map, name + "-difference");
        // Rounding differs along edges and shadow borders: a few pixels in a hundred at most.
        EXPECT_LT(d.fraction, 0.02);
        mine[c.name] = image;
    }
    // The shadows are really there, and the wrong front culls what shows.
    EXPECT_GT(Differing(mine["shadows"], mine["smooth-no-wires"]), 400u);
    EXPECT_GT(Differing(mine["inside-out"], mine["smooth-no-wires"]), 2000u);
}

// Faces that let light through: the cube at half, the strip at a quarter, over the lit plane.
TEST(ZVGOpenGLRenderer, FacesThatLetLightThroughBlendAsTheSoftwareBackEndBlends)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    const ZVGKey root = ShadedScene(db, "lighting = (faces), no face displacement", "no backplane cull", 7, "edges = off");
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    ASSERT_TRUE(renderer.Render(db, root, Oblique()));
    const QImage opaque = gl.Image();
    {
        ZVGOpenSegment cube(db, "/shaded/cube");
        db.SetColor("faces=(transmission=(r=0.5 g=0.5 b=0.5))");
    }
    {
        ZVGOpenSegment strip(db, "/shaded/strip");
        db.SetColor("faces=(transmission=(r=0.25 g=0.25 b=0.25)), specular=(r=1 g=1 b=1)");
    }
    ASSERT_TRUE(renderer.Render(db, root, Oblique()));
    const QImage image = gl.Image(), reference = Software(db, root, Oblique());
    const zv_test::ImageDifference d = zv_test::CompareImages(image, reference, 64);
    Keep(image, "gl-transmission");
    Keep(reference, "gl-transmission-software");
    Keep(d.map, "gl-transmission-difference");
    EXPECT_LT(d.fraction, 0.02);
    // The plate shows through the cube.
    EXPECT_GT(Differing(image, opaque), 2000u);
}

// Marker symbols and texts in TrueType outlines and in the system font: the window shows the
// pixels a picture shows.
TEST(ZVGOpenGLRenderer, MarkerSymbolsAndTextsDrawAsTheSoftwareBackEndDraws)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/marks");
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, markers = blue, text = R=0.6 G=0 B=0, faces = R=0.8 G=0.8 B=0.5");
        const char* symbols[] = {"+", "x", "*", "[]", "o", "()", "(*)", "@", "."};
        for (int row = 0; row < 2; ++row) {
            ZVGOpenSegment sized(db, "");
            db.SetMarkerSize(row == 0 ? 1.0f : 3.0f);
            for (int i = 0; i < 9; ++i) {
                ZVGOpenSegment s(db, "");
                db.SetMarkerSymbol(symbols[i]);
                // Centres inside pixels, away from their borders where rounding may go either way.
                db.InsertMarker({-2.587f + i * 0.65f, 1.887f - row * 0.8f, 0});
            }
        }
        {
            ZVGOpenSegment text(db, "outline");
            db.SetTextFont("name = DejaVu Sans, size = 0.45 oru, transforms = on");
            db.RotateObject(0, 0, 15);
            db.InsertText({-2.5f, -0.6f, 0}, "Zolven 42");
        }
        {
            ZVGOpenSegment text(db, "system");
            db.SetTextFont("size = 0.4 oru");
            db.InsertText({-2.5f, -1.6f, 0}, "Hidden", "");
        }
        {
            // A face behind the outline text, and one in front of the system-font text's anchor
            // (its letters reach above it): a text whose anchor is hidden is hidden whole.
            ZVGOpenSegment face(db, "face");
            db.InsertPolygon({{-1.03f, -0.913f, -0.5f}, {1.587f, -0.913f, -0.5f}, {1.587f, 0.587f, -0.5f}, {-1.03f, 0.587f, -0.5f}});
            db.InsertPolygon({{-2.77f, -2.087f, 0.5f}, {-0.53f, -2.087f, 0.5f}, {-0.53f, -1.37f, 0.5f}, {-2.77f, -1.37f, 0.5f}});
        }
    }
    ZVGCamera camera;
    camera.position = {0, 0, 5};
    camera.fieldWidth = camera.fieldHeight = 6;
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    ASSERT_TRUE(renderer.Render(db, root, camera));
    const QImage image = gl.Image(), reference = Software(db, root, camera);
    const zv_test::ImageDifference d = zv_test::CompareImages(image, reference, 64);
    Keep(image, "gl-marks");
    Keep(reference, "gl-marks-software");
    Keep(d.map, "gl-marks-difference");
    EXPECT_LT(d.fraction, 0.002);
    // Both drew them: blue markers and dark red text.
    auto count = [](const QImage& img, QRgb colour) {
        size_t n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    };
    EXPECT_GT(count(image, 0x0000FF), 150u);
    EXPECT_GT(count(image, 0x990000), 50u);
    EXPECT_EQ(count(image, 0x0000FF), count(reference, 0x0000FF));
    EXPECT_EQ(count(image.copy(0, 130, 100, 50), 0x990000), 0u);  // the hidden text
}

// The window's walk leaves out segments outside the view and keeps what it made of them: what
// comes into view again is drawn without being made again.
TEST(ZVGOpenGLRenderer, CullsWhatLiesOutsideTheViewAndKeepsIt)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        ZVGOpenSegment group(db, "group");  // one static subtree for all
        for (int i = 0; i < 20; ++i) {
            ZVGOpenSegment s(db, "");
            const float x = i < 10 ? 0.0f : 100.0f;
            db.InsertLine(x - 2, -2 + (i % 10) * 0.4, 0, x + 2, -2 + (i % 10) * 0.4, 0);
        }
    }
    ZVGCamera here;
    here.fieldWidth = here.fieldHeight = 5;
    ZVGCamera there = here;
    there.position = {100, 0, 5};
    there.target = {100, 0, 0};
    ZVGOpenGLRenderer r(kWidth, kHeight);
    auto blackPixels = [&] {
        const QImage img = gl.Image();
        size_t n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    ASSERT_TRUE(r.Render(db, root, here));
    EXPECT_EQ(r.SegmentsUploaded(), 10u);  // the ten in view
    const size_t drawnHere = blackPixels();
    EXPECT_GT(drawnHere, 1000u);
    ASSERT_TRUE(r.Render(db, root, there));
    EXPECT_EQ(r.SegmentsUploaded(), 10u);  // the other ten come into view
    EXPECT_EQ(blackPixels(), drawnHere);
    ASSERT_TRUE(r.Render(db, root, here));
    EXPECT_EQ(r.SegmentsUploaded(), 0u);  // kept
    EXPECT_EQ(blackPixels(), drawnHere);
    ZVGCamera wide = here;
    wide.position = {50, 0, 5};
    wide.target = {50, 0, 0};
    wide.fieldWidth = wide.fieldHeight = 120;
    ASSERT_TRUE(r.Render(db, root, wide));
    EXPECT_EQ(r.SegmentsUploaded(), 0u);
    EXPECT_EQ(r.DrawCalls(), 20u);  // all twenty drawn
    // Back in close: what is kept whole is still drawn only where it shows.
    ASSERT_TRUE(r.Render(db, root, here));
    EXPECT_EQ(r.SegmentsUploaded(), 0u);
    EXPECT_EQ(r.DrawCalls(), 10u);
    EXPECT_EQ(blackPixels(), drawnHere);
}

// The render modes' hidden-line options and edge kinds, as a view sets them, drawn by both back
// ends: the window's picture and the software picture agree.
TEST(ZVGOpenGLRenderer, DrawsTheHiddenLineModesAsTheSoftwareBackEndDoes)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    const std::string silhouettes = "edges = (everything=off, perimeters=on,          interior silhouettes=on, hard=on)";
    struct Case {
        const char* name;
        const char* rendering;
        std::string visibility;
    } const cases[] = {
        {"mode1", "hsra = hardware z-buffer, no lighting, no face displacement", "faces = off, edges = (everything=off, perimeters=on)"},
        {"mode1-silhouettes", "hsra = hardware z-buffer, no lighting, no face displacement", "faces = off, " + silhouettes},
        {"mode2", "hsra = hidden line, debug=256, hlro = (visibility=off), no lighting, no face displacement",
         "faces = on, lights = (faces=off), " + silhouettes},
        {"mode3", "hsra = hidden line, debug=256, hlro = (visibility=on), no lighting, no face displacement",
         "faces = on, lights = (faces=off), " + silhouettes},
        {"mode8", "hsra = fast hidden line, no lighting, face displacement = 64", "faces = on, lights = (faces=off), " + silhouettes},
    };
    for (const Case& c : cases)
        for (bool perspective : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (perspective ? " in perspective" : ""));
            ZVGraphicsDB db;
            ZVGKey view = kZVGNoKey;
            const ZVGKey root = MakeModeScene(db, view);
            {
                ZVGOpenSegment open(db, view);
                // Hidden-line options add to the view's own, as a view's render modes merge them.
                std::string rendering = c.rendering;
                if (const size_t at = rendering.find("hlro = ("); at != std::string::npos)
                    rendering.insert(at + 8, "face displacement=0.1, pattern=2, dim factor=0.6, ");
                db.SetRenderingOptions(rendering);
                ZVGOpenSegment scene(db, "scene");
                db.SetVisibility(c.visibility);
            }
            ZVGOpenGLRenderer renderer(kWidth, kHeight);
            ASSERT_TRUE(renderer.Render(db, root, ModeCamera(perspective)));
            const QImage mine = gl.Image(), reference = Software(db, root, ModeCamera(perspective));
            const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
            const QString name = QStringLiteral("gl-%1%2").arg(c.name, perspective ? "-perspective" : "");
            Keep(mine, name);
            Keep(reference, name + "-software");
            Keep(d.map, name + "-difference");
            // Thin lines fall on neighbouring pixels where the two rasterisers round differently.
            EXPECT_LT(d.fraction, 0.02);
            // Both draw the same amount of ink: no edge kind, hidden line or dash missing from one.
            auto ink = [](const QImage& image) {
                size_t n = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 200;
                return double(n);
            };
            const double a = ink(mine), b = ink(reference);
            EXPECT_GT(b, 0);
            EXPECT_NEAR(a / b, 1.0, 0.15) << a << " against " << b;
        }
}

// Each light lights only its own window, in the window as in a picture: the corner window's light
// leaves the picture's faces unlit, and the other way round.
TEST(ZVGOpenGLRenderer, LightsLightOnlyTheirOwnWindow)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    for (const bool lightInCorner : {true, false}) {
        SCOPED_TRACE(lightInCorner ? "light in the corner window" : "light in the picture");
        ZVGraphicsDB db;
        const ZVGKey root = db.CreateSegment("/windows");
        {
            ZVGOpenSegment open(db, root);
            db.SetColor("window = black, faces = white");
            db.SetVisibility("edges = off");
            const std::vector<ZVGPoint> square{{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
            db.InsertShell(square, {4, 0, 1, 2, 3});
            if (!lightInCorner) db.InsertDistantLight({1, 0, 1});
            ZVGOpenSegment corner(db, "corner");
            db.SetWindow(-1, -0.2f, -1, -0.2f);
            ZVGCamera c;
            c.position = {0, 0, 5};
            c.fieldWidth = c.fieldHeight = 3;
            db.SetCamera(c);
            db.InsertShell(square, {4, 0, 1, 2, 3});
            if (lightInCorner) db.InsertDistantLight({1, 0, 1});
        }
        ZVGCamera top;
        top.position = {0, 0, 10};
        top.fieldWidth = top.fieldHeight = 3;
        ZVGOpenGLRenderer renderer(kWidth, kHeight);
        ASSERT_TRUE(renderer.Render(db, root, top));
        const QImage image = gl.Image(), reference = Software(db, root, top);
        const QString name = QStringLiteral("gl-lights-%1").arg(lightInCorner ? "corner" : "picture");
        Keep(image, name);
        Keep(reference, name + "-software");
        EXPECT_LT(zv_test::CompareImages(image, reference, 24).fraction, 0.01);
        // The picture's own square at the upper right, the corner window's at its middle.
        const int picture = qGreen(image.pixel(kWidth * 3 / 4, kHeight / 4));
        const int corner = qGreen(image.pixel(kWidth * 2 / 10, kHeight - kHeight * 2 / 10));
        EXPECT_EQ(lightInCorner ? picture : corner, 255);
        EXPECT_LT(lightInCorner ? corner : picture, 230);
    }
}

namespace {

// An 8 x 6 picture whose every pixel differs from its neighbours: red across, green down, blue
// in a checkerboard, so that a picture turned, mirrored or shifted by a pixel shows.
std::vector<uint8_t> Checker()
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) rgb.insert(rgb.end(), {uint8_t(x * 32), uint8_t(y * 48), uint8_t(((x + y) & 1) * 255)});
    return rgb;
}

std::vector<uint8_t> Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
    return rgb;
}

// A rows x columns mesh over x0..x1, y0..y1 at height z, rows from the bottom, with the picture's
// u running u0..u1 across and v running v0..v1 up.
ZVGKey InsertPicturedMesh(ZVGraphicsDB& db, int rows, int columns, float x0, float x1, float y0, float y1, float z,
                          float u0, float u1, float v0, float v1)
{
    std::vector<ZVGPoint> points;
    std::vector<float> params;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const float a = float(c) / float(columns - 1), b = float(r) / float(rows - 1);
            points.push_back({x0 + (x1 - x0) * a, y0 + (y1 - y0) * b, z});
            params.insert(params.end(), {u0 + (u1 - u0) * a, v0 + (v1 - v0) * b, 0});
        }
    const ZVGKey mesh = db.InsertMesh(rows, columns, points);
    EXPECT_NE(mesh, kZVGFailed);
    EXPECT_TRUE(db.SetVertexParameters(mesh, params));
    return mesh;
}

ZVGCamera FaceOn()
{
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.fieldWidth = c.fieldHeight = 5;
    return c;
}

uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// One unit a pixel, looking down on the window's centre at 0.
ZVGCamera PixelCamera()
{
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.fieldWidth = kWidth;
    c.fieldHeight = kHeight;
    return c;
}

// `root` drawn once by OpenGL (empty where no context could be made) and by the software back end.
struct BothPictures {
    QImage gl, software;
};
BothPictures DrawBoth(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera)
{
    BothPictures both;
    GLTarget target;
    if (!target.Make()) return both;
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    if (!renderer.Render(db, root, camera)) return both;
    both.gl = target.Image();
    both.software = Software(db, root, camera);
    return both;
}

}  // namespace

// Pictured faces beside lit ones, seen at an angle: the picture the right way up, repeated where
// the parameters leave 0..1, unlit; a mesh a callback moves carries its picture along; a mesh
// with fewer parameters than points, a picture whose image was deleted and a hidden-line
// rendition leave plain faces, as the software back end draws them all.
TEST(ZVGOpenGLRenderer, DrawsPicturedFacesAsTheSoftwareBackEndDoes)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    db.DefineCallbackName("Lift", [](ZVGCallbackContext& c) {
        if (c.points)
            for (ZVGPoint& p : *c.points) p.z += 1.0f;
        return true;
    });
    // Adds a point no face uses: the mesh then has fewer parameters than points.
    db.DefineCallbackName("Grow", [](ZVGCallbackContext& c) {
        if (c.points) c.points->push_back({0, 0, 0});
        return true;
    });
    {
        ZVGOpenSegment lib(db, "/include library/pictures");
        ASSERT_NE(db.InsertImage({0, 0, 0}, 8, 6, Checker(), "RGB, name=Checker"), kZVGFailed);
    }
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, edges = black, faces = R=0.8 G=0.5 B=0.2");
        {
            ZVGOpenSegment light(db, "light");
            db.InsertDistantLight({1, -1, 2});
        }
        {
            ZVGOpenSegment cube(db, "cube");
            InsertCube(db, 1.6f, 0.8f, 0.5f);
        }
        {
            // Parameters a quarter beyond the picture on the left and on the right.
            ZVGOpenSegment s(db, "pictured");
            InsertPicturedMesh(db, 3, 3, -2.8f, -0.2f, -1.5f, 1.5f, 0, -0.25f, 1.25f, 0, 1);
            db.SetVisibility("faces = on, edges = (off, perimeters = on)");
            db.SetColor("checker");
        }
        {
            ZVGOpenSegment s(db, "lifted");
            InsertPicturedMesh(db, 2, 2, 0.2f, 1.2f, -2.4f, -1.2f, 0, 0, 1, 0, 1);
            db.SetCallback("draw 3d polyhedron = Lift");
            db.SetColor("Checker");
        }
        {
            ZVGOpenSegment s(db, "grown");
            InsertPicturedMesh(db, 2, 2, -2.6f, -1.4f, -2.4f, -1.6f, 0, 0, 1, 0, 1);
            db.SetCallback("draw 3d polyhedron = Grow");
            db.SetColor("Checker");
        }
        {
            ZVGOpenSegment s(db, "gone");
            const ZVGKey image = db.InsertImage({0, 0, 0}, 1, 1, {0, 0, 255}, "rgb, name=gone");
            InsertPicturedMesh(db, 2, 2, 1.4f, 2.6f, -2.4f, -1.6f, 0, 0, 1, 0, 1);
            db.SetColor("gone");
            db.DeleteByKey(image);
        }
    }
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    ZVGCamera camera = Oblique();
    camera.position = {2, -6, 9};
    auto colours = [](const QImage& image) {
        std::set<uint32_t> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) seen.insert(Rgb(image, x, y));
        return seen.size();
    };
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective);
        camera.perspective = perspective;
        ASSERT_TRUE(renderer.Render(db, root, camera));
        // One picture, shared by three meshes; "gone" is none.
        EXPECT_EQ(renderer.TexturesUploaded(), perspective ? 0u : 1u);
        const QImage mine = gl.Image(), reference = Software(db, root, camera);
        const QString name = perspective ? "gl-textured-perspective" : "gl-textured-oblique";
        Keep(mine, name);
        Keep(reference, name + "-software");
        const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 48);
        Keep(d.map, name + "-difference");
        // Texel and edge borders fall on neighbouring pixels where the rasterisers round differently.
        EXPECT_LT(d.fraction, 0.02);
        // The picture shows: many colours on the textured faces, as many as in the software picture.
        EXPECT_GE(colours(mine), 48u);
        EXPECT_NEAR(double(colours(mine)), double(colours(reference)), colours(reference) * 0.25);
    }
    camera.perspective = false;

    // Hidden-line drawing: every face hides in the window colour, the pictured ones too.
    {
        ZVGOpenSegment open(db, root);
        db.SetRenderingOptions("hsra = hidden line, hlro = (visibility=off)");
    }
    ASSERT_TRUE(renderer.Render(db, root, camera));
    const QImage hidden = gl.Image(), hiddenReference = Software(db, root, camera);
    Keep(hidden, "gl-textured-hidden-line");
    EXPECT_LT(zv_test::CompareImages(hidden, hiddenReference, 48).fraction, 0.02);
    EXPECT_LT(colours(hidden), 16u);
}

// Faces in their vertex colours, lit, as the software back end draws them: a mesh blending red,
// green and blue across its corners, another in glossy smooth shading over a picture it hides,
// and one whose callback adds a point (the colours then fit no more: plain faces).
TEST(ZVGOpenGLRenderer, DrawsVertexColoursAsTheSoftwareBackEndDoes)
{
    GLTarget gl;
    ASSERT_TRUE(gl.Make());
    ZVGraphicsDB db;
    db.DefineCallbackName("Grow", [](ZVGCallbackContext& c) {
        if (c.points) c.points->push_back({0, 0, 0});
        return true;
    });
    {
        ZVGOpenSegment lib(db, "/include library/pictures");
        ASSERT_NE(db.InsertImage({0, 0, 0}, 8, 6, Checker(), "RGB, name=Checker"), kZVGFailed);
    }
    // Corners bottom left red, bottom right green, top left blue, top right grey.
    const std::vector<float> corners = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f};
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, edges = black, faces = R=0.8 G=0.5 B=0.2");
        {
            ZVGOpenSegment light(db, "light");
            db.InsertDistantLight({1, -1, 2});
        }
        {
            ZVGOpenSegment s(db, "blended");
            const ZVGKey mesh = db.InsertMesh(2, 2, {{-2.4f, -1.2f, 0}, {-0.2f, -1.2f, 0}, {-2.4f, 1.6f, 0}, {-0.2f, 1.6f, 0}});
            ASSERT_TRUE(db.SetVertexColors(mesh, corners));
            db.SetVisibility("faces = on, edges = off");
        }
        {
            ZVGOpenSegment s(db, "glossy");
            const ZVGKey mesh = InsertPicturedMesh(db, 2, 2, 0.2f, 2.4f, -1.2f, 1.6f, 0.3f, 0, 1, 0, 1);
            ASSERT_TRUE(db.SetVertexColors(mesh, corners));
            db.SetColor("checker");
            db.SetColor("specular=(r=0.4 g=0.4 b=0.4), faces=(gloss=16)");
            db.SetVisibility("faces = on, edges = off");
        }
        {
            ZVGOpenSegment s(db, "grown");
            const ZVGKey mesh = db.InsertMesh(2, 2, {{-1, -2.4f, 0}, {1, -2.4f, 0}, {-1, -1.6f, 0}, {1, -1.6f, 0}});
            ASSERT_TRUE(db.SetVertexColors(mesh, corners));
            db.SetCallback("draw 3d polyhedron = Grow");
        }
    }
    ZVGOpenGLRenderer renderer(kWidth, kHeight);
    ZVGCamera camera = FaceOn();
    ASSERT_TRUE(renderer.Render(db, root, camera));
    const QImage mine = gl.Image(), reference = Software(db, root, camera);
    Keep(mine, "gl-vertex-colours");
    Keep(reference, "gl-vertex-colours-software");
    const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
    Keep(d.map, "gl-vertex-colours-difference");
    EXPECT_LT(d.fraction, 0.02);
    // Near each corner of the blended mesh its own colour leads; the grown mesh is in the face colour.
    auto at = [&](const QImage& image, float x, float y) {
        // The field's 5 units fit the picture's height.
        const float scale = float(std::min(kWidth, kHeight)) / 5;
        return image.pixel(int(kWidth / 2 + x * scale), int(kHeight / 2 - y * scale));
    };
    for (const QImage* image : {&mine, &reference}) {
        const QRgb red = at(*image, -2.2f, -1.0f), green = at(*image, -0.4f, -1.0f), blue = at(*image, -2.2f, 1.4f);
        EXPECT_GT(qRed(red), 2 * std::max(qGreen(red), qBlue(red))) << std::hex << red;
        EXPECT_GT(qGreen(green), 2 * std::max(qRed(green), qBlue(green))) << std::hex << green;
        EXPECT_GT(qBlue(blue), 2 * std::max(qRed(blue), qGreen(blue))) << std::hex << blue;
        const QRgb plain = at(*image, 0, -2.0f);
        EXPECT_GT(qRed(plain), qGreen(plain));
        EXPECT_GT(qGreen(plain), qBlue(plain));
    }
}

// The picture follows its image: kept while nothing changes, made again when an image is defined
// anew under its name (deleted and inserted, as an embedded object's picture is rebuilt, or
// inserted over it) without remaking the faces, gone with the image, made again in a new context;
// an image wider than the largest texture is scaled down to fit.
TEST(ZVGOpenGLRenderer, RemakesAPictureWhenItsImageChangesAndInANewContext)
{
    auto gl = std::make_unique<GLTarget>();
    ASSERT_TRUE(gl->Make());
    ZVGraphicsDB db;
    const ZVGKey lib = db.CreateSegment("/include library/pictures");
    auto define = [&](int width, int height, const std::vector<uint8_t>& rgb) {
        ZVGOpenSegment open(db, lib);
        const ZVGKey key = db.InsertImage({0, 0, 0}, width, height, rgb, "rgb, name=Sheet");
        EXPECT_NE(key, kZVGFailed);
        return key;
    };
    ZVGKey image = define(2, 2, Filled(2, 2, 255, 0, 0));
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, edges = black");
        InsertPicturedMesh(db, 2, 2, -1.5f, 1.5f, -1.5f, 1.5f, 0, 0, 1, 0, 1);
        db.SetColor("sheet");
    }
    ZVGOpenGLRenderer r(kWidth, kHeight);
    const int cx = kWidth / 2, cy = kHeight / 2;
    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t centre;        // what the window shows in its middle
        size_t texturesMade;
    } const steps[] = {
        {"first frame", [] {}, 0xFF0000u, 1},
        {"nothing changed", [] {}, 0xFF0000u, 0},
        {"deleted and defined anew",
         [&] {
             db.DeleteByKey(image);
             image = define(2, 2, Filled(2, 2, 0, 0, 255));
         },
         0x0000FFu, 1},
        {"defined over it", [&] { image = define(3, 1, Filled(3, 1, 0, 255, 0)); }, 0x00FF00u, 1},
        {"deleted", [&] { db.DeleteByKey(image); }, 0xFFFFFFu, 0},
        {"defined again", [&] { image = define(1, 1, {255, 255, 0}); }, 0xFFFF00u, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(r.Render(db, root, FaceOn()));
        EXPECT_EQ(Rgb(gl->Image(), cx, cy), step.centre);
        EXPECT_EQ(Rgb(Software(db, root, FaceOn()), cx, cy), step.centre);
        EXPECT_EQ(r.TexturesUploaded(), step.texturesMade);
        EXPECT_EQ(r.SegmentsUploaded(), std::string(step.what) == "first frame" ? 1u : 0u) << "the faces are kept";
    }

    // The context goes (as a lost context does) and another takes its place.
    gl->fbo.reset();
    gl->context.doneCurrent();
    gl.reset();
    gl = std::make_unique<GLTarget>();
    ASSERT_TRUE(gl->Make());
    ASSERT_TRUE(r.Render(db, root, FaceOn()));
    EXPECT_EQ(r.TexturesUploaded(), 1u);
    EXPECT_EQ(Rgb(gl->Image(), cx, cy), 0xFFFF00u);

    // One pixel wider than any texture may be: red, then blue from the middle on.
    GLint maxSize = 0;
    gl->context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    const int wide = maxSize + 1;
    std::vector<uint8_t> halves;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < wide; ++x) halves.insert(halves.end(), {uint8_t(x < wide / 2 ? 255 : 0), 0, uint8_t(x < wide / 2 ? 0 : 255)});
    image = define(wide, 2, halves);
    ASSERT_TRUE(r.Render(db, root, FaceOn()));
    EXPECT_EQ(r.TexturesUploaded(), 1u);
    const QImage mine = gl->Image(), reference = Software(db, root, FaceOn());
    Keep(mine, "gl-textured-wide");
    EXPECT_EQ(Rgb(mine, cx - 20, cy), 0xFF0000u);
    EXPECT_EQ(Rgb(mine, cx + 20, cy), 0x0000FFu);
    EXPECT_LT(zv_test::CompareImages(mine, reference, 48).fraction, 0.01);
}

// Zoomed far out: lines much shorter than a pixel, each at its own place and slant, each still
// draws a pixel where it is (OpenGL and the software back end alike).
TEST(ZVGOpenGLRenderer, LinesShorterThanAPixelDrawAPixel)
{
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/tiny");
    std::vector<std::pair<int, int>> at;  // the pixel of each line
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        // The field is 240 units across 240 pixels: one unit a pixel, the window's centre at 0.
        for (int i = 0; i < 40; ++i) {
            const float x = -100.0f + 5.0f * i + 0.13f * (i % 7), y = -60.0f + 3.0f * (i % 40) + 0.37f * (i % 3);
            const float angle = 0.7f * i, length = i % 2 ? 0.05f : 0.4f;
            db.InsertLine(x, y, 0, x + length * std::cos(angle), y + length * std::sin(angle), 0);
            at.emplace_back(static_cast<int>(std::floor(x + kWidth / 2.0)), static_cast<int>(std::floor(kHeight / 2.0 - y)));
        }
    }
    const auto [gl, software] = DrawBoth(db, root, PixelCamera());
    ASSERT_FALSE(gl.isNull());
    Keep(gl, "gl-tiny-lines");
    auto inkedNear = [](const QImage& img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.valid(x + dx, y + dy) && (img.pixel(x + dx, y + dy) & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    };
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_TRUE(inkedNear(gl, at[i].first, at[i].second)) << "line " << i << " (OpenGL)";
        EXPECT_TRUE(inkedNear(software, at[i].first, at[i].second)) << "line " << i << " (software)";
    }
}

// Lines shorter than two pixels, drawn in one pass: each inks exactly the pixels the software
// back end inks for it (both end pixels and what lies between), whichever way it runs, within one
// pixel, across a pixel border, slanted, or of no length at all.
TEST(ZVGOpenGLRenderer, ShortLinesInkThePixelsTheSoftwareBackEndInks)
{
    struct Case {
        const char* what;
        float x0, y0, x1, y1;  // in pixels from a pixel's corner, y downwards
        bool slanted;          // crosses a pixel's corner region
    };
    const Case cases[] = {
        {"no length", 0.3f, 0.6f, 0.3f, 0.6f, false},
        {"within a pixel", 0.2f, 0.2f, 0.8f, 0.7f, false},
        {"across a column border", 0.7f, 0.5f, 1.4f, 0.5f, false},
        {"across a column border, backwards", 1.4f, 0.5f, 0.7f, 0.5f, false},
        {"across a row border", 0.5f, 0.7f, 0.5f, 1.3f, false},
        {"across a row border, backwards", 0.5f, 1.3f, 0.5f, 0.7f, false},
        {"almost two pixels", 0.9f, 0.5f, 2.8f, 0.5f, false},
        {"almost two pixels, backwards", 2.8f, 0.5f, 0.9f, 0.5f, false},
        {"over a corner", 0.9f, 0.9f, 1.1f, 1.1f, true},
        {"over a corner, the other diagonal", 0.9f, 1.1f, 1.1f, 0.9f, true},
        {"slanted", 0.2f, 0.3f, 1.4f, 1.2f, true},
        {"slanted, backwards", 1.4f, 1.2f, 0.2f, 0.3f, true},
    };
    constexpr int kApart = 10;  // pixels between the cases' cells
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/short");
    std::vector<std::pair<int, int>> cell;  // each case's corner pixel
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        // One unit a pixel, the window's centre at 0; window pixel (px, py) spans world x from
        // px - kWidth / 2 and y down from kHeight / 2 - py.
        int i = 0;
        for (const Case& c : cases) {
            const int px = 20 + kApart * (i % 8), py = 40 + kApart * (i / 8);
            const float wx = px - kWidth / 2.0f, wy = kHeight / 2.0f - py;
            db.InsertLine(wx + c.x0, wy - c.y0, 0, wx + c.x1, wy - c.y1, 0);
            cell.emplace_back(px, py);
            ++i;
        }
    }
    const auto [gl, software] = DrawBoth(db, root, PixelCamera());
    ASSERT_FALSE(gl.isNull());
    Keep(gl, "gl-short-lines");
    auto inked = [](const QImage& img, int x0, int y0) {
        std::vector<std::pair<int, int>> at;
        for (int y = y0 - 2; y <= y0 + 4; ++y)
            for (int x = x0 - 2; x <= x0 + 4; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) at.emplace_back(x - x0, y - y0);
        return at;
    };
    // A slanted line's software samples can fall on a pixel's border and take a pixel whose corner
    // the line only clips: OpenGL may leave that one out, never an end's pixel, and inks nothing
    // the software back end does not.
    for (size_t i = 0; i < cell.size(); ++i) {
        const Case& c = cases[i];
        const auto mine = inked(gl, cell[i].first, cell[i].second);
        const auto theirs = inked(software, cell[i].first, cell[i].second);
        for (const auto& end : {std::make_pair(int(std::floor(c.x0)), int(std::floor(c.y0))),
                                std::make_pair(int(std::floor(c.x1)), int(std::floor(c.y1)))})
            EXPECT_TRUE(std::count(mine.begin(), mine.end(), end)) << c.what << ": an end's pixel";
        for (const auto& p : mine)
            EXPECT_TRUE(std::count(theirs.begin(), theirs.end(), p)) << c.what << ": a pixel too many";
        if (!c.slanted) {
            EXPECT_EQ(mine, theirs) << c.what;
        }
    }
}

// Black lines on the black view are drawn white; on a white picture they stay black.
TEST(ZVGOpenGLRenderer, InkOfTheWindowsOwnColourIsDrawnInTheContrastingColour)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "black view" : "white picture");
        ZVGraphicsDB db;
        const ZVGKey root = db.CreateSegment("/ink");
        {
            ZVGOpenSegment open(db, root);
            db.SetColor(dark ? "window = black, lines = black" : "window = white, lines = black");
            db.SetLineWeight(3);
            db.InsertLine(-50, 0, 0, 50, 0, 0);
        }
        const ZVGCamera camera = PixelCamera();
        GLTarget target;
        ASSERT_TRUE(target.Make());
        ZVGOpenGLRenderer renderer(kWidth, kHeight);
        ASSERT_TRUE(renderer.Render(db, root, camera));
        const QImage gl = target.Image();
        EXPECT_EQ(gl.pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, dark ? 0xFFFFFFu : 0x000000u);
        EXPECT_EQ(gl.pixel(kWidth / 2, 10) & 0xFFFFFF, dark ? 0x000000u : 0xFFFFFFu);  // the window's own
    }
}

namespace {

// Twenty segments of lines alike under one root, one row of the picture each: a horizontal line
// and a short vertical one. The field is one unit a pixel, the window's centre at 0.
struct Rows {
    static constexpr int kCount = 20;
    ZVGraphicsDB db;
    ZVGKey root = kZVGNoKey;
    std::vector<ZVGKey> segments, lines;

    Rows()
    {
        root = db.CreateSegment("/rows");
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        for (int i = 0; i < kCount; ++i) {
            ZVGOpenSegment s(db, "");
            segments.push_back(s.Key());
            lines.push_back(db.InsertLine(-100, Y(i), 0, 100, Y(i), 0));
            db.InsertLine(-109.5f + 4 * i, Y(i) - 2, 0, -109.5f + 4 * i, Y(i) + 2, 0);
        }
    }
    static float Y(int row) { return -75.5f + 8.0f * row; }  // on pixel centres
    static ZVGCamera Camera()
    {
        ZVGCamera c;
        c.position = {0, 0, 10};
        c.fieldWidth = kWidth;
        c.fieldHeight = kHeight;
        return c;
    }
    // The pixel of a point of the plane.
    static QPoint Pixel(float x, float y)
    {
        return {static_cast<int>(std::floor(x + kWidth / 2.0)),
                static_cast<int>(std::floor(kHeight / 2.0 - y))};
    }
};

uint32_t Rgb(const QImage& image, QPoint p) { return image.pixel(p) & 0xFFFFFF; }

// The picture of a renderer that draws every segment alone, made afresh.
QImage OneAtATime(GLTarget& target, const ZVGraphicsDB& db, ZVGKey root, size_t* draws = nullptr)
{
    ZVGOpenGLRenderer alone(kWidth, kHeight);
    alone.RefuseBufferSizes([](size_t) { return true; });
    EXPECT_TRUE(alone.Render(db, root, Rows::Camera()));
    if (draws) *draws = alone.Draws();
    return target.Image();
}

}  // namespace

// Segments drawn from shared buffers, edited between frames: the next frame draws what they hold
// now, as a renderer that draws each alone does; a deleted segment's lines never draw again.
TEST(ZVGOpenGLRenderer, SegmentsEditedWhileSharingBuffersDrawAsTheyAreNow)
{
    struct Case {
        const char* name;
        std::function<void(Rows&)> edit;
        std::function<void(const Rows&, const QImage&)> check;
    };
    const Case cases[] = {
        {"a line added",
         [](Rows& r) {
             ZVGOpenSegment s(r.db, r.segments[10]);
             r.db.InsertLine(50.5f, -80, 0, 50.5f, 80, 0);
         },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(50.5f, Rows::Y(2) + 3)), 0x000000u);
         }},
        {"a line removed",
         [](Rows& r) { r.db.DeleteByKey(r.lines[11]); },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(11))), 0xFFFFFFu);
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(10))), 0x000000u);
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(12))), 0x000000u);
         }},
        {"a line moved into a red segment",
         [](Rows& r) {
             const ZVGKey red = [&] {
                 ZVGOpenSegment s(r.db, r.root);
                 ZVGOpenSegment inner(r.db, "red");
                 r.db.SetColor("lines = red");
                 return inner.Key();
             }();
             r.db.MoveByKey(r.lines[12], red);
         },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(12))), 0xFF0000u);
         }},
        {"a segment recoloured",
         [](Rows& r) {
             ZVGOpenSegment s(r.db, r.segments[13]);
             r.db.SetColor("lines = blue");
         },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(13))), 0x0000FFu);
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(14))), 0x000000u);
         }},
        {"a segment included",
         [](Rows& r) {
             {
                 ZVGOpenSegment lib(r.db, "/library/mark");
                 r.db.InsertLine(-29.5f, -80, 0, -29.5f, 80, 0);
             }
             ZVGOpenSegment s(r.db, r.segments[5]);
             r.db.IncludeSegment("/library/mark");
         },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(-29.5f, Rows::Y(2) + 3)), 0x000000u);
         }},
        {"a segment deleted in the middle",
         [](Rows& r) { r.db.DeleteByKey(r.segments[9]); },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(9))), 0xFFFFFFu);
             EXPECT_EQ(Rgb(img, Rows::Pixel(-109.5f + 4 * 9, Rows::Y(9) + 1)), 0xFFFFFFu);
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(8))), 0x000000u);
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(10))), 0x000000u);
         }},
        {"a segment deleted, another made in its place",
         [](Rows& r) {
             r.db.DeleteByKey(r.segments[9]);
             ZVGOpenSegment s(r.db, r.root);
             ZVGOpenSegment other(r.db, "");
             r.db.InsertLine(-100, Rows::Y(9) + 3, 0, 100, Rows::Y(9) + 3, 0);
             r.db.InsertLine(-69.5f, Rows::Y(9) + 1, 0, -69.5f, Rows::Y(9) + 5, 0);
         },
         [](const Rows&, const QImage& img) {
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(9))), 0xFFFFFFu);
             EXPECT_EQ(Rgb(img, Rows::Pixel(60, Rows::Y(9) + 3)), 0x000000u);
         }},
    };
    GLTarget target;
    ASSERT_TRUE(target.Make());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        ZVGOpenGLRenderer r(kWidth, kHeight);
        ASSERT_TRUE(r.Render(rows.db, rows.root, Rows::Camera()));
        EXPECT_EQ(r.DrawCalls(), size_t{Rows::kCount});
        EXPECT_EQ(r.Draws(), 1u);  // all alike, one after another
        c.edit(rows);
        ASSERT_TRUE(r.Render(rows.db, rows.root, Rows::Camera()));
        const QImage shared = target.Image();
        c.check(rows, shared);
        EXPECT_EQ(zv_test::CompareImages(shared, OneAtATime(target, rows.db, rows.root), 0).fraction, 0.0);
        // And again, with nothing changed.
        ASSERT_TRUE(r.Render(rows.db, rows.root, Rows::Camera()));
        EXPECT_EQ(r.SegmentsUploaded(), 0u);
        EXPECT_EQ(zv_test::CompareImages(target.Image(), shared, 0).fraction, 0.0);
    }
}

// A driver that refuses the shared buffers: every segment draws alone, the picture the same. A
// new context makes the shared buffers again.
TEST(ZVGOpenGLRenderer, DrawsSegmentsAloneWhereTheDriverRefusesSharedBuffers)
{
    Rows rows;
    auto first = std::make_unique<GLTarget>();
    ASSERT_TRUE(first->Make());
    ZVGOpenGLRenderer r(kWidth, kHeight);
    ASSERT_TRUE(r.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(r.Draws(), 1u);
    const QImage shared = first->Image();
    EXPECT_EQ(Rgb(shared, Rows::Pixel(60, Rows::Y(7))), 0x000000u);
    size_t draws = 0;
    const QImage alone = OneAtATime(*first, rows.db, rows.root, &draws);
    EXPECT_EQ(draws, size_t{Rows::kCount});
    EXPECT_EQ(zv_test::CompareImages(alone, shared, 0).fraction, 0.0);
    // Sizes above a limit refused: the pool is tried smaller, and what it cannot hold draws alone.
    ZVGOpenGLRenderer small(kWidth, kHeight);
    size_t asked = 0;
    small.RefuseBufferSizes([&](size_t bytes) {
        ++asked;
        return bytes > 100;
    });
    ASSERT_TRUE(small.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_GT(asked, 0u);
    EXPECT_EQ(small.Draws(), size_t{Rows::kCount});
    EXPECT_EQ(zv_test::CompareImages(first->Image(), shared, 0).fraction, 0.0);

    first->fbo.reset();
    first->context.doneCurrent();
    first.reset();
    GLTarget second;
    ASSERT_TRUE(second.Make());
    ASSERT_TRUE(r.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(r.SegmentsUploaded(), size_t{Rows::kCount});
    EXPECT_EQ(r.Draws(), 1u);
    EXPECT_EQ(zv_test::CompareImages(second.Image(), shared, 0).fraction, 0.0);
}

// Views of one database sharing what static segments draw: the second draws without uploading,
// an edit is made once for both, and a renderer pointed at another database draws its own.
TEST(ZVGOpenGLRenderer, ViewsOfOneDatabaseShareTheirBuffers)
{
    GLTarget target;
    ASSERT_TRUE(target.Make());
    Rows rows;
    ZVGOpenGLRenderer first(kWidth, kHeight), second(kWidth, kHeight);
    second.ShareBuffersWith(first);
    ASSERT_TRUE(first.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(first.SegmentsUploaded(), size_t{Rows::kCount});
    const QImage picture = target.Image();
    ASSERT_TRUE(second.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(second.SegmentsUploaded(), 0u);
    EXPECT_EQ(second.Draws(), 1u);
    EXPECT_EQ(zv_test::CompareImages(target.Image(), picture, 0).fraction, 0.0);

    {
        ZVGOpenSegment s(rows.db, rows.segments[4]);
        rows.db.SetColor("lines = green");
    }
    rows.db.DeleteByKey(rows.segments[6]);
    ASSERT_TRUE(second.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(second.SegmentsUploaded(), 1u);
    const QImage edited = target.Image();
    EXPECT_EQ(Rgb(edited, Rows::Pixel(60, Rows::Y(4))), 0x00FF00u);
    EXPECT_EQ(Rgb(edited, Rows::Pixel(60, Rows::Y(6))), 0xFFFFFFu);
    EXPECT_EQ(zv_test::CompareImages(edited, OneAtATime(target, rows.db, rows.root), 0).fraction, 0.0);
    ASSERT_TRUE(first.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(first.SegmentsUploaded(), 0u);
    EXPECT_EQ(zv_test::CompareImages(target.Image(), edited, 0).fraction, 0.0);

    // Another database of the same keys, drawn by a renderer that shares with the first.
    Rows other;
    {
        ZVGOpenSegment s(other.db, other.segments[4]);
        other.db.SetColor("lines = red");
    }
    ZVGOpenGLRenderer third(kWidth, kHeight);
    third.ShareBuffersWith(first);
    ASSERT_TRUE(third.Render(other.db, other.root, Rows::Camera()));
    EXPECT_EQ(third.SegmentsUploaded(), size_t{Rows::kCount});
    EXPECT_EQ(Rgb(target.Image(), Rows::Pixel(60, Rows::Y(4))), 0xFF0000u);
    EXPECT_EQ(Rgb(target.Image(), Rows::Pixel(60, Rows::Y(6))), 0x000000u);
    ASSERT_TRUE(first.Render(rows.db, rows.root, Rows::Camera()));
    EXPECT_EQ(zv_test::CompareImages(target.Image(), edited, 0).fraction, 0.0);
}

// Lines seen through a camera of their own, as a view's model is: a turn of that camera draws
// them from the vertices already made; an edit makes again only the segment edited.
TEST(ZVGOpenGLRenderer, ATurnOfTheCameraAboveKeepsTheVerticesMade)
{
    GLTarget target;
    ASSERT_TRUE(target.Make());
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/turned");
    ZVGKey scene = kZVGNoKey;
    std::vector<ZVGKey> parts;
    ZVGCamera camera = Oblique();
    {
        ZVGOpenSegment open(db, root);
        db.SetColor("window = white, lines = black");
        ZVGOpenSegment s(db, "scene");
        scene = s.Key();
        db.SetCamera(camera);
        for (int i = 0; i < 6; ++i) {
            ZVGOpenSegment part(db, "");
            parts.push_back(part.Key());
            if (i == 2) db.SetColor("lines = red");
            const float x = -2 + 0.8f * i;
            for (int j = 0; j < 5; ++j) db.InsertLine(x, -2, 0.3f * j, x, 2, 0.3f * j);
        }
    }
    auto fresh = [&] {
        ZVGOpenGLRenderer other(kWidth, kHeight);
        EXPECT_TRUE(other.Render(db, root, Oblique()));
        return target.Image();
    };
    ZVGOpenGLRenderer r(kWidth, kHeight);
    ASSERT_TRUE(r.Render(db, root, Oblique()));
    EXPECT_EQ(r.SegmentsUploaded(), parts.size());
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        camera.position = {6.0f * std::cos(0.4f * step), -8.0f * std::sin(0.4f * step + 1), 7};
        {
            ZVGOpenSegment s(db, scene);
            db.SetCamera(camera);
        }
        ASSERT_TRUE(r.Render(db, root, Oblique()));
        EXPECT_EQ(r.SegmentsUploaded(), 0u);
        const QImage turned = target.Image();
        EXPECT_EQ(zv_test::CompareImages(turned, fresh(), 0).fraction, 0.0);
        Keep(turned, QStringLiteral("gl-turned-%1").arg(step));
    }
    {
        ZVGOpenSegment part(db, parts[4]);
        db.InsertLine(-2, 0, 0, 2, 0, 0);
    }
    db.DeleteByKey(parts[1]);
    ASSERT_TRUE(r.Render(db, root, Oblique()));
    EXPECT_EQ(r.SegmentsUploaded(), 1u);
    EXPECT_EQ(zv_test::CompareImages(target.Image(), fresh(), 0).fraction, 0.0);
}

// Two views of one model, each through a camera of its own below its window, drawn by renderers
// that share their buffers, as a part's viewports are: every step turns both cameras, and an
// edit made between two steps draws at the next one, in both, as renderers made afresh draw it.
TEST(ZVGOpenGLRenderer, ViewsTurnedStepByStepDrawEditsAtTheNextStep)
{
    GLTarget target;
    ASSERT_TRUE(target.Make());
    ZVGraphicsDB db;
    std::vector<ZVGKey> parts;
    const ZVGKey model = db.CreateSegment("/model");
    {
        ZVGOpenSegment open(db, model);
        for (int i = 0; i < 6; ++i) {
            ZVGOpenSegment part(db, "");
            parts.push_back(part.Key());
            const float x = -2 + 0.8f * i;
            for (int j = 0; j < 5; ++j) db.InsertLine(x, -2, 0.3f * j, x, 2, 0.3f * j);
        }
    }
    ZVGKey views[2], scenes[2];
    ZVGCamera cameras[2] = {Oblique(), Oblique()};
    cameras[1].position = {-7, -6, 5};
    for (int v = 0; v < 2; ++v) {
        views[v] = db.CreateSegment(v == 0 ? "/view0" : "/view1");
        ZVGOpenSegment open(db, views[v]);
        db.SetColor("window = white, lines = black");
        ZVGOpenSegment s(db, "scene");
        scenes[v] = s.Key();
        db.SetCamera(cameras[v]);
        db.IncludeSegment("/model");
    }
    struct Step {
        const char* name;
        std::function<void()> edit;
        size_t uploads;  // by the first renderer to draw after the edit
    };
    const Step steps[] = {
        {"nothing edited", [] {}, 0},
        {"a line added",
         [&] {
             ZVGOpenSegment part(db, parts[4]);
             db.InsertLine(-2, 0, 0, 2, 0, 0);
         },
         1},
        {"a segment recoloured",
         [&] {
             ZVGOpenSegment part(db, parts[2]);
             db.SetColor("lines = red");
         },
         1},
        {"a segment deleted", [&] { db.DeleteByKey(parts[1]); }, 0},
        {"a segment added",
         [&] {
             ZVGOpenSegment open(db, model);
             ZVGOpenSegment part(db, "");
             db.SetColor("lines = blue");
             db.InsertLine(-2, -2, 1, 2, 2, 1);
         },
         1},
        {"nothing edited", [] {}, 0},
    };
    ZVGOpenGLRenderer renderers[2] = {ZVGOpenGLRenderer(kWidth, kHeight), ZVGOpenGLRenderer(kWidth, kHeight)};
    renderers[1].ShareBuffersWith(renderers[0]);
    for (int v = 0; v < 2; ++v) ASSERT_TRUE(renderers[v].Render(db, views[v], Oblique()));
    int turn = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        ++turn;
        for (int v = 0; v < 2; ++v) {
            const float a = 0.3f * turn + v;
            cameras[v].position = {9 * std::cos(a), 9 * std::sin(a), 6};
            ZVGOpenSegment s(db, scenes[v]);
            db.SetCamera(cameras[v]);
        }
        for (int v = 0; v < 2; ++v) {
            ASSERT_TRUE(renderers[v].Render(db, views[v], Oblique()));
            EXPECT_EQ(renderers[v].SegmentsUploaded(), v == 0 ? step.uploads : 0u);
            const QImage turned = target.Image();
            ZVGOpenGLRenderer fresh(kWidth, kHeight);
            ASSERT_TRUE(fresh.Render(db, views[v], Oblique()));
            EXPECT_EQ(zv_test::CompareImages(turned, target.Image(), 0).fraction, 0.0) << "view " << v;
            if (v == 0 && turn == 3) {
                // The recoloured segment's lines are red, the others black.
                int red = 0;
                for (int y = 0; y < turned.height(); ++y)
                    for (int x = 0; x < turned.width(); ++x) red += (turned.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
                EXPECT_GT(red, 20);
            }
        }
    }
}
