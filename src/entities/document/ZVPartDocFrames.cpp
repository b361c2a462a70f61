// The part's windows as the document keeps them: the model and layout frames, the frame that is
// active, their records in the frame-layout bytes, the title they show, and the switch between the
// model and its layouts. Only one window is shown; a switch hands the window's place and the tab
// pane's width over, so that the part keeps one window whose content changes.
#include "entities/document/ZVPartDoc.h"

#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/drawing/ZVSectionView.h"
#include "platform/storage/ZVArchive.h"

#include <algorithm>

void ZVPartDoc::SetModelFrame(ZVPartFrameLink* frame) {
    modelFrame_ = frame;
    if (frame) frame->SetFrameTitle(windowTitle_);
    ForEachExtDoc([&](ZVXDocument& x) { x.OnSetModelFrame(frame); });
}

void ZVPartDoc::SetLayoutFrame(ZVPartFrameLink* frame) {
    layoutFrame_ = frame;
    if (frame) frame->SetFrameTitle(windowTitle_);
    ForEachExtDoc([&](ZVXDocument& x) { x.OnSetLayoutFrame(frame); });
}

ZVPartFrameLink* ZVPartDoc::GetActiveFrame() const {
    return InLayoutMode() ? layoutFrame_ : modelFrame_;
}

void ZVPartDoc::StoreFrameLayout() {
    if (!modelFrame_) return;
    ZVArchive ar;
    modelFrame_->SerializeFrame(ar);
    if (layoutFrame_) layoutFrame_->SerializeFrame(ar);
    record_.frameLayout = ar.Bytes();
}

void ZVPartDoc::ArrangeWindows() {
    if (!modelFrame_ || record_.frameLayout.empty()) return;
    // The bytes are copied: showing a record may run code that saves the part again.
    const std::vector<std::uint8_t> bytes = record_.frameLayout;
    ZVArchive ar(bytes);
    modelFrame_->SerializeFrame(ar);
    if (!ar.Failed() && layoutFrame_ && !ar.AtEnd()) layoutFrame_->SerializeFrame(ar);
}

void ZVPartDoc::SetWindowTitle(const std::string& title) {
    windowTitle_ = title;
    if (modelFrame_) modelFrame_->SetFrameTitle(title);
    if (layoutFrame_) layoutFrame_->SetFrameTitle(title);
}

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
    // Changes not yet closed into a step (those of the command that shows the sheet, such as the
    // sheet it has just made) are history too: the switch keeps them undoable.
    const bool history = CanUndoRedo(true) || CanUndoRedo(false) || !store_->open_step_empty();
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
        ZVPartFrameLink* made = g_frameMaker ? g_frameMaker->CreateLayoutFrame(*this) : nullptr;
        if (!made) {
            // No window for the sheet: the part shows what it showed before, and those told of
            // the change hear that it went back.
            SetLayoutMode(layoutShown);
            SetActiveLayout(keptLayout);
            ForEachExtDoc([&](ZVXDocument& x) { x.PostLayoutChange(shown); });
            return;
        }
        SetLayoutFrame(made);
        if (layoutShown)
            layoutShown = false;
        else
            newFrame = true;
    }

    // Each view of the sheet brings its hidden lines up to date, keeping results that still hold:
    // with a frame the jobs run on worker threads while the sheet shows (the results come in at idle),
    // without one they are computed here. Results are derived data: no "Layout" step is noted.
    ZVHiddenLineService& hiddenLines = ZVHiddenLineService::Get();
    std::vector<ZVDrawInst*> views;
    // Section views whose cut is out of date are cut again first (a view without solids goes).
    layout->GetInstances(views, true);
    for (ZVDrawInst* view : views)
        if (auto* section = ZVSectionView::downcast(view)) (void)section->OnLoadLayout();
    views.clear();
    layout->GetInstances(views, true);
    for (ZVDrawInst* view : views)
        if (view != nullptr) hiddenLines.Refresh(*view);
    // A part without undo history has none after the switch (under a change scope, once it closes).
    if (!history) PurgeUndo(true);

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
    // A sheet of this part goes with everything it holds, as one undoable change; a sheet its maker
    // never stored has nothing to take away.
    if (layout->molecule() == &GetGDoc(false)) {
        database_->remove_layout(layout);
        g_forget(layout);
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
    ZVPartFrameLink* other = layoutFrame_;
    SetModelFrame(nullptr);
    SetLayoutFrame(nullptr);
    if (other) other->DestroyFrame();
}

void ZVPartDoc::OnCloseLayoutFrame() {
    ZVPartFrameLink* other = modelFrame_;
    SetModelFrame(nullptr);
    SetLayoutFrame(nullptr);
    if (other) other->DestroyFrame();
}

void ZVPartDoc::OnMDIActivate() {
    GetDoc(true)->GetSolids(false).SetAcisTolerances();
}
