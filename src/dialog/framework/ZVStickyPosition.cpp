#include "dialog/framework/ZVStickyPosition.h"

#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* kSection = "Dialog";
constexpr int kNothing = -1;
constexpr long long kEdgeGap = 10;

// One coordinate: [start, end) is the usable range, `length` the window's extent.
int ClampOne(long long start, long long end, long long at, long long length) {
    if (at + length > end)
        at = std::max(start, end - length - kEdgeGap);
    else if (at < start)
        at = start;
    return static_cast<int>(at);
}

const QScreen* ScreenFor(const QWidget* window, QPoint at) {
    if (const QScreen* s = QGuiApplication::screenAt(at)) return s;
    if (window != nullptr && window->screen() != nullptr) return window->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

QPoint ZVStickyPosition::Clamp(const QRect& area, QPoint stored, QSize size) {
    const long long left = area.x(), top = area.y();
    return {ClampOne(left, left + area.width(), stored.x(), size.width()),
            ClampOne(top, top + area.height(), stored.y(), size.height())};
}

std::optional<QPoint> ZVStickyPosition::Read(const std::string& name) {
    const int y = ZVWinApp::GetSetting(kSection, (name + "Y").c_str(), kNothing);
    const int x = ZVWinApp::GetSetting(kSection, (name + "X").c_str(), kNothing);
    if (x == kNothing || y == kNothing) return std::nullopt;
    return QPoint(x, y);
}

void ZVStickyPosition::Restore(QWidget* window, const std::string& name) {
    const std::optional<QPoint> stored = Read(name);
    if (!stored) return;
    const QScreen* screen = ScreenFor(window, *stored);
    if (screen == nullptr) return;
    // The stored corner is the client area's: the window manager's frame is not always known yet
    // when a window opens, and a frame corner stored at the close would drift by it on every round.
    // The frame, where known, is kept on the screen.
    const QPoint frame = window->geometry().topLeft() - window->frameGeometry().topLeft();
    window->move(Clamp(screen->availableGeometry(), *stored - frame, window->frameGeometry().size()));
}

void ZVStickyPosition::Save(const QWidget* window, const std::string& name) {
    const QPoint at = window->geometry().topLeft();
    const QScreen* screen = ScreenFor(window, window->frameGeometry().topLeft());
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint(0, 0);
    (void)ZVWinApp::PutSetting(kSection, (name + "X").c_str(), std::max(at.x(), origin.x()), kNothing);
    (void)ZVWinApp::PutSetting(kSection, (name + "Y").c_str(), std::max(at.y(), origin.y()), kNothing);
}
