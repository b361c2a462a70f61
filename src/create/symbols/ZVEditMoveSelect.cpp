#include "create/symbols/ZVEditMoveSelect.h"

#include "app/commands/ZVMask.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVWinApp.h"

namespace {

Events PickAndRun(ZVPartDoc& doc, ZVMaskTypes type, unsigned promptId, bool edit) {
    ZVSystemMask mask;
    (void)mask.SetEntities({type});
    const std::string prompt = ZVWinApp::LoadString(promptId);
    for (;;) {
        zv_ptr<ZVEntity> picked;
        ZVDrawInst* inst = nullptr;
        ZVCoord at;
        const Events r = doc.GetOneEntity(prompt.c_str(), picked, inst, 4, nullptr, nullptr, nullptr, &at);
        // Menu buttons and the like ask again; the ending events, and no input to be had, end.
        if (r != 0) {
            if (r >= 1 && r <= 12) continue;
            return r;
        }
        // Anything but an entity of the kind asked for (a typed handle passes no mask) is picked
        // again.
        ZVEntity* entity = picked.get();
        if (!entity || entity->GetMaskType() != type) continue;
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) (void)frame->GetLastWorldPick(at);
        const Events done = edit ? entity->Edit(at) : entity->Move(at);
        if (done != static_cast<Events>(13)) return done;
    }
}

}  // namespace

Events EditSelect(ZVPartDoc& doc, ZVMaskTypes type, unsigned promptId) {
    return PickAndRun(doc, type, promptId, true);
}

Events MoveSelect(ZVPartDoc& doc, ZVMaskTypes type, unsigned promptId) {
    return PickAndRun(doc, type, promptId, false);
}
