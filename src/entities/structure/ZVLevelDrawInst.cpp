// ZVLevel: its entities' display inside the drawing instances of a layout.
#include "entities/structure/ZVLevel.h"

#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVEntityGraphics.h"

namespace gfx = zv_entity_graphics;

void ZVLevel::AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                            ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const {
    if (!inst) return;
    ZVGraphicsDB& db = gfx::DB();
    // Covers the level's own entities; child levels are not visited here.
    for (ZVEntity* e : entities()) {
        const long segment = const_cast<ZVLevel*>(this)->CreateChildSegment(false, e, inst);
        // The open result is kept so that the close matches a successful open. After a failure the
        // entity is still called, and the caller's open segment stays open.
        const bool open = segment != 0 && db.OpenSegmentByKey(segment) != kZVGFailed;
        e->AddToDrawInst(inst, passFlag, hlrPass, force, set, table);
        if (open) db.CloseSegment();
    }
}
