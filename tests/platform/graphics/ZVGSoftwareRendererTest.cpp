#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGUtility.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Fonts and the SVG renderer want an application object; offscreen is set by the test runner.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zv_graphics_picture_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtApp);

constexpr int kSize = 200;

// Looks down -z; the 4 x 4 field fills the 200 x 200 window: world (x, y) -> pixel below.
ZVGCamera TopCamera()
{
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.target = {0, 0, 0};
    c.fieldWidth = c.fieldHeight = 4;
    return c;
}
int Px(double x) { return static_cast<int>((x + 2) / 4 * kSize); }
int Py(double y) { return static_cast<int>((2 - y) / 4 * kSize); }

QRgb At(const QImage& img, double x, double y) { return img.pixel(Px(x), Py(y)) & 0xFFFFFF; }

QImage Render(const ZVGraphicsDB& db, ZVGKey root, ZVGCamera camera = TopCamera())
{
    ZVGSoftwareRenderer r(kSize, kSize);
    EXPECT_TRUE(r.Render(db, root, camera));
    return r.Image();
}

// Keeps a picture a test drew beside the test binary ("pictures/<name>.png"), for looking at.
void KeepPicture(const QImage& img, const char* name)
{
    QDir().mkpath("pictures");
    img.save(QStringLiteral("pictures/%1.png").arg(QLatin1String(name)), "PNG");
}

// The picture written as SVG and drawn back on white by Qt's SVG renderer; a null image when the
// SVG could not be written.
QImage SvgBack(const ZVGraphicsDB& db, ZVGKey root, const ZVGCamera& camera = TopCamera())
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.svg");
    if (!ZVGPictureWriter::WriteSvg(db, root, camera, kSize, kSize, path)) return {};
    QImage back(kSize, kSize, QImage::Format_ARGB32);
    back.fill(Qt::white);
    QSvgRenderer svg(path);
    QPainter painter(&back);
    svg.render(&painter);
    painter.end();
    return back;
}

constexpr QRgb kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000, kGreen = 0x00FF00;

// A red square in z = 0 and a blue one tilted through it (z = x): each wins on its near side.
void IntersectingSquares(ZVGraphicsDB& db, bool blueFirst)
{
    ZVGOpenSegment s(db, "/scene");
    db.SetVisibility("edges = off");
    auto red = [&] {
        ZVGOpenSegment r(db, "red");
        db.SetColor("faces = red");
        db.InsertShell({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {4, 0, 1, 2, 3});
    };
    auto blue = [&] {
        ZVGOpenSegment b(db, "blue");
        db.SetColor("faces = blue");
        db.InsertPolygon({{-1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, -1}});
    };
    if (blueFirst) blue(), red();
    else red(), blue();
}

}  // namespace

TEST(ZVGSoftwareRenderer, IntersectingShellsCutEachOtherWhateverTheOrder)
{
    for (bool blueFirst : {false, true}) {
        SCOPED_TRACE(blueFirst ? "blue first" : "red first");
        ZVGraphicsDB db;
        IntersectingSquares(db, blueFirst);
        const QImage img = Render(db, db.FindSegment("/scene"));
        EXPECT_EQ(At(img, -0.5, 0), kRed);
        EXPECT_EQ(At(img, 0.5, 0), kBlue);
        EXPECT_EQ(At(img, 1.5, 0), kWhite);  // window colour outside
    }
}

TEST(ZVGSoftwareRenderer, LinesHideBehindFacesUnlessDrawnOnTop)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetVisibility("edges = off");
        db.SetColor("faces = blue, lines = black");
        db.InsertPolygon({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        db.InsertLine({-1.5, 0.5, -1}, {1.5, 0.5, -1});  // behind the face
        db.InsertLine({-1.5, -0.5, 1}, {1.5, -0.5, 1});  // in front
        ZVGOpenSegment top(db, "on top");
        db.SetRenderingOptions("depth range=(0.0, 0.1), face displacement=1");
        db.InsertLine({-1.5, 0, -1}, {1.5, 0, -1});  // behind, but in the front depth range
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0, 0.5), kBlue);
    EXPECT_EQ(At(img, 1.3, 0.5), kBlack);  // the part outside the face shows
    EXPECT_EQ(At(img, 0, -0.5), kBlack);
    EXPECT_EQ(At(img, 0, 0), kBlack);
}

TEST(ZVGSoftwareRenderer, ColoursComeThroughTheMapAndLocks)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        map[5] = {0, 1, 0};
        db.SetColorMap(map);
        db.SetLineWeight(3);
        {
            ZVGOpenSegment a(db, "indexed");
            db.SetColorByIndex("lines", 5);
            db.InsertLine({-1.5, 1, 0}, {1.5, 1, 0});
        }
        ZVGOpenSegment l(db, "locked");
        db.SetColor("lines = red");
        db.SetRenderingOptions("attribute lock = color");
        ZVGOpenSegment inner(db, "inner");
        db.SetColor("lines = blue");
        db.InsertLine({-1.5, -1, 0}, {1.5, -1, 0});
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0, 1), kGreen);
    EXPECT_EQ(At(img, 0, -1), kRed);
}

TEST(ZVGSoftwareRenderer, LinePatternsLeaveGapsAndSolidLinesNone)
{
    struct Case {
        const char* pattern;
        bool gaps;
    };
    // "center" and "phantom" are the names the hatch's centre and phantom lines carry.
    const Case cases[] = {{"---", false},   {"[----", false},  {"[- -", true},   {"[....", true},
                          {"[-.-.", true},  {"[-..-..", true}, {"center", true}, {"phantom", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetLinePattern(c.pattern);
            db.InsertLine({-1.9, 0, 0}, {1.9, 0, 0});
        }
        const QImage img = Render(db, db.FindSegment("/scene"));
        int on = 0, off = 0;
        for (int x = Px(-1.8); x < Px(1.8); ++x) ((img.pixel(x, Py(0)) & 0xFFFFFF) == kBlack ? on : off)++;
        EXPECT_GT(on, 0);
        EXPECT_EQ(off > 0, c.gaps);
    }
}

TEST(ZVGSoftwareRenderer, CentreAndPhantomNamesDashLikeTheirPatterns)
{
    EXPECT_EQ(ZVGDashPattern("center"), ZVGDashPattern("-.-."));
    EXPECT_EQ(ZVGDashPattern("[center]"), ZVGDashPattern("-.-."));
    EXPECT_EQ(ZVGDashPattern("phantom"), ZVGDashPattern("-..-.."));
    EXPECT_EQ(ZVGDashPattern("[phantom]"), ZVGDashPattern("-..-.."));
}

TEST(ZVGSoftwareRenderer, DrawCallbacksDecideAndMayReplacePoints)
{
    ZVGraphicsDB db;
    db.DefineCallbackName("LightMarkers", [](ZVGCallbackContext& ctx) {
        const std::optional<ZVGUserValue> shown = ctx.rendition.UserIndex(6);
        return shown && shown->AsInt() != 0;
    });
    // Keeps the first and last points only, as facet thinning does for long polylines.
    db.DefineCallbackName("DrawFacet", [](ZVGCallbackContext& ctx) {
        *ctx.points = {ctx.points->front(), ctx.points->back()};
        ctx.rendition.color[zvg::kLines] = ZVGColorValue::Rgb(1, 0, 0);
        return true;
    });
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetLineWeight(3);
        {
            ZVGOpenSegment l(db, "light");
            db.SetCallback("draw segment tree=LightMarkers");
            db.InsertLine({-1.5, 1, 0}, {1.5, 1, 0});
        }
        ZVGOpenSegment f(db, "f");
        db.SetCallback("draw 3d polyline=DrawFacet");
        ZVGOpenSegment u(db, "u");  // item callbacks reach the children
        db.InsertPolyline({{-1.5, -1, 0}, {0, 0, 0}, {1.5, -1, 0}});
    }
    QImage img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0, 1), kWhite);  // light markers off
    EXPECT_EQ(At(img, 0, -1), kRed);   // thinned to one straight red line
    EXPECT_EQ(At(img, 0, 0), kWhite);
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetUserIndex(6, ZVGUserValue::Int(1));
    }
    img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0, 1), kBlack);
}

TEST(ZVGSoftwareRenderer, MarkersTextAndGridFollowVisibility)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetMarkerSymbol("[]");
        db.SetMarkerSize(2);
        db.InsertMarker({1, 1, 0});
        {
            ZVGOpenSegment g(db, "grid");
            db.SetVisibility("everything = off, markers = on");
            db.SetMarkerSymbol(".");
            db.SetColor("markers = blue");
            db.InsertGrid({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, 0, 0);  // unlimited
        }
        ZVGOpenSegment t(db, "text");
        db.SetTextFont("size = 0.5 oru");
        db.SetColor("text = red");
        db.InsertText({-1.8f, -1.5f, 0}, "HHHH");
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    // The square marker's outline passes 4 pixels (2% of 200 per unit size, half of 8) from its centre.
    EXPECT_EQ(img.pixel(Px(1) + 4, Py(1)) & 0xFFFFFF, kBlack);
    EXPECT_EQ(At(img, -1.5, 1.5), kBlue);  // a grid point far from the origin
    EXPECT_EQ(At(img, -1.25, 1.25), kWhite);
    int red = 0;
    for (int y = Py(-1); y < Py(-1.6); ++y)
        for (int x = Px(-1.8); x < Px(0); ++x) red += (img.pixel(x, y) & 0xFFFFFF) == kRed;
    EXPECT_GT(red, 20);
}

TEST(ZVGPictureWriter, VectorPicturesKeepHiddenSurfaces)
{
    ZVGraphicsDB db;
    IntersectingSquares(db, false);
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetColor("lines = green");
        db.SetLineWeight(4);
        db.InsertLine({-1.5, 0.5, -2}, {1.5, 0.5, -2});  // behind both squares
        db.InsertLine({-1.5, -0.5, 2}, {1.5, -0.5, 2});  // in front
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ZVGKey root = db.FindSegment("/scene");
    const QString svgPath = dir.filePath("p.svg"), pdfPath = dir.filePath("p.pdf"), pngPath = dir.filePath("p.png");
    ASSERT_TRUE(ZVGPictureWriter::WriteSvg(db, root, TopCamera(), kSize, kSize, svgPath));
    ASSERT_TRUE(ZVGPictureWriter::WritePdf(db, root, TopCamera(), kSize, kSize, pdfPath));
    ASSERT_TRUE(ZVGPictureWriter::WritePng(db, root, TopCamera(), kSize, kSize, pngPath));
    EXPECT_FALSE(ZVGPictureWriter::WritePng(db, 12345, TopCamera(), kSize, kSize, dir.filePath("x.png")));

    QImage back(kSize, kSize, QImage::Format_ARGB32);
    back.fill(Qt::white);
    QSvgRenderer svg(svgPath);
    ASSERT_TRUE(svg.isValid());
    QPainter painter(&back);
    svg.render(&painter);
    painter.end();
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    EXPECT_TRUE(near(At(back, -0.5, 0), kRed));
    EXPECT_TRUE(near(At(back, 0.5, 0), kBlue));
    EXPECT_TRUE(near(At(back, 0, -0.5), kGreen));
    EXPECT_TRUE(near(At(back, -0.5, 0.5), kRed));  // the far line is hidden
    EXPECT_TRUE(near(At(back, 1.3, 0.5), kGreen));

    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_EQ(QImage(pngPath).pixel(Px(0.5), Py(0)) & 0xFFFFFF, kBlue);
}

TEST(ZVGSoftwareRenderer, SpotLightLightsOnlyInsideItsCone)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetVisibility("edges = off");
        db.SetColor("faces = white");
        db.InsertPolygon({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
        ZVGOpenSegment l(db, "lights");
        db.InsertSpotLight({0, 0, 5}, {0, 0, 0}, 30, 20);
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0, 0), kWhite);      // full light in the cone's middle
    EXPECT_LT(qRed(At(img, 1.8, 1.8)), 80);  // ambient only outside it
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetVisibility("lights = (faces = off)");  // faces no longer lit: flat colour
    }
    EXPECT_EQ(At(Render(db, db.FindSegment("/scene")), 1.8, 1.8), kWhite);
    {
        ZVGOpenSegment s(db, "/scene");
        db.UnsetVisibility("lights");
        db.SetRenderingOptions("no lighting");  // the unlit render modes
    }
    EXPECT_EQ(At(Render(db, db.FindSegment("/scene")), 1.8, 1.8), kWhite);
}

TEST(ZVGSoftwareRenderer, EdgeAndFaceCallbacksDecideApart)
{
    struct Case {
        const char* what;
        const char* callbacks;
        QRgb inside, onEdge;
    };
    const Case cases[] = {
        {"no callbacks", nullptr, kBlue, kBlack},
        {"edges refused", "draw 3d polyedge = No", kBlue, kBlue},
        {"whole shell refused", "draw 3d polyhedron = No", kWhite, kWhite},
        {"faces refused, edges kept", "draw 3d polyhedron = No, draw 3d polyedge = Yes", kWhite, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        db.DefineCallbackName("No", [](ZVGCallbackContext&) { return false; });
        db.DefineCallbackName("Yes", [](ZVGCallbackContext&) { return true; });
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetColor("faces = blue, edges = black");
            db.SetEdgeWeight(3);
            if (c.callbacks) db.SetCallback(c.callbacks);
            db.InsertShell({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {4, 0, 1, 2, 3});
        }
        const QImage img = Render(db, db.FindSegment("/scene"));
        EXPECT_EQ(At(img, 0, 0), c.inside);
        EXPECT_EQ(img.pixel(Px(0), Py(-1) - 1) & 0xFFFFFF, c.onEdge);
    }
}

// A callback that moves a shell's points moves its faces: plain or in vertex colours, they are
// drawn where the callback put them, not where the shell lies in the database.
TEST(ZVGSoftwareRenderer, FacesAreDrawnOnThePointsACallbackGives)
{
    for (const bool colored : {false, true}) {
        SCOPED_TRACE(colored);
        ZVGraphicsDB db;
        db.DefineCallbackName("Right", [](ZVGCallbackContext& c) {
            if (c.points)
                for (ZVGPoint& p : *c.points) p.x += 1.5f;
            return true;
        });
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetColor("faces = blue");
            db.SetVisibility("edges = off");
            db.SetCallback("draw 3d polyhedron = Right");
            const ZVGKey shell =
                db.InsertShell({{-1.8, -0.5, 0}, {-0.8, -0.5, 0}, {-0.8, 0.5, 0}, {-1.8, 0.5, 0}}, {4, 0, 1, 2, 3});
            if (colored) {
                ASSERT_TRUE(db.SetVertexColors(shell, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
            }
        }
        const QImage img = Render(db, db.FindSegment("/scene"));
        EXPECT_EQ(At(img, -1.3, 0), kWhite);
        EXPECT_EQ(At(img, 0.2, 0), colored ? kRed : kBlue);
    }
}

// A drawing instance clips its content to its frame, on screen and for picking alike.
TEST(ZVGSoftwareRenderer, ClipFromACallbackLimitsDrawingAndPicking)
{
    ZVGraphicsDB db;
    auto clipToFrame = [](ZVGCallbackContext& ctx) {
        ctx.rendition.clip = std::make_shared<const std::vector<std::pair<double, double>>>(
            std::vector<std::pair<double, double>>{{-0.25, -0.25}, {0.25, -0.25}, {0.25, 0.25}, {-0.25, 0.25}});
        return true;
    };
    db.DefineCallbackName("DrawInstClip", clipToFrame);
    db.DefineCallbackName("SelectInstClip", clipToFrame);
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetCallback("draw segment tree = DrawInstClip, select segment = SelectInstClip");
        db.SetLineWeight(3);
        db.InsertLine({-1.9, 0, 0}, {1.9, 0, 0});
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0.3, 0), kBlack);  // inside the frame (window 0.25 = world 0.5)
    EXPECT_EQ(At(img, 1.5, 0), kWhite);
    ZVGPickQuery q;
    q.camera = TopCamera();
    q.width = q.height = kSize;
    q.region = {{0.1, 0}};
    EXPECT_EQ(db.Pick(db.RootKey(), q).size(), 1u);
    q.region = {{0.4, 0}};
    EXPECT_TRUE(db.Pick(db.RootKey(), q).empty());
}

// Lines reaching far beyond the picture are cut to it, not walked pixel by pixel.
TEST(ZVGPictureWriter, LinesFarBeyondThePictureAreCutToIt)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetLineWeight(3);
        db.SetLinePattern("[- -");
        db.InsertPolyline({{-1e7f, 0.5f, 0}, {1e7f, 0.5f, 0}, {1e7f, -0.5f, 0}, {-1e7f, -0.5f, 0}});
    }
    const ZVGKey root = db.FindSegment("/scene");
    int dark = 0;
    const QImage img = Render(db, root);
    for (int x = 0; x < kSize; ++x) dark += (img.pixel(x, Py(0.5)) & 0xFFFFFF) == kBlack;
    EXPECT_GT(dark, kSize / 4);

    const QImage back = SvgBack(db, root);
    ASSERT_FALSE(back.isNull());
    int top = 0, bottom = 0;
    for (int x = 0; x < kSize; ++x) {
        top += qRed(back.pixel(x, Py(0.5))) < 128;
        bottom += qRed(back.pixel(x, Py(-0.5))) < 128;
    }
    EXPECT_GT(top, kSize / 4);
    EXPECT_GT(bottom, kSize / 4);
}

// Geometry whose points are not finite (a text height or scale that overflowed on the way) is left
// out of the picture, whatever draws it; what is finite beside it still draws. Window coordinates
// that are not finite must never reach a pixel index.
TEST(ZVGSoftwareRenderer, GeometryThatIsNotFiniteIsLeftOut)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetColor("lines = black, markers = black, text = black, faces = black, edges = black");
        db.SetMarkerSymbol("x");
        db.SetMarkerSize(2);
        db.InsertLine({0, 0, 0}, {inf, 0, 0});
        db.InsertLine({-inf, 1, 0}, {inf, 1, 0});
        db.InsertPolyline({{nan, 0, 0}, {1, nan, 0}, {0, 1, nan}});
        db.InsertMarker({nan, nan, 0});
        db.InsertMarker({inf, -inf, 0});
        db.InsertPolygon({{-inf, -1, 0}, {inf, -1, 0}, {0, inf, 0}});
        db.InsertImage({nan, 0, 0}, 2, 2, std::vector<uint8_t>(12, 0));
        db.InsertText({inf, nan, 0}, "HHHH");
        {
            ZVGOpenSegment big(db, "huge text");
            db.SetTextFont("size = 1e38 oru, transforms = on");
            db.ScaleObject(1e30, 1e30, 1e30);
            db.InsertText({0, 0, 0}, "HHHH");
        }
        ZVGOpenSegment red(db, "red");
        db.SetColor("lines = red");
        db.InsertLine({-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0});
    }
    const ZVGKey root = db.FindSegment("/scene");
    const QImage img = Render(db, root);
    EXPECT_EQ(At(img, 0, -1.5), kRed);
    // A camera fitted to such geometry is no camera: nothing is drawn through it.
    for (const float bad : {inf, nan, 1e38f}) {
        ZVGCamera camera = TopCamera();
        camera.fieldWidth = camera.fieldHeight = bad;
        ZVGSoftwareRenderer r(kSize, kSize);
        (void)r.Render(db, root, camera);
        camera = TopCamera();
        camera.position = {bad, 0, 10};
        (void)r.Render(db, root, camera);
        camera.target = {0, bad, 0};
        (void)r.Render(db, root, camera);
        (void)SvgBack(db, root, camera);  // the vector copies draw through the same window points
    }
    int black = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) black += (img.pixel(x, y) & 0xFFFFFF) == kBlack;
    EXPECT_EQ(black, 0);
}

// A cursor callback sizes its marker in pixels, width and height apart.
TEST(ZVGSoftwareRenderer, MarkerCallbacksSizeInPixels)
{
    ZVGraphicsDB db;
    db.DefineCallbackName("DrawCursor", [](ZVGCallbackContext& ctx) {
        ctx.rendition.markerPixelsWide = 21;
        ctx.rendition.markerPixelsHigh = 11;
        return true;
    });
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetMarkerSymbol("[]");
        db.SetCallback("draw dc marker = DrawCursor");
        db.InsertMarker({0, 0, 0});
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    const int cx = Px(0), cy = Py(0);
    EXPECT_EQ(img.pixel(cx + 10, cy) & 0xFFFFFF, kBlack);
    EXPECT_EQ(img.pixel(cx, cy + 5) & 0xFFFFFF, kBlack);
    EXPECT_EQ(img.pixel(cx, cy + 10) & 0xFFFFFF, kWhite);
}

// An edge lies on the faces it bounds: it must draw over them however steeply they are seen. A
// face's depth changes by its slope across a pixel, so faces are offset by that slope, not by a
// fixed margin.
TEST(ZVGSoftwareRenderer, EdgesOnSteepFacesDrawWhole)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetColor("faces = blue, edges = black");
        ZVGUtility::InsertBox(db, {-1, -1, -1}, {1, 1, 1});
    }
    struct Case {
        const char* what;
        ZVGPoint position;
    };
    const Case cases[] = {{"low angle", {5, 0.3f, 1}}, {"grazing top", {1, 0.15f, 6}}, {"corner on", {4, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGCamera camera;
        camera.position = c.position;
        camera.target = {0, 0, 0};
        camera.fieldWidth = camera.fieldHeight = 4;
        const QImage img = Render(db, db.FindSegment("/scene"), camera);
        KeepPicture(img, (std::string("steep-edges-") + c.what).c_str());
        // The vertical box edge furthest left on the screen is a silhouette: it borders a face
        // seen at the steepest angle.
        const std::optional<ZVGProjection> proj = ZVGProjection::Make(camera, kSize, kSize);
        ASSERT_TRUE(proj);
        auto pixel = [&](double x, double y, double z) {
            const double w[3] = {x, y, z};
            double u, v, d;
            proj->Project(w, u, v, d);
            return std::pair<double, double>{proj->PixelX(u), proj->PixelY(v)};
        };
        double bestX = 1e9, ex = 0, ez = 0;
        for (double x : {-1.0, 1.0})
            for (double z : {-1.0, 1.0})
                if (const double px = pixel(x, 0, z).first; px < bestX) bestX = px, ex = x, ez = z;
        int drawn = 0, samples = 0;
        for (double y = -0.9; y <= 0.9; y += 0.02, ++samples) {
            const auto [px, py] = pixel(ex, y, ez);
            drawn += (img.pixel(static_cast<int>(px), static_cast<int>(py)) & 0xFFFFFF) == kBlack;
        }
        EXPECT_GE(drawn, samples * 95 / 100) << drawn << " of " << samples << " pixels of the silhouette edge";
        // The offset must not bring hidden edges through: the vertical edge furthest from the
        // camera stays hidden away from its ends, where other edges pass.
        const double hx = c.position.x > 0 ? -1 : 1, hz = c.position.z > 0 ? -1 : 1;
        const double hiddenX = pixel(hx, 0, hz).first;
        bool apart = true;
        for (double x : {-1.0, 1.0})
            for (double z : {-1.0, 1.0})
                if ((x != hx || z != hz) && std::fabs(pixel(x, 0, z).first - hiddenX) < 4) apart = false;
        if (!apart) continue;
        int shown = 0;
        for (double y = -0.8; y <= 0.8; y += 0.02) {
            const auto [px, py] = pixel(hx, y, hz);
            shown += (img.pixel(static_cast<int>(px), static_cast<int>(py)) & 0xFFFFFF) == kBlack;
        }
        EXPECT_EQ(shown, 0) << "pixels of the hidden edge shown";
    }
}

// A PDF holds the faces as a picture under its vectors: stored without loss, and on a page whose
// size in points is what 96 pixels per inch make of the picture.
TEST(ZVGPictureWriter, PdfKeepsFacesExactAtNinetySixPixelsPerInch)
{
    ZVGraphicsDB db;
    IntersectingSquares(db, false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("faces.pdf");
    constexpr int kWide = 240, kHigh = 120;
    ASSERT_TRUE(ZVGPictureWriter::WritePdf(db, db.FindSegment("/scene"), TopCamera(), kWide, kHigh, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.contains("/Subtype /Image"));
    EXPECT_FALSE(pdf.contains("/DCTDecode")) << "faces stored as JPEG";
    // 240 x 120 pixels at 96 per inch: 2.5 x 1.25 inches, 180 x 90 points.
    const QRegularExpressionMatch box =
        QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_DOUBLE_EQ(box.captured(1).toDouble(), 180.0);
    EXPECT_DOUBLE_EQ(box.captured(2).toDouble(), 90.0);
}

// Areas fill by the even-odd rule: a loop inside a face (a shell face with a negative count, or a
// keyhole drawn as one loop) is a hole, and a self-crossing polygon fills only its lobes. The
// software picture, the vector picture and picking agree.
TEST(ZVGSoftwareRenderer, HolesAndSelfCrossingPolygonsFillEvenOdd)
{
    using Points = std::vector<std::pair<double, double>>;  // world x, y in z = 0
    struct Case {
        const char* what;
        std::function<void(ZVGraphicsDB&)> insert;
        Points inside, outside;
    };
    const Case cases[] = {
        {"shell face with a hole",
         [](ZVGraphicsDB& db) {
             db.InsertShell({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                             {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
                            {4, 0, 1, 2, 3, -4, 4, 5, 6, 7});
         },
         {{-0.8, 0}, {0, 0.8}, {0.8, -0.8}},
         {{0, 0}, {0.3, -0.3}, {1.5, 0}}},
        {"smooth shell face with a hole",  // vertex normals take the same fill
         [](ZVGraphicsDB& db) {
             const std::vector<ZVGPoint> up(8, ZVGPoint{0, 0, 1});
             db.InsertShell({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                             {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}},
                            {4, 0, 1, 2, 3, -4, 4, 5, 6, 7}, up);
         },
         {{-0.8, 0}, {0, -0.8}},
         {{0, 0}, {-0.3, 0.3}}},
        {"shell with a holed face and a plain one",
         [](ZVGraphicsDB& db) {
             db.InsertShell({{-1.8f, -1, 0}, {-0.2f, -1, 0}, {-0.2f, 1, 0}, {-1.8f, 1, 0},
                             {-1.4f, -0.4f, 0}, {-0.6f, -0.4f, 0}, {-0.6f, 0.4f, 0}, {-1.4f, 0.4f, 0},
                             {0.2f, -1, 0}, {1.8f, -1, 0}, {1.8f, 1, 0}, {0.2f, 1, 0}},
                            {4, 0, 1, 2, 3, -4, 4, 5, 6, 7, 4, 8, 9, 10, 11});
         },
         {{-1.6, 0}, {-1, 0.7}, {1, 0}, {0.3, 0.9}},
         {{-1, 0}, {0, 0}}},
        {"keyhole polygon",
         [](ZVGraphicsDB& db) {
             // The outer square, in along a slit, round the hole the other way, out again.
             db.InsertPolygon({{-1, -1, 0}, {0, -1, 0}, {0, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0},
                               {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, -0.5f, 0}, {0, -1, 0}, {1, -1, 0},
                               {1, 1, 0}, {-1, 1, 0}});
         },
         {{-0.8, 0}, {0.8, 0}, {0, 0.8}, {0.4, -0.8}},
         {{0, 0}, {0.3, 0.3}, {-0.3, -0.3}}},
        {"bow-tie polygon",
         [](ZVGraphicsDB& db) { db.InsertPolygon({{-1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}}); },
         {{-0.7, 0}, {0.7, 0}},
         {{0, 0.7}, {0, -0.7}, {-0.3, 0.8}}},
        {"star polygon",  // a pentagram: the middle crosses twice, so even-odd leaves it empty
         [](ZVGraphicsDB& db) {
             std::vector<ZVGPoint> star;
             for (int i = 0; i < 5; ++i) {
                 const double a = std::acos(-1.0) * (0.5 + 0.8 * i);
                 star.push_back(ZVGPoint::FromDoubles(1.5 * std::cos(a), 1.5 * std::sin(a), 0));
             }
             db.InsertPolygon(star);
         },
         {{0, 1.2}, {-1.1, 0.4}},
         {{0, 0}, {0.1, -0.1}, {0, -1.3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetVisibility("edges = off");
            db.SetColor("faces = blue");
            c.insert(db);
        }
        const ZVGKey root = db.FindSegment("/scene");
        const QImage img = Render(db, root);
        KeepPicture(img, (std::string("even-odd-") + c.what).c_str());
        const QImage back = SvgBack(db, root);
        ASSERT_FALSE(back.isNull());
        ZVGPickQuery q;
        q.camera = TopCamera();
        q.width = q.height = kSize;
        q.proximity = 0.001;
        for (const bool in : {true, false})
            for (const auto& [x, y] : in ? c.inside : c.outside) {
                SCOPED_TRACE(testing::Message() << (in ? "inside " : "outside ") << x << ", " << y);
                EXPECT_EQ(At(img, x, y), in ? kBlue : kWhite);
                EXPECT_EQ(At(back, x, y), in ? kBlue : kWhite);
                q.region = {{x / 2, y / 2}};
                EXPECT_EQ(db.Pick(root, q).size(), in ? 1u : 0u);
            }
    }
}

namespace {

// The direction of the longest spread of pixels of one colour, in degrees anticlockwise from the
// screen's x axis (the baseline of a line of text).
std::optional<double> SpreadAngle(const QImage& img, QRgb color)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == color) {
                const double fy = -y;  // y up
                n += 1, sx += x, sy += fy, sxx += double(x) * x, syy += fy * fy, sxy += x * fy;
            }
    if (n < 20) return std::nullopt;
    const double cxx = sxx / n - (sx / n) * (sx / n), cyy = syy / n - (sy / n) * (sy / n);
    const double cxy = sxy / n - (sx / n) * (sy / n);
    return 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / std::acos(-1.0);
}

}  // namespace

// Text whose font follows transforms turns with its segment; other text stays level.
TEST(ZVGSoftwareRenderer, TextFollowsTransformsOnlyWhenAskedTo)
{
    constexpr double kAngleTol = 4;
    struct Case {
        const char* what;
        const char* font;
        double want;
    };
    const Case cases[] = {{"transforms on", "size = 0.3 oru, transforms = on", 30},
                          {"character position only", "size = 0.3 oru, transforms = character position only", 0},
                          {"no transforms given", "size = 0.3 oru", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetTextFont(c.font);
            db.SetColor("text = red");
            db.RotateObject(0, 0, 30);
            db.InsertText({-1.5f, -0.2f, 0}, "HHHHHHHHHHHH");
        }
        const QImage img = Render(db, db.FindSegment("/scene"));
        KeepPicture(img, (std::string("text-") + c.what).c_str());
        const std::optional<double> angle = SpreadAngle(img, kRed);
        ASSERT_TRUE(angle) << "no text drawn";
        EXPECT_NEAR(*angle, c.want, kAngleTol);
    }
}

// The start-up triad's labels keep only their position from the transforms; a label whose
// segment's Y axis points at the camera (the "Z" label, seen down Z) must still show.
TEST(ZVGSoftwareRenderer, LabelsFacingTheCameraEdgeOnStillShow)
{
    for (const bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector picture" : "software picture");
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            std::vector<ZVGRgb> map(70, ZVGRgb{0, 0, 0});
            map[65] = {1, 0, 0};
            db.SetColorMap(map);
            ZVGOpenSegment z(db, "Z");
            ZVGUtility::InsertArrow(db, 0.4f, 0.3f, 0.05f, 0.1f, "Z", "blue", 6, 0.0f);
            db.RotateObject(90, 0, 0);
        }
        const ZVGKey root = db.FindSegment("/scene");
        ZVGCamera down = TopCamera();
        down.fieldWidth = down.fieldHeight = 2;
        QImage img;
        if (vector) {
            img = SvgBack(db, root, down);
            ASSERT_FALSE(img.isNull());
        } else {
            img = Render(db, root, down);
        }
        KeepPicture(img, vector ? "label-down-z-vector" : "label-down-z");
        int red = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const QRgb p = img.pixel(x, y);
                red += qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100;
            }
        EXPECT_GT(red, 10);
    }
}

// A segment with a window of its own draws its subtree into that part of the picture through its
// own camera, over what its owners drew there (the corner axis windows); a camera alone turns the
// subtree's view in the same window.
TEST(ZVGSoftwareRenderer, SubwindowsAndSubtreeCamerasDrawThroughTheirOwnCamera)
{
    // Looks along -X: a square in the YZ plane faces it, while the picture's camera sees it edge on.
    ZVGCamera side;
    side.position = {5, 0, 0};
    side.target = {0, 0, 0};
    side.up = {0, 0, 1};
    side.fieldWidth = side.fieldHeight = 2;
    auto square = [](ZVGraphicsDB& db) {
        db.SetColor("faces = blue");
        db.InsertPolygon({{0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}, {0, -0.5f, 0.5f}});
    };
    struct Probe {
        int x, y;
        QRgb want;
    };
    struct Case {
        const char* what;
        std::function<void(ZVGraphicsDB&)> build;
        std::vector<Probe> probes;
    };
    // The corner window is the picture's lower left 50 x 50 pixels, centred on (25, 175).
    const Case cases[] = {
        {"clear corner window over a face",
         [&](ZVGraphicsDB& db) {
             db.SetColor("faces = red");
             db.InsertPolygon({{-2, -2, -1}, {2, -2, -1}, {2, 2, -1}, {-2, 2, -1}});
             ZVGOpenSegment corner(db, "corner");
             db.SetWindow(-1, -0.5f, -1, -0.5f);
             db.SetWindowPattern("clear");
             db.SetCamera(side);
             square(db);
         },
         {{25, 175, kBlue}, {3, 197, kRed}, {100, 100, kRed}, {75, 175, kRed}}},
        {"solid corner window including its contents",
         [&](ZVGraphicsDB& db) {
             {
                 ZVGOpenSegment lib(db, "/library/square");
                 square(db);
             }
             db.SetColor("faces = red");
             db.InsertPolygon({{-2, -2, -1}, {2, -2, -1}, {2, 2, -1}, {-2, 2, -1}});
             ZVGOpenSegment corner(db, "corner");
             db.SetWindow(-1, -0.5f, -1, -0.5f);
             db.SetColor("window = green");
             db.SetCamera(side);
             db.IncludeSegment("/library/square");
         },
         {{25, 175, kBlue}, {3, 197, kGreen}, {100, 100, kRed}}},
        {"camera without a window",
         [&](ZVGraphicsDB& db) {
             ZVGOpenSegment turned(db, "turned");
             db.SetCamera(side);
             square(db);
         },
         {{100, 100, kBlue}, {100, 40, kWhite}, {30, 100, kWhite}, {140, 140, kBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetVisibility("edges = off");
            c.build(db);
        }
        const ZVGKey root = db.FindSegment("/scene");
        const QImage img = Render(db, root);
        KeepPicture(img, (std::string("subwindow-") + c.what).c_str());
        const QImage back = SvgBack(db, root);
        ASSERT_FALSE(back.isNull());
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
            EXPECT_EQ(img.pixel(p.x, p.y) & 0xFFFFFF, p.want);
            EXPECT_EQ(back.pixel(p.x, p.y) & 0xFFFFFF, p.want);
        }
    }
}

// Lines, edges and text of a corner window draw over the picture's faces, and the picture's own
// lines pass under the window's faces.
TEST(ZVGSoftwareRenderer, CornerWindowLinesAndTextDrawOverThePicture)
{
    ZVGraphicsDB db;
    ZVGCamera side;
    side.position = {5, 0, 0};
    side.target = {0, 0, 0};
    side.up = {0, 0, 1};
    side.fieldWidth = side.fieldHeight = 2;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetColor("faces = red, lines = green");
        db.SetLineWeight(3);
        db.InsertPolygon({{-2, -2, -1}, {2, -2, -1}, {2, 2, -1}, {-2, 2, -1}});
        db.InsertLine({-1.9, -1.5, 1}, {-0.1, -1.5, 1});  // through the corner window, in front of everything
        ZVGOpenSegment corner(db, "corner");
        db.SetWindow(-1, -0.5f, -1, -0.5f);
        db.SetWindowPattern("clear");
        db.SetCamera(side);
        db.SetColor("faces = blue, lines = black");
        db.SetVisibility("edges = off");
        db.InsertPolygon({{0, -0.8f, -0.8f}, {0, 0.8f, -0.8f}, {0, 0.8f, 0.8f}, {0, -0.8f, 0.8f}});
        db.InsertLine({0, -1, 0.9}, {0, 1, 0.9});  // across the window's top
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    KeepPicture(img, "subwindow-lines");
    EXPECT_EQ(img.pixel(25, 175) & 0xFFFFFF, kBlue);   // the picture's green line passes under the window's face
    EXPECT_EQ(img.pixel(80, 175) & 0xFFFFFF, kGreen);  // and shows beside the window
    EXPECT_EQ(img.pixel(25, 153) & 0xFFFFFF, kBlack);  // the window's line, over the picture's face
    EXPECT_EQ(img.pixel(60, 153) & 0xFFFFFF, kRed);    // cut at the window's edge
}

// A thin line draws every pixel it passes, also where its samples fall on pixel borders.
TEST(ZVGSoftwareRenderer, ThinLinesLeaveNoPixelOut)
{
    struct Case {
        const char* what;
        ZVGPoint a, b;
        int row;
    };
    const Case cases[] = {{"across the middle", {-2, 0, 0}, {2, 0, 0}, 100},
                          {"along the top", {-2, 2, 0}, {2, 2, 0}, 0},
                          {"a third up", {-1.5f, 0.7f, 0}, {1.9f, 0.7f, 0}, Py(0.7)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            db.InsertLine(c.a, c.b);
        }
        const QImage img = Render(db, db.FindSegment("/scene"));
        int missing = 0;
        for (int x = std::max(0, Px(c.a.x)); x < std::min(kSize, Px(c.b.x)); ++x)
            missing += (img.pixel(x, c.row) & 0xFFFFFF) != kBlack;
        EXPECT_EQ(missing, 0);
    }
}

// A face seen almost edge on still covers the pixels it crosses: its slope offset must not push
// it behind the empty background.
TEST(ZVGSoftwareRenderer, FacesSeenAlmostEdgeOnStillDraw)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetVisibility("edges = off");
        db.SetColor("faces = blue");
        // Two units deep, under a pixel high: its depth runs the whole range within one pixel.
        db.InsertPolygon({{-1, 0.004f, -1}, {1, 0.004f, -1}, {1, 0.016f, 1}, {-1, 0.016f, 1}});
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    int blue = 0;
    for (int y = Py(0) - 2; y <= Py(0) + 2; ++y)
        for (int x = Px(-0.9); x < Px(0.9); ++x) blue += (img.pixel(x, y) & 0xFFFFFF) == kBlue;
    EXPECT_GE(blue, Px(0.9) - Px(-0.9));  // at least one pixel row along its width
}

// A picture shown on a face: a 2 x 2 mesh with vertex parameters whose face colour names an image
// shows the image the right way up and unlit; a name that no image has leaves plain faces.
TEST(ZVGSoftwareRenderer, NamedImageTexturesAMeshByItsVertexParameters)
{
    ZVGraphicsDB db;
    const ZVGKey root = db.CreateSegment("/scene");
    // 2 x 2 pixels: red, green on the top row, blue, yellow below.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    {
        ZVGOpenSegment lib(db, "/include library/OLE");
        ASSERT_NE(db.InsertImage({0, 0, 0}, 2, 2, rgb, "RGB, name=OLE0000002a"), kZVGFailed);
    }
    ASSERT_TRUE(db.FindNamedImage("ole0000002A"));
    for (const char* name : {"pictured", "unknown"}) {
        SCOPED_TRACE(name);
        ZVGOpenSegment s(db, std::string("/scene/") + name);
        // The rectangle (-1.5, -1.5) .. (1.5, 1.5), rows bottom to top.
        const ZVGKey mesh = db.InsertMesh(2, 2, {{-1.5, -1.5, 0}, {1.5, -1.5, 0}, {-1.5, 1.5, 0}, {1.5, 1.5, 0}});
        ASSERT_NE(mesh, kZVGFailed);
        ASSERT_TRUE(db.SetVertexParameters(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
        db.SetVisibility("faces=on, edges=off");
        if (std::string(name) == "pictured") db.SetColor("OLE0000002a");
        else db.SetColor("faces=grey");
    }
    const ZVGKey unknown = db.FindSegment("/scene/unknown");
    const QImage both = Render(db, db.FindSegment("/scene/pictured"));
    KeepPicture(both, "textured_mesh");
    EXPECT_EQ(At(both, -1, 1), 0xFF0000u);
    EXPECT_EQ(At(both, 1, 1), 0x00FF00u);
    EXPECT_EQ(At(both, -1, -1), 0x0000FFu);
    EXPECT_EQ(At(both, 1, -1), 0xFFFF00u);
    const QImage plain = Render(db, unknown);
    EXPECT_NE(At(plain, -1, 1), 0xFF0000u);
    EXPECT_EQ(At(plain, -1, 1), At(plain, 1, -1)) << "an untextured face is one colour";
    // A callback that moves the mesh moves its picture along.
    db.DefineCallbackName("Shift", [](ZVGCallbackContext& c) {
        if (c.points)
            for (ZVGPoint& p : *c.points) p.x += 0.5f;
        return true;
    });
    {
        ZVGOpenSegment s(db, "/scene/pictured");
        db.SetCallback("draw 3d polyhedron = Shift");
    }
    const QImage shifted = Render(db, db.FindSegment("/scene/pictured"));
    EXPECT_EQ(At(shifted, 0.25, 1), 0xFF0000u);
    EXPECT_EQ(At(shifted, 1.75, -1), 0xFFFF00u);
    EXPECT_NE(At(shifted, -1.25, 1), 0xFF0000u) << "nothing left where the mesh was";
    (void)root;
}

// In perspective the picture lies on the face, not on the screen: a long rectangle running away
// from the eye, left half red and right half blue, changes colour along its own middle line in
// both triangles of its fan (on the screen the halfway point of its diagonal lies far nearer).
TEST(ZVGSoftwareRenderer, PicturesFollowTheFaceInPerspective)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment lib(db, "/include library/pictures");
        ASSERT_NE(db.InsertImage({0, 0, 0}, 2, 1, {255, 0, 0, 0, 0, 255}, "rgb, name=halves"), kZVGFailed);
    }
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment s(db, root);
        db.SetColor("window = white");
        db.SetVisibility("faces = on, edges = off");
        const ZVGKey mesh = db.InsertMesh(2, 2, {{-2, 0, 0}, {2, 0, 0}, {-2, 12, 0}, {2, 12, 0}});
        ASSERT_TRUE(db.SetVertexParameters(mesh, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
        db.SetColor("halves");
    }
    ZVGCamera camera;
    camera.position = {0, -3, 2};
    camera.target = {0, 4, 0};
    camera.up = {0, 0, 1};
    camera.fieldWidth = camera.fieldHeight = 5;
    camera.perspective = true;
    const QImage img = Render(db, root, camera);
    KeepPicture(img, "textured_perspective");
    const std::optional<ZVGProjection> projection = ZVGProjection::Make(camera, kSize, kSize);
    ASSERT_TRUE(projection);
    int checked = 0;
    // Along the middle at several distances, a tenth of the width to each side of it.
    for (double b : {0.1, 0.25, 0.4, 0.55, 0.7}) {
        for (const auto& [side, colour] : {std::pair{-0.4, 0xFF0000u}, std::pair{0.4, 0x0000FFu}}) {
            const double world[3] = {side, 12 * b, 0};
            double x, py, depth;
            ASSERT_TRUE(projection->Project(world, x, py, depth));
            const int px = static_cast<int>(projection->PixelX(x)), pyi = static_cast<int>(projection->PixelY(py));
            if (px < 0 || pyi < 0 || px >= kSize || pyi >= kSize) continue;
            EXPECT_EQ(img.pixel(px, pyi) & 0xFFFFFFu, colour) << "at " << b << " of the length, side " << side;
            ++checked;
        }
    }
    EXPECT_GE(checked, 8);
}

// A picture repeats where the parameters leave 0..1: a face whose u runs -1..2 shows the red and
// blue halves three times over, where clamping would stretch one red and one blue end across it.
TEST(ZVGSoftwareRenderer, PicturesRepeatBeyondTheirParameterRange)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment lib(db, "/include library/pictures");
        ASSERT_NE(db.InsertImage({0, 0, 0}, 2, 1, {255, 0, 0, 0, 0, 255}, "rgb, name=halves"), kZVGFailed);
    }
    const ZVGKey root = db.CreateSegment("/scene");
    {
        ZVGOpenSegment s(db, root);
        db.SetVisibility("faces = on, edges = off");
        const ZVGKey mesh = db.InsertMesh(2, 2, {{-1.5, -1, 0}, {1.5, -1, 0}, {-1.5, 1, 0}, {1.5, 1, 0}});
        ASSERT_TRUE(db.SetVertexParameters(mesh, {-1, 0, 0, 2, 0, 0, -1, 3, 0, 2, 3, 0}));
        db.SetColor("halves");
    }
    const QImage img = Render(db, root);
    KeepPicture(img, "textured_repeat");
    // Each unit of u is one picture: red then blue; v repeating three times changes nothing.
    struct Case {
        double x, y;
        uint32_t colour;
    } const cases[] = {
        {-1.25, 0, 0xFF0000u}, {-0.75, 0.5, 0x0000FFu}, {-0.25, -0.5, 0xFF0000u},
        {0.25, 0.9, 0x0000FFu}, {0.75, -0.9, 0xFF0000u}, {1.25, 0, 0x0000FFu},
    };
    for (const Case& c : cases) EXPECT_EQ(At(img, c.x, c.y), c.colour) << c.x << ", " << c.y;
}

TEST(ZVGSoftwareRenderer, ImageNamesAndMeshesRefuseBadInput)
{
    ZVGraphicsDB db;
    ZVGOpenSegment s(db, "/scene");
    const std::vector<uint8_t> one = {1, 2, 3};
    EXPECT_EQ(db.InsertImage({0, 0, 0}, 1, 1, one, "RGB, name="), kZVGFailed);
    EXPECT_EQ(db.InsertImage({0, 0, 0}, 1, 1, one, "RGB, size=3"), kZVGFailed);
    EXPECT_EQ(db.InsertMesh(1, 2, {{0, 0, 0}, {1, 0, 0}}), kZVGFailed);
    EXPECT_EQ(db.InsertMesh(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), kZVGFailed);
    const ZVGKey mesh = db.InsertMesh(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_FALSE(db.SetVertexParameters(mesh, {0, 0, 0}));
    // Colours: three a vertex, each from 0 to 1; a refused set leaves the earlier one.
    ASSERT_TRUE(db.SetVertexColors(mesh, std::vector<float>(12, 0.5f)));
    std::vector<float> bright(12, 1.0f);
    bright[4] = 1.5f;
    EXPECT_FALSE(db.SetVertexColors(mesh, bright));
    bright[4] = std::nanf("");
    EXPECT_FALSE(db.SetVertexColors(mesh, bright));
    EXPECT_FALSE(db.SetVertexColors(mesh, {1, 1, 1}));
    EXPECT_EQ(db.Geometry(mesh)->colors, std::vector<float>(12, 0.5f));
    EXPECT_TRUE(db.SetVertexColors(mesh, {}));
    EXPECT_TRUE(db.Geometry(mesh)->colors.empty());
    EXPECT_TRUE(db.EditGeometryPoints(mesh, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}));
    EXPECT_EQ(db.Geometry(mesh)->points[3].x, 2.0f);
    // A deleted image is no texture any more.
    const ZVGKey image = db.InsertImage({0, 0, 0}, 1, 1, one, "rgb, name=gone");
    db.DeleteByKey(image);
    EXPECT_FALSE(db.FindNamedImage("gone"));
}

TEST(ZVGSoftwareRenderer, InkOfTheWindowsOwnColourIsDrawnInTheContrastingColour)
{
    struct Case {
        const char* name;
        ZVGRgb window, ink;
        QRgb background, drawn;
    };
    const Case cases[] = {
        {"black on the black view", {0, 0, 0}, {0, 0, 0}, kBlack, kWhite},
        {"black on a white picture", {1, 1, 1}, {0, 0, 0}, kWhite, kBlack},
        {"white on a white picture", {1, 1, 1}, {1, 1, 1}, kWhite, kBlack},
        {"red on the black view", {0, 0, 0}, {1, 0, 0}, kBlack, kRed},
        {"near-black on the black view", {0, 0, 0}, {1.0f / 512, 0, 0}, kBlack, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/scene");
            // Through the colour map, as the part's palette comes: index 15 the ink, 64 the window.
            std::vector<ZVGRgb> map(75, ZVGRgb{0.5f, 0.5f, 0.5f});
            map[15] = c.ink;
            map[64] = c.window;
            db.SetColorMap(map);
            db.SetColorByIndex("windows", 64);
            db.SetColorByIndex("lines", 15);
            db.SetColorByIndex("markers", 15);
            db.SetLineWeight(3);
            db.InsertLine({-1.5, 1, 0}, {1.5, 1, 0});
            db.SetMarkerSize(3);
            db.InsertMarker({0, -1, 0});
        }
        const QImage img = Render(db, db.FindSegment("/scene"));
        EXPECT_EQ(At(img, 1.7, 0), c.background);  // the window keeps its own colour
        EXPECT_EQ(At(img, 0, 1), c.drawn);
        EXPECT_EQ(At(img, 0, -1), c.drawn);
    }
    // A segment that colours everything alike, the window channel among them, but has no window
    // of its own draws over the view's background: its ink keeps its colour.
    ZVGraphicsDB db;
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetColor("window = black");
        ZVGOpenSegment band(db, "band");
        db.SetColor("everything = red");
        db.SetLineWeight(3);
        db.InsertLine({-1.5, 1, 0}, {1.5, 1, 0});
    }
    const QImage img = Render(db, db.FindSegment("/scene"));
    EXPECT_EQ(At(img, 0, 1), kRed);
    EXPECT_EQ(At(img, 0, 0), kBlack);
}

// The picture's background is the drawn segment's net window colour, wherever that comes from; a
// drawing callback of its own that recolours what it draws leaves the background alone.
TEST(ZVGSoftwareRenderer, TheBackgroundIsTheNetWindowColourOfTheDrawnSegment)
{
    struct Case {
        const char* name;
        std::function<void(ZVGraphicsDB&)> make;  // fills "/top/view"; the picture draws "/top/view"
        QRgb background;
    };
    const auto line = [](ZVGraphicsDB& db) { db.InsertLine({-1.5, 1, 0}, {1.5, 1, 0}); };
    const Case cases[] = {
        {"its own",
         [&](ZVGraphicsDB& db) {
             ZVGOpenSegment s(db, "/top/view");
             db.SetColor("window = red");
             line(db);
         },
         kRed},
        {"its owner's",
         [&](ZVGraphicsDB& db) {
             {
                 ZVGOpenSegment s(db, "/top");
                 db.SetColor("window = blue");
             }
             ZVGOpenSegment s(db, "/top/view");
             line(db);
         },
         kBlue},
        {"a style's over its owner's",
         [&](ZVGraphicsDB& db) {
             {
                 ZVGOpenSegment s(db, "/styles/green");
                 db.SetColor("window = green");
             }
             {
                 ZVGOpenSegment s(db, "/top");
                 db.SetColor("window = blue");
             }
             ZVGOpenSegment s(db, "/top/view");
             db.StyleSegment("/styles/green");
             line(db);
         },
         kGreen},
        {"its own, with a callback recolouring what it draws",
         [&](ZVGraphicsDB& db) {
             db.DefineCallbackName("Recolour", [](ZVGCallbackContext& ctx) {
                 ctx.rendition.color[zvg::kWindow] = ZVGColorValue::Rgb(0, 1, 0);
                 return true;
             });
             ZVGOpenSegment s(db, "/top/view");
             db.SetColor("window = white");
             db.SetCallback("draw segment tree=Recolour");
             line(db);
         },
         kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVGraphicsDB db;
        c.make(db);
        const ZVGKey view = db.FindSegment("/top/view");
        const QImage img = Render(db, view);
        EXPECT_EQ(At(img, 1.7, 0), c.background);
    }
}

TEST(ZVGSoftwareRenderer, FacesThatLetLightThroughBlendFarthestFirstWhateverTheOrder)
{
    // An opaque red square at z = 0, a blue one letting half the light through at z = 1 and a
    // green one likewise at z = 2 over its right half; the camera looks down from z = 10.
    struct Square {
        const char* name;
        const char* colour;
        float z, left;
        bool clear;
    };
    const Square squares[] = {{"red", "faces = red", 0, -1, false},
                              {"blue", "faces = blue", 1, -1, true},
                              {"green", "faces = green", 2, 0, true}};
    int order[] = {0, 1, 2};
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        ZVGraphicsDB db;
        const ZVGKey root = db.CreateSegment("/scene");
        {
            ZVGOpenSegment s(db, root);
            db.SetVisibility("edges = off");
            for (int i : order) {
                const Square& q = squares[i];
                ZVGOpenSegment sq(db, q.name);
                db.SetColor(q.colour);
                if (q.clear) db.SetColor("faces=(transmission=(r=0.5 g=0.5 b=0.5))");
                db.InsertShell({{q.left, -1, q.z}, {1, -1, q.z}, {1, 1, q.z}, {q.left, 1, q.z}}, {4, 0, 1, 2, 3});
            }
        }
        const QImage img = Render(db, root);
        auto near = [](QRgb got, int r, int g, int b) {
            return std::abs(qRed(got) - r) <= 2 && std::abs(qGreen(got) - g) <= 2 && std::abs(qBlue(got) - b) <= 2;
        };
        // Blue over red, then green over both: never the opaque square drawn over them.
        const QRgb left = At(img, -0.5, 0), right = At(img, 0.5, 0);
        EXPECT_TRUE(near(left, 128, 0, 128)) << std::hex << left;
        EXPECT_TRUE(near(right, 64, 128, 64)) << std::hex << right;
        EXPECT_EQ(At(img, 1.5, 0), 0xFFFFFFu);
    } while (std::next_permutation(order, order + 3));
}

TEST(ZVGSoftwareRenderer, GlossyFacesShineWhereTheLightIsMirroredToTheEye)
{
    // A grey square facing the eye, lit from the eye's direction: with a specular colour it shines
    // towards white; a sharper gloss leaves its tilted neighbour darker than a broad one.
    auto draw = [](const char* material) {
        ZVGraphicsDB db;
        const ZVGKey root = db.CreateSegment("/scene");
        {
            ZVGOpenSegment s(db, root);
            db.SetVisibility("edges = off");
            db.SetColor("faces = R=0.4 G=0.4 B=0.4");
            {
                ZVGOpenSegment light(db, "light");
                db.InsertDistantLight({0, 0, 1});
            }
            ZVGOpenSegment square(db, "square");
            if (*material) db.SetColor(material);
            db.InsertShell({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {4, 0, 1, 2, 3});
            // Tilted by 30 degrees about y, to the right.
            const float c = std::cos(0.5236f), sn = std::sin(0.5236f);
            db.InsertShell({{1.2f, -1, 0}, {1.2f + c, -1, sn}, {1.2f + c, 1, sn}, {1.2f, 1, 0}}, {4, 0, 1, 2, 3});
        }
        return Render(db, root);
    };
    const QImage plain = draw(""), broad = draw("specular=(r=1 g=1 b=1), faces=(gloss=2)"),
                 sharp = draw("specular=(r=1 g=1 b=1), faces=(gloss=60)");
    EXPECT_GT(qRed(At(broad, 0, 0)), qRed(At(plain, 0, 0)) + 100) << "the mirrored light";
    EXPECT_EQ(qRed(At(broad, 0, 0)), 255);
    EXPECT_GT(qRed(At(broad, 1.6, 0)), qRed(At(sharp, 1.6, 0)) + 30) << "a sharp gloss falls off faster";
    EXPECT_NEAR(qRed(At(sharp, 1.6, 0)), qRed(At(plain, 1.6, 0)), 12);
}

TEST(ZVGSoftwareRenderer, AKeptRendererDrawsEachPictureAsAFreshOneWould)
{
    // Pictures one after another through one renderer: a few lines, other lines, strokes, faces over
    // most of the window, one line drawn over and over, lines again, lines on another background,
    // a marker, text. Each must come out as a new renderer draws it, pixels and depths.
    ZVGraphicsDB db;
    const auto scene = [&](const char* name, const std::function<void()>& fill) {
        ZVGOpenSegment s(db, name);
        fill();
        return db.FindSegment(name);
    };
    const std::vector<ZVGKey> scenes = {
        scene("/lines", [&] {
            db.SetColor("lines = red");
            db.InsertLine({-1.5, 0.5, 0}, {1.5, 0.5, 0});
            db.InsertLine({-1, -1.5, 0}, {-1, 1.5, 0});
        }),
        scene("/other lines", [&] {
            db.SetColor("lines = blue");
            db.InsertLine({-1.5, -0.5, 0.5}, {1.5, 1, -0.5});
        }),
        scene("/strokes", [&] {  // pieces of a broken polyline come with points of their own
            db.SetColor("lines = magenta");
            db.InsertBrokenPolyline(
                {{-1.5, -1.2, 0}, {-0.5, 1.2, 0}, {0.5, -1.2, 0}, {1.5, 1.2, 0}, {0, 1.5, 0}, {0, -1.5, 0}}, {2, 2, 2});
        }),
        scene("/faces", [&] {
            db.SetColor("faces = green");
            db.InsertPolygon({{-1.9, -1.9, 0}, {1.9, -1.9, 0}, {1.9, 1.9, 0}, {-1.9, 1.9, 0}});
        }),
        scene("/one line many times", [&] {  // its pixels listed again at each drawing, past the room
            db.SetColor("lines = cyan");
            for (int k = 0; k < 400; ++k) db.InsertLine({-1.5, -0.25, 0}, {1.5, 0.75, 0});
        }),
        scene("/lines again", [&] {
            db.SetColor("lines = black");
            db.InsertLine({-1.5, 1.5, 0}, {1.5, -1.5, 0});
        }),
        scene("/on white", [&] {
            db.SetColor("window = white, lines = black");
            db.InsertLine({-1.5, -1.5, 0}, {1.5, 1.5, 0});
        }),
        scene("/marker", [&] {
            db.SetColor("markers = red");
            db.InsertMarker({0.5, 0.5, 0});
        }),
        scene("/text", [&] {
            db.SetColor("text = blue");
            db.InsertText({-1, 0, 0}, "Kept");
        }),
    };
    ZVGSoftwareRenderer kept(kSize, kSize);
    for (int round = 0; round < 2; ++round)
        for (std::size_t k = 0; k < scenes.size(); ++k) {
            SCOPED_TRACE(k);
            ZVGSoftwareRenderer fresh(kSize, kSize);
            ASSERT_TRUE(kept.Render(db, scenes[k], TopCamera()));
            ASSERT_TRUE(fresh.Render(db, scenes[k], TopCamera()));
            EXPECT_TRUE(kept.Image() == fresh.Image());
            EXPECT_TRUE(kept.Depth() == fresh.Depth());
            for (int y = 0; y < kSize; y += 7)
                for (int x = 0; x < kSize; x += 7) ASSERT_EQ(kept.LayerAt(x, y), fresh.LayerAt(x, y));
        }
}

// Lines straight across or down the window are drawn as runs of pixels: the same pixels and depths
// as the sampling that any other line takes (forced here by a clip that holds the whole window),
// at their ends too, where they start or stop inside a pixel or run out of the window.
TEST(ZVGSoftwareRenderer, StraightLinesDrawTheSamePixelsAsSampledOnes)
{
    struct Case {
        const char* what;
        ZVGPoint a, b;
    };
    const Case cases[] = {
        {"across, ends inside pixels", {-1.31f, 0.37f, 0}, {1.07f, 0.37f, 0}},
        {"across, leftwards", {1.07f, -0.63f, 0.2f}, {-1.31f, -0.63f, 0.2f}},
        {"across, through both sides", {-3, 0.51f, 0}, {5, 0.51f, 0}},
        {"across, on pixel borders", {-1, 1, 0}, {1, 1, 0}},
        {"across, the last row", {-1, -1.99f, 0}, {1, -1.99f, 0}},
        {"across, just below the window", {-1, -2.001f, 0}, {1, -2.001f, 0}},
        {"down, ends inside pixels", {0.43f, -1.77f, 0}, {0.43f, 0.91f, 0}},
        {"down, through top and bottom", {-0.29f, 7, -0.3f}, {-0.29f, -7, -0.3f}},
        {"down, the last column", {1.99f, -1, 0}, {1.99f, 1, 0}},
        {"down, just right of the window", {2.001f, -1, 0}, {2.001f, 1, 0}},
        {"a point", {0.33f, 0.33f, 0}, {0.33f, 0.33f, 0}},
        {"across, rising in depth", {-1, 0.2f, -0.5f}, {1, 0.2f, 0.5f}},
    };
    auto whole = [](ZVGCallbackContext& ctx) {
        ctx.rendition.clip = std::make_shared<const std::vector<std::pair<double, double>>>(
            std::vector<std::pair<double, double>>{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        db.DefineCallbackName("WholeWindow", whole);
        for (const char* name : {"/run", "/sampled"}) {
            ZVGOpenSegment s(db, name);
            if (name[1] == 's') db.SetCallback("draw segment tree = WholeWindow");
            // A line at another depth on the same row: where they meet, the nearer one wins.
            db.InsertLine({-2, 0.37f, -0.1f}, {-0.2f, 0.37f, -0.1f});
            db.InsertLine(c.a, c.b);
        }
        ZVGSoftwareRenderer run(kSize, kSize), sampled(kSize, kSize);
        ASSERT_TRUE(run.Render(db, db.FindSegment("/run"), TopCamera()));
        ASSERT_TRUE(sampled.Render(db, db.FindSegment("/sampled"), TopCamera()));
        EXPECT_TRUE(run.Image() == sampled.Image());
        EXPECT_TRUE(run.Depth() == sampled.Depth());
    }
}

// A polyline, whole or broken into pieces, draws the pixels and depths its segments draw as lines
// of their own: its points projected once each are the points each segment projects, also where
// a point lies behind a perspective camera and the near limit cuts the segments that reach it.
TEST(ZVGSoftwareRenderer, PolylinesDrawAsTheirSegmentsWould)
{
    const std::vector<ZVGPoint> points = {{-1.7f, -1.3f, 0},  {-0.4f, 0.9f, 0.3f}, {0.1f, 0.2f, 12},
                                          {0.6f, -1.1f, -0.2f}, {1.3f, 1.6f, 0},    {1.8f, -0.3f, 0.4f}};
    struct Case {
        const char* what;
        bool perspective;
        std::vector<int> pieces;  // empty: one polyline
    };
    const Case cases[] = {
        {"whole, parallel", false, {}},
        {"whole, perspective, through the camera", true, {}},
        {"broken, parallel", false, {3, 3}},
        {"broken, perspective", true, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        {
            ZVGOpenSegment s(db, "/polyline");
            db.SetColor("lines = red");
            if (c.pieces.empty()) db.InsertPolyline(points);
            else db.InsertBrokenPolyline(points, c.pieces);
        }
        {
            ZVGOpenSegment s(db, "/segments");
            db.SetColor("lines = red");
            std::size_t first = 0;
            for (const int n : c.pieces.empty() ? std::vector<int>{static_cast<int>(points.size())} : c.pieces) {
                for (std::size_t k = first; k + 1 < first + static_cast<std::size_t>(n); ++k)
                    db.InsertLine(points[k], points[k + 1]);
                first += static_cast<std::size_t>(n);
            }
        }
        ZVGCamera camera = TopCamera();
        camera.perspective = c.perspective;
        ZVGSoftwareRenderer polyline(kSize, kSize), segments(kSize, kSize);
        ASSERT_TRUE(polyline.Render(db, db.FindSegment("/polyline"), camera));
        ASSERT_TRUE(segments.Render(db, db.FindSegment("/segments"), camera));
        EXPECT_GT(polyline.LinesDrawn(), 0u);
        EXPECT_TRUE(polyline.Image() == segments.Image());
        EXPECT_TRUE(polyline.Depth() == segments.Depth());
    }
}

// The clip of a window segment gives what Liang-Barsky's four bounds give, to the last bit: for
// segments wholly inside (taken whole without dividing), with ends exactly on the grown window's
// edges or a hair beyond them, and crossing it; margins that are not whole pixels included.
TEST(ZVGSoftwareRenderer, ClippedSegmentsKeepTheBoundsTheDivisionsGive)
{
    const auto reference = [](const ZVGWindowPoint& a, const ZVGWindowPoint& b, int width, int height, double margin,
                              double& t0, double& t1) {
        t0 = 0;
        t1 = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x + margin, width + margin - a.x, a.y + margin, height + margin - a.y};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0) return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
        return t0 <= t1;
    };
    const int width = 37, height = 23;
    std::vector<double> xs, ys;
    for (const double margin : {1.0, 2.5, 1.0 / 3}) {
        // Coordinates at the grown window's edges, one step of rounding either side of them, inside and outside.
        xs.clear();
        ys.clear();
        for (const double edge : {-margin, width + margin})
            for (const double v : {edge, std::nextafter(edge, -1e9), std::nextafter(edge, 1e9)}) xs.push_back(v);
        for (const double edge : {-margin, height + margin})
            for (const double v : {edge, std::nextafter(edge, -1e9), std::nextafter(edge, 1e9)}) ys.push_back(v);
        for (const double v : {0.0, 0.1, 17.3, 36.999, -5.0, 60.0}) xs.push_back(v);
        for (const double v : {0.0, 0.7, 11.1, 22.999, -4.0, 40.0}) ys.push_back(v);
        int inside = 0;
        for (const double ax : xs)
            for (const double ay : ys)
                for (const double bx : xs)
                    for (const double by : ys) {
                        const ZVGWindowPoint a{ax, ay, 0.25}, b{bx, by, 0.5};
                        double t0 = -1, t1 = -1, r0 = -1, r1 = -1;
                        const bool kept = ZVGClipSegment(a, b, width, height, margin, t0, t1);
                        const bool expected = reference(a, b, width, height, margin, r0, r1);
                        ASSERT_EQ(kept, expected) << ax << ' ' << ay << ' ' << bx << ' ' << by << ' ' << margin;
                        if (!expected) continue;
                        ASSERT_EQ(std::signbit(t0), std::signbit(r0));
                        ASSERT_EQ(t0, r0) << ax << ' ' << ay << ' ' << bx << ' ' << by << ' ' << margin;
                        ASSERT_EQ(t1, r1) << ax << ' ' << ay << ' ' << bx << ' ' << by << ' ' << margin;
                        if (t0 == 0 && t1 == 1) ++inside;
                    }
        EXPECT_GT(inside, 1000);  // segments kept whole are among the cases
    }
}

// A circle takes as many chords as its size on the screen needs: a small one far fewer than the
// 96 of a large one, and either way its ink lies on the curve, within a pixel both ways.
TEST(ZVGSoftwareRenderer, CirclesTakeTheChordsTheirSizeOnTheScreenNeeds)
{
    struct Case {
        double radius;  // pixels
        bool fewer;     // than 96 chords
    };
    for (const Case c : {Case{3, true}, Case{20, true}, Case{95, false}}) {
        SCOPED_TRACE(c.radius);
        ZVGraphicsDB db;
        const float r = static_cast<float>(c.radius / 50);  // 50 pixels a unit
        {
            ZVGOpenSegment s(db, "/scene");
            db.SetVisibility("faces = off");  // its outline alone
            db.InsertCircle({r, 0, 0}, {0, r, 0}, {-r, 0, 0});
        }
        ZVGSoftwareRenderer renderer(kSize, kSize);
        ASSERT_TRUE(renderer.Render(db, db.FindSegment("/scene"), TopCamera()));
        const QImage& img = renderer.Image();
        if (c.fewer) {
            EXPECT_LT(renderer.LinesDrawn(), 96u);
            EXPECT_GE(renderer.LinesDrawn(), 8u);
        } else {
            EXPECT_EQ(renderer.LinesDrawn(), 96u);
        }
        // The circle's centre is at pixel 100, 100.
        int inked = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == kBlack) {
                    ++inked;
                    const double d = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
                    EXPECT_LE(std::fabs(d - c.radius), 1.0) << x << ", " << y;
                }
        EXPECT_GT(inked, 0);
        for (int k = 0; k < 360; ++k) {
            const double px = 100 + c.radius * std::cos(k * M_PI / 180), py = 100 + c.radius * std::sin(k * M_PI / 180);
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = (img.pixel(static_cast<int>(px) + dx, static_cast<int>(py) + dy) & 0xFFFFFF) == kBlack;
            EXPECT_TRUE(near) << "at " << k << " degrees";
        }
    }
}

// A scene collected whole through one camera and aimed through another draws what a scene
// collected through the second draws: lines, a face, a marker and text, a part the first camera
// does not see among them. The callbacks that ran are listed once each; a scene with a subwindow
// is not aimed.
TEST(ZVGSoftwareRenderer, ASceneAimedThroughAnotherCameraDrawsAsOneCollectedThroughIt)
{
    ZVGraphicsDB db;
    db.DefineCallbackName("Shown", [](ZVGCallbackContext&) { return true; });
    {
        ZVGOpenSegment s(db, "/scene");
        db.SetColor("lines = red, faces = green, markers = blue, text = black");
        db.InsertLine({-1.5, 0.5, 0}, {1.5, -0.5, 0});
        db.InsertPolygon({{-1, -1, -0.5}, {0, -1, -0.5}, {0, 0, -0.5}, {-1, 0, -0.5}});
        db.InsertMarker({0.5, 1, 0});
        db.InsertText({-1.5, -1.8, 0}, "Aimed");
        for (const char* name : {"one", "two"}) {
            ZVGOpenSegment part(db, name);
            db.SetCallback("draw segment tree=Shown");
            db.InsertLine({-1.5, -1.5, 0}, {1.5, 1.5, 0});
        }
        ZVGOpenSegment far(db, "far");  // outside the first camera's window
        db.SetColor("lines = blue");
        db.InsertLine({0.5, 1.79, 0}, {1.8, 1.79, 0});
    }
    const ZVGKey root = db.FindSegment("/scene");
    ZVGCamera away = TopCamera();
    away.position = {-20, -20, 10};
    away.target = {-20, -20, 0};
    away.fieldWidth = away.fieldHeight = 1;
    ZVGSoftwareRenderer aimed(kSize, kSize), fresh(kSize, kSize);
    ZVGPictureScene& scene = aimed.Scene();
    ASSERT_TRUE(scene.Collect(db, root, away, kSize, kSize, false));
    EXPECT_EQ(scene.CallbacksRun(), std::vector<std::string>{"Shown"});
    ASSERT_TRUE(scene.Aim(db, root, TopCamera()));
    aimed.Draw();
    ASSERT_TRUE(fresh.Render(db, root, TopCamera()));
    EXPECT_EQ(At(fresh.Image(), 1.0, 1.79), kBlue) << "the far line is in the picture";
    EXPECT_TRUE(aimed.Image() == fresh.Image());
    EXPECT_TRUE(aimed.Depth() == fresh.Depth());

    {
        ZVGOpenSegment corner(db, "/scene/corner");
        db.SetWindow(-1, -0.5f, -1, -0.5f);
        db.InsertLine({-1, 0, 0}, {1, 0, 0});
    }
    ASSERT_TRUE(scene.Collect(db, root, away, kSize, kSize, false));
    EXPECT_FALSE(scene.Aim(db, root, TopCamera())) << "the corner window's view follows the camera";
}
