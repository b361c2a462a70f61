#pragma once
// The part view's window: a graphics view window (CHoopsView) that forwards its mouse, wheel, key
// and scroll events to its part view (ZVPartViewCore), repaints once per turn of the event loop
// however often the view asks, and shows the cursor shape the view chooses. The model viewport and
// the layout view's windows derive from it.
//
// Qt's events map onto the view's input as the window messages did: the left button's press and
// release (the second press of a double click is not a press), the leave notification, the
// vertical wheel in steps of 120 a notch, keys as virtual-key codes (a held key's repeats press
// again without releasing; Alt combinations and F10 belong to the window), and the line steps of
// scroll bars.
#include "app/views/ZVPartViewCore.h"
#include "ui/CHoopsView.h"

#include <QCursor>

#include <functional>
#include <memory>

struct ZVCrosshairCursor;

class ZVPartViewWidget : public CHoopsView, public ZVPartViewWindow {
public:
    // One input as the window hands it to its view.
    struct Input {
        enum Kind { Move, Leave, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, HScroll, VScroll };
        Kind kind = Move;
        unsigned flags = 0;  // mouse flags (ZVPartViewCore::kMk*) of mouse inputs
        ZVClientPoint point;
        int delta = 0;      // wheel distance, 120 a notch forward
        unsigned code = 0;  // virtual-key code of keys, scroll code of scrolls
        friend bool operator==(const Input&, const Input&) = default;
    };
    // The cursor shown over the view.
    enum class CursorKind { Arrow, Hidden, Custom, View };

    // The window owns its part view.
    explicit ZVPartViewWidget(std::unique_ptr<ZVPartViewCore> core, QWidget* parent = nullptr);
    ~ZVPartViewWidget() override;

    ZVPartViewCore* Core() const { return core_.get(); }

    // ---- what the view asks of its window
    // Marks the window for a repaint: the surface is drawn once at the next turn of the event loop,
    // however many requests came before it.
    void RequestRepaint() override;
    // Qt tells every window when the mouse leaves it; nothing to arm.
    void TrackLeave() override {}
    // True when the window's part frame is the workspace's active window (or it is in none).
    bool IsInActiveFrame() const override;
    // QWidget's mouse grab: the dynamic rotation keeps the mouse while a drag turns the view.
    void CaptureMouse(bool on) override;
    bool MouseCaptured() const { return captured_; }
    int RepaintRequests() const { return repaintRequests_; }

    // A scroll bar's action (QAbstractSlider::SliderAction) on the view: the line steps pan.
    void OnScrollAction(Qt::Orientation orientation, int action);

    // The cursor the view shows now, and (for Custom) the cursor made of the part's crosshair.
    CursorKind CurrentCursorKind() const { return cursorKind_; }
    // Chooses the cursor over the view: the arrow over a view of another frame; none while the
    // cursor snaps to the grid or the part's crosshair is larger than the system cursor (a marker
    // stands for it); the part's crosshair when it has one; else the view cursor.
    static CursorKind ChooseCursor(bool inActiveFrame, bool snapped, bool customCursor, bool customLarge);
    void UpdateCursorShape();

    // The drop action of data dragged over the view with `keys` held: none for data that makes
    // no embedded object (and for design files, which the main window opens), else link with Ctrl
    // and Shift, copy with Ctrl, move without keys.
    static Qt::DropAction DropActionFor(const QMimeData& data, Qt::KeyboardModifiers keys);

    // Tests watch what the window hands to its view.
    void SetInputObserver(std::function<void(const Input&)> observer) { observer_ = std::move(observer); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Dropped data becomes embedded objects placed by two corners, once the drop has ended.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Tab is a key of the view (the smart cursor's toggle), not a move to the next field.
    bool focusNextPrevChild(bool) override { return false; }

    std::unique_ptr<ZVPartViewCore> core_;

private:
    void Deliver(const Input& input);
    // The virtual-key code of a key event the view takes; 0 for keys left to the window.
    static unsigned ViewKey(const QKeyEvent& event);

    std::function<void(const Input&)> observer_;
    int repaintRequests_ = 0;
    bool captured_ = false;
    CursorKind cursorKind_ = CursorKind::View;
    std::shared_ptr<const ZVCrosshairCursor> shownCross_;
};
