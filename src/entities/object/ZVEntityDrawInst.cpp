// ZVEntity: its display inside the drawing instances of a layout.
#include "entities/object/ZVEntity.h"

#include "entities/object/ZVDrawInstView.h"
#include "entities/object/detail/ZVEntityGraphics.h"

#include <vector>

namespace gfx = zv_entity_graphics;

namespace {

// The key carries the entity's user key only while the instance's segment is open, so the same
// entity drawn in several instances keeps one user key in each. Picks and listings report the
// graphics key itself, which the display map turns back into the entity.
void NameForInstance(const ZVEntity& e, const ZVDrawInst* inst, long key) {
    // Zero means nothing was drawn, as from the base AddToHDB(), and a failed key names no
    // geometry, so neither is renumbered or mapped.
    if (key == 0 || key == kZVGFailed) return;
    if (const long user = e.GenerateKey(false); user != 0) gfx::DB().RenumberKey(key, user, false);
    ZVDrawInstView::Of(const_cast<ZVDrawInst*>(inst))->AddDisplayMap(key, &e);
}

}  // namespace

// Tries three sources in turn inside the entity's child segment for this instance: the trimmed
// part, an include of the entity's own segment, then a fresh drawing by AddToHDB().
void ZVEntity::AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force, ZVAtomSet<ZVEntity>*,
                             ZVLiveRefTable*) const {
    if (!inst) return;
    // With passFlag set, an entity is skipped when IsHLREnt() equals hlrPass; force overrides
    // this.
    if (passFlag && !force && IsHLREnt() == hlrPass) return;
    ZVBase* parent = Parent();
    const ZVDrawInstView* view = ZVDrawInstView::Of(inst);
    if (!parent || view->IsModelEntExcluded(this) || view->IsBlanked(this)) return;
    const long segment = parent->CreateChildSegment(false, this, inst);
    if (segment == 0) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(segment) == kZVGFailed) return;
    long key = 0;
    if (const auto trim = view->FindTrim(this)) {
        // An untrimmed end falls back to the entity's own limit: trimmed only at the end, at
        // segment 3 and 0.5, the call is AddToHDB(1, 0.0, 3, 0.5).
        key = AddToHDB(trim->trimStart ? trim->startSegment : 1, trim->trimStart ? trim->startT : 0.0,
                       trim->trimEnd ? trim->endSegment : SegmentCount(), trim->trimEnd ? trim->endT : 1.0);
        // A failed trimmed drawing counts as none, so the entity is drawn whole below.
        if (key == kZVGFailed) key = 0;
    }
    if (key == 0) {
        if (const long own = GetSegmentKey(false); own != 0) {
            key = db.OpenSegment("");
            if (key != kZVGFailed) {
                db.IncludeSegmentByKey(own);
                db.CloseSegment();
            }
        } else {
            key = AddToHDB();
        }
    }
    // Must precede CloseSegment, as the user key holds only while the instance's segment is open.
    NameForInstance(*this, inst, key);
    db.CloseSegment();
}

void ZVEntity::AddToDrawInstFaceted(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                                    ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const {
    if (!inst) return;
    if (passFlag && hlrPass && !force) return;
    ZVBase* parent = Parent();
    const ZVDrawInstView* view = ZVDrawInstView::Of(inst);
    if (!parent || view->IsBlanked(this)) return;
    // The reference display serves only when there is no plain one.
    long drawn = GetGeometryKey(false);
    if (drawn == 0) drawn = GetGeometryKey(true);
    ZVGraphicsDB& db = gfx::DB();
    // A trimmed entity leaves polyline null and so goes to AddToDrawInst, which applies the trim.
    const ZVGGeometry* polyline = drawn != 0 && !view->FindTrim(this) ? db.Geometry(drawn) : nullptr;
    if (!polyline || polyline->kind != zvg::GeomKind::Polyline) {
        AddToDrawInst(inst, passFlag, hlrPass, force, set, table);
        return;
    }
    // Copied before the calls below add to the display database that polyline points into.
    const std::vector<ZVGPoint> points = polyline->points;
    const long segment = parent->CreateChildSegment(false, this, inst);
    if (segment == 0 || db.OpenSegmentByKey(segment) == kZVGFailed) return;
    NameForInstance(*this, inst, db.InsertPolyline(points));
    db.CloseSegment();
}
