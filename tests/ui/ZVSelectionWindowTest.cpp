// The general selection and the selection mask in the main window on a real display. A part of
// five lines is open in a model frame. A command asks for a general selection that stays
// highlighted; the test drags a window with the mouse around three of the lines and accepts: those
// three are the result and are drawn in the selection colour (66), as the software renderer draws
// the same camera, while the line that runs out of the window and the one above it keep their own
// colour. The mask command opens the selection mask dialog over the window; Cancel ends it. The
// change-attributes command's chooser is answered with the mouse, a dragged window gives it three
// lines, which are then drawn in the chosen colour; the edit command opens the edit sheet of a line.
// A right click in the view accepts a waiting selection without a menu, and with nothing waiting
// brings up the main window's menu of panes and toolbars, over a line as over empty space.
#include "app/commands/ZVDBController.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/commands/ZVMask.h"
#include "app/views/ZVModelViewCore.h"
#include "app/views/ZVScreenMetrics.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/dialogs/ZVMasking.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "select/ZVAttribCommands.h"
#include "select/ZVPick.h"
#include "select/ZVSelectInput.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/bars/ZVToolBarManager.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr unsigned kAskSelection = 50103;
const char* const kPrompt = "Select the lines to change";

struct Segment {
    ZVCoord a, b;
};
// The lines of window-select-lines.zml: the first three lie inside the dragged window, the fourth
// runs out through its right edge, the fifth lies above it.
const Segment kInside[] = {{{0, 0, 0}, {40, 0, 0}}, {{0, 10, 0}, {40, 10, 0}}, {{0, 20, 0}, {40, 20, 0}}};
const Segment kCrossing{{30, 5, 0}, {70, 5, 0}};
const Segment kAbove{{0, 40, 0}, {60, 40, 0}};
constexpr unsigned char kInk = 4;  // the lines' own colour (cyan)
// The dragged window's corners in the world.
const ZVCoord kFrom(-5, -5, 0), kTo(48, 27, 0);

// Asks for a general selection as a command does, its result left highlighted, and keeps it.
class AskSelectionCommand : public ZVController {
public:
    AskSelectionCommand(ZVMainFrameCore& core, ZVPartDoc*& part) : core_(core), part_(part) {
        core.AddController(this);
    }
    ~AskSelectionCommand() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kAskSelection) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        core_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
            result = part_->GenSel(kPrompt, selected, ZVSel::kHighlight);
            ++runs;
        });
        return true;
    }
    Events result = EvNotActive;
    zv_ptr_set<ZVEntity> selected;
    int runs = 0;

private:
    ZVMainFrameCore& core_;
    ZVPartDoc*& part_;
};

QRgb Rgb(unsigned long c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
bool Near(QRgb a, QRgb b, int tolerance = 64) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class ZVSelectionWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        ZVUserMask::s_user_mask.Clear();
        ZVUserMask::s_bMaintain = false;
        // The whole part in the view with room around it for the window's corners.
        OpenPart("window-select-lines.zml", 0.8);
    }
    void TearDown() override {
        command.reset();
        CloseAll();
        ZVUserMask::s_user_mask.Clear();
        ZVUserMask::s_bMaintain = false;
    }

    // The pointer as the window system moves it over the main window, at a pixel of the view.
    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    // The main window as the user sees it: the view's picture in its place, and a dialog over the
    // window where it stands.
    QImage WindowPicture(const QImage& picture, QWidget* dialog = nullptr) {
        QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        p.drawImage(view->mapTo(frame.get(), QPoint(0, 0)), picture);
        if (dialog) {
            const QPoint at = dialog->frameGeometry().topLeft() - frame->geometry().topLeft();
            p.drawImage(at + (dialog->geometry().topLeft() - dialog->frameGeometry().topLeft()),
                        dialog->grab().toImage());
        }
        p.end();
        return shot;
    }
    // Waits until the view has drawn everything asked of it: no new picture for three ticks.
    void Settle() {
        int paints = view->PaintsDrawn(), quiet = 0;
        for (int i = 0; i < 200 && quiet < 3; ++i) {
            QTest::qWait(60);
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
    // Whether the view's construction segment holds a rubber band.
    bool BandShown() const {
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        return !db.ShowContents(view->GetConstructionKey(), "geometry", true).empty();
    }
    // How many pixels of the middle half of a line show the colour (of 51 taken).
    int OnLine(const QImage& picture, const Segment& s, QRgb colour) const {
        const QPoint a = Pixel(s.a), b = Pixel(s.b);
        int n = 0;
        for (int i = 25; i <= 75; ++i) {
            const QPoint p = a + (b - a) * (i / 100.0);
            bool hit = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (picture.rect().contains(p + QPoint(dx, dy)) &&
                        Near(picture.pixel(p + QPoint(dx, dy)), colour))
                        hit = true;
            n += hit;
        }
        return n;
    }
    // Runs the selection command and carries out `steps` while it waits, each once the view has
    // drawn what the last one did. Returns how many steps ran.
    std::size_t SelectWhile(const std::vector<std::function<void()>>& steps) {
        command = std::make_unique<AskSelectionCommand>(frame->Core(), part);
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!frame->Core().InMessageLoop() || next >= steps.size()) return;
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3) return;
            ticks = 0;
            steps[next++]();
        });
        driver.start(60);
        // A selection that would not end fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
        guard.start(30000);
        frame->PostCommand(kAskSelection, 0);
        EXPECT_TRUE(ZVWaitFor([&] { return command->runs == 1 && !frame->Core().InMessageLoop(); }, 40000));
        return next;
    }

    // Runs a command of the part's database controller and carries out each step once it is ready
    // and the view has drawn what the last one did. Returns how many steps ran.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::size_t CommandWhile(unsigned id, const std::vector<Step>& steps) {
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next >= steps.size()) return;
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3 || !steps[next].ready()) return;
            ticks = 0;
            steps[next++].act();
        });
        driver.start(60);
        // A command that would not end fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            frame->Core().PostEvent(EvEscape);
        });
        guard.start(40000);
        frame->PostCommand(id, 0);
        EXPECT_TRUE(ZVWaitFor(
            [&] {
                return next == steps.size() && frame->Core().RunningCommands() == 0 &&
                       !frame->Core().InMessageLoop();
            },
            50000));
        return next;
    }
    // The modal dialog of type T, once it is up.
    template <typename T>
    static T* Modal() {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Whether the command waits for input in the main window, with no dialog up.
    bool Waiting() const { return frame->Core().InMessageLoop() && !QApplication::activeModalWidget(); }
    // The steps of a window dragged with the mouse from one world corner to the other, then accepted.
    std::vector<Step> DragWindow(const ZVCoord& a, const ZVCoord& b) {
        const auto waiting = [this] { return Waiting(); };
        const QPoint from = Pixel(a), to = Pixel(b);
        return {
            {waiting,
             [this, from] {
                 QTest::mouseMove(frame->windowHandle(), InFrame(from));
                 QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, InFrame(from));
             }},
            {waiting,
             [this, from, to] { QTest::mouseMove(frame->windowHandle(), InFrame((from + to) / 2)); }},
            {waiting, [this, to] { QTest::mouseMove(frame->windowHandle(), InFrame(to)); }},
            {waiting,
             [this, to] { QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, InFrame(to)); }},
            {waiting,
             [this] {
                 QPushButton* accept = frame->ConvBarWidget()->Button(ZVConversationBar::kAccept);
                 ASSERT_TRUE(accept->isVisible());
                 QTest::mouseClick(accept, Qt::LeftButton);
             }},
        };
    }

    std::unique_ptr<AskSelectionCommand> command;
};

// The user presses at one corner, moves past the drag distance to the other corner and releases:
// the rubber band's window toggles everything wholly inside it. Accept ends the selection with
// the three lines, still drawn in the selection colour.
TEST_F(ZVSelectionWindowTest, ADraggedWindowSelectsTheLinesInsideAndLeavesThemHighlighted) {
    const QRgb selectedColour = Rgb(part->GetColorValue(66)), ink = Rgb(part->GetColorValue(kInk));
    ASSERT_FALSE(Near(selectedColour, ink)) << "the test needs the two colours apart";
    QPoint from, to;
    QString prompt, promptAfter;
    bool bandWhileDragging = false, bandAfterRelease = true;
    const std::vector<std::function<void()>> steps = {
        [&] {
            prompt = frame->ConvBarWidget()->Prompt()->text();
            from = Pixel(kFrom), to = Pixel(kTo);
            ASSERT_TRUE(view->rect().contains(from) && view->rect().contains(to));
            // The window must be wider than the drag distance the selection asks of a drag.
            const double threshold = ZVScreenMetrics::DragDistanceX() * ZVWinApp::s_dWindowSize;
            ASSERT_GT(std::abs(to.x() - from.x()), threshold);
            QTest::mouseMove(frame->windowHandle(), InFrame(from));
            QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, InFrame(from));
        },
        [&] {
            // Through a middle point first, as a hand moves: the drag starts there.
            QTest::mouseMove(frame->windowHandle(), InFrame((from + to) / 2));
        },
        [&] { QTest::mouseMove(frame->windowHandle(), InFrame(to)); },
        [&] {
            bandWhileDragging = BandShown();
            QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, InFrame(to));
        },
        [&] {
            bandAfterRelease = BandShown();
            promptAfter = frame->ConvBarWidget()->Prompt()->text();
            QPushButton* accept = frame->ConvBarWidget()->Button(ZVConversationBar::kAccept);
            ASSERT_TRUE(accept->isVisible());
            QTest::mouseClick(accept, Qt::LeftButton);
        },
    };
    const std::size_t done = SelectWhile(steps);
    ASSERT_EQ(done, steps.size()) << "the selection ended at step " << done;
    EXPECT_TRUE(prompt.startsWith(QString::fromUtf8(kPrompt))) << prompt.toStdString();
    EXPECT_TRUE(bandWhileDragging) << "the drag shows its rubber band";
    EXPECT_FALSE(bandAfterRelease) << "the band goes with the release";
    EXPECT_TRUE(promptAfter.startsWith(QString::fromStdString(ZVWinApp::LoadString(628))))
        << "after the first selection the bar asks for more: " << promptAfter.toStdString();
    EXPECT_EQ(frame->Core().RunningCommands(), 0u);

    // The result is exactly the three lines inside the window.
    EXPECT_EQ(command->result, EvNone);
    std::vector<double> heights;
    for (auto it = command->selected.begin(); it.valid(); ++it) {
        const zv_ptr<ZVEntity> member(*it);
        const auto* line = dynamic_cast<const ZVLine*>(member.get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetStart().x(), 0.0);
        EXPECT_EQ(line->GetEnd().x(), 40.0);
        heights.push_back(line->GetStart().y());
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{0, 10, 20}));

    // The selection stays drawn: the view's picture once the selection has ended.
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(picture), "selection-window.png");
    Shot(picture, "selection-window-view.png");
    Shot(software, "selection-window-software.png");
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        for (const Segment& s : kInside) {
            EXPECT_GE(OnLine(*shown, s, selectedColour), 45)
                << "a selected line is in colour 66 at y " << s.a.y();
            EXPECT_LE(OnLine(*shown, s, ink), 5) << "and not in its own colour at y " << s.a.y();
        }
        // The line out of the window: its part outside it, clear of the selected lines.
        const Segment outside{{50, 5, 0}, {70, 5, 0}};
        for (const Segment& s : {outside, kAbove}) {
            EXPECT_GE(OnLine(*shown, s, ink), 45) << "an unselected line keeps its colour at y " << s.a.y();
            EXPECT_LE(OnLine(*shown, s, selectedColour), 5) << "an unselected line at y " << s.a.y();
        }
    }
    // The whole view differs from the software picture in under 2 % of its pixels (beyond a colour
    // tolerance of 64 per channel), as the other window tests allow.
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

// As a hand does it: a click takes the line above, then a plain drag in many small moves (the smart
// window) shows its rubber band and adds the three lines inside it.
TEST_F(ZVSelectionWindowTest, AfterAClickAPlainDragInSmallMovesSelectsByWindow) {
    const QPoint above = Pixel(ZVCoord(30, 40, 0));
    const QPoint from = Pixel(kFrom), to = Pixel(kTo);
    bool band = false;
    std::vector<std::function<void()>> steps = {
        [&] {
            QTest::mouseMove(frame->windowHandle(), InFrame(above));
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(above));
        },
        [&] {
            QTest::mouseMove(frame->windowHandle(), InFrame(from));
            QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, InFrame(from));
        },
    };
    for (int i = 1; i <= 12; ++i)
        steps.push_back(
            [&, i] { QTest::mouseMove(frame->windowHandle(), InFrame(from + (to - from) * (i / 12.0))); });
    steps.push_back([&] {
        band = BandShown();
        QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, InFrame(to));
    });
    steps.push_back([&] {
        QPushButton* accept = frame->ConvBarWidget()->Button(ZVConversationBar::kAccept);
        ASSERT_TRUE(accept->isVisible());
        QTest::mouseClick(accept, Qt::LeftButton);
    });
    ASSERT_EQ(SelectWhile(steps), steps.size());
    EXPECT_TRUE(band) << "the drag shows its rubber band";
    EXPECT_EQ(command->result, EvNone);
    std::size_t count = 0;
    for (auto it = command->selected.begin(); it.valid(); ++it) ++count;
    EXPECT_EQ(count, 4u) << "the line above and the three inside the window";
}

// A drag of a few dozen pixels, as a hand makes it in a small view, is a drag already: its rubber
// band shows while the button is held.
TEST_F(ZVSelectionWindowTest, ADragOfAFewDozenPixelsShowsItsBand) {
    const QPoint from = Pixel(kFrom), to = from + QPoint(60, -45);
    bool band = false;
    std::vector<std::function<void()>> steps = {[&] {
        QTest::mouseMove(frame->windowHandle(), InFrame(from));
        QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, InFrame(from));
    }};
    for (int i = 1; i <= 6; ++i)
        steps.push_back(
            [&, i] { QTest::mouseMove(frame->windowHandle(), InFrame(from + (to - from) * (i / 6.0))); });
    steps.push_back([&] {
        band = BandShown();
        QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, InFrame(to));
    });
    steps.push_back([&] { frame->Core().PostEvent(EvEscape); });
    ASSERT_EQ(SelectWhile(steps), steps.size());
    EXPECT_TRUE(band) << "a drag of 75 pixels is no click";
}

// The mask command opens the selection mask dialog over the main window, offering every type; its
// Cancel ends the command and leaves the user's mask as it was.
TEST_F(ZVSelectionWindowTest, TheMaskDialogOpensFromItsCommandInTheMainWindow) {
    bool shown = false;
    int offered = 0;
    bool running = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<ZVMasking*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || shown) return;
        shown = true;
        QApplication::processEvents();
        running = frame->Core().RunningCommands() == 1;
        offered = dialog->TypeList()->count();
        Shot(WindowPicture(Picture(), dialog), "mask-from-command.png");
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("button2"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    driver.start(60);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<ZVMasking*>(QApplication::activeModalWidget())) dialog->reject();
    });
    guard.start(30000);
    frame->PostCommand(ZVMasking::kMaskCommand, 0);
    EXPECT_TRUE(ZVWaitFor([&] { return shown && frame->Core().RunningCommands() == 0; }, 40000));
    driver.stop();
    ASSERT_TRUE(shown) << "the dialog did not show";
    EXPECT_TRUE(running) << "the dialog runs inside its command";
    EXPECT_EQ(offered, 46) << "the command's own mask lets every type through";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(frame->Core().InMessageLoop());
    std::vector<ZVMaskTypes> types;
    (void)ZVUserMask::s_user_mask.GetEntities(types);
    EXPECT_TRUE(types.empty()) << "Cancel writes nothing";
    EXPECT_FALSE(ZVUserMask::s_bMaintain);
}

// Change attributes in the main window: the chooser over the window, answered with the mouse (a new
// colour and the third width, nothing else checked); a window dragged around three lines; the three
// lines are then drawn in the new colour and the other two keep their own. The edit command picks the
// line above them and opens its edit sheet over the window; Cancel leaves the line as it was.
TEST_F(ZVSelectionWindowTest, ChangeAttributesRecoloursADraggedWindowOfLinesAndEditOpensTheSheetOfALine) {
    const QRgb ink = Rgb(part->GetColorValue(kInk)), selectedColour = Rgb(part->GetColorValue(66));
    // The new colour: the first of the palette that stands apart from both and from the background.
    const QRgb background = Picture().pixel(2, 2);
    int newColour = -1;
    for (int c = 1; c < 64 && newColour < 0; ++c) {
        const QRgb rgb = Rgb(part->GetColorValue(c));
        if (!Near(rgb, ink) && !Near(rgb, selectedColour) && !Near(rgb, background)) newColour = c;
    }
    ASSERT_GE(newColour, 0);
    const QRgb fresh = Rgb(part->GetColorValue(newColour));

    bool chooserRan = false;
    std::vector<Step> steps = {
        {[] { return Modal<ZVChangeAttrib>() != nullptr; },
         [&] {
             ZVChangeAttrib* chooser = Modal<ZVChangeAttrib>();
             chooserRan = frame->Core().RunningCommands() == 1;
             QApplication::processEvents();
             Shot(WindowPicture(Picture(), chooser), "change-attributes-command.png");
             ZVAttrControls& c = *chooser->Controls();
             for (int id : {ZVAttrControls::kStyleOn, ZVAttrControls::kPenOn, ZVAttrControls::kLevelOn}) {
                 QCheckBox* box = c.Check(id);
                 QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                 EXPECT_FALSE(box->isChecked()) << id;
             }
             QTest::mouseClick(c.ColourWell(), Qt::LeftButton, {},
                               c.ColourWell()->CellRect(newColour).center());
             QTest::mouseClick(c.Button(ZVAttrControls::kFirstWidth + 2), Qt::LeftButton);
             QTest::mouseClick(chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                               Qt::LeftButton);
         }},
    };
    for (Step& step : DragWindow(kFrom, kTo)) steps.push_back(std::move(step));
    ASSERT_EQ(CommandWhile(ZVAttribCommands::kChangeAttributes, steps), steps.size());
    EXPECT_TRUE(chooserRan) << "the chooser runs inside its command";

    // The lines as the part holds them: the three inside with the new colour and width 5.
    std::vector<ZVLine*> inside, outside;
    for (ZVLevel* level : part->GetDatabase()->level_list().elements())
        for (ZVEntity* e : level->entities()) {
            auto* line = dynamic_cast<ZVLine*>(e);
            if (!line) continue;
            const bool in =
                line->GetStart().x() == 0.0 && line->GetEnd().x() == 40.0 && line->GetStart().y() <= 20.0;
            (in ? inside : outside).push_back(line);
        }
    ASSERT_EQ(inside.size(), 3u);
    for (const ZVLine* line : inside) {
        EXPECT_EQ(line->GetColor(), newColour);
        EXPECT_EQ(line->GetWidth(), 5);
        EXPECT_EQ(line->GetStyle(), 1) << "unchecked: as it was";
    }
    for (const ZVLine* line : outside) EXPECT_EQ(line->GetColor(), kInk);

    Settle();
    const QImage picture = Picture();
    Shot(WindowPicture(picture), "change-attributes-lines.png");
    for (const Segment& s : kInside) {
        EXPECT_GE(OnLine(picture, s, fresh), 45)
            << "a changed line is drawn in the new colour at y " << s.a.y();
        EXPECT_LE(OnLine(picture, s, selectedColour), 5) << "and no longer highlighted at y " << s.a.y();
    }
    const Segment beyond{{50, 5, 0}, {70, 5, 0}};
    for (const Segment& s : {beyond, kAbove}) EXPECT_GE(OnLine(picture, s, ink), 45) << "y " << s.a.y();

    // Edit: a click on the line above opens its edit sheet; Cancel, then escape ends the command.
    ZVLine* above = nullptr;
    for (ZVLine* line : outside)
        if (line->GetStart().y() == 40.0) above = line;
    ASSERT_NE(above, nullptr);
    const QPoint at = Pixel(ZVCoord(30, 40, 0));
    int pages = 0, sheetColour = -1;
    std::string title;
    const std::vector<Step> edit = {
        {[this] { return Waiting(); },
         [&] {
             QTest::mouseMove(frame->windowHandle(), InFrame(at));
             QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(at));
         }},
        {[] { return Modal<ZVGenericEditSheet>() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Modal<ZVGenericEditSheet>();
             QApplication::processEvents();
             Shot(WindowPicture(Picture(), sheet), "generic-edit-command.png");
             Shot(sheet->grab().toImage(), "generic-edit-sheet.png");  // the whole sheet
             title = sheet->windowTitle().toStdString();
             pages = sheet->Pages()->count();
             sheetColour = sheet->AttrPage()->Values().color;
             sheet->reject();
         }},
        {[this] { return Waiting(); }, [this] { frame->Core().PostEvent(EvEscape); }},
    };
    ASSERT_EQ(CommandWhile(ZVAttribCommands::kEditEntity, edit), edit.size());
    EXPECT_EQ(title, ZVWinApp::FormatString(ZVGenericEditSheet::kCaption, {above->GetTypeString()}));
    EXPECT_EQ(pages, 1) << "the attribute page alone";
    EXPECT_EQ(sheetColour, kInk) << "the sheet shows the picked line";
    EXPECT_EQ(above->GetColor(), kInk);
}

// What a right click in the view brings up: the texts of the popup menu's items (without the
// mnemonic marks and keys), each time one shows. `answer` gets the menu while it is up; whatever it
// leaves open is closed.
class PopupWatch {
public:
    explicit PopupWatch(std::function<void(QMenu&)> answer = {}) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || menu == last_) return;
            last_ = menu;
            QStringList items;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) items << Plain(a->text());
            shown.push_back(items);
            if (answer_) answer_(*menu);
            if (menu->isVisible()) menu->close();
        });
        timer_.start(20);
    }
    static QString Plain(QString text) {
        return text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t')).remove('&');
    }
    std::vector<QStringList> shown;

private:
    std::function<void(QMenu&)> answer_;
    QTimer timer_;
    QPointer<QMenu> last_;
};

// With no command waiting, a right click in the view, over a line or over empty space alike, brings
// up the main window's menu of panes and toolbars (not a list of views), and its items work there:
// the toolbar chosen from it is shown or hidden.
TEST_F(ZVSelectionWindowTest, ARightClickWithNothingWaitingOpensTheWindowsMenuAndItsItemsWork) {
    std::unique_ptr<QMenu> own(frame->MakeContextMenu());
    ASSERT_NE(own, nullptr);
    QStringList expected;
    for (QAction* a : own->actions())
        if (!a->isSeparator()) expected << PopupWatch::Plain(a->text());
    ASSERT_TRUE(expected.contains("Part Tree") && expected.contains("Customize...") && expected.contains("View"));
    auto* bar = frame->ToolBars().Toolbars().at(1);  // "View"
    const struct {
        const char* where;
        ZVCoord at;
        const char* shot;
    } cases[] = {
        {"over a line", ZVCoord(20, 10, 0), "view-right-click-line.png"},
        {"over empty space", ZVCoord(20, 30, 0), "view-right-click-empty.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const bool before = bar->isVisible();
        PopupWatch watch([&](QMenu& menu) {
            QImage shot = frame->grab().toImage();
            QPainter(&shot).drawImage(menu.geometry().topLeft() - frame->geometry().topLeft(),
                                      menu.grab().toImage());
            Shot(shot, c.shot);
            for (QAction* a : menu.actions())
                if (PopupWatch::Plain(a->text()) == "View") {
                    ASSERT_TRUE(a->isEnabled());
                    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
                }
        });
        const QPoint at = Pixel(c.at);
        ASSERT_TRUE(view->rect().contains(at));
        QTest::mouseMove(frame->windowHandle(), InFrame(at));
        QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, InFrame(at));
        ASSERT_TRUE(ZVWaitFor([&] { return !watch.shown.empty(); }));
        ASSERT_EQ(watch.shown.size(), 1u);
        EXPECT_EQ(watch.shown[0].join(", ").toStdString(), expected.join(", ").toStdString());
        for (const char* standard : {"Top", "Front", "Isometric"})
            EXPECT_FALSE(watch.shown[0].contains(standard)) << standard;
        EXPECT_TRUE(ZVWaitFor([&] { return bar->isVisible() != before; })) << "the chosen toolbar item works";
    }
    EXPECT_FALSE(frame->Core().InMessageLoop());
}

// While a selection waits, the right button accepts it, over a line or over empty space alike; no
// menu comes up, and the press picks nothing: the selection is the line picked before.
TEST_F(ZVSelectionWindowTest, ARightClickWhileASelectionWaitsAcceptsItAndShowsNoMenu) {
    const struct {
        const char* where;
        ZVCoord at;
    } cases[] = {{"over a line", ZVCoord(20, 10, 0)}, {"over empty space", ZVCoord(20, 30, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        PopupWatch watch;
        const QPoint above = Pixel(ZVCoord(30, 40, 0)), at = Pixel(c.at);
        const std::vector<std::function<void()>> steps = {
            [&] {
                QTest::mouseMove(frame->windowHandle(), InFrame(above));
                QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(above));
            },
            [&] {
                QTest::mouseMove(frame->windowHandle(), InFrame(at));
                QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, InFrame(at));
            },
        };
        ASSERT_EQ(SelectWhile(steps), steps.size());
        EXPECT_EQ(command->result, EvNone) << "accepted";
        std::size_t count = 0;
        for (auto it = command->selected.begin(); it.valid(); ++it) ++count;
        EXPECT_EQ(count, 1u) << "the line above alone";
        EXPECT_TRUE(watch.shown.empty()) << "a menu came up: " << watch.shown[0].join(", ").toStdString();
    }
}

}  // namespace
