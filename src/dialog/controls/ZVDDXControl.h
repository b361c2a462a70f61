#pragma once
// The exchange that puts a graphics preview window (ZVHoopsWnd) where a dialog laid out a
// placeholder widget for it: in either direction, once, while the window does not exist yet. The
// window takes the placeholder's place (its rectangle, its place in a layout, its size rules and
// its object name as the control id) and the placeholder is deleted; the preview's camera becomes
// orthographic, its frame off and its background the dialog's button face.
class QWidget;
class ZVDataExchange;
class ZVHoopsWnd;

// `placeholder` is deleted here, so the caller must not use it afterwards; once the window exists
// (or the exchange failed) the call does nothing and the placeholder is not touched.
void DDX_Control(ZVDataExchange* pDX, QWidget* placeholder, ZVHoopsWnd& window);
