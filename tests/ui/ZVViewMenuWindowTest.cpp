// The main window with the example bracket open, as a new user meets it: each viewport shows the
// whole part on open; every item of the menu bar is enabled when its update rule says it is (a
// part open, a view active, no command waiting); the View menu's items change the view as named
// when chosen from the menu; the wheel zooms about the cursor; the arrow keys pan. Screenshots of
// each step.
#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDocumentStartup.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSelectMacroInput.h"
#include "ui/ZVDocumentWindows.h"
#include "tests/ui/ZVViewportProbe.h"
#include "create/geometry/ZVCreateCommands.h"
#include "modify/ZVModifyCommands.h"
#include "solids/ZVExtractHLCommand.h"
#include "solids/ZVLocalOps.h"
#include "xform/ZVXFormCommands.h"
#include "doccmd/ZVDocCommands.h"
#include "dialog/options/VectorClipDlg.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVPictureCommands.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "app/frame/ZVInputEvent.h"
#include "verify/ZVVerifyCommands.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVModelViewCore.h"
#include "app/views/ZVPrintPrompts.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"
#include "ui/ZVFrameStartup.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/ZVPartPrinting.h"
#include "services/ZVCallbackLists.h"

#include <QPrinter>

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void CollectIds(const std::vector<ZVCatalogMenuItem>& items, std::vector<unsigned>& ids) {
    for (const ZVCatalogMenuItem& item : items) {
        if (item.kind == ZVCatalogMenuItem::Kind::Command) ids.push_back(item.id);
        if (item.kind == ZVCatalogMenuItem::Kind::Popup) CollectIds(item.children, ids);
    }
}

QApplication& Application() {
    static int argc = 1;
    static char name[] = "zv_ui_view_menu_window_tests";
    static char* argv[] = {name, nullptr};
    // Left to the process's end on purpose (see ZVFrameFixture.h).
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The program as `zolven bracket.zvd` starts it, against the build tree's program folder.
class ViewMenuWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        const std::string path = dir / "bracket.zvd";
        const ZVProgramOutcome made = RunProgram(
            ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " + path + " --picture " + (dir / "b.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        ZVStartupOptions o;
        o.programFolder = ZV_TEST_BIN_DIR;
        o.arguments = {path};
        o.userSettingsFile = dir / "user.conf";
        o.machineSettingsFile = dir / "machine.conf";
        o.tempFolder = dir.Path();
        app = std::make_unique<ZVApplication>(std::move(o));
        startup = std::make_unique<ZVFrameStartup>(*app, nullptr);
        documents = std::make_unique<ZVDocumentStartup>(*app);
        ZVDocumentWindows::Install(*app, *startup, *documents);
        ZVSelectMacroInput::Install(*app);
        ZVSelectInput::Install();
        // The command layers, as the program installs them.
        ZVCreateCommands::Install();
        ZVXFormCommands::Install();
        ZVLocalOps::Install();
        ZVExtractHLCommand::Install();
        ZVModifyCommands::Install();
        ZVVerifyCommands::Install();
        ZVDocCommands::Install();
        ASSERT_TRUE(app->InitInstance());
        main = startup->Frame();
        ASSERT_NE(main, nullptr);
        main->resize(1280, 960);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        ASSERT_TRUE(ZVWaitFor([this] { return dynamic_cast<ZVModelFrame*>(main->MdiArea()->activeSubWindow()); }));
        frame = dynamic_cast<ZVModelFrame*>(main->MdiArea()->activeSubWindow());
        part = frame->GetPartDoc();
        ASSERT_NE(part, nullptr);
        PaintAll();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        // As the program ends: the window's close, then Qt's loop deletes the closed windows,
        // before the parts go.
        if (main) {
            for (QMdiSubWindow* w : main->MdiArea()->subWindowList()) delete w;
            main->close();
        }
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (app) app->Shutdown();
        documents.reset();
        startup.reset();
        app.reset();
    }
    static void Turn() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    std::vector<ZVModelView*> Views() const { return ZVViewportsOf(*frame); }
    ZVModelView* Active() const { return ZVActiveViewport(*frame, *part); }
    void PaintAll() {
        ASSERT_TRUE(ZVRepaintAll(Views())) << "a viewport was not painted";
        Settle();
    }
    static ZVGCamera CameraOf(const ZVModelView& v) { return ZVCameraOf(v); }
    void Screenshot(const QString& name) {
        QImage shot = main->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        for (ZVModelView* v : Views()) p.drawImage(v->mapTo(main, QPoint(0, 0)), v->GrabPicture());
        p.end();
        EXPECT_TRUE(shot.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name + ".png"));
    }
    // Each viewport's camera is the one a fit gives it: the part fills it within the fit's margin.
    void ExpectFitted() {
        int i = 0;
        for (ZVModelView* v : Views()) {
            SCOPED_TRACE(i++);
            const ZVGCamera shown = CameraOf(*v);
            v->ModelCore()->Autoscale();
            const ZVGCamera fitted = CameraOf(*v);
            EXPECT_NEAR(shown.fieldWidth, fitted.fieldWidth, 1e-4 * fitted.fieldWidth);
            EXPECT_NEAR(shown.fieldHeight, fitted.fieldHeight, 1e-4 * fitted.fieldHeight);
            EXPECT_LT(Distance(shown.target, fitted.target), 1e-4 * fitted.fieldWidth);
            // The bracket is some 100 units across, not the 2 of a view that was never fitted.
            EXPECT_GT(std::max(fitted.fieldWidth, fitted.fieldHeight), 20.0f);
        }
    }
    static double Distance(const ZVGPoint& a, const ZVGPoint& b) {
        return std::hypot(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
    }

    ZVScratchFolder dir;
    std::unique_ptr<ZVApplication> app;
    std::unique_ptr<ZVFrameStartup> startup;
    std::unique_ptr<ZVDocumentStartup> documents;
    ZVMainFrame* main = nullptr;
    ZVModelFrame* frame = nullptr;
    ZVPartDoc* part = nullptr;
};

TEST_F(ViewMenuWindow, ThePartOpensFittedInEveryViewport) {
    Screenshot("view-menu-open-fitted");
    ExpectFitted();
    frame->OnVPLayout(ZVModelFrame::kFirstLayoutCommand + 7);
    ASSERT_EQ(Views().size(), 4u);
    PaintAll();
    Screenshot("view-menu-open-fitted-four");
    ExpectFitted();
}

// Every command of the menu bar, with a part open, its view active and no command waiting.
TEST_F(ViewMenuWindow, EveryMenuItemIsEnabledWhenItsUpdateRuleSaysSo) {
    ASSERT_FALSE(main->Core().InMessageLoop());
    // The items that are rightly greyed now, with why.
    const std::map<unsigned, const char*> greyed = {
        {43520, "no recent template"},
        {43727, "the classic menu bar shows only in classic mode"},
        {57643, "the part has no change to undo"},
        {57644, "the part has no change to redo"},
        {43657, "the part has no change to undo or redo"},
        {43656, "the part has no change to forget"},
        {57639, "the clipboard holds nothing to paste"},
        {43655, "the clipboard holds nothing to paste"},
        {57637, "nothing was copied or cut in this run"},
        {43602, "no earlier view in the view history"},
        {43605, "no later view in the view history"},
        {43570, "nothing is being recorded"},
        {43644, "no extension was loaded from the menu"},
        {57359, "no embedded object is edited in place (none ever is here)"},
        {43659, "no referenced part is being edited in place"},
        {43785, "threads show only in a shaded or hidden-line rendering; the view draws wireframe"},
        {43786, "threads show only in a shaded or hidden-line rendering; the view draws wireframe"},
        {43787, "threads show only in a shaded or hidden-line rendering; the view draws wireframe"},
        {43788, "threads show only in a shaded or hidden-line rendering; the view draws wireframe"},
        {43789, "threads show only in a shaded or hidden-line rendering; the view draws wireframe"},
    };
    // Not checked here: File > Exit is answered by the window's close, which is routed apart.
    const std::set<unsigned> apart = {57665};
    std::vector<unsigned> ids;
    const std::vector<ZVCatalogMenuItem>* menus = ZVWinApp::Catalog()->Menu(125);
    ASSERT_NE(menus, nullptr);
    CollectIds(*menus, ids);
    ASSERT_GT(ids.size(), 60u);
    // As when the user opens each menu.
    for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
    for (unsigned id : ids) {
        if (apart.count(id)) continue;
        QAction* action = main->MenuAction(id);
        ASSERT_NE(action, nullptr) << id;
        const auto why = greyed.find(id);
        const bool want = why == greyed.end();
        EXPECT_EQ(action->isEnabled(), want)
            << id << " " << action->text().toStdString() << (want ? "" : std::string(": ") + why->second);
    }
    // With a view history (fitted, zoomed, fitted again, one step back) Previous and Next View
    // are enabled too: then every item of the View menu is, but the classic menu bar, which shows
    // only in classic mode, and the threads, which a wireframe view does not draw.
    for (unsigned id : {43601u, 43626u, 43601u, 43602u}) {
        for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
        main->MenuAction(id)->trigger();  // a greyed item does nothing
        Turn();
    }
    for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
    std::vector<unsigned> view;
    for (const ZVCatalogMenuItem& item : *menus)
        if (item.kind == ZVCatalogMenuItem::Kind::Popup && item.text == "&View") CollectIds(item.children, view);
    ASSERT_GT(view.size(), 30u);
    for (unsigned id : view) {
        if (id == 43727 || (id >= 43785 && id <= 43789)) continue;
        EXPECT_TRUE(main->MenuAction(id)->isEnabled()) << id << " " << main->MenuAction(id)->text().toStdString();
    }
}

// The View menu's items from the menu bar, each changing the active view as named.
TEST_F(ViewMenuWindow, TheViewMenuZoomsPansTurnsFitsAndGoesBack) {
    ZVModelView* v = Active();
    ASSERT_NE(v, nullptr);
    auto run = [&](unsigned id) {
        QAction* action = main->MenuAction(id);
        ASSERT_NE(action, nullptr) << id;
        for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        Turn();
    };
    const ZVGCamera fitted = CameraOf(*v);
    struct Case {
        unsigned id;
        const char* name;
        std::function<bool(const ZVGCamera& before, const ZVGCamera& after)> named;
    };
    auto zoomedBy = [](double f) {
        return [f](const ZVGCamera& b, const ZVGCamera& a) {
            return std::fabs(b.fieldWidth / a.fieldWidth - f) < 1e-4 && Distance(a.target, b.target) < 1e-3;
        };
    };
    auto moved = [](int dx, int dy) {
        return [dx, dy](const ZVGCamera& b, const ZVGCamera& a) {
            // Top view: right is +x, up is +y; a pan moves the camera a tenth of what the window
            // shows that way (the window's shape decides how much that is of the field).
            const double mx = (double(a.target.x) - b.target.x) / b.fieldWidth,
                         my = (double(a.target.y) - b.target.y) / b.fieldHeight;
            auto step = [](double m, int d) {
                return d == 0 ? std::fabs(m) < 1e-4 : m * d > 0.05 && m * d < 0.3;
            };
            return step(mx, dx) && step(my, dy) && a.fieldWidth == b.fieldWidth;
        };
    };
    auto turned = [](const ZVGCamera& b, const ZVGCamera& a) {
        const ZVGPoint db = b.position - b.target, da = a.position - a.target;
        const ZVGPoint ub = b.up, ua = a.up;
        return Distance(db * (1.0f / std::hypot(db.x, db.y, db.z)), da * (1.0f / std::hypot(da.x, da.y, da.z))) >
                   0.1 ||
               Distance(ub, ua) > 0.1;
    };
    const Case cases[] = {
        {43626, "Zoom In", zoomedBy(1.1)},
        {43627, "Zoom Out", zoomedBy(1 / 1.1)},
        {43624, "Double Scale", zoomedBy(2.0)},
        {43625, "Half Scale", zoomedBy(0.5)},
        {43611, "Pan Up", moved(0, -1)},
        {43608, "Pan Down", moved(0, 1)},
        {43609, "Pan Left", moved(-1, 0)},
        {43610, "Pan Right", moved(1, 0)},
        {43618, "Rotate Up", turned},
        {43615, "Rotate Down", turned},
        {43616, "Rotate Left", turned},
        {43617, "Rotate Right", turned},
        {43613, "Rotate Clockwise", turned},
        {43614, "Rotate Counterclockwise", turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVGCamera before = CameraOf(*v);
        run(c.id);
        EXPECT_TRUE(c.named(before, CameraOf(*v)));
    }
    PaintAll();
    Screenshot("view-menu-after-commands");
    // Autoscale fits again, and is a step of the view history: Previous View goes back to the turned
    // view, Next View forward to the fitted one.
    run(43624);
    run(43610);
    const ZVGCamera turnedView = CameraOf(*v);
    run(43601);
    const ZVGCamera again = CameraOf(*v);
    EXPECT_GT(Distance(again.target, turnedView.target) + std::fabs(again.fieldWidth - turnedView.fieldWidth), 1e-3);
    EXPECT_NEAR(again.fieldWidth, fitted.fieldWidth, 0.2 * fitted.fieldWidth);  // turned, fitted about as wide
    run(43602);
    EXPECT_LT(Distance(CameraOf(*v).position, turnedView.position), 1e-3 * turnedView.fieldWidth);
    run(43605);
    EXPECT_LT(Distance(CameraOf(*v).position, again.position), 1e-3 * again.fieldWidth);
    PaintAll();
    Screenshot("view-menu-autoscaled");
}

// The dynamic rotation chosen from the View menu: a drag in the viewport turns its camera about
// the target, the viewport keeps the mouse while the drag goes on and lets it go at the release,
// and the command records nothing of the turn.
TEST_F(ViewMenuWindow, ADragUnderTheDynamicRotationTurnsTheViewport) {
    ZVModelView* v = Active();
    ASSERT_NE(v, nullptr);
    const ZVGCamera before = CameraOf(*v);
    const QPoint centre(v->width() / 2, v->height() / 2);
    int step = 0;
    bool grabbedWhileDragging = false, letGoAfter = false;
    // The command waits in the frame's loop: the user's hand acts from the window's event loop.
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (!main->Core().InMessageLoop()) return;
        switch (step++) {
            case 0: QTest::mousePress(v, Qt::LeftButton, {}, centre); break;
            case 1: QTest::mouseMove(v, centre + QPoint(30, 0)); break;
            case 2:
                QTest::mouseMove(v, centre + QPoint(90, -30));
                grabbedWhileDragging = QWidget::mouseGrabber() == v;
                break;
            case 3: QTest::mouseRelease(v, Qt::LeftButton, {}, centre + QPoint(90, -30)); break;
            case 4:
                letGoAfter = QWidget::mouseGrabber() == nullptr;
                main->Core().PostEvent(EvBackup);
                break;
            default: break;
        }
    });
    hand.start(50);
    for (QMenu* menu : main->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
    ASSERT_TRUE(main->MenuAction(43612)->isEnabled());
    main->MenuAction(43612)->trigger();
    ASSERT_TRUE(ZVWaitFor([&] { return step > 4 && !main->Core().InMessageLoop(); }, 30000));
    hand.stop();
    EXPECT_TRUE(grabbedWhileDragging);
    EXPECT_TRUE(letGoAfter);
    const ZVGCamera after = CameraOf(*v);
    const ZVGPoint db = before.position - before.target, da = after.position - after.target;
    EXPECT_NEAR(std::hypot(da.x, da.y, da.z), std::hypot(db.x, db.y, db.z), 1e-3 * std::hypot(db.x, db.y, db.z));
    EXPECT_GT(Distance(before.position, after.position), 1e-2 * std::hypot(db.x, db.y, db.z));
    EXPECT_LT(Distance(before.target, after.target), 1e-3 * before.fieldWidth);
    PaintAll();
    Screenshot("dynamic-rotation-turned");
}

// A real wheel event over the view: the point under the cursor stays where it is.
TEST_F(ViewMenuWindow, TheWheelZoomsAboutTheCursor) {
    ZVModelView* v = Active();
    const QPoint at(v->width() / 5, v->height() / 4);
    ZVCoord under(at.x(), at.y(), 0);
    ASSERT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, under));
    const double scale = v->ModelCore()->GetScale();
    for (int notch = 0; notch < 5; ++notch) {
        QWheelEvent wheel(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &wheel);
    }
    Turn();
    EXPECT_NE(v->ModelCore()->GetScale(), scale);
    ZVCoord back = under;
    ASSERT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, back));
    EXPECT_NEAR(back.x(), at.x(), 0.5);
    EXPECT_NEAR(back.y(), at.y(), 0.5);
    PaintAll();
    Screenshot("view-menu-wheel-about-cursor");
}

}  // namespace

namespace {

// The arrow keys over the view, with no command waiting, pan as the View menu's pans do.
TEST_F(ViewMenuWindow, TheArrowKeysPan) {
    ZVModelView* v = Active();
    v->setFocus();
    struct Case {
        Qt::Key key;
        int dx, dy;
    };
    const Case cases[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const ZVGCamera before = CameraOf(*v);
        QTest::keyClick(v, c.key);
        Turn();
        const ZVGCamera after = CameraOf(*v);
        const double mx = (double(after.target.x) - before.target.x) / before.fieldWidth,
                     my = (double(after.target.y) - before.target.y) / before.fieldHeight;
        EXPECT_NEAR(mx, 0.1 * c.dx, 0.05);
        if (c.dy != 0) {
            EXPECT_GT(my * c.dy, 0.05);
        } else {
            EXPECT_NEAR(my, 0.0, 1e-4);
        }
    }
}

}  // namespace

namespace {

// A window of the viewport copied to the clipboard (43652): two clicks in the view, given while
// the command waits for them, drawn from lower right to upper left around the corner triad. The
// picture on the system clipboard has the window's size and none of the triad's green Y axis,
// which the viewport shows before and after.
TEST_F(ViewMenuWindow, AWindowOfTheViewGoesToTheClipboardWithoutTheTriad) {
    ZVModelView* v = Active();
    const QRect corner(2, v->height() / 2, v->width() / 2, v->height() / 2 - 2);
    auto greens = [](const QImage& image) {
        int n = 0;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb c = rgb.pixel(x, y);
                n += qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90;
            }
        return n;
    };
    PaintAll();
    ASSERT_GT(greens(v->GrabPicture().copy(corner)), 0) << "the triad shows in the corner";
    QApplication::clipboard()->clear();
    const QPoint lowerRight = corner.bottomRight(), upperLeft = corner.topLeft();
    QTimer::singleShot(300, v, [v, lowerRight] { QTest::mouseClick(v, Qt::LeftButton, {}, lowerRight); });
    QTimer::singleShot(600, v, [v, upperLeft] { QTest::mouseClick(v, Qt::LeftButton, {}, upperLeft); });
    ZVMainFrameCore::Get()->PostCommand(43652);
    ASSERT_TRUE(ZVWaitFor([] { return !QApplication::clipboard()->image().isNull(); }, 10000));
    const QImage copy = QApplication::clipboard()->image();
    EXPECT_TRUE(copy.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/view-menu-window-capture.png"));
    EXPECT_NEAR(copy.width(), corner.width(), 2);
    EXPECT_NEAR(copy.height(), corner.height(), 2);
    EXPECT_EQ(greens(copy), 0);
    PaintAll();
    EXPECT_GT(greens(v->GrabPicture().copy(corner)), 0) << "the triad is back";
}

}  // namespace

namespace {

// Selected entities to a file named ".WMF" in capitals (43755): a line of the bracket picked in the
// viewport and the selection accepted while the command waits, the name answered in the file
// dialog; the part view's widget writes a placeable Windows metafile, which wmf2svg reads.
TEST_F(ViewMenuWindow, SelectedEntitiesGoToAWindowsMetafileForAnUpperCaseName) {
    ZVModelView* v = Active();
    ZVCoord at;
    bool found = false;
    for (ZVLevel* level : part->GetDatabase()->level_list().elements())
        for (ZVEntity* e : level->entities())
            if (auto* line = dynamic_cast<ZVLine*>(e); line && !found) {
                at = (line->GetWorldStart() + line->GetWorldEnd()) * 0.5;
                found = true;
            }
    ASSERT_TRUE(found) << "the bracket has a line";
    ASSERT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, at));
    const QPoint pixel(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
    const std::string path = dir / "copy.WMF";
    int asked = 0;
    ZVDocDialogs::SetFileRunner([&](ZVPartDoc&, const ZVDocDialogs::FileRequest&) {
        ++asked;
        return std::optional<ZVDocDialogs::FileAnswer>({path, 1});
    });
    // The options dialog is answered with the options it starts from.
    int optionsAsked = 0;
    ZVPictureCommands::SetVectorOptionsAsker([&](ZVPartDoc&, ZVPictureCommands::VectorOptions&) {
        ++optionsAsked;
        return true;
    });
    QTimer::singleShot(300, v, [v, pixel] { QTest::mouseClick(v, Qt::LeftButton, {}, pixel); });
    QTimer::singleShot(600, v, [] { ZVMainFrameCore::Get()->PostEvent(EvAccept); });
    ZVMainFrameCore::Get()->PostCommand(43755);
    ASSERT_TRUE(ZVWaitFor([&] { return std::filesystem::exists(path); }, 10000));
    Turn();
    ZVDocDialogs::SetFileRunner({});
    ZVPictureCommands::SetVectorOptionsAsker(&VectorClipDlg::Ask);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(optionsAsked, 1);
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    EXPECT_EQ(std::string(head, 4), std::string("\xD7\xCD\xC6\x9A", 4)) << "a placeable metafile";
    const std::string svg = path + ".svg";
    ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + path + "' >/dev/null 2>&1").c_str()), 0);
    std::ifstream back(svg);
    const std::string drawn((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    EXPECT_NE(drawn.find("<svg"), std::string::npos);
}

}  // namespace

TEST_F(ViewMenuWindow, PrintingTheViewPrintsOnePageBetweenTheExtensionsAndKeepsTheCamera) {
    ZVModelView* view = Active();
    ASSERT_NE(view, nullptr);
    const ZVGCamera before = CameraOf(*view);
    struct Call {
        int phase;
        const double *window, *scale, *offset;
    };
    std::vector<Call> calls;
    ZVXCallback hook{"print test", 0, {}, {}};
    hook.onEvent = [&](const ZVCallbackEvent& e) {
        if (const auto* p = std::get_if<zv::callback::Print>(&e))
            calls.push_back({p->phase, p->a, p->b, p->c});
    };
    ASSERT_TRUE(ZVCallbackLists::Add("ovl_print", hook));
    QPrinter& printer = ZVPartPrinting::Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir / "view.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_TRUE(ZVPartPrinting::SetupPrint(*view, true));
    EXPECT_TRUE(ZVPartPrinting::PrintView(*view, printer));
    (void)ZVCallbackLists::Remove("ovl_print", "print test");
    EXPECT_EQ(CameraOf(*view), before) << "the screen's camera is as it was";
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].phase, 0);
    EXPECT_EQ(calls[1].phase, 1);
    EXPECT_EQ(calls[0].window, calls[1].window);
    EXPECT_EQ(calls[0].scale, calls[1].scale);
    EXPECT_EQ(calls[0].offset, calls[1].offset);
    const std::string written = ZVScratchFolder::ReadFile(pdf);
    EXPECT_EQ(written.rfind("%PDF", 0), 0u);
    EXPECT_NE(written.find("/Count 1"), std::string::npos);
}

// A transparent solid cannot go into the faces' picture: a view that shows one prints vectors
// only, also when the setup measures an unchanged view again.
TEST_F(ViewMenuWindow, AViewShowingATransparentSolidPrintsVectorsOnly) {
    ZVModelView* view = Active();
    ASSERT_NE(view, nullptr);
    QPrinter& printer = ZVPartPrinting::Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "glass.pdf"));
    ASSERT_TRUE(ZVPartPrinting::SetupPrint(*view, true));
    EXPECT_FALSE(view->VectorsOnly());
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    long glass = 0;
    {
        ZVOpenSegment model(view->GetHView()->GetModelKey());
        ZVOpenSegment open("");
        glass = open.Key();
        db.SetColor("faces = (transmission = (r=0.5 g=0.5 b=0.5))");
        db.SetCallback("draw segment = SolTrans");
        db.InsertPolygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    }
    for (const char* pass : {"measured", "measured again"}) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(ZVPartPrinting::SetupPrint(*view, true));
        EXPECT_TRUE(view->VectorsOnly());
    }
    db.DeleteByKey(glass);
    ASSERT_TRUE(ZVPartPrinting::SetupPrint(*view, true));
    EXPECT_FALSE(view->VectorsOnly());
}

TEST_F(ViewMenuWindow, ThePaperOutlineShowsOverTheModelWhileThePaperIsPlaced) {
    ZVModelView* view = Active();
    ASSERT_NE(view, nullptr);
    PaintAll();
    const ZVGCamera before = CameraOf(*view);
    HPoint size{0, 0, 0}, centre{0, 0, 0};
    ASSERT_TRUE(view->GetHView()->GetModelExact(size, centre));
    const HPoint eye(centre.x + (before.position.x - before.target.x), centre.y + (before.position.y - before.target.y),
                     centre.z + (before.position.z - before.target.z));
    {
        // A paper half again the part's size; the outline is the printed area, the part's extents.
        const double paperW = std::max(size.x, size.y) * 1.5, paperH = paperW * 0.7;
        const ZVPrintPrompts::PaperOnScreen paper(*view->Core(), centre, eye, paperW, paperH, centre, size.x / 2,
                                                  size.y / 2);
        EXPECT_NE(paper.OutlineKey(), 0);
        EXPECT_NEAR(CameraOf(*view).fieldWidth, paperW * 1.1, 1e-3 * paperW);
        PaintAll();
        Screenshot("print-paper-outline");
    }
    PaintAll();
    EXPECT_EQ(CameraOf(*view), before) << "the view's camera is back";
}
