// ZVLevel: its display segments in both variants.
#include "entities/structure/ZVLevel.h"

#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVProgressCtrl.h"

namespace gfx = zv_entity_graphics;

int ZVLevel::AddToHDB(bool ref) {
    if (ref ? refDisplayed_ : displayed_) DoAddToHDB(ref);
    return 0;
}

// Builds the level's segment for one variant in a fixed order: base display, attributes, child
// levels, then members. It does not test the displayed flag to decide whether to draw, so a direct
// call also builds a segment for a hidden level. The cast is needed because the segment and the
// child calls take a mutable level.
int ZVLevel::DoAddToHDB(bool ref) const {
    auto* self = const_cast<ZVLevel*>(this);
    ZVBase::Segment segment(self, ref);
    if (!segment.IsOpen()) return 0;
    self->ZVBase::AddToHDB(ref);
    ZVGraphicsDB& db = gfx::DB();
    // A hidden level keeps its contents in the segment but switches visibility off, and the lock
    // keeps segments below from turning it on again.
    if (ref ? !refDisplayed_ : !displayed_) {
        db.SetVisibility("off");
        db.SetRenderingOptions("attribute lock=visibility");
    }
    if (!ref && !selectable_) {
        db.SetSelectability("everything=off");
        db.SetRenderingOptions("attribute lock = selectability");
    }
    const auto& levels = levels_.elements();
    const auto& members = entities();
    ZVProgressCtrl progress(10784u /* building the display */,
                            static_cast<unsigned>(levels.size() + members.size()));
    for (ZVLevel* l : levels) {
        l->AddToHDB(ref);
        progress.Step();
    }
    // Undo and redo bring a level back with its members: what it draws here that had no display
    // is drawn from the restored state where it belongs, and is not moved again by its own update.
    const ZVStore* store = molecule();
    const bool replaying = store && store->replay_run() != 0;
    for (ZVEntity* e : members) {
        // The key must be read before the draw, since drawing can give the member one. A nonzero
        // key whose kind is None counts as no display too.
        const long had = replaying ? e->GetEitherKey(ref) : 0;
        const bool afresh = replaying && (had == 0 || db.KindOf(had) == ZVGKeyKind::None);
        e->AddToHDB(ref);
        if (afresh) e->NoteDrawnInReplay(ref);
        progress.Step();
    }
    return 0;
}

void ZVLevel::OnUpdate() {
    DoUpdate(false);
    DoUpdate(true);
}

void ZVLevel::DoUpdate(bool ref) {
    const bool shown = ref ? refDisplayed_ : displayed_;
    if (GetSegmentKey(ref) != 0) {
        // Hiding either drops the segment or, without the purge flag, keeps it and turns it
        // invisible below.
        if (!shown && s_bPurgeFromHOOPS) {
            RemoveFromHDB(ref);
            return;
        }
        ZVGraphicsDB& db = gfx::DB();
        if (db.OpenSegmentByKey(GetSegmentKey(ref)) == kZVGFailed) return;
        // Clearing the lock first lets a level that is shown again lose its old lock; the branches
        // below set it again where it still applies.
        db.UnsetRenderingOptions("attribute lock");
        if (shown) {
            db.UnsetVisibility();
        } else {
            db.SetVisibility("off");
            db.SetRenderingOptions("attribute lock=visibility");
        }
        if (!ref) {
            if (selectable_) {
                db.UnsetSelectability();
            } else {
                db.SetSelectability("everything=off");
                db.SetRenderingOptions("attribute lock=selectability");
            }
        }
        db.CloseSegment();
        return;
    }
    ZVBase* parent = Parent();
    // With no parent segment nothing is drawn now; a parent level reaches this one from its own
    // DoAddToHDB.
    if (shown && parent && parent->GetSegmentKey(ref) != 0) AddToHDB(ref);
}

// A level without a key does not pass the notice down, but its base part still receives it.
void ZVLevel::RemovedFromHDB(bool ref) {
    if (GetSegmentKey(ref) != 0) {
        for (ZVLevel* l : levels_.elements()) l->RemovedFromHDB(ref);
        for (ZVEntity* e : entities()) e->RemovedFromHDB(ref);
    }
    ZVBase::RemovedFromHDB(ref);
}
