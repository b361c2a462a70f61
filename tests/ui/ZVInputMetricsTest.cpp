// What the main window tells the input code: the screen's pixels per millimetre and Qt's drag
// distance (ZVScreenMetrics), and Ctrl and Shift as every input event of the application carries
// them (ZVHeldKeys).
#include "app/commands/ZVInputScript.h"
#include "app/views/ZVScreenMetrics.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVScreenInfo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace {

class ZVInputMetricsTest : public ZVFrameFixture {
protected:
    ~ZVInputMetricsTest() override {
        ZVScreenMetrics::Reset();
        ZVHeldKeys::Set(false, false);
    }
};

TEST_F(ZVInputMetricsTest, TheMainWindowGivesTheScreensPixelsPerMillimetreAndTheDragDistance) {
    EXPECT_EQ(ZVScreenInfo::PixelsPerMm(nullptr), 0.0);
    ZVScreenMetrics::Reset();
    auto frame = MakeFrame();
    const QScreen* screen = frame->screen();
    ASSERT_NE(screen, nullptr);
    const double millimetres = screen->physicalSize().width();
    const double want =
        millimetres > 0 ? screen->geometry().width() / millimetres : ZVScreenMetrics::kHeadlessPixelsPerMm;
    EXPECT_DOUBLE_EQ(ZVScreenMetrics::PixelsPerMm(), want);
    // Qt's drag distance, but no more than the 4 pixels at 96 dpi that the selection's drag factor
    // was made for: X11's 10 pixels would make every drag under 100 pixels a click.
    const int hint = QGuiApplication::styleHints()->startDragDistance();
    const int common = std::max(1, int(std::lround(4.0 * screen->logicalDotsPerInchX() / 96.0)));
    EXPECT_EQ(ZVScreenMetrics::DragDistanceX(),
              hint > 0 ? std::min(hint, common) : ZVScreenMetrics::kHeadlessDragDistance);
    EXPECT_LE(ZVScreenMetrics::DragDistanceX() * 10, 100) << "a drag of 100 pixels is a drag";
    EXPECT_EQ(ZVScreenMetrics::DragDistanceY(), ZVScreenMetrics::DragDistanceX());
}

TEST_F(ZVInputMetricsTest, CtrlAndShiftFollowTheInputEventsOfTheApplication) {
    auto frame = MakeFrame();
    QWidget* target = frame->centralWidget();
    const auto move = [&](Qt::KeyboardModifiers mods) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                      Qt::NoButton, mods);
        QApplication::sendEvent(target, &e);
    };
    const auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers mods) {
        QKeyEvent e(type, k, mods);
        QApplication::sendEvent(target, &e);
    };
    const struct {
        const char* what;
        std::function<void()> input;
        bool ctrl, shift;
    } steps[] = {
        {"a move with Ctrl", [&] { move(Qt::ControlModifier); }, true, false},
        {"a move with both", [&] { move(Qt::ControlModifier | Qt::ShiftModifier); }, true, true},
        {"a plain move", [&] { move(Qt::NoModifier); }, false, false},
        // A modifier's own press and release count before its event shows them.
        {"Shift pressed", [&] { key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier); }, false, true},
        {"Ctrl pressed with Shift held", [&] { key(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier); },
         true, true},
        {"Shift released with Ctrl held",
         [&] { key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier); }, true,
         false},
        {"a letter with Ctrl", [&] { key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier); }, true, false},
        {"Ctrl released", [&] { key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier); }, false,
         false},
    };
    for (const auto& s : steps) {
        s.input();
        EXPECT_EQ(ZVHeldKeys::Ctrl(), s.ctrl) << s.what;
        EXPECT_EQ(ZVHeldKeys::Shift(), s.shift) << s.what;
    }
}

}  // namespace
