/*
 * Turns Qt's mouse, wheel, key and scroll events over a part view into one kind of input record
 * and passes each through Deliver to the view core. Deliver shows the record to the observer
 * first, then calls the core inside Guarded; after a move it also brings the worm's-eye camera and
 * the cursor shape up to date. Repaints run the other way: the display's updater walks a shared
 * list of live windows, which the constructor and destructor maintain. Drops bypass Deliver and
 * reach the core only after the drop event has returned.
 */
#include "ui/ZVPartViewWidget.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/ole/ZVOlePaste.h"
#include "app/frame/ZVWinKeys.h"
#include "app/views/ZVWormFollower.h"
#include "display/HBaseView.h"
#include "entities/document/ZVCrosshairCursor.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "ui/ZVPartFrame.h"
#include "ui/ZVPartViewImages.h"

#include <QAbstractSlider>
#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <vector>

namespace {

// Mouse flags of a Qt mouse state, as mouse messages carry them (MK_*).
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton) flags |= ZVPartViewCore::kMkLButton;
    if (buttons & Qt::RightButton) flags |= 0x2;
    if (modifiers & Qt::ShiftModifier) flags |= ZVPartViewCore::kMkShift;
    if (modifiers & Qt::ControlModifier) flags |= ZVPartViewCore::kMkControl;
    if (buttons & Qt::MiddleButton) flags |= 0x10;
    if (buttons & Qt::XButton1) flags |= 0x20;
    if (buttons & Qt::XButton2) flags |= 0x40;
    return flags;
}

ZVClientPoint ClientPoint(const QPointF& p) {
    // The casts cut toward zero: 10.9 becomes 10, and -0.5 becomes 0, so a point a fraction
    // outside the left or top edge reads as on it.
    return {static_cast<int>(p.x()), static_cast<int>(p.y())};
}

// The custom cursor counts as large when its width exceeds the system cursor's.
bool CustomCursorLarge() {
    // With a system cursor 32 pixels wide, 32.9 still counts as small and 33.0 as large.
    const double pixels = ZVWinApp::s_dCursorSize / ZVWinApp::s_dScreenSize;
    return !(pixels < static_cast<double>(ZVWinApp::s_nSystemCursorWidth) + 1.0);
}

// The live part views, which the display's update asks to paint again.
std::vector<ZVPartViewWidget*>& LiveViews() {
    // Built on first use, so it does not depend on the order in which static objects are set up.
    // The pointers own nothing; each window adds and removes itself.
    static std::vector<ZVPartViewWidget*> views;
    return views;
}

void RepaintLiveViews() {
    for (ZVPartViewWidget* view : LiveViews()) view->RequestRepaint();
}

}  // namespace

ZVPartViewWidget::ZVPartViewWidget(std::unique_ptr<ZVPartViewCore> core, QWidget* parent)
    : CHoopsView(parent), core_(std::move(core)) {
    LiveViews().push_back(this);
    // The function passed is the same for each window and covers the whole list, so it does not
    // matter which window was made last.
    HBaseView::SetDisplayUpdater(&RepaintLiveViews);
    // Without tracking, Qt reports moves only while a button is held, and the view would miss
    // plain hovering.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(ZVPartViewImages::ViewCursor());
    if (core_) {
        core_->SetWindow(this);
        core_->SetPixelSize(width(), height());
    }
}

ZVPartViewWidget::~ZVPartViewWidget() {
    // Leaves the list before anything else is taken down, so a display update can no longer reach
    // this window.
    std::erase(LiveViews(), this);
    if (captured_) releaseMouse();
    if (!core_) return;
    // The core is a member and is destroyed only after this body, so its address is still valid
    // while the worm view drops it and while it is detached from the window.
    if (ZVMainFrameCore* frame = core_->GetMainFrame(); frame && frame->GetWormView())
        frame->GetWormView()->ForgetView(core_.get());
    core_->SetWindow(nullptr);
}

void ZVPartViewWidget::RequestRepaint() {
    // Counts requests, not paints: three calls before the next paint add three.
    ++repaintRequests_;
    // Qt folds every update of a widget before its next paint into one.
    if (QWidget* surface = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        surface->update();
    else
        update();
}

void ZVPartViewWidget::CaptureMouse(bool on) {
    // Repeated calls with the same state do nothing, which keeps each grab paired with one release
    // and lets the destructor rely on captured_.
    if (on == captured_) return;
    captured_ = on;
    if (on)
        grabMouse();
    else
        releaseMouse();
}

bool ZVPartViewWidget::IsInActiveFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<ZVPartFrame*>(w)) {
            const QMdiArea* area = frame->mdiArea();
            // The current subwindow stays the same when the whole application loses activation, so
            // the view does not count as inactive merely because another program is in front.
            return !area || area->currentSubWindow() == frame;
        }
    return true;
}

void ZVPartViewWidget::Deliver(const Input& in) {
    // Runs before the core is checked, so a window without a core still reports its input.
    if (observer_) observer_(in);
    if (!core_) return;
    (void)Guarded("ZVPartViewWidget input", [&] {
        ZVMainFrameCore* frame = core_->GetMainFrame();
        switch (in.kind) {
            case Input::Move: {
                // Taken before the core handles the move, because the camera follows only when the
                // core's last cursor really changed and is not the default point.
                const ZVClientPoint before = core_->GetLastCursor();
                core_->OnMouseMove(in.flags, in.point);
                // The worm's-eye view follows each posted cursor move.
                if (frame && frame->GetWormView() && core_->GetLastCursor() != before &&
                    core_->GetLastCursor() != ZVClientPoint()) {
                    ZVCoord world;
                    frame->GetLastWorldCoord(world);
                    frame->GetWormView()->UpdateCamera(core_.get(), &world);
                }
                // Comes after OnMouseMove because that call may change whether the cursor is
                // snapped, which decides the shape.
                UpdateCursorShape();
                break;
            }
            case Input::Leave:
                core_->OnMouseLeave();
                break;
            case Input::ButtonDown:
                core_->OnLButtonDown(in.flags, in.point);
                break;
            case Input::ButtonUp:
                core_->OnLButtonUp(in.flags, in.point);
                break;
            case Input::Wheel:
                core_->OnMouseWheel(in.flags, in.delta, in.point);
                if (frame && frame->GetWormView()) frame->GetWormView()->UpdateCamera(core_.get(), nullptr);
                break;
            case Input::KeyDown:
                core_->OnKeyDown(in.code);
                break;
            case Input::KeyUp:
                core_->OnKeyUp(in.code);
                break;
            case Input::HScroll:
                core_->OnHScroll(in.code);
                break;
            case Input::VScroll:
                core_->OnVScroll(in.code);
                break;
        }
    });
}

bool ZVPartViewWidget::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Leave:
            Deliver({Input::Leave, 0, {}, 0, 0});
            break;
        // Tracking is set per widget, so the constructor's call does not cover the child that
        // receives the moves. By the time a child is polished it is fully built and can be
        // recognised as a widget.
        case QEvent::ChildPolished:
            // The drawing surface fills the window: its moves are the window's.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                child->setMouseTracking(true);
            break;
        default:
            break;
    }
    // The base call dispatches to the handlers below, so it must run for the events treated above
    // as well.
    return CHoopsView::event(e);
}

void ZVPartViewWidget::resizeEvent(QResizeEvent* e) {
    CHoopsView::resizeEvent(e);
    if (core_) core_->SetPixelSize(width(), height());
}

void ZVPartViewWidget::mouseMoveEvent(QMouseEvent* e) {
    Deliver({Input::Move, MouseFlags(e->buttons(), e->modifiers()), ClientPoint(e->position()), 0, 0});
}

void ZVPartViewWidget::mousePressEvent(QMouseEvent* e) {
    // Other buttons belong to the main window's mouse map.
    if (e->button() != Qt::LeftButton) return e->ignore();
    Deliver({Input::ButtonDown, MouseFlags(e->buttons(), e->modifiers()), ClientPoint(e->position()), 0, 0});
}

void ZVPartViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return e->ignore();
    // Qt has already removed the released button from buttons(), so a plain left release carries
    // flags of 0, while its press carried kMkLButton.
    Deliver({Input::ButtonUp, MouseFlags(e->buttons(), e->modifiers()), ClientPoint(e->position()), 0, 0});
}

// For a double click the core therefore receives ButtonDown, ButtonUp, ButtonUp: the last release
// has no press of its own.
void ZVPartViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click is no press of the view: its release comes on its own.
    if (e->button() != Qt::LeftButton) return e->ignore();
    e->accept();
}

void ZVPartViewWidget::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) return e->ignore();  // a sideways wheel: not the view's
    Deliver({Input::Wheel, MouseFlags(e->buttons(), e->modifiers()), ClientPoint(e->position()), delta, 0});
    e->accept();
}

unsigned ZVPartViewWidget::ViewKey(const QKeyEvent& e) {
    // Alt combinations and F10 are system keys: the window's own, never the view's.
    if ((e.modifiers() & Qt::AltModifier) || e.key() == Qt::Key_Alt || e.key() == Qt::Key_F10) return 0;
    // Qt gives keypad digits the same key value as the main row, so the modifier is passed along
    // to tell them apart.
    return ZVWinKeys::FromQtKey(e.key(), (e.modifiers() & Qt::KeypadModifier) != 0);
}

void ZVPartViewWidget::keyPressEvent(QKeyEvent* e) {
    const unsigned vk = ViewKey(*e);
    if (vk == 0) return CHoopsView::keyPressEvent(e);
    // A held key presses again with every repeat.
    Deliver({Input::KeyDown, 0, {}, 0, vk});
}

// A key held through two repeats reaches the core as KeyDown, KeyDown, KeyDown, KeyUp, whether or
// not the system sends releases in between.
void ZVPartViewWidget::keyReleaseEvent(QKeyEvent* e) {
    const unsigned vk = ViewKey(*e);
    if (vk == 0) return CHoopsView::keyReleaseEvent(e);
    // Repeats come as release and press pairs on some systems: a held key is released once.
    if (e->isAutoRepeat()) return;
    Deliver({Input::KeyUp, 0, {}, 0, vk});
}

// Both orientations use the same codes, 0 for a step back and 1 for a step forward; the input kind
// alone tells them apart.
void ZVPartViewWidget::OnScrollAction(Qt::Orientation orientation, int action) {
    unsigned code;
    if (action == QAbstractSlider::SliderSingleStepSub)
        code = 0;
    else if (action == QAbstractSlider::SliderSingleStepAdd)
        code = 1;
    else
        return;  // only line steps pan
    Deliver({orientation == Qt::Horizontal ? Input::HScroll : Input::VScroll, 0, {}, 0, code});
}

ZVPartViewWidget::CursorKind ZVPartViewWidget::ChooseCursor(bool inActiveFrame, bool snapped,
                                                            bool customCursor, bool customLarge) {
    if (!inActiveFrame) return CursorKind::Arrow;
    // Snapping hides the cursor with or without a crosshair. customLarge matters only together
    // with customCursor: a large crosshair gives Hidden, a small one Custom.
    if (snapped || customCursor) return snapped || customLarge ? CursorKind::Hidden : CursorKind::Custom;
    return CursorKind::View;
}

void ZVPartViewWidget::UpdateCursorShape() {
    CursorKind kind = ChooseCursor(IsInActiveFrame(), core_ && core_->IsSnapped(), ZVWinApp::s_bCustomCursor,
                                   CustomCursorLarge());
    std::shared_ptr<const ZVCrosshairCursor> cross;
    if (kind == CursorKind::Custom) {
        ZVPartDoc* doc = core_ ? core_->GetDocument() : nullptr;
        if (doc) {
            // The document updates its cursor before the pointer is fetched, so the comparison
            // below sees the result of that update.
            doc->UpdateCursor(false);
            cross = doc->GetCustomCursor();
        }
        // No crosshair after all (the part has none): the view cursor.
        if (!cross) kind = CursorKind::View;
    }
    // Avoids setting the cursor again on each move. Comparing pointers is enough because
    // shownCross_ shares ownership: the old crosshair stays alive, so a new one cannot turn up at
    // the same address.
    if (kind == cursorKind_ && cross == shownCross_) return;
    cursorKind_ = kind;
    shownCross_ = cross;
    switch (kind) {
        case CursorKind::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        case CursorKind::Hidden:
            setCursor(Qt::BlankCursor);
            break;
        case CursorKind::Custom:
            // The pointer cannot be null here, since a missing crosshair has already turned the
            // kind into View.
            setCursor(ZVPartViewImages::FromCrosshair(*cross));
            break;
        case CursorKind::View:
            setCursor(ZVPartViewImages::ViewCursor());
            break;
    }
}

// ---- drag and drop ------------------------------------------------------------------------------

Qt::DropAction ZVPartViewWidget::DropActionFor(const QMimeData& data, Qt::KeyboardModifiers keys) {
    if (!ZVOlePaste::CanCreateFromData(data)) return Qt::IgnoreAction;
    // Design files and templates dropped anywhere open; they are never embedded by a drop.
    bool onlyDesignFiles = data.hasUrls() && !data.hasImage();
    // One file of another type, or one URL that is not local, clears the flag for the whole drop:
    // A.ZVD with b.zvt is refused, A.ZVD with c.png goes on to the key test.
    for (const QUrl& url : data.urls()) {
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (!url.isLocalFile() || (suffix != QLatin1String("zvd") && suffix != QLatin1String("zvt")))
            onlyDesignFiles = false;
    }
    if (onlyDesignFiles) return Qt::IgnoreAction;
    switch (ZVOlePaste::EffectOf(keys)) {
        case ZVOlePaste::Effect::Link: return Qt::LinkAction;
        case ZVOlePaste::Effect::Copy: return Qt::CopyAction;
        default: return Qt::MoveAction;
    }
}

// Qt sends no moves to a widget that has refused the enter, so both events must pass the same
// test.
void ZVPartViewWidget::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void ZVPartViewWidget::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = DropActionFor(*event->mimeData(), event->modifiers());
    if (action == Qt::IgnoreAction || !core_ || !core_->GetDocument()) return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void ZVPartViewWidget::dropEvent(QDropEvent* event) {
    // Worked out again because the keys may have changed since the last move.
    const Qt::DropAction action = DropActionFor(*event->mimeData(), event->modifiers());
    if (action == Qt::IgnoreAction || !core_ || !core_->GetDocument()) return event->ignore();
    event->setDropAction(action);
    event->accept();
    // The source's data lives only as long as the drop: keep what makes objects. The placement
    // waits for two corners, so it starts once the drop has ended.
    auto kept = std::make_shared<QMimeData>();
    // Only URLs and an image are copied, so OnDrop sees no other format.
    if (event->mimeData()->hasUrls()) kept->setUrls(event->mimeData()->urls());
    if (event->mimeData()->hasImage()) kept->setImageData(event->mimeData()->imageData());
    const bool link = action == Qt::LinkAction;
    // True only when the drag began in this very window; a drag from another program has a null
    // source.
    const bool ownMove = action == Qt::MoveAction && event->source() == this;
    QPointer<ZVPartViewWidget> self(this);
    // A zero delay runs this on a later turn of the event loop. With the window as context, Qt
    // drops the call if the window is destroyed first. The lambda shares ownership of the copied
    // data, which keeps it alive until then.
    QTimer::singleShot(0, this, [self, kept, link, ownMove] {
        if (self && self->core_) (void)self->core_->OnDrop(*kept, link, ownMove);
    });
}
