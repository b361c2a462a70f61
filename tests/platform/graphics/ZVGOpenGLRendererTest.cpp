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

#include <gtest/gtest.h>

#include <cmath>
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
