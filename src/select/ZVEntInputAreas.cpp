// The area prompts: a polygon of clicked points, and a rectangular window given by two clicks or
// by pressing, dragging and releasing. Both show what was given so far (temporary lines, rubber
// bands) only while they wait, and answer in active coordinates.
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVScreenMetrics.h"
#include "app/commands/ZVTempDisplay.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "select/ZVEntInput.h"
#include "select/ZVEntInputSupport.h"
#include "services/ZVWinApp.h"

#include <cmath>

using namespace zv_entinput;

namespace {

constexpr unsigned long kAccept = 0x800;
constexpr unsigned long kBackupEscape = 0x1000;
constexpr unsigned long kAllButtons = 0x1FFF;
constexpr unsigned kPolygonPrompt = 10261;
constexpr unsigned kFirstCornerPrompt = 10259;
constexpr unsigned kSecondCornerPrompt = 10260;
constexpr int kLineBand = 2;
constexpr int kRectangleBand = 3;
constexpr int kPickedColour = 66;
constexpr int kNoQuickMoves = 3;

// One rubber band of the document, from an anchor, stopped when it goes.
class BandScope {
public:
    explicit BandScope(ZVPartDoc& doc) : doc_(doc) {}
    ~BandScope() { Stop(); }
    BandScope(const BandScope&) = delete;
    BandScope& operator=(const BandScope&) = delete;

    void Start(int type, const ZVCoord& anchor) {
        Stop();
        const std::vector<ZVCoord> points{anchor};
        doc_.StartRubberband(type, &points, 0);
        running_ = true;
    }
    void Stop() {
        if (running_) doc_.StopRubberband();
        running_ = false;
    }
    bool Running() const { return running_; }
    void Update(ZVPartView* view, const ZVCoord& cursor) {
        if (running_ && view) doc_.UpdateRubberband(view, cursor);
    }

private:
    ZVPartDoc& doc_;
    bool running_ = false;
};

std::string TextOr(const char* text, unsigned id) {
    return text && *text ? std::string(text) : ZVWinApp::LoadString(id);
}

// A window position of a view in active coordinates (on the plane through the view's target).
bool WindowToActive(ZVPartDoc& doc, ZVPartView* view, const HPoint& window, ZVCoord& out) {
    if (!view) return false;
    ZVCoord p(window.x, window.y, 0.0);
    if (!view->Convert(ZVPartView::Space::Window, ZVPartView::Space::World, p)) return false;
    doc.DisplayToActive(p);
    out = p;
    return true;
}

// A window position of a view in the view's pixels.
bool WindowToPixels(ZVPartView* view, const HPoint& window, ZVCoord& out) {
    if (!view) return false;
    ZVCoord p(window.x, window.y, 0.0);
    if (!view->Convert(ZVPartView::Space::Window, ZVPartView::Space::Pixels, p)) return false;
    out = p;
    return true;
}

}  // namespace

Events ZVEntInput::GetPolygon(ZVPartDoc& doc, const char* prompt, std::vector<ZVCoord>& points,
                              ZVPartView** view) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvDeactivate;
    BarScope bar(*frame);
    frame->SetPrompt(TextOr(prompt, kPolygonPrompt));
    frame->ShowButtons(kBackupEscape);

    ZVPartView* polygonView = view ? *view : nullptr;
    ZVTempLineArray lines(&doc);
    BandScope band(doc);
    // Points given by the caller are in display coordinates.
    for (std::size_t i = 0; i < points.size(); ++i) {
        doc.DisplayToActive(points[i]);
        if (i > 0) lines.Push(points[i - 1], points[i], 1, kPickedColour, 1, true, kNoQuickMoves);
    }
    if (points.size() >= 3) frame->ShowButtons(kAccept);
    if (!points.empty()) band.Start(kLineBand, points.back());

    // However the prompt ends, the polygon's view goes back to the caller.
    struct WriteBack {
        ZVPartView** out;
        ZVPartView*& view;
        ~WriteBack() {
            if (out) *out = view;
        }
    } writeBack{view, polygonView};

    for (;;) {
        const Events e = NextEvent(*frame, true, false);
        switch (e) {
            case EvAccept:
                if (points.size() >= 3) return EvNone;
                break;
            case EvBackup:
                if (points.empty()) return EvBackup;
                if (points.size() == 1) {
                    points.clear();
                    polygonView = nullptr;
                    band.Stop();
                    break;
                }
                (void)lines.Pop(true);
                points.pop_back();
                if (points.size() == 2) frame->ClearButtons(kAccept);
                band.Start(kLineBand, points.back());
                break;
            case EvMouseMove: {
                ZVCoord cursor;
                ZVPartView* at = frame->GetLastWorldCoord(cursor);
                if (band.Running() && at == polygonView) band.Update(at, cursor);
                break;
            }
            case EvClick: {
                // The input record holds the click on the construction plane, in active coordinates.
                ZVCoord p;
                ZVPartView* at = frame->GetLastWorldPick(p);
                if (points.empty()) {
                    polygonView = at;
                } else {
                    if (at != polygonView) break;  // later points only in the polygon's view
                    lines.Push(points.back(), p, 1, kPickedColour, 1, true, kNoQuickMoves);
                }
                points.push_back(p);
                band.Start(kLineBand, p);
                if (points.size() == 3) frame->ShowButtons(kAccept);
                break;
            }
            default:
                if (e >= EvMenu1 && e <= EvDeactivate) return e;
                break;
        }
    }
}

Events ZVEntInput::GetWindow(ZVPartDoc& doc, const char* prompt1, const char* prompt2, const char* menu,
                             unsigned long mask, int highlighted, std::vector<ZVCoord>& corners,
                             ZVPartView** view) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return EvDeactivate;
    BarScope bar(*frame);
    // A press that moves further than this (pixels, either way) before its release is a drag.
    const double thresholdX = std::trunc(ZVScreenMetrics::DragDistanceX() * ZVWinApp::s_dWindowSize);
    const double thresholdY = std::trunc(ZVScreenMetrics::DragDistanceY() * ZVWinApp::s_dWindowSize);
    const std::string second = TextOr(prompt2, kSecondCornerPrompt);

    frame->SetMenuText(menu ? menu : "", mask == 0 ? kAllButtons : mask);
    frame->MenuHighlight(highlighted);

    BandScope band(doc);
    bool started = false;  // the first corner is there
    const auto startFrom = [&](const ZVCoord& corner) {
        started = true;
        band.Start(kRectangleBand, corner);
        frame->SetPrompt(second);
    };
    if (!corners.empty()) {
        corners.resize(1);
        doc.DisplayToActive(corners[0]);
        startFrom(corners[0]);
    } else {
        frame->SetPrompt(TextOr(prompt1, kFirstCornerPrompt));
    }

    bool down = false;  // the button went down with no first corner yet
    ZVCoord downPixel, downPoint;
    bool pending = false;  // the button came up: the second corner waits for the click
    ZVCoord pendingPoint;
    ZVPartView* pendingView = nullptr;

    for (;;) {
        const Events e = NextEvent(*frame, true, false);
        if (e >= EvMenu1 && e <= EvDeactivate) return e;
        HPoint window;
        switch (e) {
            case EvButtonDown: {
                if (started) break;
                ZVPartView* at = frame->GetLastPick(window);
                down = WindowToPixels(at, window, downPixel) && WindowToActive(doc, at, window, downPoint);
                break;
            }
            case EvMouseMove: {
                ZVPartView* at = frame->GetLastCoord(window);
                if (started) {
                    ZVCoord cursor;
                    if (WindowToActive(doc, at, window, cursor)) band.Update(at, cursor);
                    break;
                }
                ZVCoord pixel;
                if (down && WindowToPixels(at, window, pixel) &&
                    (std::fabs(pixel.x() - downPixel.x()) > thresholdX ||
                     std::fabs(pixel.y() - downPixel.y()) > thresholdY)) {
                    down = false;
                    corners.push_back(downPoint);
                    startFrom(downPoint);
                }
                break;
            }
            case EvButtonUp: {
                if (started) {
                    ZVPartView* at = frame->GetLastPick(window);
                    pending = WindowToActive(doc, at, window, pendingPoint);
                    pendingView = at;
                } else if (down) {
                    down = false;
                    corners.push_back(downPoint);
                    startFrom(downPoint);
                }
                break;
            }
            case EvClick:
                if (!pending) break;
                if (view) *view = pendingView;
                corners.push_back(pendingPoint);
                return EvNone;
            default:
                break;
        }
    }
}
