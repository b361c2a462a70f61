/*
 * Waits in a pushed frame state until the user accepts or leaves, then collects the allowed
 * entities lying directly on a level.
 */
#include "app/ZVSelectStandIn.h"

#include "app/ZVMainFrameCore.h"
#include "app/ZVMask.h"
#include "entities/document/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"

namespace {
constexpr unsigned long kAcceptButton = 0x800, kBackupEscapeButtons = 0x1000;
}

Events ZVSelectStandIn::GenSel(ZVMainFrameCore& frame, ZVPartDoc& doc, const std::string& prompt,
                               std::vector<ZVEntity*>& selected) {
    // Emptied before the wait, so an early return leaves no entities from a former call.
    selected.clear();
    frame.PushState();
    // The destructor pops the state on every way out, early returns included.
    struct PopState {
        ZVMainFrameCore& f;
        ~PopState() { f.PopState(); }
    } pop{frame};
    frame.SetPrompt(prompt);
    frame.SetMenuText(std::string(), kAcceptButton | kBackupEscapeButtons);
    for (;;) {
        const Events e = frame.MessageLoop(false, false, false, 0, false);
        // The program quits: the wait ends as when the window closes.
        if (frame.QuitRequested()) return EvClose;
        if (e == EvAccept) break;
        // The range test relies on the order of the Events enumerators; codes outside it keep the
        // loop waiting.
        if (e >= EvBackup && e <= EvDeactivate) return e;
    }
    for (ZVDatabaseIterator it(doc.GetDatabase()); it.valid() && it.second(); ++it) {
        ZVEntity* e = it.second();
        if (!dynamic_cast<ZVLevel*>(e->Parent())) continue;
        if (ZVUserMask::Allows(e)) selected.push_back(e);
    }
    return EvNone;
}
