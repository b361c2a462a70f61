#pragma once
// What the input code needs to know of the screen: pixels per millimetre (the smart cursor's search
// radius is given in inches of screen) and the drag distance (a press that moves further is a
// drag). The window sets them from its screen; without a window they keep fixed values, so that
// headless runs and tests behave the same on every machine.
class ZVScreenMetrics {
public:
    static constexpr double kHeadlessPixelsPerMm = 96.0 / 25.4;  // a 96 dpi screen
    static constexpr int kHeadlessDragDistance = 4;              // pixels, as desktops use

    static double PixelsPerMm() { return State().pixelsPerMm; }
    static int DragDistanceX() { return State().dragX; }
    static int DragDistanceY() { return State().dragY; }
    // Values that are not positive are ignored.
    static void Set(double pixelsPerMm, int dragX, int dragY) {
        if (pixelsPerMm > 0) State().pixelsPerMm = pixelsPerMm;
        if (dragX > 0) State().dragX = dragX;
        if (dragY > 0) State().dragY = dragY;
    }
    static void Reset() { State() = Metrics{}; }

private:
    struct Metrics {
        double pixelsPerMm = kHeadlessPixelsPerMm;
        int dragX = kHeadlessDragDistance;
        int dragY = kHeadlessDragDistance;
    };
    static Metrics& State() {
        static Metrics metrics;
        return metrics;
    }
};
