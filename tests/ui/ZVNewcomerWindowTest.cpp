// A new user's first minutes with the program, on an X display run by a window manager (openbox,
// which the test starts and stops): the bracket opened from the command line fills its view; the
// View menu, the arrow keys and the wheel change the view as named; the middle button backs up a
// waiting question; Tools > Run Macro asks its questions in the conversation bar, where they are
// typed and entered; Esc leaves a waiting question; Edit > Undo and Redo, and their keys, take the
// change back and bring it again; File > Open lists the design files and
// templates of a folder; the edit marks the title; File > Exit asks about it. Everything is given
// through the window's own event loop, as a user gives it, and the screen is photographed on the way
// (the root window: the window manager's frames show too).
#include "tests/ui/ZVProgramFixture.h"
#include "tests/ui/ZVViewportProbe.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVModelViewCore.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVMessageBox.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kAutoscale = 43601, kZoomIn = 43626, kZoomOut = 43627, kPanRight = 43610, kPanUp = 43611,
                   kRotateLeft = 43616;
constexpr unsigned kOpen = 57601, kRunMacro = 43643, kExit = 57665, kUndo = 57643, kRedo = 57644;

double Distance(const ZVGPoint& a, const ZVGPoint& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
}

ZVGPoint Direction(const ZVGCamera& c) {
    const ZVGPoint d = c.position - c.target;
    return d * (1.0f / float(std::hypot(d.x, d.y, d.z)));
}

class ZVNewcomerWindowTest : public ZVProgramFixture {
protected:
    using Question = std::pair<QString, std::function<void()>>;

    void SetUp() override {
        Application();
        StartWindowManager();
        if (HasFatalFailure()) return;
        bracket = MakeBracket("bracket.zvd");
        arguments = {bracket};  // as `zolven bracket.zvd`
        ZVProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        dismisser.stop();  // from here on the test answers every dialog and box itself
        QObject::connect(&modalWatch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !onModal || inModal) return;
            inModal = true;
            if (onModal(modal)) onModal = nullptr;
            inModal = false;
        });
        modalWatch.start(30);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        modalWatch.stop();
        ZVProgramFixture::TearDown();
        if (wm.state() != QProcess::NotRunning) {
            wm.terminate();
            if (!wm.waitForFinished(3000)) {
                wm.kill();
                wm.waitForFinished(3000);
            }
        }
    }

    // openbox on the test's display, managing the windows before the program's first shows.
    void StartWindowManager() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        ASSERT_FALSE(program.isEmpty())
            << "openbox is not installed: this test runs the window under a window manager "
               "(scripts/setup.sh installs it)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The stock settings, never the user's own.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir / "wm-config"));
        wm.setProcessEnvironment(env);
        wm.setProcessChannelMode(QProcess::MergedChannels);
        wm.start(program, {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted(5000)) << "openbox did not start: " << wm.errorString().toStdString();
        // Managing: a window shown now is put in the manager's frame.
        QWidget probe;
        probe.resize(120, 80);
        probe.show();
        const bool managed = ZVWaitFor(
            [&] {
                return wm.state() == QProcess::Running && probe.windowHandle() &&
                       !probe.windowHandle()->frameMargins().isNull();
            },
            10000);
        ASSERT_TRUE(managed) << "openbox does not manage the display's windows: "
                             << wm.readAll().toStdString();
    }

    static void Turn() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    ZVModelFrame* Model() const { return dynamic_cast<ZVModelFrame*>(ActiveFrame()); }
    std::vector<ZVModelView*> Views() const { return ZVViewportsOf(*Model()); }
    ZVModelView* Active() const { return ZVActiveViewport(*Model(), *Model()->GetPartDoc()); }
    static ZVGCamera CameraOf(const ZVModelView& v) { return ZVCameraOf(v); }
    // Every viewport drawn again, as after an expose.
    void PaintAll() {
        EXPECT_TRUE(ZVRepaintAll(Views())) << "a viewport was not painted";
        Turn();
    }
    // The whole screen, the window manager's frames included.
    static void Shot(const QString& name) {
        Turn();
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_FALSE(screen.isNull());
        EXPECT_TRUE(screen.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/newcomer-" + name + ".png"));
    }
    // The item from the menu bar, enabled as its update rule says when the menu opens.
    void Choose(unsigned id) {
        QAction* action = window->MenuAction(id);
        ASSERT_NE(action, nullptr) << id;
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();
        ASSERT_TRUE(action->isEnabled()) << id << " " << action->text().toStdString();
        action->trigger();
        Turn();
    }
    static void TypeAndEnter(QLineEdit* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Tools > Run Macro on the example row of holes, each question answered by its action when the
    // bar shows it. False when a question was still waiting after 15 s (it is then escaped).
    bool RunHoleRow(std::vector<Question> questions) {
        onModal = [](QWidget* modal) {
            auto* dialog = dynamic_cast<ZVFileDialog*>(modal);
            if (!dialog) return false;
            dialog->selectFile(QStringLiteral(ZV_EXAMPLES "/hole-row.zml"));
            dialog->accept();
            return true;
        };
        ZVConversationBar& bar = *window->ConvBarWidget();
        std::size_t next = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!window->Core().InMessageLoop() || next >= questions.size()) return;
            if (bar.Prompt()->text() != questions[next].first) return;
            questions[next++].second();
        });
        driver.start(30);
        bool stuck = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stuck = true;
            window->Core().PostEvent(EvEscape);
        });
        guard.start(15000);
        Choose(kRunMacro);
        EXPECT_TRUE(
            ZVWaitFor([&] { return next == questions.size() && !window->Core().InMessageLoop(); }, 20000))
            << "the macro stopped at question " << next;
        return !stuck && next == questions.size();
    }

    std::string bracket;
    QProcess wm;
    QTimer modalWatch;
    std::function<bool(QWidget*)> onModal;  // what the next modal window gets, until it answers true
    bool inModal = false;
};

TEST_F(ZVNewcomerWindowTest, OpenViewRunAMacroListFilesAndExit) {
    // 1. The part from the command line, whole in every viewport: a fit gives each the camera it has.
    ASSERT_TRUE(ZVWaitFor([this] { return Model() && Model()->GetPartDoc(); }));
    ZVModelFrame* model = Model();
    ZVPartDoc* part = model->GetPartDoc();
    PaintAll();
    Shot("1-opened");
    for (ZVModelView* v : Views()) {
        const ZVGCamera shown = CameraOf(*v);
        v->ModelCore()->Autoscale();
        const ZVGCamera fitted = CameraOf(*v);
        EXPECT_NEAR(shown.fieldWidth, fitted.fieldWidth, 1e-4 * fitted.fieldWidth);
        EXPECT_NEAR(shown.fieldHeight, fitted.fieldHeight, 1e-4 * fitted.fieldHeight);
        EXPECT_LT(Distance(shown.target, fitted.target), 1e-4 * fitted.fieldWidth);
        EXPECT_GT(std::max(fitted.fieldWidth, fitted.fieldHeight), 20.0f) << "the bracket, not the origin";
    }
    const std::size_t entities = Entities(*part);
    const std::vector<uint8_t> onDisk = ZVScratchFolder::ReadBytes(bracket);
    ASSERT_GT(entities, 0u);
    const QString title = model->windowTitle();
    EXPECT_TRUE(title.startsWith("bracket.zvd")) << title.toStdString();
    EXPECT_FALSE(title.endsWith(" *")) << title.toStdString();

    // 2. The View menu, the arrow keys and the wheel.
    ZVModelView* v = Active();
    const ZVGCamera fitted = CameraOf(*v);
    Choose(kZoomIn);
    EXPECT_NEAR(fitted.fieldWidth / CameraOf(*v).fieldWidth, 1.1, 1e-4) << "Zoom In";
    Choose(kZoomOut);
    EXPECT_NEAR(CameraOf(*v).fieldWidth, fitted.fieldWidth, 1e-4 * fitted.fieldWidth) << "Zoom Out";
    {
        // Where the point under the view's centre goes on the screen, in pixels.
        const auto shift = [v](const std::function<void()>& act) {
            const QPoint centre = v->rect().center();
            ZVCoord world(centre.x(), centre.y(), 0);
            EXPECT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, world));
            act();
            Turn();
            ZVCoord now = world;
            EXPECT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, now));
            return QPointF(now.x() - centre.x(), now.y() - centre.y());
        };
        // Each pan moves the picture a tenth of the view: Pan Right shows what lies to the right
        // (the picture goes left), Pan Up moves the picture up; the arrow keys pan as the items do.
        struct Pan {
            const char* name;
            std::function<void()> act;
            int dx, dy;  // the picture's move, in tenths of the view; y down
        };
        const Pan pans[] = {
            {"Pan Right", [&] { Choose(kPanRight); }, -1, 0},
            {"Pan Up", [&] { Choose(kPanUp); }, 0, -1},
            {"the Left key",
             [&] {
                 v->setFocus();
                 QTest::keyClick(v, Qt::Key_Left);
             },
             1, 0},
            {"the Down key",
             [&] {
                 v->setFocus();
                 QTest::keyClick(v, Qt::Key_Down);
             },
             0, 1},
        };
        for (const Pan& p : pans) {
            SCOPED_TRACE(p.name);
            const double field = CameraOf(*v).fieldWidth;
            const QPointF moved = shift(p.act);
            EXPECT_NEAR(moved.x(), 0.1 * p.dx * v->width(), 2.0);
            EXPECT_NEAR(moved.y(), 0.1 * p.dy * v->height(), 2.0);
            EXPECT_EQ(CameraOf(*v).fieldWidth, field) << "a pan does not zoom";
        }
    }
    {
        const ZVGCamera before = CameraOf(*v);
        Choose(kRotateLeft);
        EXPECT_GT(Distance(Direction(before), Direction(CameraOf(*v))), 0.1) << "Rotate Left turns the view";
        Choose(kAutoscale);
        const ZVGCamera scaled = CameraOf(*v);
        v->ModelCore()->Autoscale();
        EXPECT_NEAR(scaled.fieldWidth, CameraOf(*v).fieldWidth, 1e-4 * scaled.fieldWidth) << "Autoscale fits";
        EXPECT_LT(Distance(scaled.target, CameraOf(*v).target), 1e-4 * scaled.fieldWidth);
    }
    {
        // The point under the cursor stays under it through five notches of the wheel.
        const QPoint at(v->width() / 5, v->height() / 4);
        ZVCoord under(at.x(), at.y(), 0);
        ASSERT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, under));
        const double scale = v->ModelCore()->GetScale();
        for (int notch = 0; notch < 5; ++notch) {
            QWheelEvent wheel(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(v, &wheel);
        }
        Turn();
        // Each notch scales by 0.9: none is lost.
        EXPECT_NEAR(v->ModelCore()->GetScale() / scale, std::pow(0.9, 5), 1e-3);
        ZVCoord back = under;
        ASSERT_TRUE(v->ModelCore()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, back));
        EXPECT_NEAR(back.x(), at.x(), 0.5);
        EXPECT_NEAR(back.y(), at.y(), 0.5);
    }
    PaintAll();
    Shot("2-viewed");

    ZVConversationBar& bar = *window->ConvBarWidget();
    // 3. The middle button backs up a waiting question: the macro's first one ends the macro. The
    // view stays as it was (the middle button does not pan or zoom here).
    {
        const ZVGCamera before = CameraOf(*v);
        EXPECT_TRUE(RunHoleRow({{"Spacing between the holes",
                                 [&] { QTest::mouseClick(v, Qt::MiddleButton, {}, v->rect().center()); }}}))
            << "the middle button did not answer the question";
        EXPECT_EQ(Entities(*part), entities);
        EXPECT_LT(Distance(before.target, CameraOf(*v).target), 1e-6 * before.fieldWidth);
        EXPECT_EQ(before.fieldWidth, CameraOf(*v).fieldWidth);
    }

    // 4. The questions typed into the bar and entered: three holes.
    EXPECT_TRUE(RunHoleRow({
        {"Spacing between the holes", [&] { TypeAndEnter(bar.Field(0), "2*3"); }},
        {"Number of holes", [&] { TypeAndEnter(bar.Field(0), "3"); }},
        {"Centre of the first hole",
         [&] {
             bar.Field(1)->selectAll();
             QTest::keyClicks(bar.Field(1), "10");
             bar.Field(2)->selectAll();
             QTest::keyClicks(bar.Field(2), "20");
             Shot("4-question");
             TypeAndEnter(bar.Field(3), "0");
         }},
        {"Hole size", [&] { QTest::mouseClick(bar.Button(ZVConversationBar::kFirstMenu), Qt::LeftButton); }},
    }));
    EXPECT_TRUE(ZVWaitFor([&] { return Entities(*part) == entities + 3; })) << Entities(*part);
    PaintAll();
    Shot("4-holes");

    // 5. Esc typed in the view leaves the waiting question: nothing more is drawn.
    EXPECT_TRUE(RunHoleRow({{"Spacing between the holes", [&] { TypeAndEnter(bar.Field(0), "5"); }},
                            {"Number of holes",
                             [&] {
                                 v->setFocus();
                                 QTest::keyClick(v, Qt::Key_Escape);
                             }}}))
        << "Esc did not answer the question";
    EXPECT_EQ(Entities(*part), entities + 3);

    // 5b. Edit > Undo takes the last holes' change back and Edit > Redo brings it again; Ctrl+Z and
    // Ctrl+Y in the view do the same.
    Choose(kUndo);
    const std::size_t undone = Entities(*part);
    EXPECT_LT(undone, entities + 3);
    EXPECT_GE(undone, entities);
    PaintAll();
    Shot("5b-undone");
    Choose(kRedo);
    EXPECT_EQ(Entities(*part), entities + 3);
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ZVWaitFor([&] { return Entities(*part) == undone; })) << "Ctrl+Z did not undo";
    QTest::keyClick(v, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(ZVWaitFor([&] { return Entities(*part) == entities + 3; })) << "Ctrl+Y did not redo";

    // 6. File > Open lists the design files and templates of a folder, not its other files.
    const std::string folder = dir / "files";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(bracket, folder + "/a.zvd");
    ZVScratchFolder::WriteFile(folder + "/b.zvt", "template");
    ZVScratchFolder::WriteFile(folder + "/c.txt", "notes");
    QStringList listed;
    bool loaded = false;
    onModal = [&](QWidget* modal) {
        auto* dialog = dynamic_cast<ZVFileDialog*>(modal);
        if (!dialog) return false;
        auto* files = dialog->findChild<QFileSystemModel*>();
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (!files || !list) {
            dialog->reject();
            return true;
        }
        QObject::connect(files, &QFileSystemModel::directoryLoaded, [&](const QString& path) {
            if (QDir(path) == QDir(QString::fromStdString(folder))) loaded = true;
        });
        dialog->setDirectory(QString::fromStdString(folder));
        ZVWaitFor([&] { return loaded; });
        Turn();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
        listed.sort();
        Shot("6-open-dialog");
        dialog->reject();
        return true;
    };
    Choose(kOpen);
    ASSERT_TRUE(ZVWaitFor([&] { return !onModal; })) << "File > Open showed no file dialog";
    EXPECT_TRUE(loaded);
    EXPECT_EQ(listed.join(", ").toStdString(), "a.zvd, b.zvt");

    // 7. The macro's edit marks the title, which names the file.
    EXPECT_TRUE(ZVWaitFor([&] { return model->windowTitle().endsWith(" *"); }))
        << model->windowTitle().toStdString();
    EXPECT_TRUE(model->windowTitle().startsWith("bracket.zvd")) << model->windowTitle().toStdString();
    // The part window is maximised: its title joins the program's.
    EXPECT_TRUE(window->windowTitle().endsWith("[" + model->windowTitle() + "]"))
        << window->windowTitle().toStdString();

    // 8. File > Exit asks about the change: Cancel keeps the program, No lets it close.
    const auto answer = [&](int button, std::string& asked) {
        return [&asked, button](QWidget* modal) {
            auto* box = dynamic_cast<ZVMessageBox*>(modal);
            if (!box) return false;
            if (!QTest::qWaitForWindowExposed(box)) return false;
            asked = box->Text();
            if (button == ZVID::Cancel) Shot("8-exit-question");
            QPushButton* pressed = box->Button(button);
            if (!pressed) {
                ADD_FAILURE() << "the question has no button " << button;
                box->reject();
                return true;
            }
            QTest::mouseClick(pressed, Qt::LeftButton);
            return true;
        };
    };
    QPointer<ZVMainFrame> program = window;
    std::string asked;
    onModal = answer(ZVID::Cancel, asked);
    Choose(kExit);
    ASSERT_TRUE(ZVWaitFor([&] { return !onModal; })) << "File > Exit asked nothing";
    EXPECT_EQ(asked, "Save changes to bracket.zvd?");
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->isVisible()) << "Cancel keeps the program";
    EXPECT_EQ(Entities(*part), entities + 3);

    asked.clear();
    onModal = answer(ZVID::No, asked);
    Choose(kExit);
    ASSERT_TRUE(ZVWaitFor([&] { return !onModal; })) << "File > Exit asked nothing the second time";
    EXPECT_EQ(asked, "Save changes to bracket.zvd?");
    EXPECT_TRUE(ZVWaitFor([&] { return !program || !program->isVisible(); })) << "No lets the program close";

    // The file on disk is the bracket as it was: the change was let go.
    EXPECT_TRUE(ZVScratchFolder::ReadBytes(bracket) == onDisk) << "the design file was written";
}

}  // namespace

// A message box comes back where it was closed, round after round, inside the window manager's
// frame: a box left where it opened does not move.
TEST_F(ZVNewcomerWindowTest, AMessageBoxLeftWhereItOpenedOpensThereAgain) {
    std::vector<QPoint> opened;
    for (int round = 0; round < 3; ++round) {
        std::optional<QPoint> seen;
        onModal = [&](QWidget* modal) {
            auto* box = dynamic_cast<ZVMessageBox*>(modal);
            // Only once the manager has framed and placed it: framed, and where it was at the last look.
            if (!box || !box->windowHandle() || box->windowHandle()->frameMargins().isNull()) return false;
            const QPoint at = box->geometry().topLeft();
            if (seen != at) {
                seen = at;
                return false;
            }
            opened.push_back(at);
            QTest::keyClick(box, Qt::Key_Return);
            return true;
        };
        (void)ZVWinApp::DoMessageBox("Where does this box open?", ZVMB::OK | ZVMB::IconInformation);
        Turn();
    }
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], opened[0]) << "moved by " << (opened[1] - opened[0]).x() << ", "
                                    << (opened[1] - opened[0]).y();
    EXPECT_EQ(opened[2], opened[0]) << "moved by " << (opened[2] - opened[0]).x() << ", "
                                    << (opened[2] - opened[0]).y();
}
