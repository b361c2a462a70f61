// The graphics view window: both kinds of driver window, the corner axis windows as the window is
// resized, windows too small or empty, a failing paint, a context made anew, and the print members.
#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "ui/CHoopsView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace {

class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "zv_ui_view_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtApp);

// Lets the window system deliver events until `done` holds or two seconds pass.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A driver window with a red line across its middle and the two axis subsegments.
struct Driver {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGKey view = 0, scene = 0, axis = 0, cplaxis = 0;
    std::string path;
    explicit Driver(const std::string& p) : path(p)
    {
        view = db.CreateSegment(path);
        ZVGOpenSegment v(db, view);
        db.SetColor("window = white, lines = red");
        ZVGCamera c;
        c.fieldWidth = c.fieldHeight = 2;
        db.SetCamera(c);
        {
            ZVGOpenSegment s(db, "scene");
            scene = s.Key();
            db.InsertLine(-0.9, 0, 0, 0.9, 0, 0);
        }
        for (const char* name : {"axis", "cplaxis"}) {
            ZVGOpenSegment a(db, name);
            (std::string(name) == "axis" ? axis : cplaxis) = a.Key();
            db.SetColor("lines = blue");
            db.InsertLine(0, 0, 0, 1, 0, 0);
        }
    }
    ~Driver() { db.DeleteSegment(path); }
    std::array<float, 4> Window(ZVGKey k) const
    {
        const ZVGAttributes* a = db.Attributes(k);
        return a && a->window ? *a->window : std::array<float, 4>{0, 0, 0, 0};
    }
};

void ExpectWindow(const std::array<float, 4>& w, std::array<float, 4> expected)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], expected[i], 1e-4) << i;
}

bool HasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) return true;
    return false;
}

}  // namespace

TEST(CHoopsView, DrawsOpenGLAndSoftwareDriverWindowsAlike)
{
    QImage pictures[2];
    int k = 0;
    for (const char* path : {"/driver/opengl/window0+0", "/driver/msw/window0+1"}) {
        SCOPED_TRACE(path);
        Driver d(path);
        CHoopsView view;
        view.resize(300, 200);
        view.SetView(d.view, d.scene, 0, 1);
        EXPECT_EQ(view.IsOpenGL(), k == 0);
        EXPECT_EQ(view.GetViewKey(), d.view);
        EXPECT_EQ(view.GetSceneKey(), d.scene);
        view.show();
        ASSERT_TRUE(WaitFor([&] { return view.PaintsDrawn() > 0; }));
        pictures[k] = view.GrabPicture().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(pictures[k].size(), QSize(300, 200));
        EXPECT_TRUE(HasRed(pictures[k]));
        // The axis line in the lower left corner window, 100 x 100 pixels.
        bool blue = false;
        for (int y = 100; y < 200; ++y)
            for (int x = 0; x < 100; ++x) blue |= (pictures[k].pixel(x, y) & 0xFFFFFF) == 0x0000FF;
        EXPECT_TRUE(blue);
        ++k;
    }
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    pictures[0].save(shots + "/choopsview-opengl.png");
    pictures[1].save(shots + "/choopsview-software.png");
}

TEST(CHoopsView, KeepsTheAxisWindowsAHundredPixelsSquare)
{
    Driver d("/driver/opengl/window0+2");
    CHoopsView view;
    view.resize(400, 300);
    view.SetView(d.view, d.scene, 0, 1);
    ExpectWindow(d.Window(d.axis), {-1, -0.5f, -1, -1.0f / 3});
    ExpectWindow(d.Window(d.cplaxis), {0.5f, 1, 1.0f / 3, 1});
    view.show();  // a hidden widget hears of its size only when shown
    ASSERT_TRUE(WaitFor([&] { return view.PaintsDrawn() > 0; }));
    view.resize(800, 500);
    ExpectWindow(d.Window(d.axis), {-1, -0.75f, -1, -0.6f});
    ExpectWindow(d.Window(d.cplaxis), {0.75f, 1, 0.6f, 1});
    // Too small for them: the windows stay as they were and nothing is drawn.
    view.resize(80, 300);
    EXPECT_TRUE(view.TooSmallForAxes());
    ExpectWindow(d.Window(d.axis), {-1, -0.75f, -1, -0.6f});
    const int drawn = view.PaintsDrawn();
    view.repaint();
    QApplication::processEvents();
    EXPECT_EQ(view.PaintsDrawn(), drawn);
    // Of no size at all: nothing drawn, no failure.
    view.resize(0, 0);
    view.repaint();
    QApplication::processEvents();
    EXPECT_EQ(view.FailuresCaught(), 0);
    // Large enough again: placed and drawn in full.
    view.resize(200, 200);
    ExpectWindow(d.Window(d.axis), {-1, 0, -1, 0});
    ASSERT_TRUE(WaitFor([&] { return view.PaintsDrawn() > drawn; }));
    // Without the axes shown (mode 0) the windows are not touched.
    CHoopsView other;
    other.resize(1000, 1000);
    other.SetView(d.view, d.scene, 0, 0);
    ExpectWindow(d.Window(d.axis), {-1, 0, -1, 0});
}

TEST(CHoopsView, APaintThatFailsLeavesTheWindowToDrawAgain)
{
    Driver d("/driver/opengl/window0+3");
    bool fail = true;
    d.db.DefineCallbackName("MayFail", [&](ZVGCallbackContext&) {
        if (fail) throw std::runtime_error("a drawing callback failed");
        return true;
    });
    {
        ZVGOpenSegment s(d.db, d.scene);
        d.db.SetCallback("draw segment = MayFail");
    }
    CHoopsView view;
    view.resize(300, 200);
    view.SetView(d.view, d.scene, 0, 1);
    view.show();
    ASSERT_TRUE(WaitFor([&] { return view.FailuresCaught() > 0; }));
    EXPECT_EQ(view.PaintsDrawn(), 0);
    fail = false;
    view.update();
    QWidget* surface = view.findChild<QWidget*>();
    ASSERT_NE(surface, nullptr);
    surface->update();
    ASSERT_TRUE(WaitFor([&] { return view.PaintsDrawn() > 0; }));
    EXPECT_TRUE(HasRed(view.GrabPicture().convertToFormat(QImage::Format_RGB32)));
}

TEST(CHoopsView, DrawsAgainInANewContext)
{
    Driver d("/driver/opengl/window0+4");
    QWidget first, second;
    auto* view = new CHoopsView(&first);
    view->resize(300, 200);
    view->SetView(d.view, d.scene, 0, 1);
    first.resize(300, 200);
    first.show();
    ASSERT_TRUE(WaitFor([&] { return view->PaintsDrawn() > 0; }));
    // Moved into another top-level window, the surface gets a context of its own anew.
    view->setParent(&second);
    second.resize(300, 200);
    view->show();
    second.show();
    const int before = view->PaintsDrawn();
    ASSERT_TRUE(WaitFor([&] { return view->PaintsDrawn() > before; }));
    EXPECT_TRUE(HasRed(view->GrabPicture().convertToFormat(QImage::Format_RGB32)));
    EXPECT_EQ(view->FailuresCaught(), 0);
}

TEST(CHoopsView, StoresThePrintMembers)
{
    CHoopsView view;
    EXPECT_EQ(view.GetViewKey(), 0);  // no view: keys of 0, nothing painted
    const ZVGPoint target{1, 2, 3}, position{1, 2, 13}, field{40, 30, 0}, up{0, 1, 0};
    view.SetPrintCamera(&target, &position, &field, &up);
    const ZVGPoint other{5, 5, 5};
    view.SetPrintCamera(&other, nullptr, nullptr, nullptr);  // only what is given changes
    EXPECT_EQ(view.PrintTarget(), other);
    EXPECT_EQ(view.PrintPosition(), position);
    const ZVGCamera c = view.PrintCamera();
    EXPECT_EQ(c.fieldWidth, 40);
    EXPECT_EQ(c.fieldHeight, 30);
    EXPECT_FALSE(c.perspective);
    view.SetPrintSize(21, 29.7f);
    view.SetImageKeys(11, 12);
    view.SetVectorsOnly(true);
    EXPECT_EQ(view.PrintWidth(), 21);
    EXPECT_EQ(view.NullDriverImageKey(), 11);
    EXPECT_EQ(view.ImageDriverKey(), 12);
    EXPECT_TRUE(view.VectorsOnly());
}
