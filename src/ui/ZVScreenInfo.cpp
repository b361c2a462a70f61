#include "ui/ZVScreenInfo.h"

#include "app/views/ZVScreenMetrics.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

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
    // Qt knows one drag distance for both directions.
    const int drag = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->startDragDistance() : 0;
    ZVScreenMetrics::Set(PixelsPerMm(screen), drag, drag);
}
