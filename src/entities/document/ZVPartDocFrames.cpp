// The part's two windows and the switch between its model and its layouts: the model frame with
// the viewports, the layout frame with the sheet. Only one is shown; a switch hands the window's
// place and the tab pane's width over, so that the part keeps one window whose content changes.
#include "entities/document/ZVDocFrame.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartView.h"

#include <algorithm>

namespace {

ZVDocFrameMaker* g_frameMaker = nullptr;

// The wait cursor for the length of a switch.
class WaitCursor {
public:
    explicit WaitCursor(ZVDocFrameMaker* maker) : maker_(maker) {
        if (maker_) maker_->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (maker_) maker_->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ZVDocFrameMaker* maker_;
};

}  // namespace

void ZVPartDoc::SetFrameMaker(ZVDocFrameMaker* maker) {
    g_frameMaker = maker;
}
ZVDocFrameMaker* ZVPartDoc::GetFrameMaker() {
    return g_frameMaker;
}

void ZVPartDoc::LoadLayout(ZVLayout* layout) {
    if (!modelFrame_ && g_frameMaker) g_frameMaker->OpenPartFrame(*this);
    const WaitCursor wait(g_frameMaker);

    if (!layout) {
        // Back to the model. A part already showing its model keeps its windows as they are: the
        // hidden layout frame's placement is stale and must not move the model's window.
        if (!layoutFrame_ || !layoutMode_) return;
        ZVLayout* shown = GetActiveLayout();
        ForEachExtDoc([&](ZVXDocument& x) { x.PreLayoutChange(shown); });
        SetLayoutMode(false);
        layoutFrame_->SetLayout(nullptr);
        if (modelFrame_) {
            modelFrame_->SetPlacement(layoutFrame_->GetPlacement());
            modelFrame_->ActivateFrame();
        }
        layoutFrame_->HideFrame();
        // The tab pane as the user left it in the layout window.
        if (modelFrame_) modelFrame_->SetTabWidth(layoutFrame_->GetTabWidth());
        ForEachExtDoc([](ZVXDocument& x) { x.PostLayoutChange(nullptr); });
        return;
    }

    const ZVFramePlacement placement = modelFrame_ ? modelFrame_->GetPlacement() : ZVFramePlacement{};
    ZVLayout* shown = GetActiveLayout();  // null while the model is shown
    ForEachExtDoc([&](ZVXDocument& x) { x.PreLayoutChange(shown); });

    // Handing the window over is needed unless a layout frame was shown already.
    bool layoutShown = layoutMode_;
    ZVLayout* const keptLayout = activeLayout_;  // the layout the part keeps while the model shows
    SetLayoutMode(true);
    SetActiveLayout(layout);

    bool newFrame = false;
    if (!layoutFrame_) {
        layoutFrame_ = g_frameMaker ? g_frameMaker->CreateLayoutFrame(*this) : nullptr;
        if (!layoutFrame_) {
            // No window for the sheet: the part shows what it showed before, and those told of
            // the change hear that it went back.
            SetLayoutMode(layoutShown);
            SetActiveLayout(keptLayout);
            ForEachExtDoc([&](ZVXDocument& x) { x.PostLayoutChange(shown); });
            return;
        }
        if (layoutShown)
            layoutShown = false;
        else
            newFrame = true;
    }

    const bool history = CanUndoRedo(true) || CanUndoRedo(false);
    // Faceting the solids and bringing the instances' hidden lines up to date come with solids and
    // drawing instances: the sheet's instances are the stand-in's, which hold no hidden lines, so
    // nothing here changes the part and no "Layout" step is noted.
    if (!history) PurgeUndo(true);  // a part without undo history has none after the switch

    if (!layoutShown) {
        if (modelFrame_) layoutFrame_->SetPlacement(placement);
        if (modelFrame_) layoutFrame_->SetTabWidth(modelFrame_->GetTabWidth());
        layoutFrame_->ActivateFrame();
        if (modelFrame_) modelFrame_->HideFrame();
    }
    layoutFrame_->SetLayout(layout);
    ForEachExtDoc([&](ZVXDocument& x) { x.PostLayoutChange(layout); });

    ZVPartView* view = newFrame ? GetPartView(0) : nullptr;
    if (view)
        view->Autoscale();  // the first sheet shown after the model is fitted into its window
    else
        UpdateAllViews();
}

void ZVPartDoc::DeleteLayout(ZVLayout* layout) {
    if (!layout) return;
    // A copy: a callback may take itself off (a window closing in its turn).
    const auto callbacks = layoutRemoved_;
    for (const auto& [callback, data] : callbacks) callback(layout, data);
    if (activeLayout_ == layout) {
        SetLayoutMode(false);
        SetActiveLayout(nullptr);
    }
}

void ZVPartDoc::AddLayoutRemovedCallback(LayoutRemovedCallback callback, void* data) {
    layoutRemoved_.emplace_back(callback, data);
}

void ZVPartDoc::RemoveLayoutRemovedCallback(LayoutRemovedCallback callback, void* data) {
    const auto it = std::find(layoutRemoved_.begin(), layoutRemoved_.end(), std::make_pair(callback, data));
    if (it != layoutRemoved_.end()) layoutRemoved_.erase(it);
}

void ZVPartDoc::OnCloseModelFrame() {
    ZVDocFrame* other = layoutFrame_;
    modelFrame_ = layoutFrame_ = nullptr;
    if (other) other->DestroyFrame();
}

void ZVPartDoc::OnCloseLayoutFrame() {
    ZVDocFrame* other = modelFrame_;
    modelFrame_ = layoutFrame_ = nullptr;
    if (other) other->DestroyFrame();
}

void ZVPartDoc::OnMDIActivate() {
    GetDoc(true)->GetSolids(false).SetAcisTolerances();
}
