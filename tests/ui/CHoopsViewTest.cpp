// The graphics view window over its view object: both kinds of driver window with the corner
// triads, the axis windows as the window is resized, windows too small or empty, a failing paint,
// a context made anew, the print members, the scene copy into another driver and the clipboard and
// metafile copy.
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVPrintConfig.h"
#include "display/ZVUserIndex.h"
#include "entities/document/database/ZVDatabase.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/CHoopsView.h"
#include "ui/ZVPartPrinting.h"
#include "services/ZVSolidsSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_ui_view_tests"));

// Lets the window system deliver events until `done` holds or two seconds pass.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool Blue(QRgb c) {
    return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
}
bool Red(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}

// Pixels of a kind within the rectangle.
int Count(const QImage& image, const QRect& r, bool (*kind)(QRgb)) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            n += kind(image.pixel(x, y));
    return n;
}

void ExpectWindow(const ZVGAttributes* a, std::array<float, 4> expected) {
    ASSERT_TRUE(a && a->window);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*a->window)[i], expected[i], 1e-4) << i;
}

// A part whose model shows a red line and a black one under a camera that looks straight down,
// in windows with the corner triads; the graphics system started as the program starts it.
class CHoopsViewTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        model = std::make_unique<HBaseModel>();  // in the graphics tree just started
        doc.SetDisplayModel(model.get());
        ZVEntityAttrib red, black;
        red.basic.colour = 1;
        black.basic.colour = 15;
        redLine = Add(store().create<ZVLine>(nullptr, red, ZVCoord(-9, 0, 0), ZVCoord(9, 0, 0)));
        blackLine = Add(store().create<ZVLine>(nullptr, black, ZVCoord(-9, -4, 0), ZVCoord(-3, 4, 0)));
        ZVGOpenSegment open(db(), static_cast<ZVGKey>(model->GetModelKey()));
        doc.GetDatabase()->AddToHDB(false);
    }
    void TearDown() override {
        doc.GetDatabase()->RemoveFromHDB(false);
        doc.SetDisplayModel(nullptr);
        model.reset();
        HBaseView::ResetStatics();
        ZVPartTestFixture::TearDown();
    }
    ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }

    // A window of the given size showing a new view object of the part, in wireframe.
    std::unique_ptr<CHoopsView> Window(int width, int height, bool axes = true) {
        auto window = std::make_unique<CHoopsView>();
        window->resize(width, height);
        window->SetDocument(&doc);
        auto view = std::make_unique<HBaseView>(model.get(), reinterpret_cast<ZVWindowId>(window.get()));
        view->Init(axes, false);
        {
            ZVGOpenSegment v(db(), static_cast<ZVGKey>(view->GetViewKey()));
            db().SetColor("window = white");
            db().SetColorMap(CHoopsView::PartColorMap(doc));
            ZVGOpenSegment s(db(), static_cast<ZVGKey>(view->GetSceneKey()));
            ZVGCamera c;
            c.position = {0, 0, 50};
            c.fieldWidth = 30;
            c.fieldHeight = 20;
            db().SetCamera(c);
        }
        view->Update(true, axes);
        window->SetHView(std::move(view));
        return window;
    }
    const ZVGAttributes* Axis(const CHoopsView& w, const char* name) {
        ZVGOpenSegment v(db(), static_cast<ZVGKey>(w.GetViewKey()));
        return db().Attributes(db().FindSegment(name));
    }

    std::unique_ptr<HBaseModel> model;
    ZVLine* redLine = nullptr;
    ZVLine* blackLine = nullptr;
};

}  // namespace

TEST_F(CHoopsViewTest, DrawsOpenGLAndSoftwareDriverWindowsWithTheTriadsInTheCorners) {
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", type, 1);
        const auto window = Window(300, 200);
        EXPECT_EQ(window->IsOpenGL(), type == 1);
        EXPECT_EQ(window->GetViewKey(), window->GetHView()->GetViewKey());
        EXPECT_EQ(window->GetSceneKey(), window->GetHView()->GetSceneKey());
        EXPECT_EQ(window->GetConstructionKey(), window->GetHView()->GetConstructionKey());
        window->show();
        ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > 0; }));
        const QImage picture = window->GrabPicture().convertToFormat(QImage::Format_RGB32);
        picture.save(shots + (type == 1 ? "/choopsview-opengl.png" : "/choopsview-software.png"));
        ASSERT_EQ(picture.size(), QSize(300, 200));
        // The red line across the middle; the triads' blue arrows in the 100 x 100 corners only.
        EXPECT_GT(Count(picture, QRect(100, 95, 100, 10), Red), 50);
        EXPECT_GT(Count(picture, QRect(0, 100, 100, 100), Blue), 20);
        EXPECT_GT(Count(picture, QRect(200, 0, 100, 100), Blue), 20);
        EXPECT_EQ(Count(picture, QRect(100, 0, 100, 200), Blue), 0);
    }
}

TEST_F(CHoopsViewTest, KeepsTheAxisWindowsAHundredPixelsSquare) {
    const auto window = Window(400, 300);
    ExpectWindow(Axis(*window, "axis"), {-1, -0.5f, -1, -1.0f / 3});
    ExpectWindow(Axis(*window, "cplaxis"), {0.5f, 1, 1.0f / 3, 1});
    window->show();  // a hidden widget hears of its size only when shown
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > 0; }));
    window->resize(800, 500);
    ExpectWindow(Axis(*window, "axis"), {-1, -0.75f, -1, -0.6f});
    ExpectWindow(Axis(*window, "cplaxis"), {0.75f, 1, 0.6f, 1});
    // Too small for them: the windows stay as they were and nothing is drawn.
    window->resize(80, 300);
    EXPECT_TRUE(window->TooSmallForAxes());
    ExpectWindow(Axis(*window, "axis"), {-1, -0.75f, -1, -0.6f});
    const int drawn = window->PaintsDrawn();
    window->repaint();
    QApplication::processEvents();
    EXPECT_EQ(window->PaintsDrawn(), drawn);
    // Of no size at all: nothing drawn, no failure.
    window->resize(0, 0);
    window->repaint();
    QApplication::processEvents();
    EXPECT_EQ(window->PaintsDrawn(), drawn);
    EXPECT_EQ(window->FailuresCaught(), 0);
    // Large enough again: placed and drawn in full at the next paint.
    window->resize(200, 200);
    ExpectWindow(Axis(*window, "axis"), {-1, 0, -1, 0});
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > drawn; }));
    // Without the world axes in the corner the windows are not touched, and any size draws.
    window->GetHView()->SetAxisMode(HBaseView::AxisOff);
    window->resize(1000, 1000);
    ExpectWindow(Axis(*window, "axis"), {-1, 0, -1, 0});
    window->resize(50, 50);
    EXPECT_FALSE(window->TooSmallForAxes());
    // A window without a view object shows nothing and has no keys.
    CHoopsView empty;
    empty.resize(300, 200);
    empty.show();
    QApplication::processEvents();
    EXPECT_EQ(empty.GetViewKey(), 0);
    EXPECT_EQ(empty.GetSceneKey(), 0);
    EXPECT_EQ(empty.PaintsDrawn(), 0);
    EXPECT_FALSE(empty.CopyClipBoard(1, 1, 0, true, nullptr, nullptr));
}

TEST_F(CHoopsViewTest, APaintThatFailsLeavesTheWindowToDrawAgain) {
    bool fail = true;
    db().DefineCallbackName("MayFail", [&](ZVGCallbackContext&) {
        if (fail) throw std::runtime_error("a drawing callback failed");
        return true;
    });
    const auto window = Window(300, 200);
    {
        ZVGOpenSegment s(db(), static_cast<ZVGKey>(window->GetSceneKey()));
        db().SetCallback("draw segment = MayFail");
    }
    window->show();
    ASSERT_TRUE(WaitFor([&] { return window->FailuresCaught() > 0; }));
    EXPECT_EQ(window->PaintsDrawn(), 0);
    fail = false;
    QWidget* surface = window->findChild<QWidget*>();
    ASSERT_NE(surface, nullptr);
    surface->update();
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > 0; }));
    EXPECT_GT(Count(window->GrabPicture().convertToFormat(QImage::Format_RGB32), QRect(0, 0, 300, 200), Red),
              50);
}

TEST_F(CHoopsViewTest, DrawsAgainInANewContext) {
    QWidget first, second;
    std::unique_ptr<CHoopsView> owned = Window(300, 200);
    CHoopsView* window = owned.release();
    window->setParent(&first);
    first.resize(300, 200);
    first.show();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > 0; }));
    // Moved into another top-level window, the surface gets a context of its own anew.
    window->setParent(&second);
    second.resize(300, 200);
    window->show();
    second.show();
    const int before = window->PaintsDrawn();
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > before; }));
    EXPECT_GT(Count(window->GrabPicture().convertToFormat(QImage::Format_RGB32), QRect(0, 0, 300, 200), Red),
              50);
    EXPECT_EQ(window->FailuresCaught(), 0);
}

// A window laid out anew (opened, maximised, tiled) is resized several times before it settles;
// it draws once, at the size it settled on, not at every size on the way.
TEST_F(CHoopsViewTest, ResizedSeveralTimesItDrawsOnceAtTheLastSize) {
    QWidget top;
    std::unique_ptr<CHoopsView> owned = Window(300, 200);
    CHoopsView* window = owned.release();
    window->setParent(&top);
    top.resize(300, 200);
    top.show();
    window->show();
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > 0; }));
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::vector<QSize> drawnAt;
    window->SetPaintedHandler([&] { drawnAt.push_back(window->size()); });
    const int before = window->PaintsDrawn();
    for (const QSize size : {QSize(320, 220), QSize(360, 240), QSize(400, 300)}) {
        top.resize(size);
        window->resize(size);
    }
    ASSERT_TRUE(WaitFor([&] { return window->PaintsDrawn() > before; }));
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(drawnAt, std::vector<QSize>{QSize(400, 300)});
    EXPECT_GT(Count(window->GrabPicture().convertToFormat(QImage::Format_RGB32), QRect(0, 0, 400, 300), Red), 50);
    EXPECT_EQ(window->FailuresCaught(), 0);
}

TEST_F(CHoopsViewTest, StoresThePrintMembers) {
    CHoopsView view;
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
    EXPECT_TRUE(view.Entities().empty());
}

TEST_F(CHoopsViewTest, IncludeSceneCopiesTheModelOrJustTheGivenEntities) {
    const auto window = Window(300, 200);
    HBaseView& view = *window->GetHView();
    view.SetRenderMode(5);
    {
        ZVGOpenSegment s(db(), static_cast<ZVGKey>(view.GetSceneKey()));
        db().SetUserIndex(ZVUserIndex::kViewDispView, ZVGUserValue::Int(3));
    }
    const ZVGPoint target{1, 0, 0}, position{1, 0, 40}, field{30, 20, 0}, up{0, 1, 0};
    window->SetPrintCamera(&target, &position, &field, &up);
    ZVWinApp::Settings()->PutInt("Solids", "DrawTangentLines", 0, 1);
    (void)ZVSolidsSettings::LoadCfgVars();
    auto option = [](const ZVGOptionMap& m, const char* name) {
        const auto it = m.find(name);
        return it == m.end() ? std::string("<unset>") : it->second;
    };
    struct Case {
        const char* name;
        long debugBits;
        int entities;  // -1 none given, else how many
        const char* technology;  // the copy draws through OpenGL unless the bits say otherwise
    };
    const Case cases[] = {
        {"model", 0, -1, "standard"},
        {"empty set", 0, 0, "standard"},
        {"entities", 0x80010, 2, "sfb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVGKey driver = db().CreateSegment(std::string("/driver/null/") + c.name);
        ZVGKey scene = 0;
        {
            ZVGOpenSegment d(db(), driver);
            scene = db().CreateSegment("scene");
        }
        weak_ptr_set<ZVEntity> given;
        if (c.entities == 2) {
            given.insert(redLine);
            given.insert(blackLine);
        }
        window->IncludeScene(driver, scene, c.debugBits, c.entities < 0 ? nullptr : &given);
        const ZVGAttributes& d = *db().Attributes(driver);
        EXPECT_EQ(option(d.driverOptions, "disable input"), "on");
        EXPECT_EQ(option(d.driverOptions, "subscreen stretching"), "on");
        EXPECT_EQ(option(d.driverOptions, "debug"), c.debugBits ? std::to_string(c.debugBits) : "<unset>");
        EXPECT_EQ(d.windowFrame, std::optional<bool>(false));
        EXPECT_EQ(d.colorMap, std::optional<std::vector<ZVGRgb>>(CHoopsView::PartColorMap(doc)));
        EXPECT_EQ(option(d.renderingOptions, "technology"), c.technology);
        int lights = 0;
        for (const ZVGContent& g : db().ShowContents(driver, "geometry"))
            lights += db().Geometry(g.key)->kind == zvg::GeomKind::DistantLight;
        EXPECT_EQ(lights, 1);
        const ZVGAttributes& s = *db().Attributes(scene);
        EXPECT_EQ(s.userIndices.at(ZVUserIndex::kRenderMode), ZVGUserValue::Int(5));
        EXPECT_EQ(s.userIndices.at(ZVUserIndex::kViewDispView), ZVGUserValue::Int(3));
        ASSERT_TRUE(s.camera);
        EXPECT_EQ(*s.camera, window->PrintCamera());
        std::vector<ZVGKey> included;
        for (const ZVGContent& i : db().ShowContents(scene, "includes"))
            included.push_back(db().ReferenceTarget(i.key));
        if (c.entities <= 0) {
            // The whole model, through an include.
            EXPECT_EQ(included, std::vector<ZVGKey>{model->GetModelKey()});
            EXPECT_TRUE(db().Children(scene).empty());
            EXPECT_EQ(s.userIndices.count(ZVUserIndex::kTangentEdges), 0u);
        } else {
            // Each entity drawn again in its attribute subsegment; smooth edges as the setting says.
            EXPECT_TRUE(included.empty());
            const std::vector<ZVGKey> children = db().Children(scene);
            ASSERT_EQ(children.size(), 2u);
            for (const ZVGKey child : children) {
                const std::vector<ZVGContent> drawn = db().ShowContents(child, "geometry");
                ASSERT_EQ(drawn.size(), 1u) << db().ShowSegmentName(child);
                EXPECT_EQ(drawn[0].type, "line");
            }
            EXPECT_NE(db().ShowSegmentName(children[0]), db().ShowSegmentName(children[1]));
            EXPECT_EQ(s.userIndices.at(ZVUserIndex::kTangentEdges), ZVGUserValue::Int(0));
        }
        db().DeleteByKey(driver);
    }
    // In layout mode the display view is none, and the active layout (none here) is copied.
    doc.SetLayoutMode(true);
    const ZVGKey driver = db().CreateSegment("/driver/null/layout");
    window->IncludeScene(driver, driver, 0, nullptr);
    EXPECT_EQ(db().Attributes(driver)->userIndices.at(ZVUserIndex::kViewDispView), ZVGUserValue::Int(-1));
    EXPECT_TRUE(db().ShowContents(driver, "includes").empty());
    doc.SetLayoutMode(false);
}

TEST_F(CHoopsViewTest, CopiesTheViewToTheClipboardAndToMetafiles) {
    const auto window = Window(300, 200);
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    auto clipboardImage = [] {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(mime && mime->hasFormat("image/svg+xml") && mime->hasImage());
        if (!mime) return QImage();
        EXPECT_TRUE(mime->data("image/svg+xml").contains("<svg"));
        return qvariant_cast<QImage>(mime->imageData()).convertToFormat(QImage::Format_RGB32);
    };
    // The black line's upper half: in the left half of the view, on the right when turned.
    const QRect left(55, 55, 70, 35), right(175, 55, 70, 35);
    auto black = [](QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; };

    // The drawing callbacks hear that they draw a copy for print (user index 33).
    std::vector<long long> kinds;
    db().DefineCallbackName("SeeOutput", [&](ZVGCallbackContext& ctx) {
        const std::optional<ZVGUserValue> v = ctx.rendition.UserIndex(ZVUserIndex::kOutputKind);
        kinds.push_back(v ? v->AsInt() : -1);
        return true;
    });
    {
        ZVGOpenSegment m(db(), static_cast<ZVGKey>(model->GetModelKey()));
        db().SetCallback("draw segment = SeeOutput");
    }
    // As drawn (no print camera set: the view's camera), a pixel wider each side, no triads.
    ASSERT_TRUE(window->CopyClipBoard(1, 1, 0, true, nullptr, nullptr));
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), ZVUserIndex::kOutputPrint);
    QImage copy = clipboardImage();
    copy.save(shots + "/choopsview-copy.png");
    ASSERT_EQ(copy.size(), QSize(302, 202));
    EXPECT_GT(Count(copy, QRect(60, 96, 180, 10), Red), 100);
    EXPECT_GT(Count(copy, left, black), 20);
    EXPECT_EQ(Count(copy, right, black), 0);
    EXPECT_EQ(Count(copy, copy.rect(), Blue), 0);
    EXPECT_EQ(db().FindSegment("/driver/msw/clipboard"), kZVGNoKey);

    // Turned about the up direction and all black: the diagonal on the other side, nothing red.
    ASSERT_TRUE(window->CopyClipBoard(1, 1, 2, false, nullptr, nullptr));
    copy = clipboardImage();
    copy.save(shots + "/choopsview-copy-black-turned.png");
    EXPECT_EQ(Count(copy, copy.rect(), Red), 0);
    EXPECT_EQ(Count(copy, left, black), 0);
    EXPECT_GT(Count(copy, right, black), 20);

    // Half the view, and just the red line's entity.
    weak_ptr_set<ZVEntity> one;
    one.insert(redLine);
    ASSERT_TRUE(window->CopyClipBoard(0.5f, 0.5f, 0, true, &one, nullptr));
    copy = clipboardImage();
    ASSERT_EQ(copy.size(), QSize(152, 102));
    EXPECT_GT(Count(copy, copy.rect(), Red), 100);
    EXPECT_EQ(Count(copy, copy.rect(), black), 0);

    // With a path: ".WMF" in any case a placeable Windows metafile, else an enhanced one; each read
    // back by an independent converter. The clipboard is not touched.
    QTemporaryDir dir;
    for (const char* name : {"copy.WMF", "copy.emf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name), svg = path + ".svg";
        ASSERT_TRUE(window->CopyClipBoard(1, 1, 0, true, nullptr, path.toUtf8().constData()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(44);
        const bool wmf = QString(name).endsWith("WMF");
        EXPECT_EQ(head.startsWith("\xD7\xCD\xC6\x9A"), wmf);
        EXPECT_EQ(head.mid(40, 4) == " EMF", !wmf);
        const int status = wmf ? QProcess::execute("wmf2svg", {"-o", svg, path})
                               : QProcess::execute("emf2svg-conv", {"-i", path, "-o", svg});
        EXPECT_EQ(status, 0);
        QFile back(svg);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_TRUE(back.readAll().contains("<svg"));
    }
    EXPECT_EQ(clipboardImage().size(), QSize(152, 102));
    EXPECT_EQ(db().FindSegment("/driver/msw/clipboard"), kZVGNoKey);
}

TEST_F(CHoopsViewTest, PrintsAPageThroughThePrintPathWithTheConfigurationsColours) {
    const auto window = Window(300, 200);
    auto print = [&](int colorOption) {
        ZVPrintConfig config;
        config.ColorOption = colorOption;
        QImage page(600, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        EXPECT_TRUE(window->PrintPage(painter, page.width(), page.height(), 100, config, nullptr));
        painter.end();
        return page;
    };
    // The red line runs across the middle of the page, smoothed over two rows of pixels.
    const QRect middle(200, 190, 200, 20);
    auto reddish = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 180 && qRed(c) - qGreen(c) > 60; };
    auto dark = [](QRgb c) { return qRed(c) < 160 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); };
    const QImage keep = print(1);
    EXPECT_GT(Count(keep, middle, reddish), 150) << "the entity colours kept";
    const QImage black = print(0);
    EXPECT_EQ(Count(black, black.rect(), reddish), 0) << "everything black";
    EXPECT_GT(Count(black, middle, dark), 150);
    EXPECT_EQ(db().FindSegment("/driver/msw/printer"), kZVGNoKey) << "the printer's copy goes";
}

TEST_F(CHoopsViewTest, PrintingFromTheShellNamesAPrinterThatIsNotThere) {
    const ZVStatus printed = ZVPartPrinting::ShellPrint(doc, "/parts/p.zvd", "Part1", "NoSuchQueue");
    ASSERT_FALSE(printed.ok());
    EXPECT_NE(printed.error().message.find("NoSuchQueue"), std::string::npos) << printed.error().message;
}
