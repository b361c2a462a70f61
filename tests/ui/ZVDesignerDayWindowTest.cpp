// A designer's day in the program's window on an X display run by a window manager: a new file,
// lines, circles and fillets made by typed values and picks, entities changed and measured. What a
// command step makes or changes shows on the screen in the next frame, without waiting for the
// command to end: the view on the screen, photographed right after the step, matches the software
// renderer's picture of the same camera, ink for ink within a pixel both ways. A chain walks round a
// fillet made in the same run of the program; a plate is drawn, changed, annotated, saved, opened
// again and printed.
#include "tests/ui/ZVProgramFixture.h"
#include "tests/ui/ZVViewportProbe.h"

#include "app/frame/ZVMainFrameCore.h"
#include "dialog/detailing/symbols/ZVNoteEditorSheet.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/framework/ZVMessageBox.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVImageCompare.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/ZVPartPrinting.h"
#include "ui/panes/ZVLevelView.h"
#include "ui/bars/ZVConversationBar.h"

#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr unsigned kAutoscale = 43601, kDeletePrompt = 10073, kNextDimPrompt = 10051, kPanelArea = 41895, kProfilePrompt = 10422,
                   kPanelWidthPrompt = 10423, kChangeAttributes = 43574, kHorizontalChain = 41267;
constexpr unsigned kConnectedLines = 40999, kCircleCentreRadius = 41042, kFillet = 41218, kDelete = 43648;
// The bar's menu buttons of a position prompt: Key In is the ninth; the selection menu's second
// button takes a chain.
constexpr unsigned kKeyIn = ZVConversationBar::kFirstMenu + 8, kChain = ZVConversationBar::kFirstMenu + 1,
                   kDone = ZVConversationBar::kFirstMenu + 10;

// What may differ between the screen and the software renderer: the share of all pixels, and of
// either picture's ink with no ink of the other within a pixel.
constexpr double kDifferingShare = 0.02, kLoneInk = 0.03;

// The share of `a`'s ink (pixels unlike its background at (2, 2)) with no pixel of `b` within a
// pixel of about the same colour: ink missing from `b`, or drawn there in another colour (a
// highlight left behind). `inked` counts `a`'s ink.
double LoneInk(const QImage& a, const QImage& b, int& inked) {
    const QRgb back = a.pixel(2, 2);
    const auto far = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))}) > 64;
    };
    int lone = 0;
    inked = 0;
    for (int y = 1; y + 1 < a.height(); ++y)
        for (int x = 1; x + 1 < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            if (!far(p, back)) continue;
            ++inked;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = !far(p, b.pixel(x + dx, y + dy));
            lone += !near;
        }
    return inked ? double(lone) / inked : 0.0;
}

class ZVDesignerDayWindowTest : public ZVProgramFixture {
protected:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void SetUp() override {
        Application();
        StartWindowManager();
        if (HasFatalFailure()) return;
        ZVProgramFixture::SetUp();  // no file named: the program starts with a new one
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ZVWaitFor([this] { return Model() && Model()->GetPartDoc(); }));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
        // A window the test's own handler takes is its; a question is answered Yes (a chain is
        // taken); anything else is closed as Escape closes it.
        dismisser.stop();
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && onModal && modal->isVisible() && onModal(modal))
                return;
            auto* box = dynamic_cast<ZVMessageBox*>(QApplication::activeModalWidget());
            QPushButton* yes = box && box->isVisible() ? box->Button(ZVID::Yes) : nullptr;
            if (!yes) return Dismiss();
            asked.push_back(box->Text());
            QTest::mouseClick(yes, Qt::LeftButton);
        });
        answerer.start(30);
    }
    void TearDown() override {
        answerer.stop();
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
        ASSERT_FALSE(program.isEmpty()) << "openbox is not installed (scripts/setup.sh installs it)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(dir / "wm-config"));
        wm.setProcessEnvironment(env);
        wm.setProcessChannelMode(QProcess::MergedChannels);
        wm.start(program, {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted(5000)) << wm.errorString().toStdString();
        QWidget probe;
        probe.resize(120, 80);
        probe.show();
        ASSERT_TRUE(ZVWaitFor(
            [&] {
                return wm.state() == QProcess::Running && probe.windowHandle() &&
                       !probe.windowHandle()->frameMargins().isNull();
            },
            10000))
            << wm.readAll().toStdString();
    }

    ZVModelFrame* Model() const { return dynamic_cast<ZVModelFrame*>(ActiveFrame()); }
    ZVPartDoc& Part() const { return *Model()->GetPartDoc(); }
    ZVModelView* View() const { return ZVActiveViewport(*Model(), Part()); }
    ZVConversationBar& Bar() const { return *window->ConvBarWidget(); }

    // Whether a command waits at the prompt whose text begins with the catalog's text `id`.
    bool Asks(unsigned id) const {
        return window->Core().InMessageLoop() && !QApplication::activeModalWidget() &&
               Bar().Prompt()->text().startsWith(QString::fromStdString(ZVWinApp::LoadString(id)));
    }
    bool Waits() const { return window->Core().InMessageLoop() && !QApplication::activeModalWidget(); }
    void Press(unsigned id) {
        QPushButton* b = Bar().Button(id);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isVisible()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Type(int field, const std::string& text) {
        QLineEdit* f = Bar().Field(field);
        ASSERT_NE(f, nullptr);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QString::fromStdString(text));
    }
    void Enter(int field) { QTest::keyClick(Bar().Field(field), Qt::Key_Return); }
    // A value typed into the bar's field and entered.
    std::vector<Step> Value(unsigned prompt, const std::string& text) {
        return {{[this, prompt] { return Asks(prompt); }, [this, text] {
                     Type(0, text);
                     Enter(0);
                 }}};
    }
    // A position typed at the prompt: Key In, then the three coordinates (the fields after the value
    // field), entered.
    std::vector<Step> KeyIn(std::function<bool()> prompt, double x, double y) {
        return {{prompt,
                 [this] {
                     if (!Bar().Field(3)->isVisible()) Press(kKeyIn);
                 }},
                {[this, prompt] { return prompt() && Bar().Field(3)->isVisible(); },
                 [this, x, y] {
                     Type(1, std::to_string(x));
                     Type(2, std::to_string(y));
                     Type(3, "0");
                     Enter(3);
                 }}};
    }
    // A click of the view at a world point.
    void Click(const ZVCoord& world) {
        ZVModelView* v = View();
        ZVCoord p = world;
        ASSERT_TRUE(v->Core()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p));
        const QPoint at = v->mapTo(window, QPoint(int(std::lround(p.x())), int(std::lround(p.y()))));
        QTest::mouseMove(window->windowHandle(), at);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }

    // Chooses the command from its menu and carries out each step once it is ready. Returns how many
    // steps ran; a command still waiting after them is ended with Escape.
    std::size_t Run(unsigned id, const std::vector<Step>& steps) {
        std::size_t next = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next < steps.size() && steps[next].ready()) {
                steps[next++].act();
            }
        });
        driver.start(60);
        QTimer guard;  // a command that would not end fails the test instead of hanging it
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { window->Core().PostEvent(EvEscape); });
        guard.start(30000);
        QAction* action = window->MenuAction(id);
        EXPECT_NE(action, nullptr) << id;
        if (!action) return 0;
        action->trigger();
        EXPECT_TRUE(ZVWaitFor(
            [&] { return next == steps.size() && window->Core().RunningCommands() == 0 && !Waits(); }, 40000))
            << "command " << id << " at step " << next << ", prompt \""
            << Bar().Prompt()->text().toStdString() << "\"";
        return next;
    }
    static std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    Step Escape() {
        return {[this] { return Waits(); }, [this] { Press(ZVConversationBar::kEscape); }};
    }

    // The view as the screen shows it now, without asking it to draw, against the software
    // renderer's picture of its camera: few pixels differ, and each picture's ink has ink of the
    // same colour in the other within a pixel.
    void ExpectScreenShowsTheScene(const std::string& name) {
        // The program idles a moment in an event loop that waits for events, as the application's
        // own loop does; nothing more is asked of the view.
        QEventLoop idle;
        QTimer::singleShot(150, &idle, &QEventLoop::quit);
        idle.exec();
        ZVModelView* v = View();
        const QPoint at = v->mapTo(window, QPoint(0, 0));
        const QImage screen = window->screen()
                                  ->grabWindow(window->winId(), at.x(), at.y(), v->width(), v->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVGSoftwareRenderer software(screen.width(), screen.height());
        ASSERT_TRUE(software.Render(db, v->GetViewKey(), ZVCameraOf(*v)));
        const QImage picture = software.Image().convertToFormat(QImage::Format_RGB32);
        const QString base = QStringLiteral(ZV_TEST_SCREENSHOTS) + "/designer-day-" + QString::fromStdString(name);
        EXPECT_TRUE(screen.save(base + ".png"));
        EXPECT_TRUE(picture.save(base + "-software.png"));
        const zv_test::ImageDifference d = zv_test::CompareImages(screen, picture, 64);
        EXPECT_LT(d.fraction, kDifferingShare) << name << ": differing share " << d.fraction;
        int inkSoftware = 0, inkScreen = 0;
        const double missing = LoneInk(picture, screen, inkSoftware);
        const double extra = LoneInk(screen, picture, inkScreen);
        EXPECT_GT(inkSoftware, 200) << name << ": the scene draws something";
        EXPECT_LT(missing, kLoneInk) << name << ": ink of the scene missing on the screen, or in another colour";
        EXPECT_LT(extra, kLoneInk) << name << ": ink on the screen the scene no longer has";
    }

    int Highlighted() const {
        int n = 0;
        for (ZVEntity* e : Entities()) n += e->IsHighlighted() ? 1 : 0;
        return n;
    }
    std::vector<ZVEntity*> Entities() const {
        std::vector<ZVEntity*> out;
        for (ZVDatabaseIterator it(Part().GetDatabase()); it.valid(); ++it) out.push_back(it.second());
        return out;
    }

    QProcess wm;
    QTimer answerer;
    std::vector<std::string> asked;  // the questions answered Yes
    std::function<bool(QWidget*)> onModal;  // true when it answered the modal window
};

}  // namespace

// A circle by its centre and radius, typed: it shows as the centre is entered, while the command
// waits for the next centre.
TEST_F(ZVDesignerDayWindowTest, ATypedCircleShowsBeforeTheCommandEnds) {
    ASSERT_EQ(Run(kAutoscale, {}), 0u);
    const auto centre = [this] { return Asks(10032); };
    const std::vector<Step> steps =
        Join({Value(10028, "0.5"), KeyIn(centre, 0.2, 0.1),
              {{centre, [this] { ExpectScreenShowsTheScene("circle-typed"); }}, Escape()}});
    ASSERT_EQ(Run(kCircleCentreRadius, steps), steps.size());
    ASSERT_EQ(Entities().size(), 1u);
}

// Connected lines typed, a fillet of their corner, then Delete by chain from the bottom line: the
// walk goes round the fillet made in the same run and takes all three.
TEST_F(ZVDesignerDayWindowTest, AChainWalksRoundAFilletMadeInTheSameRun) {
    const auto next = [this] { return Asks(10026); };
    const std::vector<Step> lines = Join({KeyIn([this] { return Asks(10025); }, 0, 0), KeyIn(next, 50, 0),
                                          KeyIn(next, 50, 30), {Escape()}});
    ASSERT_EQ(Run(kConnectedLines, lines), lines.size());
    ASSERT_EQ(Entities().size(), 2u);
    ASSERT_EQ(Run(kAutoscale, {}), 0u);
    const std::vector<Step> fillet =
        Join({Value(10028, "5"),
              {{[this] { return Asks(10102); }, [this] { Click({25, 0, 0}); }},
               {[this] { return Asks(10103); }, [this] { Click({50, 15, 0}); }},
               {[this] { return Asks(10102); }, [this] { ExpectScreenShowsTheScene("fillet"); }},
               Escape()}});
    ASSERT_EQ(Run(kFillet, fillet), fillet.size());
    ASSERT_EQ(Entities().size(), 3u);
    // The chain's first curve, then the same curve again toward the fillet; accept walks as far as the
    // curves go, the chain is taken, and accept ends the selection.
    const std::vector<Step> chain = {{[this] { return Waits(); }, [this] { Press(kChain); }},
                                     {[this] { return Waits(); }, [this] { Click({10, 0, 0}); }},
                                     {[this] { return Waits(); }, [this] { Click({40, 0, 0}); }},
                                     {[this] { return Waits(); }, [this] { Press(ZVConversationBar::kAccept); }},
                                     {[this] { return Waits() && !asked.empty(); },
                                      [this] { Press(ZVConversationBar::kAccept); }},
                                     {[this] { return Asks(kDeletePrompt); }, [this] { Press(ZVConversationBar::kEscape); }}};
    Run(kDelete, chain);
    EXPECT_EQ(Entities().size(), 0u) << "the chain takes both lines and the fillet between them";
}

// What a command highlights goes as it lets go, and a level hidden in the level pane goes from the
// view: after each step the screen shows the scene as it now is, in the entities' own colours.
TEST_F(ZVDesignerDayWindowTest, HighlightsGoAndHiddenLevelsLeaveAtOnce) {
    // A unit square of connected lines, typed.
    const auto next = [this] { return Asks(10026); };
    const std::vector<Step> square =
        Join({KeyIn([this] { return Asks(10025); }, 0, 0), KeyIn(next, 1, 0), KeyIn(next, 1, 1), KeyIn(next, 0, 1),
              KeyIn(next, 0, 0), {Escape()}});
    ASSERT_EQ(Run(kConnectedLines, square), square.size());
    ASSERT_EQ(Entities().size(), 4u);
    ExpectScreenShowsTheScene("square");

    // Delete: the bottom line picked (highlighted), then Escape.
    const std::vector<Step> deleting = {{[this] { return Asks(kDeletePrompt); }, [this] { Click({0.5, 0, 0}); }},
                                        {[this] { return Waits() && Highlighted() == 1; },
                                         [this] { ExpectScreenShowsTheScene("delete-picked"); }},
                                        Escape()};
    ASSERT_EQ(Run(kDelete, deleting), deleting.size());
    ASSERT_EQ(Entities().size(), 4u);
    EXPECT_EQ(Highlighted(), 0);
    ExpectScreenShowsTheScene("delete-escaped");

    // Change Attributes: its dialog taken as it is (OK), the bottom line picked, the selection
    // accepted: the line is changed and let go.
    onModal = [](QWidget* modal) {
        auto* dialog = dynamic_cast<ZVChangeAttrib*>(modal);
        if (dialog) dialog->accept();
        return dialog != nullptr;
    };
    const std::vector<Step> attributes = {
        {[this] { return Waits(); }, [this] { Click({0.5, 0, 0}); }},
        {[this] { return Waits() && Highlighted() == 1; }, [this] { Press(ZVConversationBar::kAccept); }}};
    ASSERT_EQ(Run(kChangeAttributes, attributes), attributes.size());
    onModal = nullptr;
    EXPECT_EQ(Highlighted(), 0);
    ExpectScreenShowsTheScene("change-attributes-ended");

    // Panel Area of the square taken as a chain, a panel width entered, then Escape: the profile is
    // highlighted while the command runs, and nothing once it ends.
    const std::vector<Step> panels = {
        {[this] { return Asks(kProfilePrompt); }, [this] { Press(kChain); }},
        {[this] { return Waits(); }, [this] { Click({0.5, 0, 0}); }},
        {[this] { return Waits(); }, [this] { Click({0.7, 0, 0}); }},
        {[this] { return Waits(); }, [this] { Press(ZVConversationBar::kAccept); }},
        {[this] { return Waits() && !asked.empty(); }, [this] { Press(ZVConversationBar::kAccept); }},
        {[this] { return Asks(kPanelWidthPrompt); },
         [this] {
             EXPECT_EQ(Highlighted(), 4);
             Type(0, "0.1");
             Enter(0);
         }},
        {[this] { return Asks(kPanelWidthPrompt); }, [this] { Press(ZVConversationBar::kEscape); }}};
    ASSERT_EQ(Run(kPanelArea, panels), panels.size());
    EXPECT_EQ(Highlighted(), 0) << "Panel Area lets its profile go";
    ExpectScreenShowsTheScene("panel-area-ended");

    // The level hidden in the level pane, as its Displayed cell does.
    ZVLevelView* pane = Model()->LevelView();
    ASSERT_NE(pane, nullptr);
    ZVLevel* level = Part().GetActiveLevel(false);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(pane->ToggleFlag(level, ZVLevelView::kDisplayed));
    ExpectScreenShowsTheScene("level-hidden");
}

// A horizontal chain of two dimensions between the ends and the middle of a line, finished with
// Done and left with Escape: both dimensions stay, and the screen shows them.
TEST_F(ZVDesignerDayWindowTest, AChainOfDimensionsFinishedWithDoneKeepsAndShowsItsLast) {
    const std::vector<Step> line =
        Join({KeyIn([this] { return Asks(10025); }, 0, 0), KeyIn([this] { return Asks(10026); }, 50, 0), {Escape()}});
    ASSERT_EQ(Run(kConnectedLines, line), line.size());
    ASSERT_EQ(Run(kAutoscale, {}), 0u);
    const std::size_t before = Entities().size();
    const auto next = [this] { return Asks(kNextDimPrompt); };
    const std::vector<Step> chain = {{[this] { return Asks(10044); }, [this] { Click({0, 0, 0}); }},
                                     {[this] { return Asks(10045); }, [this] { Click({25, 0, 0}); }},
                                     {[this] { return Asks(10046); }, [this] { Click({12, 8, 0}); }},
                                     {next, [this] { Click({50, 0, 0}); }},
                                     {[this] { return Asks(10046); }, [this] { Click({37, 8, 0}); }},
                                     {next, [this] { Press(kDone); }},
                                     {[this] { return Asks(10044); }, [this] { Press(ZVConversationBar::kEscape); }}};
    ASSERT_EQ(Run(kHorizontalChain, chain), chain.size());
    EXPECT_EQ(Entities().size(), before + 2);
    ExpectScreenShowsTheScene("chain-dimensions");
}

// The whole plate of a day, from nothing to a printed page: a 120 x 80 outline typed, holes picked
// and typed, a corner filleted, a cross line trimmed to the outline, an edge offset, a hole moved, a
// width dimensioned and a note placed. After each step the screen shows the scene as the software
// renderer draws it; the plate is saved, opened again with every entity, and printed to a PDF page
// that carries its ink.
TEST_F(ZVDesignerDayWindowTest, APlateFromNothingToAPrintedPage) {
    constexpr unsigned kLine = 40994, kParallelAtDistance = 41000, kTrimEntity = 41186, kTranslate = 41506,
                       kHorizontalDimension = 41266, kNote = 41410, kCloseFile = 57602;
    const auto first = [this] { return Asks(10025); };
    const auto next = [this] { return Asks(10026); };
    std::size_t count = 0;
    const auto made = [&](std::size_t more, const char* what) {
        EXPECT_EQ(Entities().size(), count + more) << what;
        count = Entities().size();
    };

    // The outline, typed corner by corner, then fitted into the window.
    const std::vector<Step> outline = Join({KeyIn(first, 0, 0), KeyIn(next, 120, 0), KeyIn(next, 120, 80),
                                            KeyIn(next, 0, 80), KeyIn(next, 0, 0), {Escape()}});
    ASSERT_EQ(Run(kConnectedLines, outline), outline.size());
    made(4, "the outline's four lines");
    ASSERT_EQ(Run(kAutoscale, {}), 0u);
    ExpectScreenShowsTheScene("plate-outline");

    // Two holes of radius 4: the first centre picked (Smart, as the prompt may remember Key In from
    // before), the second typed.
    const auto centre = [this] { return Asks(10032); };
    const std::vector<Step> holes =
        Join({Value(10028, "4"),
              {{centre, [this] { Press(ZVConversationBar::kFirstMenu); }},
               {[this, centre] { return centre() && !Bar().Field(3)->isVisible(); }, [this] { Click({20, 20, 0}); }}},
              KeyIn(centre, 100, 60),
              {Escape()}});
    ASSERT_EQ(Run(kCircleCentreRadius, holes), holes.size());
    made(2, "two holes");
    ExpectScreenShowsTheScene("plate-holes");

    // The lower right corner rounded with radius 5.
    const std::vector<Step> fillet = Join({Value(10028, "5"),
                                           {{[this] { return Asks(10102); }, [this] { Click({60, 0, 0}); }},
                                            {[this] { return Asks(10103); }, [this] { Click({120, 40, 0}); }},
                                            {[this] { return Asks(10102); }, [] {}},
                                            Escape()}});
    ASSERT_EQ(Run(kFillet, fillet), fillet.size());
    made(1, "the fillet");
    ExpectScreenShowsTheScene("plate-fillet");

    // A line across the plate, trimmed to the bottom and the top edge.
    const std::vector<Step> cross = Join({KeyIn(first, 60, -10), KeyIn(next, 60, 90), {Escape()}});
    ASSERT_EQ(Run(kLine, cross), cross.size());
    made(1, "the cross line");
    const auto toTrim = [this] { return Asks(10056); };
    const auto boundary = [this] { return Asks(10057); };
    const std::vector<Step> trim = {{toTrim, [this] { Click({60, 40, 0}); }},
                                    {boundary, [this] { Click({30, 0, 0}); }},
                                    {toTrim, [this] { Click({60, 40, 0}); }},
                                    {boundary, [this] { Click({30, 80, 0}); }},
                                    {toTrim, [] {}},
                                    Escape()};
    ASSERT_EQ(Run(kTrimEntity, trim), trim.size());
    made(0, "trimming makes nothing new");
    ExpectScreenShowsTheScene("plate-trimmed");

    // The top edge offset 10 into the plate.
    const std::vector<Step> offset = Join({Value(10079, "10"),
                                           {{[this] { return Asks(10080); }, [this] { Click({30, 80, 0}); }},
                                            {[this] { return Asks(10083); }, [this] { Click({30, 60, 0}); }},
                                            {[this] { return Asks(10080); }, [] {}},
                                            Escape()}});
    ASSERT_EQ(Run(kParallelAtDistance, offset), offset.size());
    made(1, "the offset line");
    ExpectScreenShowsTheScene("plate-offset");

    // The typed hole moved 5 to the left.
    const auto vector = [this] { return Asks(10038); };
    const std::vector<Step> move = {
        {[this] { return Asks(10037); }, [this] { Click({100, 56, 0}); }},
        {[this] { return Waits() && Highlighted() == 1; }, [this] { Press(ZVConversationBar::kAccept); }},
        {vector,
         [this] {
             std::vector<int> shown;
             for (int i = 0; i < 4; ++i)
                 if (Bar().Field(i) && Bar().Field(i)->isVisible()) shown.push_back(i);
             ASSERT_EQ(shown.size(), 3u);
             Type(shown[0], "-5");
             Type(shown[1], "0");
             Type(shown[2], "0");
             Enter(shown[2]);
         }},
        {vector, [] {}},
        Escape()};
    ASSERT_EQ(Run(kTranslate, move), move.size());
    made(0, "moving makes nothing new");
    ExpectScreenShowsTheScene("plate-moved");

    // The plate's width dimensioned along its top edge.
    const std::vector<Step> width = {{[this] { return Asks(10044); }, [this] { Click({0, 80, 0}); }},
                                     {[this] { return Asks(10045); }, [this] { Click({120, 80, 0}); }},
                                     {[this] { return Asks(10046); }, [this] { Click({60, 92, 0}); }},
                                     {[this] { return Asks(10044); }, [] {}},
                                     Escape()};
    ASSERT_EQ(Run(kHorizontalDimension, width), width.size());
    made(1, "the width dimension");
    ExpectScreenShowsTheScene("plate-dimensioned");

    // A note under the plate, its text typed into the note's sheet.
    onModal = [](QWidget* modal) {
        auto* sheet = dynamic_cast<ZVNoteEditorSheet*>(modal);
        if (!sheet || !sheet->Editor()) return false;
        sheet->Editor()->setPlainText(QStringLiteral("2 HOLES R4"));
        sheet->accept();
        return true;
    };
    const std::vector<Step> note = {{[this] { return Asks(921); }, [this] { Click({10, -10, 0}); }},
                                    {[this] { return Asks(921); }, [] {}},
                                    Escape()};
    ASSERT_EQ(Run(kNote, note), note.size());
    onModal = nullptr;
    made(1, "the note");
    ExpectScreenShowsTheScene("plate-noted");

    // Saved, closed and opened again: the same entities, the same picture.
    const std::string path = dir / "plate.zvd";
    ZVDFDocTemplate* docs = Docs();
    ASSERT_NE(docs, nullptr);
    ASSERT_EQ(docs->GetDesignFiles().size(), 1u);
    ZVDesignFileDoc* file = docs->GetDesignFiles().front().get();
    ASSERT_TRUE(file->SaveAs(path).ok());
    file->ClearAllModifiedFlags();
    ASSERT_EQ(Run(kCloseFile, {}), 0u);
    ASSERT_TRUE(ZVWaitFor([this] { return Docs()->GetDesignFiles().empty() && !Model(); }));
    ASSERT_NE(docs->OpenDocumentFile(path), nullptr);
    ASSERT_TRUE(ZVWaitFor([this] { return Model() && Model()->GetPartDoc(); }));
    EXPECT_EQ(Entities().size(), count) << "every entity is back";
    ASSERT_EQ(Run(kAutoscale, {}), 0u);
    ExpectScreenShowsTheScene("plate-reopened");

    // Printed to a PDF page: one page, with the plate's ink on it.
    QPrinter& printer = ZVPartPrinting::Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir / "plate.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_TRUE(ZVPartPrinting::SetupPrint(*View(), true));
    ASSERT_TRUE(ZVPartPrinting::PrintView(*View(), printer));
    const std::string written = ZVScratchFolder::ReadFile(pdf);
    ASSERT_EQ(written.rfind("%PDF", 0), 0u);
    EXPECT_NE(written.find("/Count 1"), std::string::npos);
    const std::string png = dir / "plate-page";
    ASSERT_EQ(std::system(("pdftoppm -r 72 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    const QImage page = QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/designer-day-plate-page.png"));
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) inked += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_GT(inked, 1000) << "the printed page shows the plate";
}
