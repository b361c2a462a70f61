#pragma once
// Where the sticky dialogs and sheets reopen: the top-left corner stored per name in the settings
// section "Dialog" (values <name>X and <name>Y, -1 when nothing is stored), pulled onto the screen
// when it opens.
#include <QPoint>
#include <QRect>

#include <optional>
#include <string>

class QWidget;

namespace ZVStickyPosition {

// The corner a window of size `size` takes when it was stored at `stored`, on a screen whose usable
// area is `area`: a window that would run over the right (bottom) edge is pulled back 10 pixels
// inside it, but never past the left (top) edge; one that starts before the left (top) edge starts
// on it. Computed without overflow for any stored numbers.
QPoint Clamp(const QRect& area, QPoint stored, QSize size);

// The stored corner, when both values are there.
std::optional<QPoint> Read(const std::string& name);

// Moves `window` to its stored corner, clamped to the usable area of the screen under that corner
// (else the window's own screen); leaves it where it is when nothing is stored.
void Restore(QWidget* window, const std::string& name);

// Stores the top-left corner of the window's client area (not of the window manager's frame), each
// coordinate at least the top-left of its screen, so a window dragged partly off the left or top
// edge reopens on it.
void Save(const QWidget* window, const std::string& name);

}  // namespace ZVStickyPosition
