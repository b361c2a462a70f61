#pragma once
// What the window takes from the screen: for the part views at start-up the length of one screen
// pixel in inches (the default of "Misc"\"ScreenSize", from the screen's physical size) and the
// width of the system's cursor in pixels (the platform's cursor size); for the input code the
// screen's pixels per millimetre and the drag distance (ZVScreenMetrics).
class QScreen;

class ZVScreenInfo {
public:
    // Inches per pixel of the screen: its physical width over its width in pixels; 1/96 when the
    // screen does not know its size (or there is none).
    static double InchesPerPixel(const QScreen* screen);
    // The platform's cursor size: XCURSOR_SIZE when it holds a sensible size (8-512 pixels), else
    // 24 pixels (the usual size of the cursor themes) at the screen's pixel ratio.
    static int CursorWidth(const QScreen* screen);
    // Reads both for the primary screen into the application's values: "ScreenSize" as stored, with
    // the screen's own as its default, and the system cursor width.
    static void Read();

    // Pixels per millimetre of the screen: its width in pixels over its physical width; 0 when the
    // screen does not know its size (or there is none).
    static double PixelsPerMm(const QScreen* screen);
    // Gives the input code (ZVScreenMetrics) the screen's pixels per millimetre and Qt's drag
    // distance; what the screen does not know keeps the fixed values.
    static void SetInputMetrics(const QScreen* screen);
    // The drag distance the input code is given: Qt's, but at most 4 pixels at 96 dpi (scaled to the
    // screen); 0 when Qt gives none.
    static int DragDistance(const QScreen* screen);
};
