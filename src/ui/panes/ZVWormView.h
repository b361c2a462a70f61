#pragma once
// The worm's-eye view: a small tool window over the main window that shows the part magnified
// around the cursor. As the cursor moves over a part view it looks at the same model from the same
// direction, centred on the cursor's point, zoomed by the factor set with its scroll bar or wheel
// (0.1 to 10). It includes the part's model segment, so it shows the geometry without a copy, and
// switches to another part's model when the cursor moves over a view of that part.
#include "app/views/ZVWormFollower.h"
#include "core/ZVCoord.h"
#include "ui/CHoopsView.h"

#include <QWidget>

#include <functional>

class QScrollBar;
class ZVMainFrameCore;
class ZVPartDoc;
class ZVPartViewCore;

class ZVWormView : public CHoopsView, public ZVWormFollower {
public:
    static constexpr unsigned kCommand = 43623, kTitleText = 850;
    static constexpr int kMinZoom = 1, kMaxZoom = 100, kFirstZoom = 10;  // the factor is position / 10

    // Its own driver window, showing the active part's model (none without an active part).
    explicit ZVWormView(ZVMainFrameCore* frame, QWidget* parent = nullptr);
    ~ZVWormView() override;

    void UpdateCamera(ZVPartView* view, const ZVCoord* point) override;
    void ForgetView(ZVPartView* view) override;

    int ZoomPosition() const { return zoom_; }
    double ZoomFactor() const { return zoom_ / 10.0; }
    // Sets the zoom position (clamped to 1-100) and follows the view again when it still belongs
    // to the active part (else it only draws again); zoomChanged then tells the frame.
    void SetZoomPosition(int position);
    ZVPartDoc* ShownDocument() const { return shown_; }
    ZVPartView* FollowedView() const;
    // The model segment the view includes now; 0 for none.
    long IncludedModel() const { return includedModel_; }

    std::function<void(int)> zoomChanged;  // the frame's scroll box and title
    // The main frame forgets the view (its window is closing).
    void Detach();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowDocument(ZVPartDoc* doc);
    void FollowCamera();
    void Refresh();

    ZVMainFrameCore* frame_;
    ZVPartDocHandle shown_;  // null once that part is gone
    ZVPartViewCore* followed_ = nullptr;
    long include_ = 0;
    long includedModel_ = 0;
    int lastRenderMode_ = -1;
    int lastSilhouette_ = -1;
    bool havePoint_ = false;
    ZVCoord point_;
    int zoom_ = kFirstZoom;
};

// The tool window that holds the worm's-eye view and its zoom scroll bar: 200 x 150 pixels, titled
// with the zoom factor.
class ZVWormFrame : public QWidget {
public:
    ZVWormFrame(ZVMainFrameCore* frame, QWidget* owner);
    ZVWormView* View() const { return view_; }
    QScrollBar* ZoomBar() const { return bar_; }
    // Command 43623: opens the view when it is closed, else closes it. Returns the open frame
    // (null after closing it).
    static ZVWormFrame* Toggle(ZVMainFrameCore& frame, QWidget* owner);
    // Whether the view is open: the command's check mark.
    static bool IsOpen(const ZVMainFrameCore& frame);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowZoom(int position);
    ZVWormView* view_ = nullptr;
    QScrollBar* bar_ = nullptr;
};
