// ZVCollection: its display inside the drawing instances of a layout.
#include "entities/structure/ZVCollection.h"

#include "entities/object/ZVDrawInstView.h"
#include "entities/object/detail/ZVEntityGraphics.h"

namespace gfx = zv_entity_graphics;

void ZVCollection::AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                                 ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const {
    if (!inst || ZVDrawInstView::Of(inst)->IsBlanked(this)) return;
    ZVBase* parent = Parent();
    if (!parent) return;
    const long segment = parent->CreateChildSegment(false, this, inst);
    if (segment == 0) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(segment) == kZVGFailed) return;
    const long key = db.OpenSegment("");
    if (key != kZVGFailed) {
        // Recorded before the members draw: they find their place under it through the display map.
        ZVDrawInstView::Of(const_cast<ZVDrawInst*>(inst))->AddDisplayMap(key, this);
        if (const long user = GenerateKey(false); user != 0) db.RenumberKey(key, user, false);
        gfx::SetModellingMatrix(GetMatrix());
        db.CloseSegment();
        for (ZVEntity* e : entities()) e->AddToDrawInst(inst, passFlag, hlrPass, force, set, table);
    }
    db.CloseSegment();
}
