// The part's document commands in the program's main window, reached as a user reaches them: a
// width picked in the attribute toolbar and a colour in its colour well become the part's active
// attributes, and both controls follow the part when it changes them itself; a line drawn then
// takes them, and Edit > Undo takes the line away; the cursor over a view shows its
// coordinates in the status bar, whose moves never lay the bar out again; a mode toggled from the
// Tools menu shows in its pane. Screenshots of the status bar after each step.
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVPartColorWell.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVProgramFixture.h"
#include "tests/ui/ZVViewportProbe.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// Counts the layout requests a widget receives.
class LayoutRequests final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
    int count = 0;
};

class DocCommandsWindow : public ZVProgramFixture {
protected:
    void SetUp() override {
        arguments = {MakeBracket("bracket.zvd")};
        ZVProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // The popups of the toolbar's controls are opened on purpose here.
        dismisser.stop();
        ASSERT_TRUE(
            ZVWaitFor([this] { return dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow()); }));
        frame = dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow());
        part = frame->GetPartDoc();
        ASSERT_NE(part, nullptr);
        view = ZVActiveViewport(*frame, *part);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ZVRepaintAll(ZVViewportsOf(*frame)));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }

    // Qt's loop turns and the program idles: the toolbars and the status bar follow their rules.
    void Idle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        (void)window->OnIdle(0);
    }
    // The toolbar control of command `id`, its toolbar shown.
    template <class Control>
    Control* ToolbarControl(unsigned id) {
        for (QToolBar* bar : window->ToolBars().Toolbars())
            for (QAction* action : bar->actions()) {
                if (action->property("zvCommandId").toUInt() != id) continue;
                if (auto* control = qobject_cast<Control*>(bar->widgetForAction(action))) {
                    bar->show();
                    Idle();
                    return control;
                }
            }
        return nullptr;
    }
    QString Pane(int index) const { return window->StatusPane(index)->text(); }
    void ShootStatusBar(const char* name) {
        EXPECT_TRUE(
            window->statusBar()->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS "/%1.png").arg(name)));
    }
    QPoint Pixel(const ZVCoord& world) const {
        ZVCoord p = world;
        EXPECT_TRUE(view->Core()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p));
        return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    }
    // The coordinate panes' texts for the frame's cursor record, as the part shows it.
    std::string Expected(int index) const {
        ZVCoord c;
        (void)window->Core().GetLastWorldCoord(c);
        part->WorldToCPlaneDisplay(c);
        const double v = index == 3 ? c.x() : index == 4 ? c.y() : c.z();
        char text[64];
        std::snprintf(text, sizeof text, "%cC: %.4f", "XYZ"[index - 3], std::abs(v) <= 1e-8 ? 0.0 : v);
        return text;
    }

    ZVModelFrame* frame = nullptr;
    ZVPartDoc* part = nullptr;
    ZVModelView* view = nullptr;
};

}  // namespace

TEST_F(DocCommandsWindow, ToolbarStatusBarAndUndoFollowThePart) {
    // ---- the width list: its third entry is width 5.
    auto* widths = ToolbarControl<ZVAttrCombo>(43638);
    ASSERT_NE(widths, nullptr);
    ASSERT_EQ(part->GetActiveWidth(true), 1);
    EXPECT_EQ(widths->currentIndex(), 0);
    // The choices are recorded as the statements that set them.
    ASSERT_NE(ZVWinApp::Recorder(), nullptr);
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    QTest::mouseClick(widths, Qt::LeftButton);
    ASSERT_TRUE(ZVWaitFor([&] { return widths->view()->isVisible(); }));
    // The list ignores a release just after it dropped down (the press that opened it).
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QRect third = widths->view()->visualRect(widths->model()->index(2, 0));
    QTest::mouseClick(widths->view()->viewport(), Qt::LeftButton, {}, third.center());
    ASSERT_TRUE(ZVWaitFor([&] { return part->GetActiveWidth(true) == 5; }));
    Idle();
    EXPECT_EQ(widths->currentIndex(), 2);
    // The part's own change shows in the list at the next idle moment: width 9 is entry 4.
    part->SetActiveWidth(9, true);
    Idle();
    EXPECT_EQ(widths->currentIndex(), 4);

    // ---- the colour well: cell (2, 3) of its popup is colour 19.
    auto* button = ToolbarControl<ZVTBWellButton>(43552);
    ASSERT_NE(button, nullptr);
    ZVPartColorWell* well = button->Well();
    ASSERT_NE(part->GetActiveColor(true), 19);
    EXPECT_EQ(well->GetColorNumber(), part->GetActiveColor(true)) << "the well shows the active colour";
    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(8, well->height() / 2));
    ZVPopupWell* popup = well->Popup();
    ASSERT_TRUE(ZVWaitFor([&] { return popup->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    QTest::mouseMove(popup, popup->CellRect(2, 3).center());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->CellRect(2, 3).center());
    ASSERT_TRUE(ZVWaitFor([&] { return part->GetActiveColor(true) == 19; }));
    Idle();
    EXPECT_EQ(well->GetColorNumber(), 19);
    EXPECT_EQ(well->GetColorValue(), static_cast<std::uint32_t>(part->GetColorValue(19, true)));
    ZVWinApp::Recorder()->Stop();
    std::ifstream recorded(dir / "recorded.zml", std::ios::binary);
    const std::string statements((std::istreambuf_iterator<char>(recorded)),
                                 std::istreambuf_iterator<char>());
    const auto width = statements.find("SET LINEWIDTH, 5\n"), colour = statements.find("SET COLOR, 20\n");
    EXPECT_NE(width, std::string::npos) << statements;
    EXPECT_NE(colour, std::string::npos) << statements;
    EXPECT_LT(width, colour);
    ShootStatusBar("doc-commands-status-toolbar-picks");

    // ---- a line drawn from the Create menu takes the active colour and width; Edit > Undo takes
    // it away again.
    const std::size_t entities = Entities(*part);
    std::set<const ZVEntity*> there;
    for (ZVDatabaseIterator it(part->GetDatabase()); it.valid(); ++it) there.insert(it.second());
    QAction* line = window->MenuAction(40994);
    ASSERT_NE(line, nullptr);
    // Each step from a timer of its own: the command waits for the positions in a loop of its own.
    Then([line] { line->trigger(); });
    for (const ZVCoord& p : {ZVCoord(5, 5, 0), ZVCoord(25, 15, 0)})
        Then([this, p] {
            const QPoint at = view->mapTo(window, Pixel(p));
            QTest::mouseMove(window->windowHandle(), at);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        });
    Then([this] { window->Core().PostEvent(EvEscape); });
    ASSERT_TRUE(RunSteps(200));
    ASSERT_EQ(Entities(*part), entities + 1);
    const ZVEntity* drawn = nullptr;
    for (ZVDatabaseIterator it(part->GetDatabase()); it.valid(); ++it)
        if (!there.count(it.second())) drawn = it.second();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetNetColor(), 19);
    EXPECT_EQ(drawn->GetNetWidth(), 9);
    QAction* undo = window->MenuAction(57643);
    ASSERT_NE(undo, nullptr);
    auto* edit = qobject_cast<QMenu*>(undo->parent());
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    ASSERT_TRUE(ZVWaitFor([&] { return Entities(*part) == entities; }));
    Idle();
    ShootStatusBar("doc-commands-status-after-undo");

    // ---- the cursor over the view: three panes of coordinates, no layout after the first move.
    LayoutRequests layouts;
    window->statusBar()->installEventFilter(&layouts);
    const ZVCoord points[] = {{12.5, 7.25, 0}, {-3.75, 20.5, 0}, {30.125, -4.5, 0}, {0.5, 0.25, 0}};
    bool first = true;
    for (const ZVCoord& p : points) {
        QTest::mouseMove(window->windowHandle(), view->mapTo(window, Pixel(p)));
        ASSERT_TRUE(ZVWaitFor(
            [&] {
                Idle();
                ZVCoord shown;
                (void)window->Core().GetLastWorldCoord(shown);
                return std::abs(shown.x() - p.x()) < 0.5 && Pane(3).toStdString() == Expected(3);
            },
            3000))
            << Pane(3).toStdString() << " for " << p.x();
        Idle();
        for (int index : {3, 4, 5}) EXPECT_EQ(Pane(index).toStdString(), Expected(index)) << index;
        // The pane's number is the point under the cursor, within a pixel or so of the view.
        ZVCoord shown;
        (void)window->Core().GetLastWorldCoord(shown);
        EXPECT_NEAR(shown.x(), p.x(), 0.5);
        EXPECT_NEAR(shown.y(), p.y(), 0.5);
        if (first) layouts.count = 0;  // the first texts may widen the panes once
        first = false;
    }
    EXPECT_EQ(layouts.count, 0) << "a cursor move laid the status bar out";
    window->statusBar()->removeEventFilter(&layouts);
    // The other panes of the part: units, modes, depth, snap, plane, level.
    EXPECT_FALSE(Pane(8).isEmpty()) << "units";
    EXPECT_TRUE(Pane(11).startsWith("Depth: ")) << Pane(11).toStdString();
    EXPECT_TRUE(Pane(2).startsWith("Level ")) << Pane(2).toStdString();
    ShootStatusBar("doc-commands-status-coordinates");

    // ---- a mode from the Tools menu shows in its pane: 3D construction on, then off again.
    const auto construction = [this] {
        int on = 0;
        EXPECT_EQ(part->Get(0, on, true), 0);
        return ZVWinApp::LoadString(on ? 59149 : 59150);
    };
    const std::string first3D = construction();
    EXPECT_EQ(Pane(10).toStdString(), first3D);
    QAction* construct3D = window->MenuAction(43640);
    ASSERT_NE(construct3D, nullptr);
    for (int i = 0; i < 2; ++i) {
        const std::string before = construction();
        construct3D->trigger();
        ASSERT_TRUE(ZVWaitFor([&] {
            Idle();
            return construction() != before && Pane(10).toStdString() == construction();
        })) << Pane(10).toStdString();
    }
    EXPECT_EQ(Pane(10).toStdString(), first3D);
    ShootStatusBar("doc-commands-status-modes");

    // Dynamic rotation (43612), a drag over a viewport that turns its camera, is driven with the
    // mouse in the View menu's window test, which shoots the turned view.

    // ---- window bitmap to the clipboard (43652): a window of the view drawn from its lower right
    // corner to its upper left is read back from the clipboard; away from the corner triads it
    // holds the view's own pixels.
    const QRect window43652(view->width() / 4, view->height() / 4, view->width() / 2, view->height() / 2);
    ASSERT_TRUE(ZVRepaintAll(ZVViewportsOf(*frame)));
    const QImage shown = view->GrabPicture().copy(window43652).convertToFormat(QImage::Format_RGB32);
    QApplication::clipboard()->clear();
    const QPoint lowerRight = window43652.bottomRight(), upperLeft = window43652.topLeft();
    QTimer::singleShot(300, view,
                       [this, lowerRight] { QTest::mouseClick(view, Qt::LeftButton, {}, lowerRight); });
    QTimer::singleShot(600, view,
                       [this, upperLeft] { QTest::mouseClick(view, Qt::LeftButton, {}, upperLeft); });
    ZVMainFrameCore::Get()->PostCommand(43652);
    ASSERT_TRUE(ZVWaitFor([] { return !QApplication::clipboard()->image().isNull(); }, 10000));
    const QImage copy = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(copy.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/doc-commands-capture.png"));
    ASSERT_NEAR(copy.width(), window43652.width(), 2);
    ASSERT_NEAR(copy.height(), window43652.height(), 2);
    // The same pixels within the window tests' bound: under 2 % beyond 64 in a channel.
    const int w = std::min(copy.width(), shown.width()), h = std::min(copy.height(), shown.height());
    std::int64_t differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = copy.pixel(x, y), b = shown.pixel(x, y);
            differing += std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                         std::abs(qBlue(a) - qBlue(b)) > 64;
        }
    EXPECT_LT(differing, std::int64_t(w) * h / 50) << differing << " of " << w * h << " pixels differ";
}
