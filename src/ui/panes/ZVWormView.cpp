/*
 * Shows a part's model in a small window of its own and keeps its camera in step with a followed
 * part view. UpdateCamera remembers the point and the view, lets ShowDocument swap the included
 * model when the part differs, and normally ends in FollowCamera, which derives the camera from
 * the followed view's. Wheel and scroll bar both go through SetZoomPosition, which reports back
 * through zoomChanged. The main frame holds a pointer to the view, so the view registers itself in
 * its constructor and withdraws with Detach.
 */
#include "ui/panes/ZVWormView.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartViewCore.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

std::optional<ZVGCamera> SceneCamera(long scene) {
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (scene == 0 || db.KindOf(scene) != ZVGKeyKind::Segment) return std::nullopt;
    const std::optional<ZVGRendition> net = db.NetRendition(scene);
    return net ? net->camera : std::nullopt;
}

}  // namespace

// ---- the view ------------------------------------------------------------------------------------

ZVWormView::ZVWormView(ZVMainFrameCore* frame, QWidget* parent) : CHoopsView(parent), frame_(frame) {
    auto view = std::make_unique<HBaseView>(nullptr, reinterpret_cast<ZVWindowId>(this));
    view->Init(false, false);
    if (const long scene = view->GetSceneKey()) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        // Lit from the viewer's side only: the view's own light, in place of the default one.
        if (const long light = view->GetDefaultLightKey(); light && db.KindOf(light) == ZVGKeyKind::Geometry)
            db.DeleteByKey(light);
        ZVOpenSegment open(scene);
        view->SetDefaultLightKey(db.InsertDistantLight({0, 0, 5}));
        db.SetCallback("draw 3d text = DrawText");
    }
    // Ownership passes to the widget here and `view` is null afterwards, so the scene is set up
    // before this line.
    SetHView(std::move(view));
    if (ZVPartDoc* doc = GetActivePartDoc()) {
        ShowDocument(doc);
        // Until the cursor crosses a view, the part's active view is followed about the middle of
        // what it shows: the window opens with the part in it, not empty.
        auto* active = dynamic_cast<ZVPartViewCore*>(doc->GetPartView(-1));
        if (const std::optional<ZVGCamera> seen = active ? SceneCamera(active->GetSceneKey()) : std::nullopt;
            seen && seen->target.IsFinite()) {
            const ZVCoord middle(seen->target.x, seen->target.y, seen->target.z);
            UpdateCamera(active, &middle);
        }
    }
    if (frame_) frame_->SetWormView(this);
}

ZVWormView::~ZVWormView() {
    Detach();
}

// Clears the frame's pointer only while it still names this view. It can therefore run twice, on
// closing and again in the destructor, without removing a newer view that has registered in
// between.
void ZVWormView::Detach() {
    if (frame_ && frame_->GetWormView() == this) frame_->SetWormView(nullptr);
}

ZVPartView* ZVWormView::FollowedView() const {
    return followed_;
}

void ZVWormView::ShowDocument(ZVPartDoc* doc) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long scene = GetSceneKey();
    shown_ = doc;
    if (scene == 0) return;
    if (doc) {
        // The part's own colours, and its views' background.
        ZVOpenSegment view(GetViewKey());
        db.SetColorMap(PartColorMap(*doc));
        db.SetColorByIndex("windows", 64);
        db.SetColorByIndex("window contrast", 74);
    }
    ZVOpenSegment open(scene);
    // The old include goes before the new one is added, or both models would show together.
    // Deleting the include removes the reference, not the model segment it points to. Both keys
    // are zeroed first, so a part without a model leaves the view empty rather than with stale
    // keys.
    if (include_ && db.KindOf(include_) == ZVGKeyKind::Include) db.DeleteByKey(include_);
    include_ = includedModel_ = 0;
    const HBaseModel* model = doc ? doc->GetDisplayModel() : nullptr;
    const long key = model ? model->GetModelKey() : 0;
    if (key && db.KindOf(key) == ZVGKeyKind::Segment) {
        include_ = db.IncludeSegmentByKey(key);
        includedModel_ = key;
    }
}

// Either argument may be null: a null point keeps the last one, and a null view, or one that is no
// ZVPartViewCore, keeps the view already followed. SetZoomPosition passes both as null to follow
// again.
void ZVWormView::UpdateCamera(ZVPartView* view, const ZVCoord* point) {
    if (point) {
        point_ = *point;
        havePoint_ = true;
    }
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    if (core && core->GetDocument() != shown_) ShowDocument(core->GetDocument());
    if (core && core != followed_) {
        followed_ = core;
        // The silhouette flag is 0 or 1 in FollowCamera, so -1 cannot match it and the render
        // settings of the new view are sure to be copied.
        lastRenderMode_ = lastSilhouette_ = -1;
        if (!point) return Refresh();
    }
    FollowCamera();
}

// followed_ is a plain pointer, so a view that goes away has to be forgotten here first. Calls for
// a view that is not followed change nothing.
void ZVWormView::ForgetView(ZVPartView* view) {
    if (view != followed_) return;
    followed_ = nullptr;
    ShowDocument(nullptr);
    Refresh();
}

void ZVWormView::FollowCamera() {
    if (!followed_ || !havePoint_ || !GetHView()) return Refresh();
    const std::optional<ZVGCamera> seen = SceneCamera(followed_->GetSceneKey());
    if (!seen) return Refresh();
    ZVGCamera c = *seen;
    // The same direction, moved so that it looks at the cursor's point.
    const ZVGPoint to{static_cast<float>(point_.x()), static_cast<float>(point_.y()),
                      static_cast<float>(point_.z())};
    // The position uses the old target, so it has to move first. With the camera at (0, 0, 5)
    // looking at (0, 0, 0) and the cursor at (2, 1, 0), it becomes (2, 1, 5): the same direction
    // and distance.
    c.position = c.position + (to - c.target);
    c.target = to;
    // The field in proportion to the two windows, divided by the zoom factor. A view without a
    // size yet counts as the size of this one.
    const double rx = followed_->PixelWidth() > 0 ? double(width()) / followed_->PixelWidth() : 1.0;
    const double ry = followed_->PixelHeight() > 0 ? double(height()) / followed_->PixelHeight() : 1.0;
    // For example, a field 50 wide in a view of 1000 pixels gives 50 * 0.2 = 10 for a window of
    // 200 at position 10 (factor 1), and 5 at position 20, so a higher position magnifies more.
    c.fieldWidth = static_cast<float>(c.fieldWidth * rx / (zoom_ * 0.1));
    c.fieldHeight = static_cast<float>(c.fieldHeight * ry / (zoom_ * 0.1));
    c.perspective = false;
    // The negated comparisons also turn away a field that is not a number. The camera set last
    // then stays.
    if (!c.position.IsFinite() || !c.target.IsFinite() || !(c.fieldWidth > 0) || !(c.fieldHeight > 0))
        return Refresh();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment scene(GetSceneKey());
        db.SetCamera(c);
    }
    // The view's render settings, copied only when they changed.
    const int mode = followed_->GetRenderMode(), silhouette = followed_->GetSilhouette() ? 1 : 0;
    if (const HBaseView* source = followed_->GetHView();
        source && (mode != lastRenderMode_ || silhouette != lastSilhouette_)) {
        source->CopySettings(true, false, false, GetViewKey(), GetSceneKey(), 0, IsOpenGL());
        lastRenderMode_ = mode;
        lastSilhouette_ = silhouette;
    }
    // The view's display view, so that view-dependent entities show as in the view; all of them
    // in a drawing layout.
    {
        ZVOpenSegment scene(GetSceneKey());
        const ZVPartDoc* doc = followed_->GetDocument();
        std::optional<ZVGUserValue> dispView;
        if (!(doc && doc->InLayoutMode())) {
            const std::optional<ZVGRendition> net = db.NetRendition(followed_->GetSceneKey());
            if (net && net->userIndices) {
                const auto it = net->userIndices->find(ZVUserIndex::kViewDispView);
                if (it != net->userIndices->end()) dispView = it->second;
            }
        }
        // Without the unset, the display view of an earlier followed view would stay on the scene.
        if (dispView)
            db.SetUserIndex(ZVUserIndex::kViewDispView, *dispView);
        else
            db.UnsetUserIndex(ZVUserIndex::kViewDispView);
    }
    Refresh();
}

void ZVWormView::Refresh() {
    if (QWidget* surface = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) surface->update();
}

// The new position is stored before following, since FollowCamera reads it. zoomChanged fires only
// on a real change, which ends the circle from view to scroll bar and back to the view.
void ZVWormView::SetZoomPosition(int position) {
    const int clamped = std::clamp(position, kMinZoom, kMaxZoom);
    const bool changed = clamped != zoom_;
    zoom_ = clamped;
    if (followed_ && followed_->GetDocument() == GetActivePartDoc())
        UpdateCamera(nullptr, nullptr);
    else
        Refresh();
    if (changed && zoomChanged) zoomChanged(zoom_);
}

void ZVWormView::wheelEvent(QWheelEvent* e) {
    // Forward is a line up (less magnified), back a line down.
    const int delta = e->angleDelta().y();
    SetZoomPosition(zoom_ + (delta > 0 ? -1 : 1));
    e->accept();
}

// The field depends on this window's size, so the camera is worked out again, or the magnification
// would change with the size.
void ZVWormView::resizeEvent(QResizeEvent* e) {
    CHoopsView::resizeEvent(e);
    if (followed_) FollowCamera();
}

// ---- the frame -----------------------------------------------------------------------------------

ZVWormFrame::ZVWormFrame(ZVMainFrameCore* frame, QWidget* owner) : QWidget(owner, Qt::Tool) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new ZVWormView(frame, this);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setRange(ZVWormView::kMinZoom, ZVWormView::kMaxZoom);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
    bar_->setValue(ZVWormView::kFirstZoom);
    layout->addWidget(view_, 1);
    layout->addWidget(bar_);
    view_->zoomChanged = [this](int position) { ShowZoom(position); };
    QObject::connect(bar_, &QScrollBar::valueChanged, this,
                     [this](int value) { view_->SetZoomPosition(value); });
    // Wide enough for its longest title beside the title bar's buttons.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const QString longest = QString::fromStdString(ZVWinApp::FormatString(ZVWormView::kTitleText, {"10.0"}));
    resize(std::max(200, title.horizontalAdvance(longest) + 6 * title.height()), 150);
    ShowZoom(view_->ZoomPosition());
}

void ZVWormFrame::closeEvent(QCloseEvent* event) {
    // Closed for good: the window goes at the next turn of the event loop, the command sees it
    // closed at once.
    view_->Detach();
    QWidget::closeEvent(event);
}

void ZVWormFrame::ShowZoom(int position) {
    if (bar_->value() != position) bar_->setValue(position);
    setWindowTitle(QString::fromStdString(ZVWinApp::FormatString(
        ZVWormView::kTitleText, {QString::number(position / 10.0, 'f', 1).toStdString()})));
}

bool ZVWormFrame::IsOpen(const ZVMainFrameCore& frame) {
    return frame.GetWormView() != nullptr;
}

ZVWormFrame* ZVWormFrame::Toggle(ZVMainFrameCore& frame, QWidget* owner) {
    if (auto* open = dynamic_cast<ZVWormView*>(frame.GetWormView())) {
        QWidget* window = open->window();
        // The frame's pointer is cleared first, so the view's destructor finds nothing left to
        // withdraw. Deleting the window takes the view with it at once, as its child.
        frame.SetWormView(nullptr);
        delete window;
        return nullptr;
    }
    auto* made = new ZVWormFrame(&frame, owner);
    made->show();
    return made;
}
