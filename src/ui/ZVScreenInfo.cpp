#include "ui/ZVScreenInfo.h"

#include "app/views/ZVScreenMetrics.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <cstdlib>

double ZVScreenInfo::InchesPerPixel(const QScreen* screen) {
    constexpr double kInchesPerMillimetre = 0.03937007874015748, kFallback = 1.0 / 96.0;
    if (!screen) return kFallback;
    const double millimetres = screen->physicalSize().width();
    const int pixels = screen->geometry().width();
    const double ratio = millimetres * kInchesPerMillimetre / pixels;
    return pixels > 0 && millimetres > 0 && std::isfinite(ratio) ? ratio : kFallback;
}

int ZVScreenInfo::CursorWidth(const QScreen* screen) {
    if (const char* size = std::getenv("XCURSOR_SIZE")) {
        char* end = nullptr;
        const long n = std::strtol(size, &end, 10);
        if (end != size && *end == '\0' && n >= 8 && n <= 512) return static_cast<int>(n);
    }
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return static_cast<int>(std::lround(24 * (ratio >= 1 && ratio <= 8 ? ratio : 1.0)));
}

void ZVScreenInfo::Read() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ZVWinApp::s_dScreenSize = ZVWinApp::GetSetting("Misc", "ScreenSize", InchesPerPixel(screen));
    // A stored size that is no length at all would make every cursor size meaningless.
    if (!(ZVWinApp::s_dScreenSize > 0) || !std::isfinite(ZVWinApp::s_dScreenSize))
        ZVWinApp::s_dScreenSize = InchesPerPixel(screen);
    ZVWinApp::s_nSystemCursorWidth = CursorWidth(screen);
}

double ZVScreenInfo::PixelsPerMm(const QScreen* screen) {
    if (!screen) return 0;
    const double millimetres = screen->physicalSize().width();
    const double ratio = screen->geometry().width() / millimetres;
    return millimetres > 0 && std::isfinite(ratio) && ratio > 0 ? ratio : 0;
}

void ZVScreenInfo::SetInputMetrics(const QScreen* screen) {
    ZVScreenMetrics::Set(PixelsPerMm(screen), DragDistance(screen), DragDistance(screen));
}

int ZVScreenInfo::DragDistance(const QScreen* screen) {
    // Qt knows one drag distance for both directions. The selection's window and drag thresholds are
    // that distance times "WindowSize" (10 by default), a factor made for the 4 pixels at 96 dpi
    // that desktops commonly give; a desktop that asks for more (X11's 10 pixels) would make every
    // drag shorter than 100 pixels a click, so the distance goes no further than those 4 pixels,
    // scaled to the screen.
    const int hint = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->startDragDistance() : 0;
    if (hint <= 0) return 0;
    const double dpi = screen && screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0;
    const int common = std::max(1, int(std::lround(4.0 * dpi / 96.0)));
    return std::min(hint, common);
}
