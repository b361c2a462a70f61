#pragma once
// The message box's arithmetic, kept apart from its window so it is tested without one: the search
// for the text's width, the places of the icon, text, check box and buttons in dialog units, and
// the rules of its remembered position.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

namespace ZVMessageBoxLayout {

// Searches for the narrowest width at which the text is no taller than at half the screen's width.
// `measure(width)` lays the text out `width` pixels wide and answers the size it needs. Bisection
// over [0, screenWidth]: the first height measured is the reference; a taller one moves the low end
// up, else the high end comes down. Answers the size of the narrowest probe no taller than the
// reference (or of the whole width when the screen has no width to search): a last probe that
// wrapped once more would leave an empty line under a text shown wider than it.
QSize FitText(int screenWidth, const std::function<QSize(int width)>& measure);

struct Input {
    int dluX1000 = 0;  // pixels of 1000 horizontal dialog units
    int dluY1000 = 0;  // pixels of 1000 vertical dialog units
    QSize text;        // as FitText answered
    QSize icon;        // empty without an icon
    QSize button;      // one button, all the same size
    int buttonCount = 0;
    bool checkBox = false;
    // The largest client area that fits the screen; a text that would make the box larger is cut
    // to fit and scrolls, `scrollBar` pixels wider. Empty: no limit.
    QSize maxClient;
    int scrollBar = 0;
};

struct Geometry {
    QSize client;
    QRect icon;      // empty without an icon
    QRect text;      // two pixels wider than measured
    QRect checkBox;  // empty without the check box
    std::vector<QRect> buttons;
    bool textScrolls = false;
};

// Horizontal and vertical dialog units in pixels (integer arithmetic, as the box converts them).
inline int DluX(int units, int dluX1000) {
    return units * dluX1000 / 1000;
}
inline int DluY(int units, int dluY1000) {
    return units * dluY1000 / 1000;
}

// The size of a button: the widest caption or 40 units, whichever is more, plus 7 units either side;
// the tallest caption plus 4 units above and below.
QSize ButtonSize(int dluX1000, int dluY1000, int widestCaption, int tallestCaption);

Geometry Compute(const Input& in);

// Where a box of `size` opens when its corner was stored at `stored`, on a screen whose usable area
// is `area`: past the right (bottom) edge it is pulled back to end 10 pixels inside it; before the
// left (top) edge it starts 10 pixels inside it.
QPoint RestoredPosition(const QRect& area, QPoint stored, QSize size);

// Whether a box whose frame starts at `topLeft` stores its place: only when it touches neither the
// left nor the top edge of its screen (`screen`), so a box pushed against an edge is not remembered
// there.
bool StoresPosition(const QRect& screen, QPoint topLeft);

}  // namespace ZVMessageBoxLayout
