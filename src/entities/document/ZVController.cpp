/*
 * Routes command ids through one list of registered ranges, scanned in registration order, so
 * where ranges overlap the first entry with a handler of the wanted kind wins.
 */
#include "entities/document/ZVController.h"

bool ZVController::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    for (const Entry& e : entries_) {
        if (id < e.first || id > e.last) continue;
        if (code == ZVCmdCode::Command && e.command) {
            e.command(id);
            return true;
        }
        if (code == ZVCmdCode::UpdateUI && e.update && ui) {
            // Set before the call, so a handler that uses none of the setters of ZVCmdUI still
            // counts as having answered.
            ui->handled = true;
            e.update(*ui);
            return true;
        }
    }
    // A command with a handler but no update handler is enabled, as the framework does.
    if (code == ZVCmdCode::UpdateUI && ui)
        for (const Entry& e : entries_)
            if (id >= e.first && id <= e.last && e.command) {
                ui->Enable(true);
                return true;
            }
    // An update request with a null ui also ends here, even when an entry covers the id.
    return false;
}

bool ZVController::OnWndMsg(unsigned, std::uintptr_t, std::intptr_t, std::intptr_t*) {
    return false;
}

void ZVController::OnCommand(unsigned first, unsigned last, Handler handler) {
    // The empty update half makes the first update scan pass this entry over, so OnCommand and
    // OnUpdate may register an id in either order.
    entries_.push_back({first, last, std::move(handler), {}});
}

void ZVController::OnUpdate(unsigned first, unsigned last, UpdateHandler handler) {
    entries_.push_back({first, last, {}, std::move(handler)});
}
