/*
 * Offers a command to the active part window in a fixed order and stops at the first taker: the
 * model frame, printing, the part's view, the viewport rotations, then the document. State queries
 * take the same path with the code UpdateUI, where the local handlers fill in the ui object
 * instead of running the command. The result tells the caller whether to look further.
 */
#include "ui/ZVPartWindowCommands.h"

#include "app/views/ZVModelViewCore.h"
#include "entities/document/ZVPartDoc.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVPartFrame.h"
#include "ui/ZVPartPrinting.h"
#include "ui/ZVPartViewWidget.h"

namespace ZVPartWindowCommands {

namespace {

bool RouteFrame(ZVModelFrame& frame, unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    const bool update = code == ZVCmdCode::UpdateUI;
    // Eight consecutive ids, from kFirstLayoutCommand to kFirstLayoutCommand + 7, share one
    // handler that receives the id itself.
    if (id >= ZVModelFrame::kFirstLayoutCommand && id < ZVModelFrame::kFirstLayoutCommand + 8) {
        if (update) {
            if (ui) ui->SetCheck(frame.IsVPLayoutChecked(id) ? 1 : 0);
        } else {
            frame.OnVPLayout(id);
        }
        return true;
    }
    if (id == ZVModelFrame::kSplitterOpen || id == ZVModelFrame::kSplitterClose ||
        id == ZVModelFrame::kSplitterToggle) {
        // A state query is claimed without touching the ui object, so the state stays as the
        // caller set it.
        if (update) return ui != nullptr;
        if (id == ZVModelFrame::kSplitterOpen) frame.OnSplitterOpen();
        else if (id == ZVModelFrame::kSplitterClose) frame.OnSplitterClose();
        else frame.OnSplitterToggle();
        return true;
    }
    return false;
}

bool RouteViewport(ZVModelViewCore& view, unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    using V = ZVModelViewCore;
    // The switch picks the handler once for both running and state queries, so the two cannot
    // cover different ids. Past the switch it is never null, as unknown ids return there.
    void (V::*handler)() = nullptr;
    switch (id) {
        case V::kRotateUp: handler = &V::OnViewRotateUp; break;
        case V::kRotateDown: handler = &V::OnViewRotateDown; break;
        case V::kRotateLeft: handler = &V::OnViewRotateLeft; break;
        case V::kRotateRight: handler = &V::OnViewRotateRight; break;
        case V::kRotateClock: handler = &V::OnViewRotateClock; break;
        case V::kRotateCntClock: handler = &V::OnViewRotateCntClock; break;
        default: return false;
    }
    if (code == ZVCmdCode::UpdateUI) {
        // The viewport's commands have no condition of their own.
        if (!ui) return false;
        ui->Enable(true);
        return true;
    }
    (view.*handler)();
    return true;
}

}  // namespace

bool Route(QMdiSubWindow* active, unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    // The cast gives null for a null window as well as for another kind of window, so both end in
    // the false below.
    auto* frame = dynamic_cast<ZVPartFrame*>(active);
    ZVPartDoc* document = frame ? frame->GetPartDoc() : nullptr;
    if (!document) return false;
    if (auto* model = dynamic_cast<ZVModelFrame*>(frame); model && RouteFrame(*model, id, code, ui)) return true;

    ZVPartView* shown = document->GetPartView(-1);
    if (!shown) shown = document->GetPartView(0);
    // May be null when there is no view or it is of another kind. The view steps are then skipped,
    // but printing and the document are still asked.
    auto* view = dynamic_cast<ZVPartViewCore*>(shown);
    // Printing prints the window's view: a sheet's window prints the sheet, not the model's
    // viewport that stays the part's active view behind it.
    ZVPartViewWidget* printed = view ? dynamic_cast<ZVPartViewWidget*>(view->GetWindow()) : nullptr;
    if (auto* sheet = dynamic_cast<ZVLayoutFrame*>(frame)) printed = sheet->GetLayoutView();
    if (ZVPartPrinting::Route(printed, id, code, ui)) return true;
    if (view) {
        const bool update = code == ZVCmdCode::UpdateUI;
        if (update) {
            // A query without a ui object ends here, before the document is asked.
            if (!ui) return false;
            if (view->OnUpdateCommand(*ui)) return true;
        } else if (view->OnViewCommand(id)) {
            return true;
        }
        if (auto* viewport = dynamic_cast<ZVModelViewCore*>(view); viewport && RouteViewport(*viewport, id, code, ui))
            return true;
    }
    // After the view, the part: its controllers (the part's own chooses the viewports of the render,
    // zoom and display-view commands), its extension objects, its database controller.
    return document->OnCmdMsg(id, code, ui);
}

}  // namespace ZVPartWindowCommands
