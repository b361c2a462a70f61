/*
 * Moves a prompt counter by each prompt's result and, once it stands at 0, hands the last result
 * to the frame as the command's ending.
 */
#include "app/commands/ZVCommandChain.h"

#include "app/frame/ZVMainFrameCore.h"

int ZVCommandChain::Take(int result) {
    // A chain at 0 ignores further results, so last_ keeps the event that Leave acts on.
    if (step_ == 0) return 0;
    last_ = static_cast<Events>(result);
    if (result == EvBackup)
        --step_;
    else if (Ends(result))
        step_ = 0;
    else
        ++step_;
    return step_;
}

void ZVCommandChain::Leave(ZVMainFrameCore& frame, unsigned id) const {
    if (step_ == 0) Leave(frame, id, last_);
}

void ZVCommandChain::Leave(ZVMainFrameCore& frame, unsigned id, Events ending) {
    frame.EndCommand(ending);
    switch (ending) {
        case EvEscape:
        case EvClose:
            frame.PostEvent(ending);
            break;
        case EvDeactivate:
            frame.PostCommand(id, ZVMainFrameCore::kRestartStep);
            break;
        default:  // 13 and 15: quietly
            break;
    }
}
